#include "footprint/PlotRepaint.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <functional>
#include <vector>

#include "footprint/PaintCrew.h"
#include "footprint/PlotMarkers.h"
#include "footprint/PlotRaster.h"
#include "footprint/RadiatorColors.h"

namespace {

// A thread for every this many radiators, up to what the machine runs at
// once: starting one costs about as much as tracing a few dozen outlines.
constexpr std::size_t RadiatorsPerThread = 64;
// A band of rows fits the core's own cache (half of a 512 KiB L2), with
// room for the outlines' points streaming through it.
constexpr qsizetype BandBytes = 256 * 1024;
constexpr int MinBandRows = 8;
// Radiators traced before their outlines are drawn.
constexpr std::size_t TraceChunk = 4096;
// Radiators a thread traces and sorts at one turn.
constexpr std::size_t Block = 32;

using Outline = OutlineStore::Outline;

unsigned PaintingThreads(std::size_t radiators)
{
    return unsigned(std::clamp<std::size_t>(radiators / RadiatorsPerThread, 1, PaintCrew::Size()));
}

// How a paint's list differs from the kept one's.
struct ListChange {
    enum Kind { Other, Added, Deleted, Edited, Inserted } Kind = Other;
    std::size_t At = 0; // the first new radiator, or the deleted, edited or inserted one
};

ListChange CompareLists(const std::vector<RecordBits> &before, const OutlineStore::Records &now)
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
    if (m == n + 1) {
        bool rest = true;
        for (std::size_t i = k; i < n && rest; ++i)
            rest = before[i] == now[i + 1].first;
        if (rest)
            return {ListChange::Inserted, k};
    }
    return {};
}

// The pieces of a block of radiators' outlines by the bands of rows they
// reach, in list order within each band. They point into the outlines, whose
// points stay put until the chunk is drawn: the store takes an outline's
// vectors, not a copy of them.
class BandBins
{
public:
    void Start(int bands)
    {
        FBands = bands;
        FFound.clear();
        FPoints.assign(std::size_t(bands), 0);
    }

    // A piece goes to every band its brush can reach: it sets rows Top - 1
    // to Bottom, band b holds rows b * rows .. (b + 1) * rows - 1.
    void Add(std::uint32_t radiator, const Outline &outline, int rows, int height)
    {
        for (const OutlineStore::Piece &piece : outline.Pieces) {
            if (piece.Bottom < 0 || piece.Top > height)
                continue;
            const int from = std::max(0, (std::max(piece.Top, 1) - 1) / rows);
            const int to = std::min(FBands - 1, piece.Bottom / rows);
            const QPoint *points = outline.Points.data();
            if (from == to) {
                Put(radiator, points + piece.Begin, piece.End - piece.Begin, from);
                continue;
            }
            // Across bands, each gets the runs of segments that reach its
            // rows, as the raster tells them: a steep piece is not walked
            // whole by every band it crosses.
            for (int band = from; band <= to; ++band) {
                const int top = band * rows, bottom = std::min(height, top + rows);
                std::uint32_t run = piece.Begin;
                for (std::uint32_t k = piece.Begin + 1; k < piece.End; ++k) {
                    const int y0 = points[k - 1].y(), y1 = points[k].y();
                    if (std::max(y0, y1) < top || std::min(y0, y1) > bottom) {
                        if (k - 1 > run)
                            Put(radiator, points + run, k - run, band);
                        run = k;
                    }
                }
                if (piece.End - 1 > run)
                    Put(radiator, points + run, piece.End - run, band);
            }
        }
    }

    void Put(std::uint32_t radiator, const QPoint *points, std::uint32_t length, int band)
    {
        FFound.push_back({radiator, points, length, band});
        FPoints[std::size_t(band)] += length;
    }

    // Stable by band: the runs of each band stay in the order they came.
    void Sort()
    {
        FRuns.resize(FFound.size());
        FRunStart.assign(std::size_t(FBands) + 1, 0);
        for (const Found &f : FFound)
            ++FRunStart[std::size_t(f.Band) + 1];
        for (std::size_t b = 1; b < FRunStart.size(); ++b)
            FRunStart[b] += FRunStart[b - 1];
        std::vector<std::uint32_t> &nextRun = FScratch;
        nextRun.assign(FRunStart.begin(), FRunStart.end() - 1);
        for (const Found &f : FFound)
            FRuns[nextRun[std::size_t(f.Band)]++] = {f.Radiator, f.Length, f.Points};
    }

