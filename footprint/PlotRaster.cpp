#include "footprint/PlotRaster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
// Segments longer than this (on either axis) are clipped to the image first,
// so that a point mapped far outside costs no more than one across the image.
constexpr int UnclippedReach = 1 << 13;

// Bresenham from (x0, y0) to (x1, y1), both ends included: every pixel of a
// wide line is one of these with the brush around it.
template <class Visit>
void ForEachStep(int x0, int y0, int x1, int y1, Visit &&visit)
{
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        visit(x0, y0);
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}
} // namespace

bool PlotRaster::Supports(const QImage &image)
{
    const auto f = image.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

template <int RangeY>
void PlotRaster::ShortSteps<RangeY>::Build(qsizetype stride)
{
    // Each segment stepped once as Segment steps it; the rows its brush
    // covers become stores.
    for (int dx = -ShortX; dx <= ShortX; ++dx)
        for (int dy = -RangeY; dy <= RangeY; ++dy) {
            std::array<int, 2 * RangeY + 2> left, right; // by row, from the top row -RangeY-1
            left.fill(INT_MAX);
            right.fill(INT_MIN);
            ForEachStep(0, 0, dx, dy, [&](int x, int y) {
                for (int row = y - 1; row <= y; ++row) {
                    auto &l = left[std::size_t(row + RangeY + 1)], &r = right[std::size_t(row + RangeY + 1)];
                    l = std::min(l, x - 1);
                    r = std::max(r, x);
                }
            });
            Entry &entry = Entries[std::size_t((dx + ShortX) * (2 * RangeY + 1) + dy + RangeY)];
            int stores = 0;
            bool fits = true;
            for (std::size_t k = 0; k < left.size(); ++k) {
                if (left[k] > right[k])
                    continue;
                const int row = int(k) - RangeY - 1;
                // A row of the brush's path is one run: its two ends cover it
                // when it is two to four pixels long.
                if (right[k] - left[k] > 3 || stores + 2 > Stores) {
                    fits = false;
                    break;
                }
                entry.Offsets[std::size_t(stores++)] = row * stride + left[k];
                entry.Offsets[std::size_t(stores++)] = row * stride + right[k] - 1;
            }
            for (int k = stores; fits && k < Stores; ++k)
                entry.Offsets[std::size_t(k)] = entry.Offsets[std::size_t(stores - 1)];
            entry.Usable = fits && stores > 0;
        }
}

PlotRaster::PlotRaster(QImage &image) : PlotRaster(image, 0, image.height()) {}

PlotRaster::PlotRaster(QImage &image, int top, int bottom)
    : FBits(reinterpret_cast<std::uint32_t *>(image.bits())), FStride(image.bytesPerLine() / 4), FWidth(image.width()),
      FHeight(image.height()), FTop(std::max(top, 0)), FBottom(std::min(bottom, FHeight))
{
    FFlat.Build(FStride);
    FSteep.Build(FStride);
}

template <bool Raise>
inline void PlotRaster::Plot(int x, int y)
{
    // The brush covers columns x-1..x and rows y-1..y.
    for (int row = y - 1; row <= y; ++row) {
        if (row < FTop || row >= FBottom)
            continue;
        std::uint32_t *line = FBits + row * FStride;
        if (unsigned(x - 1) < unsigned(FWidth))
            Put<Raise>(line[x - 1]);
        if (unsigned(x) < unsigned(FWidth))
            Put<Raise>(line[x]);
    }
}

template <bool Raise>
void PlotRaster::Segment(int x0, int y0, int x1, int y1)
{
    // Bresenham, both ends included. Inside the image (brush included) the
    // pixels are written without bounds checks.
    const bool inside =
        std::min(x0, x1) >= 1 && std::max(x0, x1) < FWidth && std::min(y0, y1) > FTop && std::max(y0, y1) < FBottom;
    if (inside) {
        SegmentInside<Raise>(x0, y0, x1, y1);
        return;
    }
    if (std::max(x0, x1) < 0 || std::min(x0, x1) > FWidth || std::max(y0, y1) < FTop || std::min(y0, y1) > FBottom)
        return; // wholly outside, brush included
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    if (dy >= dx && dy > 0) {
        SteepRows<Raise>(x0, y0, x1, y1);
        return;
    }
    ForEachStep(x0, y0, x1, y1, [this](int x, int y) { Plot<Raise>(x, y); });
}

template <bool Raise>
void PlotRaster::SteepRows(int x0, int y0, int x1, int y1)
{
    // A steep line takes one step a row; after k of them it has gone
    // floor((2 dx k + dy) / (2 dy)) columns across, as the stepping's error
    // term gives. So only the rows of a band are visited: a line down the
    // whole box costs each band its own rows, not all of them.
    const long long dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // The brush at row y covers rows y-1 and y.
    long long from = sy > 0 ? FTop - y0 : y0 - FBottom;
    long long to = sy > 0 ? FBottom - y0 : y0 - FTop;
    from = std::max(from, 0LL);
    to = std::min(to, dy);
    for (long long k = from; k <= to; ++k)
        Plot<Raise>(x0 + sx * int((2 * dx * k + dy) / (2 * dy)), y0 + sy * int(k));
}

template <bool Raise>
void PlotRaster::SegmentInside(int x0, int y0, int x1, int y1)
{
    // The steps of Segment, taken without branches: outline segments are a
    // few pixels long and turn every way, so a branch per step is mostly
    // mispredicted.
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const qsizetype stepX = x0 < x1 ? 1 : -1;
    const qsizetype stepY = y0 < y1 ? FStride : -FStride;
    const qsizetype above = FStride;
    int err = dx + dy;
    std::uint32_t *p = FBits + y0 * FStride + x0;
    std::uint32_t *const end = FBits + y1 * FStride + x1;
    for (;;) {
        Put<Raise>(p[-1]);
        Put<Raise>(p[0]);
        Put<Raise>(p[-above - 1]);
        Put<Raise>(p[-above]);
        if (p == end)
            break;
        const int e2 = 2 * err;
        const bool alongX = e2 >= dy;
        const bool alongY = e2 <= dx;
        err += (alongX ? dy : 0) + (alongY ? dx : 0);
        p += (alongX ? stepX : 0) + (alongY ? stepY : 0);
    }
}

void PlotRaster::Line(QPoint a, QPoint b)
{
    if (FRaise)
        LineAs<true>(a, b);
    else
        LineAs<false>(a, b);
}

template <bool Raise>
void PlotRaster::LineAs(QPoint a, QPoint b)
{
    const bool nearby = std::abs(a.x()) < UnclippedReach && std::abs(a.y()) < UnclippedReach &&
                        std::abs(b.x()) < UnclippedReach && std::abs(b.y()) < UnclippedReach;
    if (nearby) {
        Segment<Raise>(a.x(), a.y(), b.x(), b.y());
        return;
    }
    // Liang-Barsky against the image grown by the brush.
    double t0 = 0, t1 = 1;
    const double x0 = a.x(), y0 = a.y();
    const double ddx = double(b.x()) - x0, ddy = double(b.y()) - y0;
    const double p[4] = {-ddx, ddx, -ddy, ddy};
    const double q[4] = {x0 + 1, FWidth - x0, y0 + 1, FHeight - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return;
    }
    Segment<Raise>(int(std::lround(x0 + t0 * ddx)), int(std::lround(y0 + t0 * ddy)), int(std::lround(x0 + t1 * ddx)),
                   int(std::lround(y0 + t1 * ddy)));
}

template <bool Raise>
inline void PlotRaster::StepInside(QPoint from, QPoint to)
{
    const int dx = to.x() - from.x(), dy = to.y() - from.y();
    std::uint32_t *p = FBits + from.y() * FStride + from.x();
    auto cover = [&](const auto &offsets) {
        if constexpr (Raise) {
            for (const qsizetype offset : offsets) {
                Put<true>(p[offset]);
                Put<true>(p[offset + 1]);
            }
        } else {
            const std::uint64_t pair = std::uint64_t(FColor) << 32 | FColor;
#pragma GCC unroll 16
            for (const qsizetype offset : offsets)
                std::memcpy(p + offset, &pair, sizeof pair);
        }
    };
    if (const auto *flat = FFlat.Find(dx, dy))
        cover(flat->Offsets);
    else if (const auto *steep = FSteep.Find(dx, dy))
        cover(steep->Offsets);
    else
        SegmentInside<Raise>(from.x(), from.y(), to.x(), to.y());
}

void PlotRaster::Polyline(const QPoint *points, int count)
{
    if (FRaise)
        PolylineAs<true>(points, count);
    else
        PolylineAs<false>(points, count);
}

template <bool Raise>
void PlotRaster::PolylineAs(const QPoint *points, int count)
{
    // Outline steps are mostly a column pair across and a pixel or two up or
    // down: those are written from the table, the rest stepped.
    auto inside = [this](QPoint p) { return p.x() >= 1 && p.x() < FWidth && p.y() > FTop && p.y() < FBottom; };
    for (int i = 1; i < count; ++i) {
        const int y0 = points[i - 1].y(), y1 = points[i].y();
        if (std::max(y0, y1) < FTop || std::min(y0, y1) > FBottom)
            continue; // the brush cannot reach the rows
        if (inside(points[i - 1]) && inside(points[i]))
            StepInside<Raise>(points[i - 1], points[i]);
        else
            LineAs<Raise>(points[i - 1], points[i]);
    }
}

bool PlotRaster::ThinLine(QPoint from, QPoint to, bool dotted)
{
    const bool horizontal = from.y() == to.y();
    if (!horizontal && from.x() != to.x())
        return false;
    // The end pixel is not set; a zero-length line sets nothing.
    const long a = horizontal ? from.x() : from.y();
    const long b = horizontal ? to.x() : to.y();
    const long step = b >= a ? 1 : -1;
    const long fixed = horizontal ? from.y() : from.x();
    const long across = horizontal ? FHeight : FWidth;
    const long along = horizontal ? FWidth : FHeight;
    if (fixed < 0 || fixed >= across || a == b)
        return true;
    // Only the pixels inside the image; the dot phase stays that of the start.
    long lo = step > 0 ? a : b + 1;
    long hi = step > 0 ? b - 1 : a;
    lo = std::max(lo, 0L);
    hi = std::min(hi, along - 1);
    const long stride = dotted ? 3 : 1;
    if (dotted)
        lo += ((a - lo) % 3 + 3) % 3; // first dot at or after lo
    for (long k = lo; k <= hi; k += stride) {
        if (horizontal)
            FBits[fixed * FStride + k] = FColor;
        else
            FBits[k * FStride + fixed] = FColor;
    }
    return true;
}
