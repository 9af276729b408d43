#pragma once
// SVG text made safe to hand to QSvgRenderer.
//
// QtSvg draws an <image> whose link is a file name by reading that file:
// any file on the machine, a FIFO that never answers, a picture of any
// size. The document is therefore read once with QXmlStreamReader (which
// resolves no external entity and limits what an internal one may expand
// to) and written anew without a DTD, without <image> elements that link
// outside the document, and without embedded pictures beyond a pixel budget.

#include <QByteArray>
#include <QString>

#include <cstdint>

struct SafeSvgResult {
    QByteArray Svg; // empty when the text is no well-formed SVG
    QString Error;  // why, one line
    int DroppedImages = 0;
};

SafeSvgResult MakeSafeSvg(const QByteArray &bytes, std::int64_t maxEmbeddedPixels);

// Whether the bytes begin as an SVG document: an <svg> root after the XML
// declaration, comments and a DOCTYPE.
bool LooksLikeSvg(const QByteArray &head);
