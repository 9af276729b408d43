#include "footprint/PlotDrawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPoint>
#include <vector>

#include "footprint/RadiatorColors.h"
#include "footprint/TraceFootprint.h"
#include "footprint/WideLineRaster.h"

namespace {

// Thin lines leave out their end pixel; thick ones have round ends and joins,
// as the platform's wide pens do.
QPen ThinPen(TColor color, Qt::PenStyle style)
{
    QPen pen(ToQColor(color), 1, style, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    return pen;
}

// Wide lines are drawn with a 2 x 2 pixel brush: the thin line traced at the
// four offsets of the square. That covers the same rows and columns as a
// 2-pixel stroke on axis-parallel lines, includes both ends, and stays on the
// painter's fast path for thin lines instead of building a stroked outline.
constexpr QPoint WideOffsets[] = {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}};

QPen WidePen(TColor color)
{
    QPen pen(ToQColor(color), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    return pen;
}

void DrawWideLine(QPainter &painter, QPoint a, QPoint b)
{
    for (const QPoint &o : WideOffsets)
        painter.drawLine(a + o, b + o);
}

// A filled disc of size x size pixels with its top-left at (left, top): the
// pixels whose centres lie within the inscribed circle; sizes are odd, so the
// dot is exactly symmetric about its centre pixel.
void FillDot(QPainter &painter, int left, int top, int size, TColor color)
{
    const QColor c = ToQColor(color);
    const double centre = (size - 1) / 2.0;
    const double r2 = size * size / 4.0;
    for (int row = 0; row < size; ++row) {
        const double dy = row - centre;
        int half = 0;
        while ((half + 1) * (half + 1) + dy * dy <= r2)
            ++half;
        const int from = int(centre) - half;
        painter.fillRect(QRect(left + from, top + row, 2 * half + 1, 1), c);
    }
}

} // namespace

void DrawLine(QPainter &painter, int x1, int y1, int x2, int y2)
{
    painter.drawLine(x1, y1, x2, y2);
}

void DrawBoxedText(QPainter &painter, int x, int y, const QString &text)
{
    const QFontMetrics metrics(painter.font());
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), painter.brush());
    painter.drawText(x, y + metrics.ascent(), text);
}

void DrawGrid(QPainter &painter, int width, int height, const PlotFrame &frame, const GridOutline &outline)
{
    const int W = width;
    const int H = height;
    const int ox = frame.OriginX;
    const int oy = frame.OriginY;
    const int s = frame.PixelsPerMetre < 1 ? 1 : frame.PixelsPerMetre;

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::black);
    DrawBoxedText(painter, 0, H - 20, QStringLiteral("m"));

    const int step = GridStep(s);
    const QPen solid = ThinPen(GridColor, Qt::SolidLine);
    const QPen dotted = ThinPen(GridColor, Qt::DotLine);
    const QPen text(Qt::black);
    auto label = [&](int x, int y, int metres) {
        painter.setPen(text);
        DrawBoxedText(painter, x, y, QString::number(metres));
    };

    const long rows = long(H / s) / step;
    for (long k = 0; k <= rows; ++k) {
        const QPen &pen = k % 5 == 0 ? solid : dotted;
        const long d = k * s * step;
        const long yl = oy + d;
        const long yu = oy - d;
        painter.setPen(pen);
        if (yl < H - 20)
            DrawLine(painter, 0, int(yl), W, int(yl));
        if (yu > 0)
            DrawLine(painter, 0, int(yu), W, int(yu));
        if (yl < H - 20)
            label(0, int(yl) + 1, int(k * step));
        if (yu > 0)
            label(0, int(yu) + 1, int(k * step));
    }

    const long columns = long(W / s) / step;
    for (long k = 0; k <= columns; ++k) {
        const QPen &pen = k % 5 == 0 ? solid : dotted;
        const long d = k * s * step;
        const long xr = ox + d;
        const long xl = ox - d;
        painter.setPen(pen);
        if (xr < W)
            DrawLine(painter, int(xr), 0, int(xr), H);
        if (xl > 20)
            DrawLine(painter, int(xl), 0, int(xl), H);
        if (xr < W)
            label(int(xr) + 1, H - 20, int(k * step));
        if (xl > 20)
            label(int(xl) + 1, H - 20, int(k * step));
    }

    FillDot(painter, ox - 3, oy - 3, 7, OutlineColor);

    painter.setPen(WidePen(OutlineColor));
    painter.setBrush(Qt::NoBrush);
    if (outline.kind == GridOutline::Axes) {
        DrawWideLine(painter, {0, oy}, {W, oy});
        DrawWideLine(painter, {ox, 0}, {ox, H});
    } else {
        const int R = MapX(frame, outline.RoomLength);
        const int T = MapY(frame, outline.RoomWidth);
        DrawWideLine(painter, {ox, oy}, {R, oy});
        DrawWideLine(painter, {ox, oy}, {ox, T});
        DrawWideLine(painter, {ox, T}, {R, T});
        DrawWideLine(painter, {R, oy}, {R, T});
    }
}

