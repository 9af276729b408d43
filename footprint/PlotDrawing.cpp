#include "footprint/PlotDrawing.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <optional>
#include <vector>

#include "footprint/PlotRaster.h"
#include "footprint/RadiatorColors.h"
#include "footprint/TraceFootprint.h"

namespace {

// Where the lines of a paint go: straight into the image's pixels when the
// paint has a raster, otherwise through the painter with the same pixel rules.
class LineOutput
{
public:
    LineOutput(QPainter &painter, PlotRaster *raster) : FPainter(painter), FRaster(raster) {}

    void Thin(TColor color, QPoint from, QPoint to, bool dotted)
    {
        if (FRaster) {
            FRaster->SetColor(ToQColor(color).rgb());
            if (FRaster->ThinLine(from, to, dotted))
                return;
        }
        // Thin lines leave out their end pixel; dots are one pixel on, two off.
        QPen pen(ToQColor(color), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setCosmetic(true);
        if (dotted)
            pen.setDashPattern({1, 2});
        FPainter.setPen(pen);
        DrawLine(FPainter, from.x(), from.y(), to.x(), to.y());
    }

    // A 2-pixel line: the thin line traced at the four offsets of a 2 x 2
    // brush, so that it covers the same pixels either way.
    void Wide(TColor color, QPoint from, QPoint to)
    {
        if (FRaster) {
            FRaster->SetColor(ToQColor(color).rgb());
            FRaster->Line(from, to);
            return;
        }
        QPen pen(ToQColor(color), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        pen.setCosmetic(true);
        FPainter.setPen(pen);
        for (const QPoint o : {QPoint(-1, -1), QPoint(0, -1), QPoint(-1, 0), QPoint(0, 0)})
            FPainter.drawLine(from + o, to + o);
    }

private:
    QPainter &FPainter;
    PlotRaster *FRaster;
};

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

void BoxedText(QPainter &painter, const QFontMetrics &metrics, int x, int y, const QString &text)
{
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), painter.brush());
    painter.drawText(x, y + metrics.ascent(), text);
}

} // namespace

void DrawLine(QPainter &painter, int x1, int y1, int x2, int y2)
{
    painter.drawLine(x1, y1, x2, y2);
}

void DrawBoxedText(QPainter &painter, int x, int y, const QString &text)
{
    BoxedText(painter, QFontMetrics(painter.font()), x, y, text);
}

void DrawGrid(QPainter &painter, int width, int height, const PlotFrame &frame, const GridOutline &outline,
              PlotRaster *raster)
{
    const int W = width;
    const int H = height;
    const int ox = frame.OriginX;
    const int oy = frame.OriginY;
    const int s = frame.PixelsPerMetre < 1 ? 1 : frame.PixelsPerMetre;
    const QFontMetrics metrics(painter.font());
    LineOutput lines(painter, raster);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::black);
    BoxedText(painter, metrics, 0, H - 20, QStringLiteral("m"));

    const int step = GridStep(s);
    auto label = [&](int x, int y, long metres) {
        painter.setPen(Qt::black);
        BoxedText(painter, metrics, x, y, QString::number(metres));
    };

    const long rows = long(H / s) / step;
    for (long k = 0; k <= rows; ++k) {
        const bool dotted = k % 5 != 0;
        const long d = k * s * step;
        const long yl = oy + d;
        const long yu = oy - d;
        if (yl < H - 20)
            lines.Thin(GridColor, QPoint(0, int(yl)), QPoint(W, int(yl)), dotted);
        if (yu > 0)
            lines.Thin(GridColor, QPoint(0, int(yu)), QPoint(W, int(yu)), dotted);
        if (yl < H - 20)
            label(0, int(yl) + 1, k * step);
        if (yu > 0)
            label(0, int(yu) + 1, k * step);
    }

    const long columns = long(W / s) / step;
    for (long k = 0; k <= columns; ++k) {
        const bool dotted = k % 5 != 0;
        const long d = k * s * step;
        const long xr = ox + d;
        const long xl = ox - d;
        if (xr < W)
            lines.Thin(GridColor, QPoint(int(xr), 0), QPoint(int(xr), H), dotted);
        if (xl > 20)
            lines.Thin(GridColor, QPoint(int(xl), 0), QPoint(int(xl), H), dotted);
        if (xr < W)
            label(int(xr) + 1, H - 20, k * step);
        if (xl > 20)
            label(int(xl) + 1, H - 20, k * step);
    }

    FillDot(painter, ox - 3, oy - 3, 7, OutlineColor);

    painter.setBrush(Qt::NoBrush);
    if (outline.kind == GridOutline::Axes) {
        lines.Wide(OutlineColor, {0, oy}, {W, oy});
        lines.Wide(OutlineColor, {ox, 0}, {ox, H});
    } else {
        const int R = MapX(frame, outline.RoomLength);
        const int T = MapY(frame, outline.RoomWidth);
        lines.Wide(OutlineColor, {ox, oy}, {R, oy});
        lines.Wide(OutlineColor, {ox, oy}, {ox, T});
        lines.Wide(OutlineColor, {ox, T}, {R, T});
        lines.Wide(OutlineColor, {R, oy}, {R, T});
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

void DrawFootprint(PlotRaster &raster, int width, const TRadiatorInfo &radiator, int number, int channels,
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
    const bool direct = drawing == OutlineDrawing::Raster && PlotRaster::Supports(image);
    // The raster takes the image's memory before the painter begins: the
    // painter draws into that same memory, so both can take turns.
    std::optional<PlotRaster> raster;
    if (direct)
        raster.emplace(image);
    QPainter painter(&image);
    painter.setFont(font);
    DrawGrid(painter, width, height, frame, outline, direct ? &*raster : nullptr);
    for (std::size_t i = 0; i < radiators.size(); ++i) {
        if (direct)
            DrawFootprint(*raster, width, *radiators[i], int(i) + 1, channels, frame);
        else
            DrawFootprint(painter, width, *radiators[i], int(i) + 1, channels, frame);
    }
    for (std::size_t i = 0; i < radiators.size(); ++i)
        DrawRadiatorMarker(painter, *radiators[i], int(i) + 1, frame);
}
