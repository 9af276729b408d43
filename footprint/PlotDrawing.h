#pragma once
// Drawing of the footprint plot on a painter: grid with labels, origin and
// axes or room outline, footprint outlines and radiator markers. Both
// footprint tools call PaintPlot with their own frame and outline.

#include <QString>

#include "footprint/PlotFrame.h"
#include "footprint/TRadiatorInfo.h"

class QPainter;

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

void DrawGrid(QPainter &painter, int width, int height, const PlotFrame &frame, const GridOutline &outline);

// How footprint outlines reach the painter; both give the same pixels.
enum class OutlineDrawing { Polylines, Segments };

void DrawFootprint(QPainter &painter, int width, const TRadiatorInfo &radiator, int number, int channels,
                   const PlotFrame &frame, OutlineDrawing drawing = OutlineDrawing::Polylines);

void DrawRadiatorMarker(QPainter &painter, const TRadiatorInfo &radiator, int number, const PlotFrame &frame);

// Grid, then every footprint, then every marker, so markers lie on top.
void PaintPlot(QPainter &painter, int width, int height, const PlotFrame &frame, const GridOutline &outline,
               const TRadiatorList &radiators, int channels,
               OutlineDrawing drawing = OutlineDrawing::Polylines);
