#include "footprint/PlotFrame.h"

#include <algorithm>
#include <cmath>

#include "footprint/ColumnLanes.h"
#include "platform/Rounding.h"

namespace {
// Far beyond any screen; keeps every later product within range.
constexpr double MaxPixelsPerMetre = 1e6;
} // namespace

PlotFrame ComputePlotFrame(int paintWidth, int paintHeight, double extentX, double extentY, const PlotLayout &layout,
                           int windowOuterHeight)
{
    const double w = double(paintWidth) - layout.MarginX;
    const double h = double(paintHeight) - layout.MarginY;
    // IEEE division keeps the rule total: a zero height or extent gives an
    // infinite or NaN ratio, and the comparison then picks the other side.
    const double scale = (w / h >= extentX / extentY) ? h / extentY : w / extentX;
    PlotFrame frame;
    if (std::isnan(scale) || scale < 1)
        frame.PixelsPerMetre = 1;
    else if (scale > MaxPixelsPerMetre)
        frame.PixelsPerMetre = int(MaxPixelsPerMetre);
    else
        frame.PixelsPerMetre = int(scale); // truncation, not rounding

    if (layout.Origin == OriginRule::SingleRadiator) {
        frame.OriginX = 200;
        frame.OriginY = windowOuterHeight / 2;
    } else {
        frame.OriginX = 40;
        frame.OriginY = paintHeight - 40;
    }
    return frame;
}

int GridStep(int pixelsPerMetre)
{
    const int s = pixelsPerMetre < 1 ? 1 : pixelsPerMetre;
    if (s >= 23)
        return 1;
    if (s >= 13)
        return 2;
    const int step = 35 / s;
    return step < 1 ? 1 : step;
}

namespace {

// nearest(v * s) for the pixel mapping. The product of a double and an int
// is exact in extended precision; the double product is rounded, which only
// matters when it lands next to a half. So the cheap double rounding (adding
// and taking away 1.5 * 2^52 rounds half to even) serves unless the product
// is that close to a half or too large, where the exact path takes over.
long double NearestProduct(double v, int s)
{
    constexpr double Shift = 6755399441055744.0; // 1.5 * 2^52
    const double p = v * s;
    if (std::fabs(p) < 1e15) {
        const double r = (p + Shift) - Shift;
        const double d = std::fabs(p - r);
        if (std::fabs(d - 0.5) > 1e-6)
            return r;
    }
    return RoundHalfEven(static_cast<long double>(v) * s);
}

// The sum is a whole number already; it only needs keeping within range.
int ClampPixel(long double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp<long double>(v, -PixelLimit, PixelLimit));
}

} // namespace

int MapX(const PlotFrame &frame, double x)
{
    return ClampPixel(frame.OriginX + NearestProduct(x, frame.PixelsPerMetre));
}

int MapY(const PlotFrame &frame, double y)
{
    return ClampPixel(frame.OriginY - NearestProduct(y, frame.PixelsPerMetre));
}

template <bool IsY>
void PointMapper::Many(double base, const double *offsets, int *out, long n) const
{
    long k = 0;
    if (FInLine) {
        // A lane that Nearest would hand over (too large, next to a half,
        // not a number) goes the scalar way.
        const SlowPixel slow = [](double v, const void *mapper) {
            return IsY ? static_cast<const PointMapper *>(mapper)->Y(v)
                       : static_cast<const PointMapper *>(mapper)->X(v);
        };
        k = MapColumnLanes(base, offsets, out, n, double(FFrame.PixelsPerMetre), double(Reach),
                           IsY ? FFrame.OriginY : FFrame.OriginX, IsY ? -1 : 1, slow, this);
    }
    for (; k < n; ++k)
        out[k] = IsY ? Y(base + offsets[k]) : X(base + offsets[k]);
}

void PointMapper::XMany(double base, const double *offsets, int *out, long n) const
{
    Many<false>(base, offsets, out, n);
}

void PointMapper::YMany(double base, const double *offsets, int *out, long n) const
{
    Many<true>(base, offsets, out, n);
}
