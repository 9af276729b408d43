#include "footprint/PlotMarkers.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "footprint/PaintCrew.h"
#include "footprint/PlotDrawing.h"
#include "footprint/PlotRaster.h"
#include "footprint/RadiatorColors.h"

int DotHalfWidth(int size, int row)
{
    const double dy = row - (size - 1) / 2.0;
    const double r2 = size * size / 4.0;
    int half = 0;
    while ((half + 1) * (half + 1) + dy * dy <= r2)
        ++half;
    return half;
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
// Markers a thread writes at least; and the bytes of a band of rows.
constexpr std::size_t MarkersPerThread = 256;
constexpr qsizetype MarkerBandBytes = 256 * 1024;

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
    // The stamp where it is made already, else null; only reads.
    const DigitStamp *Made(int colour, int digit, int place) const
    {
        const auto &slot = FStamps[std::size_t((colour * 10 + digit) * MaxDigits + place)];
        return slot ? &*slot : nullptr;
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
        found = kept.emplace(key,
                             std::make_unique<DigitStamps>(like, font, hints, raw, glyphs, advance, ascent, textHeight))
                    .first;
    }
    return *found->second;
}

// Pixels and stamps only where the font's digits add up exactly as shaped
// text does (no kerning, advances in the painter's 1/64 pixel) and the
// painter draws straight onto the image; otherwise every marker is drawn as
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
        FStamps =
            &StampsFor(image, painter.font(), painter.renderHints(), FFont, FGlyphs, FAdvance, FAscent, FTextHeight);
        FFast = true;
    }

    // A marker the stamps can draw: where it goes and what it is made of.
    struct Placed {
        int Cx = 0, Cy = 0, Colour = 0, Length = 0, Width = 0;
        bool Unmade = false; // a stamp it needs is still to be made
        const DigitStamp *Stamps[MaxDigits] = {};
        QRect Places[MaxDigits];
        // The rows the dot and the box cover.
        int Top() const { return Cy - 4; }
        int Bottom(int textHeight) const { return std::max(Cy + 5, Cy + 2 + textHeight); }
    };

    void Draw(const TRadiatorInfo &radiator, int number, const PlotFrame &frame)
    {
        Placed placed;
        if (Place(radiator, number, frame, placed)) {
            Write(placed, 0, FHeight);
            return;
        }
        if (!FFast || number <= 0 || number >= 1000000000) {
            DrawRadiatorMarker(FPainter, radiator, number, frame);
            return;
        }
        const QRgb rgb = FColours[std::size_t(placed.Colour)];
        for (int row = 0; row < DotSize; ++row)
            Fill(placed.Cx - FDotHalf[std::size_t(row)], placed.Cy - 4 + row, 2 * FDotHalf[std::size_t(row)] + 1, 1,
                 rgb, 0, FHeight);
        const int x = placed.Cx + 2, y = placed.Cy + 2;
        Fill(x, y, placed.Width, FTextHeight, FGrey, 0, FHeight);
        char text[MaxDigits];
        const int length = Digits(number, text);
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

    // Whether the stamps draw this marker, and how; where a stamp it needs is
    // still to be made, Place makes it, or with `make` false leaves the
    // marker unplaced and only reads, so that threads can place at once.
    bool Place(const TRadiatorInfo &radiator, int number, const PlotFrame &frame, Placed &placed, bool make = true)
    {
        placed.Unmade = false;
        placed.Cx = MapX(frame, radiator.PosX);
        placed.Cy = MapY(frame, radiator.PosY);
        placed.Colour = number > 0 ? (number - 1) % 10 : 0;
        if (!FFast || number <= 0 || number >= 1000000000)
            return false;
        char text[MaxDigits];
        const int length = Digits(number, text);
        placed.Length = length;
        placed.Width = FBoxWidth[std::size_t(length)];
        const int x = placed.Cx + 2, y = placed.Cy + 2;
        const QRect box(x, y, placed.Width, FTextHeight);
        // Near the image's edge the painter blends a glyph it has to clip in
        // another way, a unit off here and there, so the stamps serve only
        // numbers with room around them.
        bool apart = x >= FMargin && y >= FMargin && x + placed.Width + FMargin <= FWidth &&
                     y + FTextHeight + FMargin <= FHeight;
        for (int k = 0; k < length && apart; ++k) {
            placed.Stamps[k] =
                make ? &FStamps->Get(placed.Colour, text[k], k) : FStamps->Made(placed.Colour, text[k], k);
            if (!placed.Stamps[k]) {
                placed.Unmade = true;
                return false;
            }
            placed.Places[k] = placed.Stamps[k]->Ink.translated(x + FWhole[std::size_t(k)], y);
            if (placed.Places[k].isEmpty())
                continue;
            apart = box.contains(placed.Places[k]);
            for (int j = 0; j < k && apart; ++j)
                apart = !placed.Places[j].intersects(placed.Places[k]);
        }
        return apart;
    }

    // A placed marker's pixels within rows top..bottom-1: only reads the
    // writer and the stamps, so that threads can write markers at once.
    void Write(const Placed &placed, int top, int bottom)
    {
        const QRgb rgb = FColours[std::size_t(placed.Colour)];
        for (int row = 0; row < DotSize; ++row)
            Fill(placed.Cx - FDotHalf[std::size_t(row)], placed.Cy - 4 + row, 2 * FDotHalf[std::size_t(row)] + 1, 1,
                 rgb, top, bottom);
        Fill(placed.Cx + 2, placed.Cy + 2, placed.Width, FTextHeight, FGrey, top, bottom);
        for (int k = 0; k < placed.Length; ++k)
            Stamp(*placed.Stamps[k], placed.Places[k], top, bottom);
    }

    int TextHeight() const { return FTextHeight; }

private:
    static constexpr int DotSize = 9; // the pixels FillDot fills at this size

    static int Digits(int number, char (&text)[MaxDigits])
    {
        int length = 0;
        for (int n = number; n > 0; n /= 10)
            text[length++] = char(n % 10);
        std::reverse(text, text + length);
        return length;
    }

    void Fill(int left, int top, int width, int height, QRgb colour, int fromRow, int toRow)
    {
        const long x0 = std::max<long>(left, 0), x1 = std::min<long>(long(left) + width, FWidth);
        const long y0 = std::max<long>({top, 0, fromRow}), y1 = std::min<long>({long(top) + height, FHeight, toRow});
        for (long y = y0; y < y1; ++y)
            FillPixels(FBits + y * FStride + x0, std::max(x0, x1) - x0, colour | 0xFF000000u);
    }

    // Within the box, a digit's rectangle holds only the box's grey: the
    // rows are copied whole.
    void Stamp(const DigitStamp &stamp, const QRect &place, int fromRow, int toRow)
    {
        if (place.isEmpty())
            return;
        const std::size_t width = std::size_t(place.width());
        for (int y = std::max(place.top(), fromRow); y <= std::min(place.bottom(), toRow - 1); ++y)
            std::memcpy(FBits + y * FStride + place.left(), stamp.Pixels.data() + std::size_t(y - place.top()) * width,
                        width * sizeof(QRgb));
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
    int FMargin = 0;                            // pixels a glyph's image may reach beyond its box
    std::array<QRgb, 10> FColours{};
    QRgb FGrey = 0;
    std::array<int, DotSize> FDotHalf{};
    DigitStamps *FStamps = nullptr;
    bool FFast = false;
};

} // namespace

