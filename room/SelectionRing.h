#pragma once
// The ring around the selected radiator's marker: drawn on the window's plot
// only, never on a print, a bitmap or a report.

#include "footprint/PlotFrame.h"
#include "footprint/TRadiatorInfo.h"

#include <QRect>

class QImage;

// Radius in pixels: clear of the marker's dot (9 pixels) and its number's corner.
inline constexpr int SelectionRingRadius = 9;

void DrawSelectionRing(QImage &image, const PlotFrame &frame, const TRadiatorInfo &radiator);

// The pixels the ring can set.
QRect SelectionRingArea(const PlotFrame &frame, const TRadiatorInfo &radiator);
