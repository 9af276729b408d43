#pragma once
// Where the metre origin sits in the paint box and how many pixels a metre
// takes; computed at the start of every paint.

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
PlotFrame ComputePlotFrame(int paintWidth, int paintHeight, double extentX, double extentY,
                           const PlotLayout &layout, int windowOuterHeight = 0);

// Metres between grid lines at a scale.
int GridStep(int pixelsPerMetre);

// Pixel of a point in metres.
int MapX(const PlotFrame &frame, double x);
int MapY(const PlotFrame &frame, double y);
