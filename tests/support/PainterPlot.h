#pragma once
// The plot drawn by the painter alone, line by line: the reference the direct
// pixel writer is measured against, in the tests for what it draws and in the
// benchmark for how fast. Text and dots are the product's own.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <vector>

#include "footprint/PlotDrawing.h"
#include "footprint/RadiatorColors.h"
#include "footprint/TraceFootprint.h"

struct OutlineSegment {
    OutlinePoint P1;
    OutlinePoint P2;
};

// The outline as segments in drawing order: per column the lower edge's
// segment, then the upper edge's.
inline std::vector<OutlineSegment> OutlineSegments(const FootprintTrace &trace)
{
    std::vector<OutlineSegment> segments;
    for (const FootprintRun &run : trace.Runs) {
        for (std::size_t k = 1; k < run.Lower.size(); ++k) {
            segments.push_back({run.Lower[k - 1], run.Lower[k]});
            segments.push_back({run.Upper[k - 1], run.Upper[k]});
        }
    }
    return segments;
}

// A 1-pixel line without its end pixel; dots one pixel on, two off.
inline void PainterThinLine(QPainter &painter, TColor color, QPoint from, QPoint to, bool dotted)
{
    QPen pen(ToQColor(color), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    if (dotted)
        pen.setDashPattern({1, 2});
    painter.setPen(pen);
    painter.drawLine(from, to);
}

// A 2-pixel line: the thin line traced at the four offsets of a 2 x 2 brush.
inline void PainterWideLine(QPainter &painter, TColor color, QPoint from, QPoint to)
{
    QPen pen(ToQColor(color), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (const QPoint o : {QPoint(-1, -1), QPoint(0, -1), QPoint(-1, 0), QPoint(0, 0)})
        painter.drawLine(from + o, to + o);
}

inline void PainterGrid(QPainter &painter, int W, int H, const PlotFrame &frame, const GridOutline &outline)
{
    const int ox = frame.OriginX;
    const int oy = frame.OriginY;
    const int s = frame.PixelsPerMetre < 1 ? 1 : frame.PixelsPerMetre;
    const int step = GridStep(s);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::black);
    DrawBoxedText(painter, 0, H - 20, QStringLiteral("m"));
    auto label = [&](int x, int y, long metres) {
        painter.setPen(Qt::black);
        DrawBoxedText(painter, x, y, QString::number(metres));
    };
    for (long k = 0; k <= long(H / s) / step; ++k) {
        const long d = k * s * step;
        if (oy + d < H - 20)
            PainterThinLine(painter, GridColor, QPoint(0, int(oy + d)), QPoint(W, int(oy + d)), k % 5 != 0);
        if (oy - d > 0)
            PainterThinLine(painter, GridColor, QPoint(0, int(oy - d)), QPoint(W, int(oy - d)), k % 5 != 0);
        if (oy + d < H - 20)
            label(0, int(oy + d) + 1, k * step);
        if (oy - d > 0)
            label(0, int(oy - d) + 1, k * step);
    }
    for (long k = 0; k <= long(W / s) / step; ++k) {
        const long d = k * s * step;
        if (ox + d < W)
            PainterThinLine(painter, GridColor, QPoint(int(ox + d), 0), QPoint(int(ox + d), H), k % 5 != 0);
        if (ox - d > 20)
            PainterThinLine(painter, GridColor, QPoint(int(ox - d), 0), QPoint(int(ox - d), H), k % 5 != 0);
        if (ox + d < W)
            label(int(ox + d) + 1, H - 20, k * step);
        if (ox - d > 20)
            label(int(ox - d) + 1, H - 20, k * step);
    }
    FillDot(painter, ox - 3, oy - 3, 7, OutlineColor);
    painter.setBrush(Qt::NoBrush);
    if (outline.kind == GridOutline::Axes) {
        PainterWideLine(painter, OutlineColor, {0, oy}, {W, oy});
        PainterWideLine(painter, OutlineColor, {ox, 0}, {ox, H});
    } else {
        const int R = MapX(frame, outline.RoomLength);
        const int T = MapY(frame, outline.RoomWidth);
        PainterWideLine(painter, OutlineColor, {ox, oy}, {R, oy});
        PainterWideLine(painter, OutlineColor, {ox, oy}, {ox, T});
        PainterWideLine(painter, OutlineColor, {ox, T}, {R, T});
        PainterWideLine(painter, OutlineColor, {R, oy}, {R, T});
    }
}

// The outline one segment at a time with a round 2-pixel pen.
inline void PainterFootprint(QPainter &painter, int width, const TRadiatorInfo &radiator, int number, int channels,
                             const PlotFrame &frame)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(ToQColor(RadiatorColor(number)), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (const OutlineSegment &seg : OutlineSegments(TraceFootprintRuns(radiator, channels, frame, width)))
        painter.drawLine(MapX(frame, seg.P1.X), MapY(frame, seg.P1.Y), MapX(frame, seg.P2.X), MapY(frame, seg.P2.Y));
}

inline void PainterPlot(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
                        const TRadiatorList &radiators, int channels)
{
    QPainter painter(&image);
    painter.setFont(font);
    PainterGrid(painter, image.width(), image.height(), frame, outline);
    for (std::size_t i = 0; i < radiators.size(); ++i)
        PainterFootprint(painter, image.width(), *radiators[i], int(i) + 1, channels, frame);
    for (std::size_t i = 0; i < radiators.size(); ++i)
        DrawRadiatorMarker(painter, *radiators[i], int(i) + 1, frame);
}
