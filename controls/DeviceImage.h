#pragma once
// Encodings of the device image: pictures and text masks in the row layout a
// small display device draws without the library.

#include <QFont>
#include <QIODevice>
#include <QString>

#include "controls/ControlTypes.h"
#include "controls/TBitmap.h"

// Unless asIs, the picture is first stretched to w x h, keeping a depth of 1,
// 4 or 8 bits and turning any other depth into 16 bits (5-6-5). Then: row
// bytes, bits per pixel, the colour table of indexed depths (blue, green,
// red, 0), and h rows top first as a BMP stores them.
void EncodePicture(QIODevice &stream, const TBitmap &picture, int w, int h, bool asIs);

// The text drawn with the font and Qt text flags into rect of a w x h area,
// as a 1-bit mask: row bytes, then h rows top first, leftmost pixel in the
// most significant bit, 1 where the text is drawn.
void EncodeTextMask(QIODevice &stream, const QString &text, const QFont &font, int flags, int h, int w,
                    const TRect &rect);

// The nearest-neighbour stretch of the first step, exposed for its tests.
TBitmap StretchForDevice(const TBitmap &picture, int w, int h);
