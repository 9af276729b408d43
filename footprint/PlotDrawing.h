#pragma once
// Drawing of the footprint plot on a painter: grid with labels, origin and
// axes or room outline, footprint outlines and radiator markers. Both
// footprint tools call PaintPlot with their own frame and outline.

#include <QString>

#include "footprint/PlotFrame.h"
#include "footprint/TRadiatorInfo.h"

class QFont;
class QImage;
class QPainter;
class PlotRaster;

// What is drawn through the origin: the two axes, or the room's rectangle.
struct GridOutline {
    enum Kind { Axes, Room } kind = Axes;
    double RoomLength = 0;
    double RoomWidth = 0;
};

// A line from (x1, y1) to (x2, y2) with the painter's pen; the end pixel of a
// thin line is not set.
void DrawLine(QPainter &painter, int x1, int y1, int x2, int y2);

// Text on an opaque box of the brush colour, top-left at (x, y).
void DrawBoxedText(QPainter &painter, int x, int y, const QString &text);

// Grid lines with labels, origin dot, axes or room outline. With a raster the
// lines are written straight into its image (which the painter paints too).
void DrawGrid(QPainter &painter, int width, int height, const PlotFrame &frame, const GridOutline &outline,
              PlotRaster *raster = nullptr);

// A radiator's outline with a 2-pixel pen, one line per traced segment.
void DrawFootprint(QPainter &painter, int width, const TRadiatorInfo &radiator, int number, int channels,
                   const PlotFrame &frame);
// The same outline written straight into the image's pixels.
void DrawFootprint(PlotRaster &raster, int width, const TRadiatorInfo &radiator, int number, int channels,
                   const PlotFrame &frame);

void DrawRadiatorMarker(QPainter &painter, const TRadiatorInfo &radiator, int number, const PlotFrame &frame);

// How lines reach the image: written as pixels, or drawn by the painter, the
// outlines segment by segment with a round 2-pixel pen (kept to measure one
// against the other).
enum class OutlineDrawing { Raster, PainterSegments };

// The whole plot on an image the size of the paint box, which holds the
// panel's white: grid, then every footprint, then every marker on top.
void PaintPlot(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
               const TRadiatorList &radiators, int channels, OutlineDrawing drawing = OutlineDrawing::Raster);