void DrawFootprint(QPainter &painter, int width, const TRadiatorInfo &radiator, int number, int channels,
                   const PlotFrame &frame)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(ToQColor(RadiatorColor(number)), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (const OutlineSegment &seg : TraceFootprint(radiator, channels, frame, width)) {
        DrawLine(painter, MapX(frame, seg.P1.X), MapY(frame, seg.P1.Y), MapX(frame, seg.P2.X),
                 MapY(frame, seg.P2.Y));
    }
}

void DrawFootprint(WideLineRaster &raster, int width, const TRadiatorInfo &radiator, int number, int channels,
                   const PlotFrame &frame)
{
    raster.SetColor(ToQColor(RadiatorColor(number)).rgb());
    const FootprintTrace trace = TraceFootprintRuns(radiator, channels, frame, width);
    std::vector<QPoint> points;
    for (const FootprintRun &run : trace.Runs) {
        for (const auto *edge : {&run.Lower, &run.Upper}) {
            points.clear();
            points.reserve(edge->size());
            for (const OutlinePoint &p : *edge)
                points.push_back(QPoint(MapX(frame, p.X), MapY(frame, p.Y)));
            raster.Polyline(points.data(), int(points.size()));
        }
    }
}

void DrawRadiatorMarker(QPainter &painter, const TRadiatorInfo &radiator, int number, const PlotFrame &frame)
{
    const TColor c = RadiatorColor(number);
    const int cx = MapX(frame, radiator.PosX);
    const int cy = MapY(frame, radiator.PosY);
    painter.setRenderHint(QPainter::Antialiasing, false);
    FillDot(painter, cx - 4, cy - 4, 9, c);
    painter.setBrush(ToQColor(NumberBackground));
    painter.setPen(ToQColor(c));
    DrawBoxedText(painter, cx + 2, cy + 2, QString::number(number));
}

void PaintPlot(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
               const TRadiatorList &radiators, int channels, OutlineDrawing drawing)
{
    const int width = image.width();
    const int height = image.height();
    QPainter painter(&image);
    painter.setFont(font);
    DrawGrid(painter, width, height, frame, outline);
    if (drawing == OutlineDrawing::Raster && WideLineRaster::Supports(image)) {
        painter.end(); // the raster writes the image's pixels directly
        WideLineRaster raster(image);
        for (std::size_t i = 0; i < radiators.size(); ++i)
            DrawFootprint(raster, width, *radiators[i], int(i) + 1, channels, frame);
        painter.begin(&image);
        painter.setFont(font);
    } else {
        for (std::size_t i = 0; i < radiators.size(); ++i)
            DrawFootprint(painter, width, *radiators[i], int(i) + 1, channels, frame);
    }
    for (std::size_t i = 0; i < radiators.size(); ++i)
        DrawRadiatorMarker(painter, *radiators[i], int(i) + 1, frame);
}