    // The points band b holds.
    std::uint32_t PointsIn(std::size_t band) const { return FPoints[band]; }

    template <class Colour>
    void Draw(std::size_t band, PlotRaster &raster, const Colour &colour) const
    {
        const std::uint32_t end = FRunStart[band + 1];
        for (std::uint32_t r = FRunStart[band]; r < end; ++r) {
            if (r + 4 < end)
                __builtin_prefetch(FRuns[r + 4].Points);
            const Run &run = FRuns[r];
            colour(run.Radiator);
            raster.Polyline(run.Points, int(run.Length));
        }
    }

private:
    struct Found {
        std::uint32_t Radiator;
        const QPoint *Points;
        std::uint32_t Length;
        int Band;
    };
    struct Run {
        std::uint32_t Radiator, Length;
        const QPoint *Points;
    };
    int FBands = 0;
    std::vector<Found> FFound;
    std::vector<std::uint32_t> FPoints; // by band
    std::vector<std::uint32_t> FRunStart, FScratch;
    std::vector<Run> FRuns;
};

// The pieces of an outline whose brush can reach a marked tile.
void DrawOutlineNear(PlotRaster &raster, const Outline &outline, const TileMask &near)
{
    for (const OutlineStore::Piece &piece : outline.Pieces)
        if (near.Touches(piece.Left - 1, piece.Top - 1, piece.Right, piece.Bottom))
            raster.Polyline(outline.Points.data() + piece.Begin, int(piece.End - piece.Begin));
}

class Repaint
{
public:
    Repaint(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
            const TRadiatorList &radiators, int channels, OutlineCache::Store &store, const PaintRegion &region)
        : FImage(image), FFrame(frame), FOutline(outline), FFont(font), FRadiators(radiators), FChannels(channels),
          FStore(store.Outlines), FPicture(store.Picture), FKeepsPicture(store.KeepsPicture),
          FPictureLimit(store.PictureLimit), FWidth(image.width()), FHeight(image.height()),
          FArea(region.Area.isNull() ? image.rect() : region.Area & image.rect()), FPlain(region.Plain)
    {
        for (std::size_t k = 0; k < FColours.size(); ++k)
            FColours[k] = ToQColor(RadiatorColors[k]).rgb(); // radiator k + 1's
    }

    void Run()
    {
        if (FStore.Begin(FFrame, FWidth, FHeight, FChannels))
            FPicture.Valid = false;
        FOutlines = FStore.Take(FRadiators);
        Classify();

        // The raster takes the image's memory before the painter begins: the
        // painter draws into that same memory, so both can take turns.
        PlotRaster raster(FImage);
        QPainter painter(&FImage);
        painter.setFont(FFont);
        if (FChange.Kind == ListChange::Deleted || FChange.Kind == ListChange::Edited) {
            RedrawAround(FChange.At, FChange.Kind == ListChange::Deleted);
        } else if (FChange.Kind == ListChange::Inserted) {
            DrawInserted(FChange.At);
        } else if (FChange.Kind == ListChange::Added) {
            DrawFrom(FChange.At, {});
        } else {
            // The grid is drawn while the other threads trace the first
            // outlines, which touch no pixel.
            if (FKeep)
                FPicture.Prepare(FImage);
            DrawFrom(0, [&] {
                DrawGrid(painter, raster, FWidth, FHeight, FFrame, FOutline);
                if (FKeep)
                    FPicture.Start(FImage);
            });
        }
        if (FKeep)
            ComposePicture();
        FStore.End();

        if (!FArea.isEmpty())
            DrawMarkers(painter, FImage, FRadiators, FFrame, FArea.top(), FArea.bottom() + 1);
    }

private:
    // With the picture kept, outlines go into the owner map and the picture
    // is composed from it; how the list differs from the one it shows decides
    // what is drawn again.
    void Classify()
    {
        FKeep = FKeepsPicture && std::size_t(FWidth) * std::size_t(FHeight) <= FPictureLimit;
        FFontKey = FKeep ? FFont.key() : QString();
        if (FKeep && FPicture.Valid && FPicture.SameGrid(FFontKey, FOutline))
            FChange = CompareLists(FPicture.Records, FStore.Current());
        if (FChange.Kind == ListChange::Deleted || FChange.Kind == ListChange::Edited)
            for (std::size_t j = 0; j < FChange.At && FChange.Kind != ListChange::Other; ++j)
                if (!FStore.Current()[j].second->Traced)
                    FChange = {}; // an outline the store could not keep: drawn afresh
        if (FChange.Kind != ListChange::Other &&
            !(FPlain ? FPicture.Base.SamePlain(FImage, *FPlain) : FPicture.Base.Same(FImage, FArea)))
            FChange = {};
        if (FChange.Kind == ListChange::Other) {
            // Drawn afresh: the image becomes what the picture starts from.
            // Where only part of it holds the background, nothing is kept.
            if (FPlain) {
                if (FKeep)
                    FArea = FImage.rect();
                FillPixels(FImage, FArea, *FPlain);
                if (FKeep)
                    FPicture.Base.KeepPlain(FImage, *FPlain);
            } else if (FArea != FImage.rect()) {
                FKeep = false;
            } else if (FKeep) {
                FPicture.Base.Keep(FImage);
            }
        }
        if (!FKeep)
            FPicture = {};
        FPicture.Valid = false;
    }

