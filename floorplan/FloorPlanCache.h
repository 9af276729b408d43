#pragma once
// The plan as the window last drew it, so that a repaint of an unchanged
// view copies pixels instead of drawing the plan again: the picture is kept
// over the window's background, and a paint with the same plan, view, size
// and background is one copy of it.

#include "floorplan/FloorPlan.h"

#include <QImage>
#include <QRgb>

#include <cstdint>

class FloorPlanCache
{
public:
    // Fills the image with the background and draws the plan over it as the
    // view asks; a null plan leaves only the background.
    void Paint(QImage &image, const FloorPlan *plan, const FloorPlanView &view, QRgb background);

    // Forgets the kept picture (a new plan drops it by itself).
    void Clear();

    // Paints that drew the plan rather than copying it: tests.
    std::uint64_t Draws() const { return FDraws; }

private:
    QImage FKept;
    std::uint64_t FSerial = 0;
    FloorPlanView FView;
    QRgb FBackground = 0;
    std::uint64_t FDraws = 0;
};