QRect MarkerArea(const QFontMetrics &metrics, const TRadiatorInfo &radiator, int number, const PlotFrame &frame)
{
    const int cx = MapX(frame, radiator.PosX), cy = MapY(frame, radiator.PosY);
    const QRect dot(cx - 4, cy - 4, 9, 9);
    const QRect box(cx + 2, cy + 2, metrics.horizontalAdvance(QString::number(number)), metrics.height());
    const int margin = metrics.height() + 8;
    return dot | box.adjusted(-margin, -margin, margin, margin);
}

void DrawMarkers(QPainter &painter, QImage &image, const TRadiatorList &radiators, const PlotFrame &frame, int top,
                 int bottom)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    MarkerWriter markers(painter, image);
    const std::size_t count = radiators.size();
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height());
    // A marker reaches from its dot's top to its number's box, and a glyph
    // at most a text height and 8 pixels beyond.
    const int below = 2 + 2 * markers.TextHeight() + 8, above = 4 + markers.TextHeight() + 8;
    const auto reaches = [&](const TRadiatorInfo &radiator) {
        const int cy = MapY(frame, radiator.PosY);
        return cy + below >= top && cy - above < bottom;
    };
    if (top > 0 || bottom < image.height()) {
        // Part of the box: the few markers near it one after another.
        for (std::size_t i = 0; i < count; ++i)
            if (reaches(*radiators[i]))
                markers.Draw(*radiators[i], int(i) + 1, frame);
        return;
    }
    const unsigned threads = unsigned(std::min<std::size_t>(PaintCrew::Size(), count / MarkersPerThread));
    if (threads > 1) {
        // Where the stamps draw every marker, threads write them band by band
        // of rows, each band's in list order: thousands of markers all over
        // the box otherwise wait on main memory for nearly every row. The
        // threads place them too where the stamps they need are made; the
        // rest are placed here after, making them. The placements are kept
        // from paint to paint: a fresh 2 MB each time costs more in page
        // faults than placing does.
        thread_local std::vector<MarkerWriter::Placed> placedPool;
        thread_local std::vector<int> topsPool;
        placedPool.resize(std::max(placedPool.size(), count));
        topsPool.resize(std::max(topsPool.size(), count));
        std::vector<MarkerWriter::Placed> &placed = placedPool;
        std::vector<int> &tops = topsPool; // each band looks through all of them
        std::atomic<bool> painted{false}, unmade{false};
        std::atomic<std::size_t> nextBlock{0};
        PaintCrew::Run(threads, [&](unsigned) {
            constexpr std::size_t Block = 64;
            for (std::size_t b; (b = Block * nextBlock++) < count && !painted;)
                for (std::size_t i = b; i < std::min(count, b + Block); ++i) {
                    if (!markers.Place(*radiators[i], int(i) + 1, frame, placed[i], false))
                        (placed[i].Unmade ? unmade : painted) = true;
                    tops[i] = placed[i].Top();
                }
        });
        bool stamped = !painted;
        for (std::size_t i = 0; i < count && stamped && unmade; ++i)
            if (placed[i].Unmade)
                stamped = markers.Place(*radiators[i], int(i) + 1, frame, placed[i]);
        if (stamped) {
            const int rows = std::clamp(int(MarkerBandBytes / std::max<qsizetype>(1, image.bytesPerLine())), 8,
                                        std::max(8, image.height()));
            const int bands = (image.height() + rows - 1) / rows;
            const int reach = MarkerWriter::Placed{}.Bottom(markers.TextHeight()) - MarkerWriter::Placed{}.Top();
            std::atomic<int> nextBand{0};
            PaintCrew::Run(threads, [&](unsigned) {
                for (int band; (band = nextBand++) < bands;) {
                    const int top = band * rows, bottom = std::min(image.height(), top + rows);
                    for (std::size_t i = 0; i < count; ++i) {
                        if (tops[i] >= bottom || tops[i] + reach <= top)
                            continue;
                        markers.Write(placed[i], top, bottom);
                    }
                }
            });
            return;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        markers.Draw(*radiators[i], int(i) + 1, frame);
}
