#pragma once
// Draws the plot's lines straight into a 32-bit image. Wide (2-pixel) lines are
// a thin line traced with a 2 x 2 pixel brush (the pixel itself, the one left
// of it, above it, and above-left); thin lines are the grid's horizontal and
// vertical lines, solid or dotted, without their end pixel. Footprint outlines
// are thousands of segments two pixels long and the grid hundreds of dotted
// lines; written directly, each costs a few nanoseconds per pixel instead of
// going through the painter's stroker.

#include <QImage>
#include <QPoint>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

class PlotRaster
{
public:
    // The image must be Format_RGB32, ARGB32 or ARGB32_Premultiplied.
    explicit PlotRaster(QImage &image);
    // Wide lines only within rows top..bottom-1 of the image, and exactly as
    // over the whole image there: two threads can draw the same lines into
    // two bands at once. Take the image's bits on one thread first (bits()
    // may copy a shared image).
    PlotRaster(QImage &image, int top, int bottom);
    static bool Supports(const QImage &image);
    // Moves the rows wide lines may set, as the constructor's top and bottom:
    // one raster draws band after band.
    void SetRows(int top, int bottom)
    {
        FTop = std::max(top, 0);
        FBottom = std::min(bottom, FHeight);
    }

    void SetColor(QRgb color)
    {
        FColor = color | 0xFF000000u;
        FRaise = false;
    }
    // Wide lines as numbers rather than colours: the value is written as it
    // stands, and with `raise` a pixel keeps the larger of its own and it.
    // A map of the last outline over each pixel is drawn this way.
    void SetValue(std::uint32_t value, bool raise)
    {
        FColor = value;
        FRaise = raise;
    }
    // Whether wide lines between points in rows top..bottom can set a pixel
    // of this raster's rows.
    bool Reaches(int top, int bottom) const { return !(bottom < FTop || top > FBottom); }
    void Line(QPoint a, QPoint b);
    void Polyline(const QPoint *points, int count);

    // Dotted lines: one pixel on, two off, counted from the start point.
    // Both return false, drawing nothing, when the line is not axis-parallel.
    bool ThinLine(QPoint from, QPoint to, bool dotted);

private:
    template <bool Raise>
    void Put(std::uint32_t &pixel) const
    {
        pixel = Raise ? std::max(pixel, FColor) : FColor;
    }
    template <bool Raise>
    void Plot(int x, int y);
    template <bool Raise>
    void Segment(int x0, int y0, int x1, int y1);
    template <bool Raise>
    void SegmentInside(int x0, int y0, int x1, int y1);
    template <bool Raise>
    void SteepRows(int x0, int y0, int x1, int y1);
    template <bool Raise>
    void LineAs(QPoint a, QPoint b);
    // One polyline step, both ends and the brush inside the image.
    template <bool Raise>
    void StepInside(QPoint from, QPoint to);
    template <bool Raise>
    void PolylineAs(const QPoint *points, int count);

    // What the brush covers along a short segment (at most ShortX pixels
    // across), as rows of two to four pixels, each written by two 2-pixel
    // stores (overlapping where the row is shorter): offsets from the start
    // pixel. Flat steps go up or down at most FlatY pixels, steep ones SteepY.
    static constexpr int ShortX = 2, FlatY = 2, SteepY = 6;
    template <int RangeY>
    struct ShortSteps {
        static constexpr int Stores = 2 * (RangeY + 2);
        struct Entry {
            std::array<qsizetype, Stores> Offsets{};
            bool Usable = false;
        };
        std::array<Entry, (2 * ShortX + 1) * (2 * RangeY + 1)> Entries;
        void Build(qsizetype stride);
        const Entry *Find(int dx, int dy) const
        {
            if (unsigned(dx + ShortX) > 2 * ShortX || unsigned(dy + RangeY) > 2 * RangeY)
                return nullptr;
            const Entry &e = Entries[std::size_t((dx + ShortX) * (2 * RangeY + 1) + dy + RangeY)];
            return e.Usable ? &e : nullptr;
        }
    };
    ShortSteps<FlatY> FFlat;
    ShortSteps<SteepY> FSteep;

    std::uint32_t *FBits;
    qsizetype FStride; // in pixels
    int FWidth;
    int FHeight;
    int FTop, FBottom; // the rows wide lines may set
    std::uint32_t FColor = 0xFF000000u;
    bool FRaise = false;
};

// count pixels from p set to value. Rows of the tint and of marker boxes are
// hundreds of pixels: written eight at a time, as memset would, instead of
// the one-by-one loop the compiler leaves at this optimisation level.
inline void FillPixels(std::uint32_t *p, std::ptrdiff_t count, std::uint32_t value)
{
    if (count <= 0)
        return;
    std::uint32_t block[8];
    std::fill_n(block, 8, value);
    while (count >= 8) {
        std::memcpy(p, block, sizeof block);
        p += 8;
        count -= 8;
    }
    std::fill_n(p, count, value);
}
