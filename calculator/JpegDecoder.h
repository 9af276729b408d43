#pragma once
// Turns JPEG bytes into an image through libjpeg. Damaged, truncated or
// hostile data gives a null image; it never ends the program.

#include <QByteArray>
#include <QImage>

// Larger pictures are refused before any pixel memory is taken.
constexpr long long JpegPixelLimit = 16LL * 1024 * 1024;

QImage DecodeJpeg(const QByteArray &bytes);
