#pragma once
// Windows BMP file images as button records embed them: the file header, the
// info header, the colour table and the pixel rows.

#include <QByteArray>
#include <QIODevice>

#include "controls/TBitmap.h"

// Bottom-up rows, a full colour table for 1, 4 and 8 bits, 5-6-5 bit fields
// for 16 bits, plain RGB for 24 and 32 bits.
QByteArray EncodeBmp(const TBitmap &bitmap);

// Reads exactly the bytes the file header announces and decodes them. A
// damaged or unsupported file raises EStreamError; nothing is allocated
// beyond what those bytes can describe.
TBitmap ReadBmp(QIODevice &stream);
TBitmap DecodeBmp(const QByteArray &file);

// Bytes of one pixel row of a BMP: padded to whole 32-bit words.
constexpr qint64 BmpRowBytes(qint64 width, int bitsPerPixel)
{
    return ((width * bitsPerPixel + 31) / 32) * 4;
}
