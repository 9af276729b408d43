#include "footprint/PlotDrawing.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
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

// A dot is the pixels whose centres lie within its inscribed circle; sizes
// are odd, so it is exactly symmetric about its centre pixel. Row `row` spans
// the centre column plus this many pixels either side.
int DotHalfWidth(int size, int row)
{
    const double dy = row - (size - 1) / 2.0;
    const double r2 = size * size / 4.0;
    int half = 0;
    while ((half + 1) * (half + 1) + dy * dy <= r2)
        ++half;
    return half;
}

} // namespace

void FillDot(QPainter &painter, int left, int top, int size, TColor color)
{
    const QColor c = ToQColor(color);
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

// MapX and MapY for an outline's points, which are thousands a paint: the
// same nearest pixel, worked out in line where no limit or tie can apply,
// and by MapX and MapY themselves elsewhere.
class PointMapper
{
public:
    explicit PointMapper(const PlotFrame &frame) : FFrame(frame)
    {
        FInLine = std::abs(frame.OriginX) < Reach && std::abs(frame.OriginY) < Reach;
    }

    QPoint Map(const OutlinePoint &p) const
    {
        int x, y;
        if (!FInLine || !Nearest(p.X, x))
            x = MapX(FFrame, p.X);
        else
            x = FFrame.OriginX + x;
        if (!FInLine || !Nearest(p.Y, y))
            y = MapY(FFrame, p.Y);
        else
            y = FFrame.OriginY - y;
        return {x, y};
    }

private:
    // Far below the pixel limit whatever the origin's side.
    static constexpr int Reach = 1 << 18;

    bool Nearest(double v, int &out) const
    {
        constexpr double Shift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to a whole number
        const double product = v * FFrame.PixelsPerMetre;
        if (!(std::fabs(product) < Reach))
            return false;
        const double r = (product + Shift) - Shift;
        if (!(std::fabs(std::fabs(product - r) - 0.5) > 1e-6))
            return false; // near a tie: MapX decides it
        out = int(r);
        return true;
    }

    const PlotFrame &FFrame;
    bool FInLine;
};

} // namespace

