#pragma once
// The parts of the room no radiator covers, tinted on the plot's image. Drawn
// first on the paint's white, before the grid and the outlines, so that they
// all stay on top of the tint; the tint replaces what is there.

#include <QImage>

#include "footprint/PlotFrame.h"
#include "footprint/TRadiatorInfo.h"

// Pale yellow: a hue none of the radiator colours has, so outlines and
// numbers stay apart from it, and light enough for the grid's sky blue.
inline constexpr QRgb UncoveredTint = 0xFFFAFAA0u;

// Tints every pixel of the room's rectangle whose centre no footprint covers.
// The image must be 32-bit (RGB32 or ARGB32); other formats are left alone.
// seeThrough blends the tint over what is there (a floor plan) instead.
void DrawCoverageOverlay(QImage &image, const PlotFrame &frame, const TRadiatorList &radiators, int channels,
                         double roomLength, double roomWidth, bool seeThrough = false);

// The tint over a pixel when a floor plan lies under it: the plan's lines
// stay readable through it.
QRgb SeeThroughTint(QRgb under);
