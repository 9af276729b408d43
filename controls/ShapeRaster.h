#pragma once
// Pen-less shape fills with the exact pixel coverage the library's looks are
// defined by, on 32-bit and 16-bit (5-6-5) images, without antialiasing:
// - a filled rectangle (l, t, r, b) covers columns l..r-1 and rows t..b-1;
// - a shape given the bounding box (l, t, r, b) covers columns l..r-2 and rows
//   t..b-2, touching every side of that box;
// - a polygon covers the pixels whose centres lie inside it (even-odd rule).

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>

#include "controls/ControlTypes.h"

// A solid colour, or a pattern image laid over the target pixel for pixel.
struct RasterBrush {
    QRgb Color = 0;
    const QImage *Pattern = nullptr;
};

enum class TShapeKind { Rectangle, Ellipse, RoundRect };

// Columns x0..x1 that the pen-less shape covers on row y; false for none.
// A rounded rectangle takes the full width and height of its corner ellipse.
bool ShapeRowSpan(TShapeKind kind, const TRect &box, int cornerWidth, int cornerHeight, int y, int &x0, int &x1);

void FillRect(QImage &image, const TRect &rect, const RasterBrush &brush);
void FillShape(QImage &image, TShapeKind kind, const TRect &box, int cornerWidth, int cornerHeight,
               const RasterBrush &brush);
void FillPolygon(QImage &image, const QList<QPoint> &points, const RasterBrush &brush);

// The 5-6-5 pixel of a colour, and back as Qt expands it (bit replication).
quint16 ToRgb565(QRgb color);
QRgb FromRgb565(quint16 pixel);