void DrawFootprint(PlotRaster &raster, int width, const TRadiatorInfo &radiator, int number, int channels,
                   const PlotFrame &frame)
{
    // Point by point through MapX and MapY: the plain way, which the plot's
    // in-line mapping must match.
    raster.SetColor(ToQColor(RadiatorColor(number)).rgb());
    std::vector<QPoint> points;
    for (const FootprintRun &run : TraceFootprintRuns(radiator, channels, frame, width).Runs) {
        for (const auto *edge : {&run.Lower, &run.Upper}) {
            points.clear();
            for (const OutlinePoint &p : *edge)
                points.push_back(QPoint(MapX(frame, p.X), MapY(frame, p.Y)));
            raster.Polyline(points.data(), int(points.size()));
        }
    }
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
    const double reach =
        std::fabs(axes->b * cy) + std::sqrt(axes->b * axes->b * cy * cy + axes->a * axes->a * (1 - cy * cy));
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

// Each digit as the painter draws it over the number box's grey, in one of
// the ten colours, at one place in a number (the place fixes its sub-pixel
// offset): the pixels it covers, relative to the place's whole-pixel origin
// at the box's top. Glyphs are placed independently and blended pixel by
// pixel, so copying these is exact wherever the digit lies on the box's grey
// and apart from its neighbours; Draw checks both for every number.
struct DigitStamp {
    QRect Ink;                // bounds of the covered pixels; empty where none
    std::vector<QRgb> Pixels; // Ink's pixels row by row, grey where not covered
};

constexpr int MaxDigits = 9; // numbers below 10^9 take the fast way

class DigitStamps
{
public:
    DigitStamps(const QImage &like, const QFont &font, QPainter::RenderHints hints, const QRawFont &raw,
                const QList<quint32> &glyphs, double advance, int ascent, int textHeight)
        : FFont(font), FHints(hints), FRaw(raw), FGlyphs(glyphs), FAdvance(advance), FAscent(ascent),
          FDpmX(like.dotsPerMeterX()), FDpmY(like.dotsPerMeterY())
    {
        FPad = textHeight + 8;
        FTileWidth = int(std::ceil(advance)) + 2 * FPad;
        FTileHeight = textHeight + 2 * FPad;
    }

    const DigitStamp &Get(int colour, int digit, int place)
    {
        auto &slot = FStamps[std::size_t((colour * 10 + digit) * MaxDigits + place)];
        if (!slot)
            slot = Render(colour, digit, place);
        return *slot;
    }

private:
    // The digit drawn at the place's offset over one background.
    QImage Tile(int digit, int place, const QColor &pen, QRgb background) const
    {
        QImage tile(FTileWidth, FTileHeight, QImage::Format_RGB32);
        tile.setDotsPerMeterX(FDpmX);
        tile.setDotsPerMeterY(FDpmY);
        tile.fill(background);
        QPainter painter(&tile);
        painter.setRenderHints(FHints, true);
        painter.setRenderHints(~FHints, false);
        painter.setFont(FFont);
        painter.setPen(pen);
        QGlyphRun run;
        run.setRawFont(FRaw);
        run.setGlyphIndexes({FGlyphs[digit]});
        run.setPositions({QPointF(0, 0)});
        const double offset = place * FAdvance - std::floor(place * FAdvance);
        painter.drawGlyphRun(QPointF(FPad + offset, FPad + FAscent), run);
        return tile;
    }

    std::optional<DigitStamp> Render(int colour, int digit, int place) const
    {
        const QRgb grey = ToQColor(NumberBackground).rgb() | 0xFF000000u;
        const QImage drawn = Tile(digit, place, ToQColor(RadiatorColors[std::size_t(colour)]), grey);
        // A pixel the glyph covers even faintly can leave the grey as it is
        // yet change a neighbour's ink beneath it: white on black and black
        // on white show every covered pixel.
        const QImage light = Tile(digit, place, Qt::white, 0xFF000000u);
        const QImage dark = Tile(digit, place, Qt::black, 0xFFFFFFFFu);
        std::vector<bool> covered(std::size_t(FTileWidth) * std::size_t(FTileHeight));
        int left = FTileWidth, right = -1, top = FTileHeight, bottom = -1;
        for (int y = 0; y < FTileHeight; ++y) {
            const QRgb *d = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
            const QRgb *l = reinterpret_cast<const QRgb *>(light.constScanLine(y));
            const QRgb *k = reinterpret_cast<const QRgb *>(dark.constScanLine(y));
            for (int x = 0; x < FTileWidth; ++x)
                if (d[x] != grey || l[x] != 0xFF000000u || k[x] != 0xFFFFFFFFu) {
                    covered[std::size_t(y * FTileWidth + x)] = true;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        DigitStamp stamp;
        if (right < 0)
            return stamp;
        stamp.Ink = QRect(QPoint(left - FPad, top - FPad), QPoint(right - FPad, bottom - FPad));
        for (int y = top; y <= bottom; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
            for (int x = left; x <= right; ++x)
                stamp.Pixels.push_back(covered[std::size_t(y * FTileWidth + x)] ? line[x] | 0xFF000000u : grey);
        }
        return stamp;
    }

    QFont FFont;
    QPainter::RenderHints FHints;
    QRawFont FRaw;
    QList<quint32> FGlyphs;
    double FAdvance;
    int FAscent;
    int FDpmX, FDpmY;
    int FPad = 0, FTileWidth = 0, FTileHeight = 0;
    std::array<std::optional<DigitStamp>, 10 * 10 * MaxDigits> FStamps;
};

// The stamps of every font this thread's paints used, kept between paints:
// a window repaints with the same few fonts.
DigitStamps &StampsFor(const QImage &like, const QFont &font, QPainter::RenderHints hints, const QRawFont &raw,
                       const QList<quint32> &glyphs, double advance, int ascent, int textHeight)
{
    thread_local std::unordered_map<std::string, std::unique_ptr<DigitStamps>> kept;
    const std::string key = font.key().toStdString() + '|' + std::to_string(int(hints)) + '|' +
                            std::to_string(raw.pixelSize()) + '|' + std::to_string(advance) + '|' +
                            std::to_string(like.dotsPerMeterX()) + 'x' + std::to_string(like.dotsPerMeterY());
    auto found = kept.find(key);
    if (found == kept.end()) {
        if (kept.size() >= 16)
            kept.clear();
        found = kept
                    .emplace(key, std::make_unique<DigitStamps>(like, font, hints, raw, glyphs, advance, ascent,
                                                                textHeight))
                    .first;
    }
    return *found->second;
}

// The markers of a whole paint. Thousands of them cost mostly the painter's
// per-call work and the shaping of each number, so the dot and the number's
// box go straight into the pixels and the digits are copied from stamps.
// Only where the font's digits add up exactly as shaped text does (no
// kerning, advances in the painter's 1/64 pixel) and the painter draws
// straight onto the image; otherwise every marker is drawn as
// DrawRadiatorMarker draws it.
class MarkerWriter
{
public:
    MarkerWriter(QPainter &painter, QImage &image)
        : FPainter(painter), FBits(reinterpret_cast<QRgb *>(image.bits())), FStride(image.bytesPerLine() / 4),
          FWidth(image.width()), FHeight(image.height())
    {
        const QFontMetrics metrics(painter.font());
        FAscent = metrics.ascent();
        FTextHeight = metrics.height();
        FFont = QRawFont::fromFont(painter.font());
        for (std::size_t k = 0; k < FColours.size(); ++k)
            FColours[k] = ToQColor(RadiatorColors[k]).rgb();
        FGrey = ToQColor(NumberBackground).rgb();
        for (int row = 0; row < DotSize; ++row)
            FDotHalf[std::size_t(row)] = DotHalfWidth(DotSize, row);
        if (!FFont.isValid() || painter.transform().type() != QTransform::TxNone || painter.hasClipping() ||
            painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
            image.devicePixelRatio() != 1 || image.format() != QImage::Format_RGB32)
            return;
        // Tabular digits laid out without kerning: the shaped text of all ten
        // puts each digit one advance after the other.
        const QString digits = QStringLiteral("0123456789");
        FGlyphs = FFont.glyphIndexesForString(digits);
        if (FGlyphs.size() != 10 || FGlyphs.contains(0u))
            return;
        const QList<QPointF> advances = FFont.advancesForGlyphIndexes(FGlyphs);
        FAdvance = advances[0].x();
        for (const QPointF &advance : advances)
            if (advance != QPointF(FAdvance, 0))
                return;
        // Whole 1/64 pixels: every place's offset is then exact, whatever
        // the number's whole-pixel position.
        if (!(FAdvance > 0 && FAdvance < 1000) || FAdvance * 64 != std::floor(FAdvance * 64))
            return;
        // Stamps of a huge font would cost more than they save.
        if (FTextHeight > 96)
            return;
        QTextLayout layout(QStringLiteral("90817263544536271809"), painter.font());
        layout.setCacheEnabled(true);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() != 1 || runs[0].positions().size() != 20)
            return;
        const QList<QPointF> shaped = runs[0].positions();
        for (int k = 0; k < 20; ++k)
            if (shaped[k].x() - shaped[0].x() != k * FAdvance)
                return;
        for (int length = 1; length < int(FBoxWidth.size()); ++length)
            FBoxWidth[std::size_t(length)] = metrics.horizontalAdvance(QString(length, QLatin1Char('8')));
        FMargin = FTextHeight + 8;
        for (int place = 0; place < MaxDigits; ++place)
            FWhole[std::size_t(place)] = int(std::floor(place * FAdvance));
        FStamps = &StampsFor(image, painter.font(), painter.renderHints(), FFont, FGlyphs, FAdvance, FAscent,
                             FTextHeight);
        FFast = true;
    }

    void Draw(const TRadiatorInfo &radiator, int number, const PlotFrame &frame)
    {
        if (!FFast || number <= 0 || number >= 1000000000) {
            DrawRadiatorMarker(FPainter, radiator, number, frame);
            return;
        }
        const int colour = (number - 1) % 10;
        const QRgb rgb = FColours[std::size_t(colour)];
        const int cx = MapX(frame, radiator.PosX);
        const int cy = MapY(frame, radiator.PosY);
        for (int row = 0; row < DotSize; ++row)
            Fill(cx - FDotHalf[std::size_t(row)], cy - 4 + row, 2 * FDotHalf[std::size_t(row)] + 1, 1, rgb);

        char text[MaxDigits];
        int length = 0;
        for (int n = number; n > 0; n /= 10)
            text[length++] = char(n % 10);
        std::reverse(text, text + length);
        const int width = FBoxWidth[std::size_t(length)];
        const int x = cx + 2, y = cy + 2;
        Fill(x, y, width, FTextHeight, FGrey);

        const DigitStamp *stamps[MaxDigits];
        QRect places[MaxDigits];
        const QRect box(x, y, width, FTextHeight);
        // Near the image's edge the painter blends a glyph it has to clip in
        // another way, a unit off here and there, so the stamps serve only
        // numbers with room around them.
        bool apart = x >= FMargin && y >= FMargin && x + width + FMargin <= FWidth &&
                     y + FTextHeight + FMargin <= FHeight;
        for (int k = 0; k < length && apart; ++k) {
            stamps[k] = &FStamps->Get(colour, text[k], k);
            places[k] = stamps[k]->Ink.translated(x + FWhole[std::size_t(k)], y);
            if (places[k].isEmpty())
                continue;
            apart = box.contains(places[k]);
            for (int j = 0; j < k && apart; ++j)
                apart = !places[j].intersects(places[k]);
        }
        if (apart) {
            for (int k = 0; k < length; ++k)
                Stamp(*stamps[k], places[k]);
            return;
        }
        QList<quint32> glyphs(length);
        QList<QPointF> positions(length);
        for (int k = 0; k < length; ++k) {
            glyphs[k] = FGlyphs[text[k]];
            positions[k] = QPointF(k * FAdvance, 0);
        }
        QGlyphRun run;
        run.setRawFont(FFont);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        FPainter.setPen(QColor::fromRgb(rgb));
        FPainter.drawGlyphRun(QPointF(x, y + FAscent), run);
    }

private:
    static constexpr int DotSize = 9; // the pixels FillDot fills at this size

    void Fill(int left, int top, int width, int height, QRgb colour)
    {
        const long x0 = std::max<long>(left, 0), x1 = std::min<long>(long(left) + width, FWidth);
        const long y0 = std::max<long>(top, 0), y1 = std::min<long>(long(top) + height, FHeight);
        for (long y = y0; y < y1; ++y)
            FillPixels(FBits + y * FStride + x0, std::max(x0, x1) - x0, colour | 0xFF000000u);
    }

    // Within the box, a digit's rectangle holds only the box's grey: the
    // rows are copied whole.
    void Stamp(const DigitStamp &stamp, const QRect &place)
    {
        const std::size_t width = std::size_t(place.width());
        for (int y = place.top(); y <= place.bottom(); ++y)
            std::memcpy(FBits + y * FStride + place.left(),
                        stamp.Pixels.data() + std::size_t(y - place.top()) * width, width * sizeof(QRgb));
    }

    QPainter &FPainter;
    QRgb *FBits;
    qsizetype FStride;
    int FWidth, FHeight;
    int FAscent = 0, FTextHeight = 0;
    QRawFont FFont;
    QList<quint32> FGlyphs;
    double FAdvance = 0;
    std::array<int, MaxDigits + 1> FBoxWidth{}; // by number of digits
    std::array<int, MaxDigits> FWhole{};        // whole pixels before each place
    int FMargin = 0; // pixels a glyph's image may reach beyond its box
    std::array<QRgb, 10> FColours{};
    QRgb FGrey = 0;
    std::array<int, DotSize> FDotHalf{};
    DigitStamps *FStamps = nullptr;
    bool FFast = false;
};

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

bool SamePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    const std::size_t row = std::size_t(a.width()) * std::size_t(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), row) != 0)
            return false;
    return true;
}

