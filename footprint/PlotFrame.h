#pragma once
// Where the metre origin sits in the paint box and how many pixels a metre
// takes; computed at the start of every paint.

#include <cmath>
#include <cstdlib>

struct PlotFrame {
    int OriginX = 0;
    int OriginY = 0;
    int PixelsPerMetre = 1;
};

enum class OriginRule {
    SingleRadiator, // 200 px from the left, at half the window's outer height
    Room,           // 40 px from the left, 40 px above the bottom
};

// The per-tool constants of the plot.
struct PlotLayout {
    int MarginX;
    int MarginY;
    OriginRule Origin;
};

inline constexpr PlotLayout SingleRadiatorLayout{400, 80, OriginRule::SingleRadiator};
inline constexpr PlotLayout RoomLayout{80, 80, OriginRule::Room};

// Largest whole number of pixels per metre at which EX x EY fits into the paint
// box less the margins; at least 1 whatever the sizes (zero, negative, NaN).
// windowOuterHeight is used by the single-radiator origin rule only.
PlotFrame ComputePlotFrame(int paintWidth, int paintHeight, double extentX, double extentY, const PlotLayout &layout,
                           int windowOuterHeight = 0);

// Metres between grid lines at a scale.
int GridStep(int pixelsPerMetre);

// Pixel of a point in metres.
int MapX(const PlotFrame &frame, double x);
int MapY(const PlotFrame &frame, double y);

// MapX and MapY for an outline's points, which are thousands a paint: the
// same nearest pixel, worked out in line where no limit or tie can apply,
// and by MapX and MapY themselves elsewhere.
class PointMapper
{
public:
    explicit PointMapper(const PlotFrame &frame) : FFrame(frame)
    {
        FInLine = std::abs(frame.OriginX) < Reach && std::abs(frame.OriginY) < Reach;
    }

    int X(double x) const
    {
        int out;
        if (!FInLine || !Nearest(x, out))
            return MapX(FFrame, x);
        return FFrame.OriginX + out;
    }

    int Y(double y) const
    {
        int out;
        if (!FInLine || !Nearest(y, out))
            return MapY(FFrame, y);
        return FFrame.OriginY - out;
    }

    // X(base + offsets[k]) and Y(base + offsets[k]) for k < n into out: an
    // outline's columns at once, two at a time where the vector unit allows.
    void XMany(double base, const double *offsets, int *out, long n) const;
    void YMany(double base, const double *offsets, int *out, long n) const;

private:
    template <bool IsY>
    void Many(double base, const double *offsets, int *out, long n) const;

    // Far below the pixel limit whatever the origin's side.
    static constexpr int Reach = 1 << 18;

    bool Nearest(double v, int &out) const
    {
        constexpr double Shift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to a whole number
        const double product = v * FFrame.PixelsPerMetre;
        if (!(std::fabs(product) < Reach))
            return false;
        const double r = (product + Shift) - Shift;
        if (!(std::fabs(std::fabs(product - r) - 0.5) > 1e-6))
            return false; // near a tie: MapX decides it
        out = int(r);
        return true;
    }

    const PlotFrame &FFrame;
    bool FInLine;
};
