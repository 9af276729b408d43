#pragma once
// A picture as the library keeps it: pixels plus the colour depth they came
// with (1, 4, 8, 16, 24 or 32 bits), because stored records and device images
// depend on that depth. Indexed depths hold an 8-bit image whose colour table
// has exactly 2^depth entries.

#include <QImage>

class TBitmap
{
public:
    TBitmap() = default;
    // bitsPerPixel 0 takes the depth from the image's format.
    explicit TBitmap(const QImage &image, int bitsPerPixel = 0);

    bool Empty() const { return FImage.isNull() || FImage.width() <= 0 || FImage.height() <= 0; }
    int Width() const { return Empty() ? 0 : FImage.width(); }
    int Height() const { return Empty() ? 0 : FImage.height(); }
    int BitsPerPixel() const { return FBitsPerPixel; }
    bool Indexed() const { return FBitsPerPixel <= 8 && FBitsPerPixel > 0; }
    // Pixels in the form above: Format_Indexed8 for indexed depths, Format_RGB16
    // for 16 bits, Format_RGB888 for 24 and Format_RGB32 for 32.
    const QImage &Image() const { return FImage; }
    // The pixels as 32-bit RGB, for drawing.
    QImage ToRGB32() const;

    bool operator==(const TBitmap &other) const
    {
        return FBitsPerPixel == other.FBitsPerPixel && FImage == other.FImage;
    }

private:
    QImage FImage;
    int FBitsPerPixel = 0;
};