    // Radiator `at` deleted or its record edited: the earlier outlines over
    // the pixels it owned are drawn again into the owner map, then an edited
    // one over them.
    void RedrawAround(std::size_t at, bool deleted)
    {
        TileMask freed(FWidth, FHeight);
        // An edited radiator owns pixels only under the brush along its old
        // outline: a drag frees those instead of searching the whole map.
        // A deletion moves every later radiator down a place: where the whole
        // picture is composed, that is done as it is composed.
        const Outline *old = FStore.Previous(at, FPicture.Records[at]);
        if (old && old->Traced && (!deleted || FArea == FImage.rect())) {
            for (const OutlineStore::Piece &piece : old->Pieces)
                DisownWithin(FPicture.Owner, at,
                             QRect(QPoint(piece.Left - 1, piece.Top - 1), QPoint(piece.Right, piece.Bottom)), freed);
            if (deleted)
                FMovedDownAbove = std::uint32_t(at + 1);
        } else {
            Disown(FPicture.Owner, at, deleted, freed);
        }
        PlotRaster owners(FPicture.Owner);
        // Each outline once, for the last radiator before `at` that has it:
        // a pixel keeps the larger number, so that one decides.
        if (freed.Any())
            for (std::size_t j = at; j-- > 0;) {
                Outline &o = *FStore.Current()[j].second;
                if (o.Redrawn == FStore.Paint())
                    continue;
                o.Redrawn = FStore.Paint();
                owners.SetValue(std::uint32_t(j + 1), true);
                DrawOutlineNear(owners, o, freed);
            }
        if (!deleted && FOutlines[at]) {
            Outline spare;
            if (!FOutlines[at]->Traced)
                TraceInto(spare, *FRadiators[at], FChannels, FFrame, FWidth, FHeight);
            const Outline &o = *FStore.Keep(FOutlines[at], spare);
            owners.SetValue(std::uint32_t(at + 1), true);
            DrawOutline(owners, o);
        }
    }

    // Radiator `at` inserted: every later one moves up a place, and its
    // outline goes under theirs, over the earlier ones'.
    void DrawInserted(std::size_t at)
    {
        MoveUp(FPicture.Owner, std::uint32_t(at + 1));
        if (Outline *outline = FOutlines[at]) {
            Outline spare;
            if (!outline->Traced)
                TraceInto(spare, *FRadiators[at], FChannels, FFrame, FWidth, FHeight);
            const Outline &o = *FStore.Keep(outline, spare);
            PlotRaster owners(FPicture.Owner);
            owners.SetValue(std::uint32_t(at + 1), true);
            DrawOutline(owners, o);
        }
    }

