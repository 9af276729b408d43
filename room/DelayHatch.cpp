/*
 * Hatches the floor above the delay limit in two ways, as pixels on an image and as clipped lines
 * on a painter. Both walk the room along X and ask a DelayLimitSweep for the stretches of Y above
 * the limit at that X. On a plain floor those stretches are final; otherwise SpreadAboveLimitAt
 * decides point by point within them. The image version tests pixels against the hatch pattern,
 * while the painter version first gathers the region and then draws lines through it.
 */
#include "room/DelayHatch.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "cabling/DelayFigures.h"
#include "footprint/PlotVector.h"

void DrawDelayHatch(QImage &image, const PlotFrame &frame, const DelayGeometry &geometry,
                    const std::vector<double> &offsets, double limitNs, const FigureFloor &floor)
{
    // The loop below writes whole QRgb values straight into the image's memory, which fits only
    // these 32-bit layouts.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        return;
    const double length = geometry.Room.Length, width = geometry.Room.Width;
    if (!(length > 0) || !(width > 0) || geometry.Pairs.empty())
        return;
    const int W = image.width(), H = image.height();
    const double s = frame.PixelsPerMetre;
    const int left = std::max(0, MapX(frame, 0));
    const int right = std::min(W - 1, MapX(frame, length));
    // Y grows up the room but down the image, so the far side, at width, gives the top row.
    const int top = std::max(0, MapY(frame, width));
    const int bottom = std::min(H - 1, MapY(frame, 0));
    if (left > right || top > bottom)
        return;

    DelayLimitSweep sweep(geometry, offsets, limitNs);
    if (sweep.First() > sweep.Last())
        return;
    // Rounded outwards, so that a column at the edge of the sweep is not lost; AboveAt then
    // decides what is drawn there.
    const int from = std::max(left, int(std::floor(frame.OriginX + sweep.First() * s)));
    const int to = std::min(right, int(std::ceil(frame.OriginX + sweep.Last() * s)));
    // The stride is counted in pixels, not bytes, because bits is indexed as QRgb.
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb *const bits = reinterpret_cast<QRgb *>(image.bits());
    const bool plain = floor.Plain();
    // Both coordinates are clipped to 0 or more, so the remainder of px + py is never negative. In
    // column 10 rows 6 and 7 are drawn (sums 16 and 17), in column 11 rows 5 and 6, which makes
    // the line rise to the right.
    for (int px = from; px <= to; ++px) {
        const double x = (px - frame.OriginX) / s;
        for (const FloorSpan &span : sweep.AboveAt(x)) {
            // Rows whose centre lies within the span: (oy - py) / s in [Lo, Hi].
            const int rowFrom =
                int(std::clamp(std::ceil(frame.OriginY - span.Hi * s), double(top), double(bottom) + 1));
            // With OriginY 300 and 50 pixels per metre, a span from 1 to 2.01 m gives rows 200 to
            // 250. Clamping one row past either end leaves the loop empty for a span outside the
            // image, and doing so before the cast keeps huge values out of int.
            const int rowTo = int(std::clamp(std::floor(frame.OriginY - span.Lo * s), double(top) - 1, double(bottom)));
            // Lines rising to the right: x + y constant along each.
            // The lit spread never exceeds the whole spread: the plain
            // stretches bound the floor that a venue leaves.
            for (int py = rowFrom; py <= rowTo; ++py)
                if ((px + py) % DelayHatchPitch < 2 &&
                    (plain || SpreadAboveLimitAt(geometry.Room, offsets, limitNs, floor, x, (frame.OriginY - py) / s)))
                    bits[qsizetype(py) * stride + px] = DelayHatchColor;
        }
    }
}

void PaintVectorDelayHatch(QPainter &painter, const VectorPlotView &view, double unitsPerPoint,
                           const DelayGeometry &geometry, const std::vector<double> &offsets, double limitNs,
                           const FigureFloor &floor)
{
    const double length = geometry.Room.Length, width = geometry.Room.Width;
    if (!(length > 0) || !(width > 0) || geometry.Pairs.empty() || !(view.UnitsPerMetre > 0))
        return;
    DelayLimitSweep sweep(geometry, offsets, limitNs);
    const double first = std::max(0.0, sweep.First()), last = std::min(length, sweep.Last());
    if (!(first < last))
        return;
    // Strips half a point wide on paper follow the region closer than a
    // print shows; each is the column at its middle.
    const double step = 0.5 * unitsPerPoint / view.UnitsPerMetre;
    // At 20 units per metre and 1 unit per point the step is 0.025 m, so 10 m take 400 strips.
    // Past the cap the strips grow wider instead, as w is worked out from their number.
    const int strips = std::min(int(std::ceil((last - first) / step)), 20000);
    const double w = (last - first) / std::max(strips, 1);
    QPainterPath region;
    // With the default odd-even rule, rectangles that overlap would cancel each other and leave
    // holes.
    region.setFillRule(Qt::WindingFill);
    for (int i = 0; i < strips; ++i) {
        const double x0 = first + i * w;
        const double xm = x0 + w / 2;
        for (const FloorSpan &span : sweep.AboveAt(xm)) {
            const double lo = std::max(span.Lo, 0.0), hi = std::min(span.Hi, width);
            if (!(hi > lo))
                continue;
            if (floor.Plain()) {
                region.addRect(QRectF(view.Origin.x() + x0 * view.UnitsPerMetre,
                                      view.Origin.y() - hi * view.UnitsPerMetre, w * view.UnitsPerMetre,
                                      (hi - lo) * view.UnitsPerMetre));
                continue;
            }
            // Cells as tall as the strip is wide, each decided at its centre.
            const int cells = std::min(int(std::ceil((hi - lo) / w)), 20000);
            // Dividing the span again makes the cells fill it exactly: 1 m at w = 0.03 gives 34
            // cells of about 0.0294 m.
            const double h = (hi - lo) / std::max(cells, 1);
            for (int c = 0; c < cells; ++c)
                if (SpreadAboveLimitAt(geometry.Room, offsets, limitNs, floor, xm, lo + (c + 0.5) * h))
                    region.addRect(QRectF(view.Origin.x() + x0 * view.UnitsPerMetre,
                                          view.Origin.y() - (lo + (c + 1) * h) * view.UnitsPerMetre,
                                          w * view.UnitsPerMetre, h * view.UnitsPerMetre));
        }
    }
    if (region.isEmpty())
        return;
    region = region.simplified();
    painter.save();
    // Intersecting keeps whatever clip the caller has set; save and restore confine this clip and
    // the pen to the hatch.
    painter.setClipPath(region, Qt::IntersectClip);
    const QRectF box = region.boundingRect();
    const double gap = 3 * unitsPerPoint;
    painter.setPen(QPen(QColor::fromRgb(DelayHatchColor), 0.75 * unitsPerPoint));
    // Each line climbs the full height of the box while moving as far to the right, so the first
    // must start one height left of it to reach the upper left corner. A box 100 wide and 40 high
    // with a gap of 3 takes 47 lines, from d = -40 to 98.
    for (double d = -box.height(); d < box.width(); d += gap)
        painter.drawLine(QPointF(box.left() + d, box.bottom()), QPointF(box.left() + d + box.height(), box.top()));
    painter.restore();
}
