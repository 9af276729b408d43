#include "footprint/PlotDrawing.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "footprint/ModelCoefficients.h"
#include "footprint/PlotRaster.h"
#include "footprint/RadiatorColors.h"
#include "footprint/TraceFootprint.h"

namespace {

void BoxedText(QPainter &painter, const QFontMetrics &metrics, int x, int y, const QString &text)
{
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), painter.brush());
    painter.drawText(x, y + metrics.ascent(), text);
}

} // namespace

// The pixels whose centres lie within the inscribed circle; sizes are odd, so
// the dot is exactly symmetric about its centre pixel.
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

void DrawBoxedText(QPainter &painter, int x, int y, const QString &text)
{
    BoxedText(painter, QFontMetrics(painter.font()), x, y, text);
}

void DrawGrid(QPainter &painter, PlotRaster &raster, int width, int height, const PlotFrame &frame,
              const GridOutline &outline)
{
    const int W = width;
    const int H = height;
    const int ox = frame.OriginX;
    const int oy = frame.OriginY;
    const int s = frame.PixelsPerMetre < 1 ? 1 : frame.PixelsPerMetre;
    const QFontMetrics metrics(painter.font());

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::black);
    BoxedText(painter, metrics, 0, H - 20, QStringLiteral("m"));

    const int step = GridStep(s);
    auto label = [&](int x, int y, long metres) {
        painter.setPen(Qt::black);
        BoxedText(painter, metrics, x, y, QString::number(metres));
    };
    raster.SetColor(ToQColor(GridColor).rgb());

    const long rows = long(H / s) / step;
    for (long k = 0; k <= rows; ++k) {
        const bool dotted = k % 5 != 0;
        const long d = k * s * step;
        const long yl = oy + d;
        const long yu = oy - d;
        if (yl < H - 20)
            raster.ThinLine(QPoint(0, int(yl)), QPoint(W, int(yl)), dotted);
        if (yu > 0)
            raster.ThinLine(QPoint(0, int(yu)), QPoint(W, int(yu)), dotted);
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
            raster.ThinLine(QPoint(int(xr), 0), QPoint(int(xr), H), dotted);
        if (xl > 20)
            raster.ThinLine(QPoint(int(xl), 0), QPoint(int(xl), H), dotted);
        if (xr < W)
            label(int(xr) + 1, H - 20, k * step);
        if (xl > 20)
            label(int(xl) + 1, H - 20, k * step);
    }

    FillDot(painter, ox - 3, oy - 3, 7, OutlineColor);

    painter.setBrush(Qt::NoBrush);
    raster.SetColor(ToQColor(OutlineColor).rgb());
    if (outline.kind == GridOutline::Axes) {
        raster.Line({0, oy}, {W, oy});
        raster.Line({ox, 0}, {ox, H});
    } else {
        const int R = MapX(frame, outline.RoomLength);
        const int T = MapY(frame, outline.RoomWidth);
        raster.Line({ox, oy}, {R, oy});
        raster.Line({ox, oy}, {ox, T});
        raster.Line({ox, T}, {R, T});
        raster.Line({R, oy}, {R, T});
    }
}

namespace {

void DrawTrace(PlotRaster &raster, const FootprintTrace &trace, const PlotFrame &frame, std::vector<QPoint> &points)
{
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

} // namespace

void DrawFootprint(PlotRaster &raster, int width, const TRadiatorInfo &radiator, int number, int channels,
                   const PlotFrame &frame)
{
    raster.SetColor(ToQColor(RadiatorColor(number)).rgb());
    std::vector<QPoint> points;
    DrawTrace(raster, TraceFootprintRuns(radiator, channels, frame, width), frame, points);
}

bool FootprintCanReach(const TRadiatorInfo &radiator, int channels, const PlotFrame &frame, int height)
{
    const auto axes = ComputeCoverageAxes(radiator.RType, channels);
    if (!axes)
        return false;
    // The outline lies within the spheroid's shadow: across Y no farther from
    // the radiator than the centre's offset plus the half extent, whatever
    // the signs of the angles. NaN fails every test below and is traced (to
    // nothing) as before.
    const double cy = std::sin(radiator.Alpha) * std::cos(radiator.Beta);
    const double reach = std::fabs(axes->b * cy) + std::sqrt(axes->b * axes->b * cy * cy + axes->a * axes->a * (1 - cy * cy));
    // Pixels, with the 2-pixel pen and rounding to spare.
    const double s = frame.PixelsPerMetre;
    const double top = frame.OriginY - (radiator.PosY + reach) * s - 3;
    const double bottom = frame.OriginY - (radiator.PosY - reach) * s + 3;
    return !(bottom < 0 || top > height);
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

namespace {

// Bits of a record: two radiators with the same bits have the same outline.
struct RecordBits {
    std::int32_t Type;
    std::array<std::uint64_t, 5> Values;
    bool operator==(const RecordBits &) const = default;
};

struct RecordBitsHash {
    std::size_t operator()(const RecordBits &r) const
    {
        std::size_t h = std::hash<std::int32_t>()(r.Type);
        for (std::uint64_t v : r.Values)
            h = h * 0x9E3779B97F4A7C15ull + std::hash<std::uint64_t>()(v);
        return h;
    }
};

RecordBits BitsOf(const TRadiatorInfo &r)
{
    return {r.RType, {std::bit_cast<std::uint64_t>(r.RHeight), std::bit_cast<std::uint64_t>(r.PosX),
                      std::bit_cast<std::uint64_t>(r.PosY), std::bit_cast<std::uint64_t>(r.Alpha),
                      std::bit_cast<std::uint64_t>(r.Beta)}};
}

void PaintSupported(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
                    const TRadiatorList &radiators, int channels)
{
    const int width = image.width();
    const int height = image.height();
    // The raster takes the image's memory before the painter begins: the
    // painter draws into that same memory, so both can take turns.
    PlotRaster raster(image);
    QPainter painter(&image);
    painter.setFont(font);
    DrawGrid(painter, raster, width, height, frame, outline);

    // A radiator with the same record as a later one has the same outline,
    // which the later one draws over in its own colour: trace it once.
    std::unordered_map<RecordBits, std::size_t, RecordBitsHash> last;
    if (radiators.size() > 1) {
        last.reserve(radiators.size());
        for (std::size_t i = 0; i < radiators.size(); ++i)
            last[BitsOf(*radiators[i])] = i;
    }
    std::vector<QPoint> points;
    for (std::size_t i = 0; i < radiators.size(); ++i) {
        const TRadiatorInfo &radiator = *radiators[i];
        if (radiators.size() > 1 && last[BitsOf(radiator)] != i)
            continue;
        if (!FootprintCanReach(radiator, channels, frame, height))
            continue;
        raster.SetColor(ToQColor(RadiatorColor(int(i) + 1)).rgb());
        DrawTrace(raster, TraceFootprintRuns(radiator, channels, frame, width), frame, points);
    }
    for (std::size_t i = 0; i < radiators.size(); ++i)
        DrawRadiatorMarker(painter, *radiators[i], int(i) + 1, frame);
}

} // namespace

void PaintPlot(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
               const TRadiatorList &radiators, int channels)
{
    if (PlotRaster::Supports(image)) {
        PaintSupported(image, frame, outline, font, radiators, channels);
        return;
    }
    // The paint box hands over 32-bit images; any other goes through a copy.
    QImage copy = image.convertToFormat(QImage::Format_RGB32);
    PaintSupported(copy, frame, outline, font, radiators, channels);
    image = copy.convertToFormat(image.format());
}
