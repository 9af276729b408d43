#pragma once
// The room plot painted as vectors on any paint device, for documents: the
// same metre grid (steps and the solid fifth line), room outline, footprints
// traced by TraceFootprintRuns, markers and colours as the window's raster
// plot, but as paths and real text at a true drawing scale, so that a PDF
// page stays sharp at any zoom and its numbers can be searched. Each
// footprint also carries its radiator's number, numbers sit on a box of their
// radiator's colour, and the floor no footprint covers is tinted and hatched.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

#include "footprint/PlotDrawing.h"
#include "footprint/TRadiatorInfo.h"
#include "platform/TColor.h"

class QPaintDevice;
class QPainter;
class QPainterPath;

struct VectorPlotStyle {
    QFont LabelFont;          // grid labels and the unit; its point size is the printed size
    QFont NumberFont;         // radiator numbers, at markers and at footprints
    double UnitsPerPoint = 1; // painter units in a typographic point (1/72 inch)
    bool Uncovered = false;   // tint and hatch the floor no footprint covers
    // A floor plan lies under the plot: the tint lets it show through, and
    // the footprints are cut out of the tint rather than painted white.
    bool SeeThroughTint = false;
    // Painted first, on the white, clipped to the field: a floor plan, placed
    // by the view's metres.
    std::function<void(QPainter &, const struct VectorPlotView &)> Underlay;
    // Painted over the tint and under the grid, clipped to the field: marks
    // of the floor (the delay hatch).
    std::function<void(QPainter &, const struct VectorPlotView &)> FloorMarks;
    // Painted last, over the markers, clipped to the field (the transmitter).
    std::function<void(QPainter &, const struct VectorPlotView &)> Overlay;
};

// Where the plot lies on the painter and at which scale.
struct VectorPlotView {
    QRectF Area;                 // the whole plot, labels included
    QRectF Field;                // grid, room, footprints and markers; the labels lie left of it and below
    QPointF Origin;              // painter position of metre (0, 0)
    double UnitsPerMetre = 1;    // painter units per metre of the room
    double ScaleDenominator = 1; // on paper the plot is 1 : ScaleDenominator
};

// A text the plot wrote, where and in which font: what tests check for size,
// clipping and overlap.
struct VectorPlotText {
    QRectF Box;
    QString Text;
    QFont Font;
};

// Hatch over the tint: the uncovered floor still reads in a grey print.
inline constexpr QRgb UncoveredHatch = 0xFFAAAA3Cu;

// The usual drawing scales, 1 : m x 10^k with m one of 1, 1.25, 1.5, 2, 2.5,
// 3, 4, 5 and 7.5: the smallest N at which extentX x extentY metres fit into
// width x height millimetres. Extents that are not positive and finite count
// as 1 m; the result is finite and at least 1 for any input.
double FitDrawingScale(double extentX, double extentY, double widthMm, double heightMm);

// Metres between grid lines at a scale given in millimetres per metre: the
// window's step for the pixels a metre takes on a 96 dpi screen, and below
// one such pixel the next step of 1, 2 or 5 x 10^k with lines at least as
// far apart as the window's widest.
double VectorGridStep(double millimetresPerMetre);

// A grid label: whole metres without sign, as the window writes them.
QString VectorGridLabel(double metres);

// The room placed in area at the largest usual scale at which it fits whole
// with its labels; the origin at the field's lower left, as in the window.
// device measures the fonts (the one the plot will be painted on).
VectorPlotView FitVectorPlot(const QRectF &area, double roomLength, double roomWidth, const VectorPlotStyle &style,
                             QPaintDevice *device);

// Black or white, whichever reads better on a radiator's colour.
QColor NumberInk(TColor background);

// The number on a box of the radiator's colour, centred on centre; returns
// the box. The text is recorded in texts when given.
QRectF DrawNumberBox(QPainter &painter, const QPointF &centre, int number, const VectorPlotStyle &style,
                     std::vector<VectorPlotText> *texts = nullptr);

// The box DrawNumberBox draws for a number, centred on the origin.
QRectF NumberBoxSize(int number, const VectorPlotStyle &style, QPaintDevice *device);

// A radiator's dot with a white ring and its number beside it, below right.
void DrawVectorMarker(QPainter &painter, const QPointF &centre, int number, const VectorPlotStyle &style,
                      std::vector<VectorPlotText> *texts = nullptr);

// Tint and hatch over a region, as the plot marks the uncovered floor.
void FillUncovered(QPainter &painter, const QPainterPath &region, const VectorPlotStyle &style);

struct VectorPlotResult {
    int NumbersLeftOut = 0; // markers whose number had no free place beside them
};

// Paint order as in the window: tint, grid, room outline and origin, every
// footprint in list order, then every marker on top. Nothing falls outside
// view.Area. A number never covers another number or a marker's dot: each
// marker's number takes the first free corner of its dot, below right as in
// the window, or is left out where a crowd leaves none; a footprint's number
// stands at its centre where it fits and is just as free.
VectorPlotResult PaintVectorPlot(QPainter &painter, const VectorPlotView &view, const GridOutline &outline,
                                 const VectorPlotStyle &style, const TRadiatorList &radiators, int channels,
                                 std::vector<VectorPlotText> *texts = nullptr);