// The pixels of `from` into `to`, whose memory is kept where it fits.
void CopyPixels(QImage &to, const QImage &from)
{
    if (to.size() != from.size() || to.format() != from.format() || !to.isDetached()) {
        to = from.copy();
        return;
    }
    const std::size_t row = std::size_t(from.width()) * std::size_t(from.depth() / 8);
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), row);
}

// Segments of an outline piece.
constexpr std::size_t PieceSteps = 32;
// The kept picture's size at the most: three images of a plot filling a
// 3840 x 2160 screen, 100 MB (a fourth where the background is not of one
// colour).
constexpr std::size_t MaxLayerPixels = std::size_t(3840) * 2160;
// Rooms from this many radiators are traced and drawn by two threads.
constexpr std::size_t SplitFrom = 64;
// Radiators traced before their outlines are drawn.
constexpr std::size_t TraceChunk = 4096;

// Points kept at most (8 bytes each): a room of 10,000 radiators spread
// over a hall needs well under a million; past the limit outlines are traced
// afresh each paint instead.
constexpr std::size_t MaxCachedPoints = std::size_t(1) << 23;

} // namespace

struct OutlineCache::Store {
    // A stretch of one edge's polyline, Points[Begin..End), and the rows it
    // spans: a raster drawing some rows only skips what cannot reach them.
    struct Piece {
        std::uint32_t Begin, End;
        std::int32_t Left, Top, Right, Bottom;
    };
    // One record's outline as mapped for the frame: its edges' polylines one
    // after the other, in pieces.
    struct Outline {
        std::vector<QPoint> Points;
        std::vector<Piece> Pieces;
        std::uint64_t LastPaint = 0;
        bool Traced = false;
        std::uint64_t Redrawn = 0; // the paint that last drew it near a deleted or edited one
    };

