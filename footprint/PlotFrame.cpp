#include "footprint/PlotFrame.h"

#include <cmath>

#include "platform/Rounding.h"

namespace {
// Far beyond any screen; keeps every later product within range.
constexpr double MaxPixelsPerMetre = 1e6;
} // namespace

PlotFrame ComputePlotFrame(int paintWidth, int paintHeight, double extentX, double extentY,
                           const PlotLayout &layout, int windowOuterHeight)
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

int MapX(const PlotFrame &frame, double x)
{
    return RoundToPixel(frame.OriginX + RoundHalfEven(static_cast<long double>(x) * frame.PixelsPerMetre));
}

int MapY(const PlotFrame &frame, double y)
{
    return RoundToPixel(frame.OriginY - RoundHalfEven(static_cast<long double>(y) * frame.PixelsPerMetre));
}
