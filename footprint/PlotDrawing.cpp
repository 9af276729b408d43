/*
 * Draws the pieces of the plot (grid, origin dot, axes or room, radiator markers) and passes whole
 * paints on to RepaintPlot. Both PaintPlot overloads go through PaintAny, one with a store that
 * lives for that call, the other with the store inside the window's OutlineCache. PaintAny also
 * takes images the raster does not support through a converted copy. In DrawGrid the painter and
 * the raster write to the same image, so the order of calls decides what ends up on top.
 */
#include "footprint/PlotDrawing.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <vector>

#include "footprint/PlotMarkers.h"
#include "footprint/PlotRaster.h"
#include "footprint/PlotRepaint.h"
#include "footprint/RadiatorColors.h"

namespace {

void BoxedText(QPainter &painter, const QFontMetrics &metrics, int x, int y, const QString &text)
{
    // The brush must be set by the caller; drawText takes the baseline, hence the ascent added to
    // the box's top.
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), painter.brush());
    painter.drawText(x, y + metrics.ascent(), text);
}

} // namespace

void FillDot(QPainter &painter, int left, int top, int size, TColor color)
{
    const QColor c = ToQColor(color);
    // One rectangle a row, 2 * half + 1 pixels wide around the centre column. Size 7 gives widths
    // 3, 5, 7, 7, 7, 5, 3.
    for (int row = 0; row < size; ++row) {
        const int half = DotHalfWidth(size, row);
        painter.fillRect(QRect(left + (size - 1) / 2 - half, top + row, 2 * half + 1, 1), c);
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
    // At least 1, since the scale divides the width and height below.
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

    // Enough steps to cross the box from an origin anywhere within it: H = 600 and s = 10 give a
    // step of 3 metres and rows = 60 / 3 = 20, the last one 600 pixels away.
    const long rows = long(H / s) / step;
    for (long k = 0; k <= rows; ++k) {
        // Every fifth line is solid, counted in lines and not in metres: with a step of 3 those
        // are 0, 15 and 30 metres.
        const bool dotted = k % 5 != 0;
        const long d = k * s * step;
        const long yl = oy + d;
        const long yu = oy - d;
        // The bottom 20 pixels are left to the column labels and the unit.
        if (yl < H - 20)
            raster.ThinLine(QPoint(0, int(yl)), QPoint(W, int(yl)), dotted);
        if (yu > 0)
            raster.ThinLine(QPoint(0, int(yu)), QPoint(W, int(yu)), dotted);
        if (yl < H - 20)
            label(0, int(yl) + 1, k * step);
        // Labels give the distance from the origin, so both sides show the same unsigned numbers.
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
        // Left of the origin, lines stop short of the first 20 pixels, where the row labels stand.
        if (xl > 20)
            raster.ThinLine(QPoint(int(xl), 0), QPoint(int(xl), H), dotted);
        if (xr < W)
            label(int(xr) + 1, H - 20, k * step);
        if (xl > 20)
            label(int(xl) + 1, H - 20, k * step);
    }

    // Size 7 placed 3 pixels up and left puts the dot's centre pixel on the origin.
    FillDot(painter, ox - 3, oy - 3, 7, OutlineColor);

    painter.setBrush(Qt::NoBrush);
    // Drawn after the grid, so the outline covers the grid lines it shares pixels with.
    raster.SetColor(ToQColor(OutlineColor).rgb());
    if (outline.kind == GridOutline::Axes) {
        raster.Line({0, oy}, {W, oy});
        raster.Line({ox, 0}, {ox, H});
    } else {
        // The far corner goes through the same mapping as the radiators, so the two line up. With
        // the origin at x = 40 and 50 pixels a metre, a length of 8 gives R = 440.
        const int R = MapX(frame, outline.RoomLength);
        const int T = MapY(frame, outline.RoomWidth);
        raster.Line({ox, oy}, {R, oy});
        raster.Line({ox, oy}, {ox, T});
        raster.Line({ox, T}, {R, T});
        raster.Line({R, oy}, {R, T});
    }
}

void DrawRadiatorMarker(QPainter &painter, const TRadiatorInfo &radiator, int number, const PlotFrame &frame)
{
    const TColor c = RadiatorColor(number);
    const int cx = MapX(frame, radiator.PosX);
    const int cy = MapY(frame, radiator.PosY);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Size 9 centred on the mapped point; the number's box comes after it and covers the part of
    // the dot from 2 pixels right and below the centre.
    FillDot(painter, cx - 4, cy - 4, 9, c);
    painter.setBrush(ToQColor(NumberBackground));
    painter.setPen(ToQColor(c));
    DrawBoxedText(painter, cx + 2, cy + 2, QString::number(number));
}

OutlineCache::OutlineCache() : OutlineCache(OutlineLimits{}) {}

OutlineCache::OutlineCache(const OutlineLimits &limits) : FStore(std::make_unique<Store>(limits, true)) {}

// Defined here because the header only declares Store, and unique_ptr needs the complete type to
// delete it.
OutlineCache::~OutlineCache() = default;

std::size_t OutlineCache::Outlines() const
{
    return FStore->Outlines.Traced();
}

std::size_t OutlineCache::Points() const
{
    return FStore->Outlines.Points();
}

std::size_t OutlineCache::PicturePixels() const
{
    const QImage &grid = FStore->Picture.Grid;
    // Widened before multiplying, so the product is not limited to int; a null image gives 0.
    return std::size_t(grid.width()) * std::size_t(grid.height());
}

namespace {

// The region is taken by value because the copy path below changes it.
void PaintAny(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
              const TRadiatorList &radiators, int channels, OutlineCache::Store &store, PaintRegion region)
{
    if (PlotRaster::Supports(image)) {
        RepaintPlot(image, frame, outline, font, radiators, channels, store, region);
        return;
    }
    // The paint box hands over 32-bit images; any other goes through a copy.
    QImage copy = image.convertToFormat(QImage::Format_RGB32);
    // Filling the whole copy is allowed even for a smaller Area, as pixels outside it may hold
    // anything. Plain is then cleared because the copy really holds that colour now.
    if (region.Plain) {
        copy.fill(*region.Plain);
        region.Plain.reset();
    }
    RepaintPlot(copy, frame, outline, font, radiators, channels, store, region);
    // Replaces the caller's image as a whole, in the format it came with.
    image = copy.convertToFormat(image.format());
}

} // namespace

// The friend named in OutlineCache, through which the free function PaintPlot reaches the private
// store.
struct PlotPaint {
    static OutlineCache::Store &StoreOf(OutlineCache &cache) { return *cache.FStore; }
};

std::optional<QRect> OutlineCache::ChangedArea(QSize box, const PlotFrame &frame, const GridOutline &outline,
                                               const QFont &font, const TRadiatorList &radiators, int channels) const
{
    return KeptChangedArea(*FStore, box, frame, outline, font, radiators, channels);
}

void PaintPlot(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
               const TRadiatorList &radiators, int channels)
{
    // Nothing kept: each outline is traced into the scratch and drawn.
    OutlineCache::Store store(OutlineLimits{0, 0}, false);
    // The default region has a null Area and no Plain: the whole image is painted over the
    // background it already holds.
    PaintAny(image, frame, outline, font, radiators, channels, store, PaintRegion{});
}

void PaintPlot(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
               const TRadiatorList &radiators, int channels, OutlineCache &cache, const PaintRegion &region)
{
    PaintAny(image, frame, outline, font, radiators, channels, PlotPaint::StoreOf(cache), region);
}