    PlotFrame Frame;
    int Width = -1, Height = -1, Channels = -1;
    std::uint64_t Paint = 0;
    std::size_t StoredPoints = 0;
    std::size_t MaxPoints = 0;
    std::size_t Used = 0; // outlines this paint drew
    std::unordered_map<RecordBits, Outline, RecordBitsHash> Outlines;
    // Each radiator's record and outline at the last paint, by list index:
    // most paints see the same list, or one radiator fewer.
    std::vector<std::pair<RecordBits, Outline *>> Previous, Current;

    // The image a paint is handed, kept as one colour where it is all one
    // (a window's background) and as a copy otherwise.
    struct Background {
        QImage Pixels;
        QSize Size;
        QImage::Format Format = QImage::Format_Invalid;
        QRgb Colour = 0;

        static bool AllOf(const QImage &image, QRgb colour)
        {
            for (int y = 0; y < image.height(); ++y) {
                const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                if (std::any_of(row, row + image.width(), [colour](QRgb p) { return p != colour; }))
                    return false;
            }
            return true;
        }
        void Keep(const QImage &image)
        {
            Size = image.size();
            Format = image.format();
            Colour = image.isNull() ? 0 : reinterpret_cast<const QRgb *>(image.constScanLine(0))[0];
            if (AllOf(image, Colour))
                Pixels = QImage();
            else
                CopyPixels(Pixels, image);
        }
        bool Same(const QImage &image) const
        {
            if (image.size() != Size || image.format() != Format)
                return false;
            return Pixels.isNull() ? AllOf(image, Colour) : SamePixels(Pixels, image);
        }
    };