    // Outlines from the list's place `first` on, a chunk of radiators at a
    // time. A large room is worked by as many threads as the machine runs at
    // once. Each takes blocks of radiators in turn, traces them, and sorts
    // the pieces of their outlines by the bands of rows they reach
    // (`BandBins`); then each takes bands in turn, the heaviest first, and
    // draws into its rows every block's pieces for it, block after block:
    // every pixel still gets its outlines in list order. A band stays in the
    // core's own cache while it is drawn; drawn outline by outline over the
    // whole box, nearly every step of the brush went to main memory.
    // `before` runs on the painting thread ahead of its first outline.
    void DrawFrom(std::size_t first, const std::function<void()> &before)
    {
        const std::size_t count = FRadiators.size();
        QImage &target = FKeep ? FPicture.Owner : FImage;
        // One thread draws each outline as it comes: sorting pieces by bands
        // pays only where threads share the drawing.
        const unsigned threads = FHeight >= 2 ? PaintingThreads(count - first) : 1;
        const bool split = threads > 1;
        const qsizetype rowBytes = std::max<qsizetype>(1, target.bytesPerLine());
        const int bandRows =
            split ? int(std::clamp<qsizetype>(BandBytes / rowBytes, MinBandRows, FHeight)) : std::max(1, FHeight);
        const int bands = (FHeight + bandRows - 1) / bandRows;
        const std::size_t chunk = std::min(TraceChunk, std::max<std::size_t>(count - first, 1));
        const std::size_t blocks = (chunk + Block - 1) / Block;
        // Outlines traced but not kept, and the blocks' bins: their memory
        // stays with the painting thread from one paint to the next, so a
        // large room's repaint takes none from the system.
        thread_local std::vector<Outline> pool;
        thread_local std::vector<BandBins> binPool;
        std::vector<Outline> &traced = pool; // shared by all threads of this paint
        std::vector<BandBins> &bins = binPool;
        if (traced.size() < chunk)
            traced.resize(chunk);
        if (bins.size() < blocks)
            bins.resize(blocks);
        std::vector<const Outline *> drawn(chunk);

        // The threads go through the chunks in step: trace and sort, keep
        // (the painting thread alone), draw. Blocks and bands are handed out
        // as the threads come for them, so that one that is held up does not
        // hold up the rest. Two counters of each: one is set back while the
        // other is in use.
        std::array<std::atomic<std::size_t>, 2> nextBlock{}, nextBand{};
        // A raster for each thread, made here: taking the image's bits is
        // not for several threads at once.
        std::vector<PlotRaster> rasters(threads, PlotRaster(target, 0, split ? 0 : FHeight));
        auto work = [&](unsigned part, const auto &wait) {
            PlotRaster &into = rasters[part];
            if (part == 0 && before)
                before();
            for (std::size_t begin = first, chunkIndex = 0; begin < count; begin += chunk, ++chunkIndex) {
                if (part == 0) {
                    nextBlock[(chunkIndex + 1) % 2] = 0;
                    nextBand[(chunkIndex + 1) % 2] = 0;
                }
                const std::size_t end = std::min(count, begin + chunk);
                for (std::size_t block; (block = nextBlock[chunkIndex % 2]++) < blocks;) {
                    BandBins &bin = bins[block];
                    bin.Start(bands);
                    for (std::size_t i = begin + block * Block; i < std::min(end, begin + (block + 1) * Block); ++i) {
                        const Outline *o = FOutlines[i];
                        if (o && !o->Traced) {
                            TraceInto(traced[i - begin], *FRadiators[i], FChannels, FFrame, FWidth, FHeight);
                            o = &traced[i - begin];
                        }
                        if (o && split)
                            bin.Add(std::uint32_t(i), *o, bandRows, FHeight);
                    }
                    if (split)
                        bin.Sort();
                }
                wait();
                // The store keeps what fits, in list order.
                if (part == 0) {
                    for (std::size_t i = begin; i < end; ++i) {
                        drawn[i - begin] = FOutlines[i] && !FOutlines[i]->Traced
                                               ? FStore.Keep(FOutlines[i], traced[i - begin])
                                               : FOutlines[i];
                    }
                }
                if (!split) {
                    for (std::size_t i = begin; i < end; ++i) {
                        if (const Outline *o = drawn[i - begin]) {
                            Ink(into, i);
                            DrawOutline(into, *o);
                        }
                    }
                    continue;
                }
                // Every thread works out the same order, the bands with the
                // most points first, so that none is left with a heavy band
                // while the others wait for it.
                std::vector<std::pair<std::uint64_t, std::uint32_t>> order(std::size_t(bands), {0, 0});
                for (std::size_t band = 0; band < order.size(); ++band) {
                    order[band].second = std::uint32_t(band);
                    for (std::size_t block = 0; block < blocks; ++block)
                        order[band].first += bins[block].PointsIn(band);
                }
                std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
                    return a.first != b.first ? a.first > b.first : a.second < b.second;
                });
                for (std::size_t next; (next = nextBand[chunkIndex % 2]++) < order.size();) {
                    const std::size_t band = order[next].second;
                    const int top = int(band) * bandRows;
                    into.SetRows(top, std::min(FHeight, top + bandRows));
                    for (std::size_t block = 0; block < blocks; ++block)
                        bins[block].Draw(band, into, [&](std::uint32_t i) { Ink(into, i); });
                }
                wait(); // the next chunk's outlines go where these were
            }
        };
        if (threads < 2) {
            work(0, [] {});
            return;
        }
        std::barrier sync{std::ptrdiff_t(threads)};
        const auto wait = [&sync] { sync.arrive_and_wait(); };
        PaintCrew::Run(threads, [&](unsigned part) { work(part, wait); });
    }

    // Radiator i's outline goes into the owner map as its number, or straight
    // into the picture in its colour.
    void Ink(PlotRaster &into, std::size_t i) const
    {
        if (FKeep)
            into.SetValue(std::uint32_t(i + 1), false);
        else
            into.SetColor(FColours[i % FColours.size()]);
    }

    // The area's pixels are composed from the grid and the owner map.
    void ComposePicture()
    {
        std::vector<QRgb> colourOf(FRadiators.size() + 1);
        for (std::size_t i = 0; i < FRadiators.size(); ++i)
            colourOf[i + 1] = FColours[i % FColours.size()];
        FPicture.Compose(colourOf, FArea, FImage, FMovedDownAbove);
        FPicture.FontKey = FFontKey;
        FPicture.Outline = FOutline;
        FPicture.Records.resize(FRadiators.size());
        for (std::size_t i = 0; i < FRadiators.size(); ++i)
            FPicture.Records[i] = FStore.Current()[i].first;
        FPicture.Valid = true;
    }

    QImage &FImage;
    const PlotFrame &FFrame;
    const GridOutline &FOutline;
    const QFont &FFont;
    const TRadiatorList &FRadiators;
    const int FChannels;
    OutlineStore &FStore;
    PlotPicture &FPicture;
    const bool FKeepsPicture;
    const std::size_t FPictureLimit;
    const int FWidth, FHeight;
    QRect FArea; // the pixels that must be right
    const std::optional<QRgb> FPlain;
    std::array<QRgb, RadiatorColors.size()> FColours;

    std::vector<Outline *> FOutlines; // what each radiator draws; null where a later one draws it over
    bool FKeep = false;               // the picture is kept for the next paint
    QString FFontKey;
    ListChange FChange;
    std::uint32_t FMovedDownAbove = 0; // owner values above it are one too large yet
};

} // namespace

