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
#include <cstdint>

class PlotRaster
{
public:
    // The image must be Format_RGB32, ARGB32 or ARGB32_Premultiplied.
    explicit PlotRaster(QImage &image);
    static bool Supports(const QImage &image);

    void SetColor(QRgb color) { FColor = color | 0xFF000000u; }
    void Line(QPoint a, QPoint b);
    void Polyline(const QPoint *points, int count);

    // Dotted lines: one pixel on, two off, counted from the start point.
    // Both return false, drawing nothing, when the line is not axis-parallel.
    bool ThinLine(QPoint from, QPoint to, bool dotted);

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