    // The last paint before its markers: the image handed in (Base), that
    // with the grid over it (Grid), for each pixel one more than the list
    // place of the last outline over it, 0 where none is (Owner), and the
    // picture: Grid with each owned pixel in its owner's colour (Drawn). A paint
    // on the same image, font and outline starts from these when its list
    // differs from Records by radiators added at the end, or by one
    // radiator deleted or edited: only what is new, and the earlier
    // outlines near a deleted or edited one, are drawn again.
    struct Layer {
        Background Base;
        QImage Grid, Owner, Drawn;
        QString FontKey;
        GridOutline Outline;
        std::vector<RecordBits> Records;
        bool Valid = false;
    } Kept;
    bool KeepsLayer = false;

    explicit Store(std::size_t maxPoints) : MaxPoints(maxPoints) {}

    Outline &Find(std::size_t index, const RecordBits &bits)
    {
        for (std::size_t k = index; k < Previous.size() && k <= index + 1; ++k)
            if (Previous[k].first == bits)
                return *Previous[k].second;
        return Outlines[bits];
    }

    // Everything held was mapped for one frame, box and channel count.
    void Begin(const PlotFrame &frame, int width, int height, int channels)
    {
        if (frame.OriginX != Frame.OriginX || frame.OriginY != Frame.OriginY ||
            frame.PixelsPerMetre != Frame.PixelsPerMetre || width != Width || height != Height ||
            channels != Channels) {
            Outlines.clear();
            Previous.clear();
            Kept.Valid = false;
            StoredPoints = 0;
            Frame = frame;
            Width = width;
            Height = height;
            Channels = channels;
        }
        ++Paint;
        Used = 0;
    }

    // Outlines no radiator of this paint has are dropped, so the store
    // never holds more than the room.
    void End()
    {
        if (Used != Outlines.size())
            std::erase_if(Outlines, [this](const auto &entry) {
                if (entry.second.LastPaint == Paint)
                    return false;
                StoredPoints -= entry.second.Points.size();
                return true;
            });
        std::swap(Previous, Current);
    }
};

OutlineCache::OutlineCache() : FStore(std::make_unique<Store>(MaxCachedPoints))
{
    FStore->KeepsLayer = true;
}
OutlineCache::~OutlineCache() = default;

std::size_t OutlineCache::Outlines() const
{
    std::size_t traced = 0;
    for (const auto &entry : FStore->Outlines)
        traced += entry.second.Traced;
    return traced;
}

std::size_t OutlineCache::Points() const { return FStore->StoredPoints; }

