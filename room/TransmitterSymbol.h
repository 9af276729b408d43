#pragma once
// The transmitter on the plot: a white diamond with a black rim and a black
// centre, unlike any radiator's round dot, drawn over the markers.

#include <QPoint>
#include <QPointF>

#include "footprint/PlotFrame.h"

class QImage;
class QPainter;
struct VectorPlotView;

// Pixels from the centre to each corner of the diamond in the window.
inline constexpr int TransmitterReach = 7;

// The pixel of the transmitter's centre.
QPoint TransmitterPixel(const PlotFrame &frame, double x, double y);

// Whether a pixel lies on the window's symbol (its diamond, rim included).
bool OnTransmitter(const PlotFrame &frame, double x, double y, QPoint pixel);

// On the window's image; nothing where the centre falls far outside it.
void DrawTransmitter(QImage &image, const PlotFrame &frame, double x, double y);

// On the vector plot: the same diamond, 2.5 mm corner to centre.
void PaintVectorTransmitter(QPainter &painter, const VectorPlotView &view, double unitsPerPoint, double x, double y);