void RepaintPlot(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
                 const TRadiatorList &radiators, int channels, OutlineCache::Store &store, const PaintRegion &region)
{
    Repaint(image, frame, outline, font, radiators, channels, store, region).Run();
}

std::optional<QRect> KeptChangedArea(const OutlineCache::Store &store, QSize box, const PlotFrame &frame,
                                     const GridOutline &outline, const QFont &font, const TRadiatorList &radiators,
                                     int channels)
{
    const PlotPicture &picture = store.Picture;
    const OutlineStore &outlines = store.Outlines;
    if (!store.KeepsPicture || !picture.Valid || picture.Grid.size() != box ||
        !outlines.Holds(frame, box.width(), box.height(), channels) || !picture.SameGrid(font.key(), outline) ||
        picture.Records.size() != radiators.size() || outlines.Last().size() != radiators.size())
        return std::nullopt;
    std::optional<std::size_t> changed;
    for (std::size_t i = 0; i < radiators.size(); ++i) {
        if (picture.Records[i] == BitsOf(*radiators[i]))
            continue;
        if (changed)
            return std::nullopt;
        changed = i;
    }
    if (!changed)
        return QRect();
    const std::size_t at = *changed;
    // What the outline's brush sets: a pixel left and up of its points, one
    // right and down.
    auto around = [](const OutlineStore::Outline &o) {
        QRect area;
        for (const OutlineStore::Piece &piece : o.Pieces)
            area |= QRect(QPoint(piece.Left - 1, piece.Top - 1), QPoint(piece.Right + 1, piece.Bottom + 1));
        return area;
    };
    QRect area;
    // The old outline as the store holds it; one it could not keep is not
    // known without its record.
    if (const OutlineStore::Outline *old = outlines.Last()[at].second) {
        if (!old->Traced)
            return std::nullopt;
        area |= around(*old);
    }
    OutlineStore::Outline now;
    TraceInto(now, *radiators[at], channels, frame, box.width(), box.height());
    area |= around(now);
    // The markers: the old one where the record held it.
    const QFontMetrics metrics(font);
    TRadiatorInfo was = *radiators[at];
    was.PosX = PosXOf(picture.Records[at]);
    was.PosY = PosYOf(picture.Records[at]);
    area |= MarkerArea(metrics, was, int(at) + 1, frame);
    area |= MarkerArea(metrics, *radiators[at], int(at) + 1, frame);
    return area & QRect(QPoint(0, 0), box);
}