namespace {

bool SameOutline(const GridOutline &a, const GridOutline &b)
{
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    return a.kind == b.kind && bits(a.RoomLength) == bits(b.RoomLength) && bits(a.RoomWidth) == bits(b.RoomWidth);
}

void TraceInto(OutlineCache::Store::Outline &outline, const TRadiatorInfo &radiator, int channels,
               const PlotFrame &frame, int width, int height)
{
    outline.Points.clear();
    outline.Pieces.clear();
    if (!FootprintCanReach(radiator, channels, frame, height))
        return;
    const PointMapper mapper(frame);
    thread_local FootprintTrace trace;
    TraceFootprintRuns(radiator, channels, frame, width, trace);
    std::size_t points = 0;
    for (const FootprintRun &run : trace.Runs)
        points += run.Lower.size() + run.Upper.size();
    outline.Points.reserve(points);
    outline.Pieces.reserve(points / PieceSteps + 2 * trace.Runs.size());
    for (const FootprintRun &run : trace.Runs)
        for (const auto *edge : {&run.Lower, &run.Upper}) {
            const std::size_t first = outline.Points.size();
            for (const OutlinePoint &p : *edge)
                outline.Points.push_back(mapper.Map(p));
            // Pieces of PieceSteps segments; each shares its last point with
            // the next piece's first.
            for (std::size_t begin = first; begin + 1 < outline.Points.size(); begin += PieceSteps) {
                const std::size_t end = std::min(outline.Points.size(), begin + PieceSteps + 1);
                int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
                for (std::size_t k = begin; k < end; ++k) {
                    const QPoint p = outline.Points[k];
                    left = std::min(left, p.x());
                    right = std::max(right, p.x());
                    top = std::min(top, p.y());
                    bottom = std::max(bottom, p.y());
                }
                outline.Pieces.push_back({std::uint32_t(begin), std::uint32_t(end), left, top, right, bottom});
            }
        }
}

void DrawOutline(PlotRaster &raster, const OutlineCache::Store::Outline &outline)
{
    for (const OutlineCache::Store::Piece &piece : outline.Pieces)
        if (raster.Reaches(piece.Top, piece.Bottom))
            raster.Polyline(outline.Points.data() + piece.Begin, int(piece.End - piece.Begin));
}

// How a paint's list differs from the kept one's.
struct ListChange {
    enum Kind { Other, Added, Deleted, Edited } Kind = Other;
    std::size_t At = 0; // the first new radiator, or the deleted or edited one
};

ListChange CompareLists(const std::vector<RecordBits> &before,
                        const std::vector<std::pair<RecordBits, OutlineCache::Store::Outline *>> &now)
{
    auto same = [&](std::size_t from, std::size_t to, std::size_t shift) {
        for (std::size_t i = from; i < to; ++i)
            if (!(before[i + shift] == now[i].first))
                return false;
        return true;
    };
    const std::size_t n = before.size(), m = now.size();
    std::size_t k = 0;
    while (k < std::min(n, m) && before[k] == now[k].first)
        ++k;
    if (k == n)
        return {ListChange::Added, n};
    if (m + 1 == n && same(k, m, 1))
        return {ListChange::Deleted, k};
    if (m == n && same(k + 1, m, 0))
        return {ListChange::Edited, k};
    return {};
}

// A picture of tiles of Tile x Tile pixels, some marked.
class TileMask
{
public:
    static constexpr int Tile = 32;
    TileMask(int width, int height)
        : FColumns((width + Tile - 1) / Tile), FRows((height + Tile - 1) / Tile),
          FMarks(std::size_t(FColumns) * std::size_t(FRows))
    {
    }
    void Mark(int x, int y)
    {
        FMarks[std::size_t((y / Tile) * FColumns + x / Tile)] = 1;
        FTop = std::min(FTop, y);
        FBottom = std::max(FBottom, y + 1);
    }
    bool Any() const { return FTop < FBottom; }
    // The rows of the marked pixels: top..bottom-1.
    int Top() const { return FTop; }
    int Bottom() const { return FBottom; }
    // Whether a mark lies in the pixels left..right, top..bottom.
    bool Touches(int left, int top, int right, int bottom) const
    {
        if (right < 0 || bottom < 0)
            return false;
        const int c0 = std::max(left, 0) / Tile, c1 = std::min(right / Tile, FColumns - 1);
        const int r0 = std::max(top, 0) / Tile, r1 = std::min(bottom / Tile, FRows - 1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (FMarks[std::size_t(r * FColumns + c)])
                    return true;
        return false;
    }

private:
    int FColumns, FRows;
    std::vector<std::uint8_t> FMarks;
    int FTop = INT_MAX, FBottom = INT_MIN;
};

// The owner map after radiator `at` is deleted or its record edited: its
// pixels lose it, and a deletion moves every later radiator down a place.
// The tiles of the pixels it owned are marked.
void Disown(QImage &owner, std::size_t at, bool deleted, TileMask &freed)
{
    const std::uint32_t gone = std::uint32_t(at + 1);
    const std::uint32_t down = deleted ? 1 : 0;
    for (int y = 0; y < owner.height(); ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(owner.scanLine(y));
        for (int x0 = 0; x0 < owner.width(); x0 += TileMask::Tile) {
            const int x1 = std::min(owner.width(), x0 + TileMask::Tile);
            bool hit = false;
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t v = row[x];
                hit |= v == gone;
                row[x] = v == gone ? 0 : v - (v > gone ? down : 0);
            }
            if (hit)
                freed.Mark(x0, y);
        }
    }
}

// The pieces of an outline whose brush can reach a marked tile.
void DrawOutlineNear(PlotRaster &raster, const OutlineCache::Store::Outline &outline, const TileMask &near)
{
    for (const OutlineCache::Store::Piece &piece : outline.Pieces)
        if (near.Touches(piece.Left - 1, piece.Top - 1, piece.Right, piece.Bottom))
            raster.Polyline(outline.Points.data() + piece.Begin, int(piece.End - piece.Begin));
}

// The picture from the grid and the owner map: rows first..last-1.
void Compose(QImage &image, const QImage &grid, const QImage &owner, const std::vector<QRgb> &colourOf, int first,
             int last)
{
    const QRgb *table = colourOf.data();
    const int width = image.width();
    for (int y = first; y < last; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const auto *g = reinterpret_cast<const QRgb *>(grid.constScanLine(y));
        const auto *o = reinterpret_cast<const std::uint32_t *>(owner.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = o[x];
            const QRgb c = table[v];
            out[x] = v ? c : g[x];
        }
    }
}

void PaintSupported(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
                    const TRadiatorList &radiators, int channels, OutlineCache::Store &store)
{
    const int width = image.width();
    const int height = image.height();
    store.Begin(frame, width, height, channels);

    // A radiator with the same record as a later one has the same outline,
    // which the later one draws over in its own colour: trace and draw it
    // once, for the last of them.
    using Outline = OutlineCache::Store::Outline;
    std::vector<Outline *> outlines(radiators.size(), nullptr);
    store.Current.resize(radiators.size());
    for (std::size_t i = radiators.size(); i-- > 0;) {
        const RecordBits bits = BitsOf(*radiators[i]);
        Outline &o = store.Find(i, bits);
        store.Current[i] = {bits, &o};
        if (o.LastPaint == store.Paint)
            continue; // drawn over
        o.LastPaint = store.Paint;
        ++store.Used;
        outlines[i] = &o;
    }

    // With the layer kept, outlines go into the owner map and the picture is
    // composed from it; what the list kept of the last paint decides what is
    // drawn again.
    OutlineCache::Store::Layer &kept = store.Kept;
    const bool keep = store.KeepsLayer && std::size_t(width) * std::size_t(height) <= MaxLayerPixels;
    const QString fontKey = keep ? font.key() : QString();
    ListChange change;
    if (keep && kept.Valid && kept.FontKey == fontKey && SameOutline(kept.Outline, outline))
        change = CompareLists(kept.Records, store.Current);
    if (change.Kind == ListChange::Deleted || change.Kind == ListChange::Edited)
        for (std::size_t j = 0; j < change.At && change.Kind != ListChange::Other; ++j)
            if (!store.Current[j].second->Traced)
                change = {}; // an outline the store could not keep: drawn afresh
    if (change.Kind != ListChange::Other && !kept.Base.Same(image))
        change = {};
    if (!keep)
        kept = {};
    else if (change.Kind == ListChange::Other)
        kept.Base.Keep(image);
    kept.Valid = false;

    // The raster takes the image's memory before the painter begins: the
    // painter draws into that same memory, so both can take turns.
    PlotRaster raster(image);
    QPainter painter(&image);
    painter.setFont(font);
    if (change.Kind == ListChange::Other) {
        DrawGrid(painter, raster, width, height, frame, outline);
        if (keep) {
            CopyPixels(kept.Grid, image);
            if (kept.Owner.size() != image.size())
                kept.Owner = QImage(image.size(), QImage::Format_RGB32);
            if (kept.Drawn.size() != image.size() || kept.Drawn.format() != image.format())
                kept.Drawn = QImage(image.size(), image.format());
            // Not fill(): it sets an RGB32 image's alpha byte.
            for (int y = 0; y < height; ++y)
                std::memset(kept.Owner.scanLine(y), 0, std::size_t(width) * sizeof(std::uint32_t));
        }
    }
    std::array<QRgb, RadiatorColors.size()> colours;
    for (std::size_t k = 0; k < colours.size(); ++k)
        colours[k] = ToQColor(RadiatorColors[k]).rgb(); // radiator k + 1's

    // An outline the store has no room for is traced into `spare`.
    auto traceAndKeep = [&](std::size_t i, Outline &spare) -> const Outline * {
        Outline *o = outlines[i];
        if (!o || o->Traced)
            return o;
        if (store.StoredPoints + spare.Points.size() <= store.MaxPoints) {
            store.StoredPoints += spare.Points.size();
            *o = Outline{std::move(spare.Points), std::move(spare.Pieces), store.Paint, true};
            spare = Outline{};
            return o;
        }
        return &spare;
    };

    QImage &target = keep ? kept.Owner : image;
    // The rows whose picture changed: composed again from the owner map.
    int changedTop = change.Kind == ListChange::Other ? 0 : height;
    int changedBottom = change.Kind == ListChange::Other ? height : 0;
    auto changed = [&](int top, int bottom) {
        changedTop = std::max(0, std::min(changedTop, top));
        changedBottom = std::min(height, std::max(changedBottom, bottom));
    };
    auto changedBy = [&](const Outline &o) {
        for (const OutlineCache::Store::Piece &piece : o.Pieces)
            changed(piece.Top - 1, piece.Bottom + 1); // the brush reaches a row up
    };
    if (change.Kind == ListChange::Deleted || change.Kind == ListChange::Edited) {
        const std::size_t at = change.At;
        TileMask freed(width, height);
        Disown(kept.Owner, at, change.Kind == ListChange::Deleted, freed);
        changed(freed.Top(), freed.Bottom());
        if (change.Kind == ListChange::Deleted && at < radiators.size())
            changed(0, height); // every later radiator takes its predecessor's colour
        PlotRaster owners(kept.Owner);
        // Each outline once, for the last radiator before `at` that has it:
        // a pixel keeps the larger number, so that one decides.
        if (freed.Any())
            for (std::size_t j = at; j-- > 0;) {
                Outline &o = *store.Current[j].second;
                if (o.Redrawn == store.Paint)
                    continue;
                o.Redrawn = store.Paint;
                owners.SetValue(std::uint32_t(j + 1), true);
                DrawOutlineNear(owners, o, freed);
            }
        if (change.Kind == ListChange::Edited && outlines[at]) {
            Outline spare;
            if (!outlines[at]->Traced)
                TraceInto(spare, *radiators[at], channels, frame, width, height);
            const Outline &o = *traceAndKeep(at, spare);
            owners.SetValue(std::uint32_t(at + 1), true);
            DrawOutline(owners, o);
            changedBy(o);
        }
    } else {
        // Outlines from the list's place `first` on are drawn. A large room
        // is traced by two threads, a radiator each in turn, and drawn by
        // two, each into its half of the rows: every pixel still gets its
        // outlines in list order. Tracing goes a chunk of radiators at a
        // time, so that outlines the store cannot keep are held only
        // briefly.
        const std::size_t first = change.Kind == ListChange::Added ? change.At : 0;
        const bool split = radiators.size() >= SplitFrom && height >= 2;
        PlotRaster whole(target), upper(target, 0, height / 2), lower(target, height / 2, height);
        auto both = [split](const auto &work) {
            if (!split) {
                work(0, 1);
                return;
            }
            std::thread helper([&work] { work(1, 2); });
            work(0, 2);
            helper.join();
        };
        // With every outline kept, one pass draws them all.
        bool untraced = false;
        for (std::size_t i = first; i < radiators.size(); ++i)
            untraced = untraced || (outlines[i] && !outlines[i]->Traced);
        const std::size_t chunk = untraced ? TraceChunk : std::max<std::size_t>(radiators.size(), 1);
        std::vector<Outline> traced(untraced ? std::min(radiators.size(), chunk) : 0);
        std::vector<const Outline *> drawn(std::min(radiators.size(), chunk));
        for (std::size_t begin = first; begin < radiators.size(); begin += chunk) {
            const std::size_t end = std::min(radiators.size(), begin + chunk);
            if (untraced)
                both([&](std::size_t part, std::size_t parts) {
                    for (std::size_t i = begin + part; i < end; i += parts)
                        if (outlines[i] && !outlines[i]->Traced)
                            TraceInto(traced[i - begin], *radiators[i], channels, frame, width, height);
                });
            // The store keeps what fits, in list order.
            for (std::size_t i = begin; i < end; ++i) {
                drawn[i - begin] = outlines[i] && !outlines[i]->Traced ? traceAndKeep(i, traced[i - begin])
                                                                        : outlines[i];
                if (keep && change.Kind == ListChange::Added && drawn[i - begin])
                    changedBy(*drawn[i - begin]);
            }
            auto draw = [&](PlotRaster &into) {
                for (std::size_t i = begin; i < end; ++i)
                    if (const Outline *o = drawn[i - begin]) {
                        if (keep)
                            into.SetValue(std::uint32_t(i + 1), false);
                        else
                            into.SetColor(colours[i % colours.size()]);
                        DrawOutline(into, *o);
                    }
            };
            if (split)
                both([&](std::size_t part, std::size_t) { draw(part == 0 ? upper : lower); });
            else
                draw(whole);
        }
    }
    if (keep) {
        std::vector<QRgb> colourOf(radiators.size() + 1);
        for (std::size_t i = 0; i < radiators.size(); ++i)
            colourOf[i + 1] = colours[i % colours.size()];
        Compose(kept.Drawn, kept.Grid, kept.Owner, colourOf, changedTop, changedBottom);
        CopyPixels(image, kept.Drawn);
        kept.FontKey = fontKey;
        kept.Outline = outline;
        kept.Records.resize(radiators.size());
        for (std::size_t i = 0; i < radiators.size(); ++i)
            kept.Records[i] = store.Current[i].first;
        kept.Valid = true;
    }
    store.End();

    painter.setRenderHint(QPainter::Antialiasing, false);
    MarkerWriter markers(painter, image);
    for (std::size_t i = 0; i < radiators.size(); ++i)
        markers.Draw(*radiators[i], int(i) + 1, frame);
}

void PaintAny(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
              const TRadiatorList &radiators, int channels, OutlineCache::Store &store)
{
    if (PlotRaster::Supports(image)) {
        PaintSupported(image, frame, outline, font, radiators, channels, store);
        return;
    }
    // The paint box hands over 32-bit images; any other goes through a copy.
    QImage copy = image.convertToFormat(QImage::Format_RGB32);
    PaintSupported(copy, frame, outline, font, radiators, channels, store);
    image = copy.convertToFormat(image.format());
}

} // namespace

void PaintPlot(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
               const TRadiatorList &radiators, int channels)
{
    // Nothing kept: each outline is traced into the scratch and drawn.
    OutlineCache::Store store(0);
    PaintAny(image, frame, outline, font, radiators, channels, store);
}

void PaintPlot(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
               const TRadiatorList &radiators, int channels, OutlineCache &cache)
{
    PaintAny(image, frame, outline, font, radiators, channels, *cache.FStore);
}
