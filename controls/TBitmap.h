#pragma once
// A picture as the library keeps it: pixels plus the colour depth they came
// with (1, 4, 8, 16, 24 or 32 bits), because stored records and device images
// depend on that depth. 1 bit is held as a packed 1-bit image (a large
// monochrome picture stays small in memory); 4 and 8 bits as an 8-bit image.
// Indexed depths have a colour table of exactly 2^depth entries.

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
    // Pixels in the form above: Format_Mono for 1 bit, Format_Indexed8 for 4
    // and 8, Format_RGB16 for 16 bits, Format_RGB888 for 24, Format_RGB32 for 32.
    const QImage &Image() const { return FImage; }
    // The colour-table index of a pixel of an indexed picture.
    int IndexAt(int x, int y) const;
    // The pixels as 32-bit RGB, for drawing.
    QImage ToRGB32() const;
    // The picture stretched to w x h as 32-bit RGB, by nearest pixel: source
    // column x * Width / w, row y * Height / h. Costs w x h, not the picture's size.
    QImage ScaledRGB32(int w, int h) const;

    bool operator==(const TBitmap &other) const
    {
        return FBitsPerPixel == other.FBitsPerPixel && FImage == other.FImage;
    }

private:
    QImage FImage;
    int FBitsPerPixel = 0;
};
