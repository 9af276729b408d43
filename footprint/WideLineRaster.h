#pragma once
// Draws 2-pixel lines straight into a 32-bit image: a thin line traced with a
// 2 x 2 pixel brush (the pixel itself, the one left of it, above it, and
// above-left). Footprint outlines are thousands of segments two pixels long;
// this keeps each one at a few nanoseconds.

#include <QImage>
#include <QPoint>
#include <cstdint>

class WideLineRaster
{
public:
    // The image must be Format_RGB32, ARGB32 or ARGB32_Premultiplied.
    explicit WideLineRaster(QImage &image);
    static bool Supports(const QImage &image);

    void SetColor(QRgb color) { FColor = color | 0xFF000000u; }
    void Line(QPoint a, QPoint b);
    void Polyline(const QPoint *points, int count);

private:
    void Plot(int x, int y);
    void Segment(int x0, int y0, int x1, int y1);
    void SegmentInside(int x0, int y0, int x1, int y1);

    std::uint32_t *FBits;
    qsizetype FStride; // in pixels
    int FWidth;
    int FHeight;
    std::uint32_t FColor = 0xFF000000u;
};
