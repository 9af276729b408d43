#pragma once
// The floor whose delay difference exceeds the limit, hatched on the plot:
// on the window's image (over the coverage tint, under the grid, outlines and
// markers) and as vectors for the report. Only the hatch lines are drawn, so
// what lies beneath still shows between them.

#include <QImage>
#include <QRgb>
#include <vector>

#include "cabling/DelayGeometry.h"
#include "cabling/FigureFloor.h"
#include "footprint/PlotFrame.h"

class QPainter;
struct VectorPlotView;

// Dark green: no radiator colour is green, and it stands apart from the
// coverage tint's pale yellow.
inline constexpr QRgb DelayHatchColor = 0xFF008A2Eu;

// Pixels between hatch lines, along a row; lines are two pixels wide.
inline constexpr int DelayHatchPitch = 8;

// Hatches every pixel of the room's rectangle whose centre lies where the
// delay difference exceeds limitNs and that falls on a hatch line. The image
// must be 32-bit (RGB32 or ARGB32); other formats are left alone. With a
// floor that is not plain, only pixels on it, where the radiators that light
// them spread by more than the limit.
void DrawDelayHatch(QImage &image, const PlotFrame &frame, const DelayGeometry &geometry,
                    const std::vector<double> &offsets, double limitNs, const FigureFloor &floor = {});

// The same floor on a painter, in the vector plot's field: lines 3 points
// apart; unitsPerPoint as the plot's style gives it.
void PaintVectorDelayHatch(QPainter &painter, const VectorPlotView &view, double unitsPerPoint,
                           const DelayGeometry &geometry, const std::vector<double> &offsets, double limitNs,
                           const FigureFloor &floor = {});
