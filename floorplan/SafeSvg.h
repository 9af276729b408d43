#pragma once
// SVG text made safe to hand to QSvgRenderer.
//
// QtSvg draws an <image> whose link is a file name by reading that file:
// any file on the machine, a FIFO that never answers, a picture of any
// size. The document is therefore read once with QXmlStreamReader (which
// resolves no external entity and limits what an internal one may expand
// to) and written anew without a DTD, without <image> elements that hold
// any link other than an embedded picture (a link in any namespace counts:
// QtSvg reads one, a check of another would let it through), and without
// embedded pictures beyond a pixel budget.
//
// QtSvg also draws a <use> by drawing what it names, so a small file can
// ask for billions of path points (a long path used thousands of times,
// uses of uses): the drawing work is counted with every <use> expanded and
// a drawing over the budget is refused.

#include <QByteArray>
#include <QString>

#include <cstdint>

struct SafeSvgLimits {
    std::int64_t MaxEmbeddedPixels = 12'000'000;
    // Elements, path points and text characters drawn, each <use> counted
    // as what it names; as many as a DXF plan may hold.
    std::int64_t MaxDrawingWork = 3'000'000;
};

struct SafeSvgResult {
    QByteArray Svg; // empty when the text is no well-formed SVG or draws too much
    QString Error;  // why, one line
    int DroppedImages = 0;
    // The drawing work counted, at most MaxDrawingWork + 1.
    std::int64_t DrawingWork = 0;
};

SafeSvgResult MakeSafeSvg(const QByteArray &bytes, const SafeSvgLimits &limits);

// Whether the bytes begin as an SVG document: an <svg> root after the XML
// declaration, comments and a DOCTYPE.
bool LooksLikeSvg(const QByteArray &head);
