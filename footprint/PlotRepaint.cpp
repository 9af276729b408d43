#include "footprint/PlotRepaint.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "footprint/PlotMarkers.h"
#include "footprint/PlotRaster.h"
#include "footprint/RadiatorColors.h"

namespace {

// Rooms from this many radiators are traced and drawn by two threads.
constexpr std::size_t SplitFrom = 64;
// Bands of rows a large room's outlines are drawn in: more than one per
// thread only adds steps across their edges.
constexpr int Bands = 2;
// Radiators traced before their outlines are drawn.
constexpr std::size_t TraceChunk = 4096;

using Outline = OutlineStore::Outline;

// How a paint's list differs from the kept one's.
struct ListChange {
    enum Kind { Other, Added, Deleted, Edited } Kind = Other;
    std::size_t At = 0; // the first new radiator, or the deleted or edited one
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
    return {};
}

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
            const TRadiatorList &radiators, int channels, OutlineCache::Store &store)
        : FImage(image), FFrame(frame), FOutline(outline), FFont(font), FRadiators(radiators), FChannels(channels),
          FStore(store.Outlines), FPicture(store.Picture), FKeepsPicture(store.KeepsPicture),
          FPictureLimit(store.PictureLimit), FWidth(image.width()), FHeight(image.height())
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
        if (FChange.Kind == ListChange::Other) {
            DrawGrid(painter, raster, FWidth, FHeight, FFrame, FOutline);
            if (FKeep)
                FPicture.Start(FImage);
        }
        if (FChange.Kind == ListChange::Deleted || FChange.Kind == ListChange::Edited)
            RedrawAround(FChange.At, FChange.Kind == ListChange::Deleted);
        else
            DrawFrom(FChange.Kind == ListChange::Added ? FChange.At : 0);
        if (FKeep)
            ComposePicture();
        FStore.End();

        DrawMarkers(painter, FImage, FRadiators, FFrame);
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
        if (FChange.Kind != ListChange::Other && !FPicture.Base.Same(FImage))
            FChange = {};
        if (!FKeep)
            FPicture = {};
        else if (FChange.Kind == ListChange::Other)
            FPicture.Base.Keep(FImage);
        FPicture.Valid = false;

        FChangedTop = FChange.Kind == ListChange::Other ? 0 : FHeight;
        FChangedBottom = FChange.Kind == ListChange::Other ? FHeight : 0;
    }

    // Radiator `at` deleted or its record edited: the earlier outlines over
    // the pixels it owned are drawn again into the owner map, then an edited
    // one over them.
    void RedrawAround(std::size_t at, bool deleted)
    {
        TileMask freed(FWidth, FHeight);
        // An edited radiator owns pixels only under the brush along its old
        // outline: a drag frees those instead of searching the whole map.
        const Outline *old = deleted ? nullptr : FStore.Previous(at, FPicture.Records[at]);
        if (old && old->Traced)
            for (const OutlineStore::Piece &piece : old->Pieces)
                DisownWithin(FPicture.Owner, at,
                             QRect(QPoint(piece.Left - 1, piece.Top - 1), QPoint(piece.Right, piece.Bottom)), freed);
        else
            Disown(FPicture.Owner, at, deleted, freed);
        Changed(freed.Top(), freed.Bottom());
        if (deleted && at < FRadiators.size())
            Changed(0, FHeight); // every later radiator takes its predecessor's colour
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
            ChangedBy(o);
        }
    }

    // Outlines from the list's place `first` on. A large room is traced by
    // two threads, a block of radiators each in turn, and drawn by two, each
    // into its half of the rows: every pixel still gets its outlines in list
    // order. Tracing goes a chunk of radiators at a time, so that the points
    // of outlines the store cannot keep are drawn while still in the cache.
    void DrawFrom(std::size_t first)
    {
        const std::size_t count = FRadiators.size();
        QImage &target = FKeep ? FPicture.Owner : FImage;
        const bool split = count >= SplitFrom && FHeight >= 2;
        // A large room's outlines are drawn in bands of rows, handed out as
        // the threads come for them.
        std::vector<PlotRaster> bands;
        const int bandRows = split ? std::max(1, (FHeight + Bands - 1) / Bands) : std::max(1, FHeight);
        for (int top = 0; top < FHeight || bands.empty(); top += bandRows)
            bands.emplace_back(target, top, std::min(FHeight, top + bandRows));
        std::array<std::atomic<std::size_t>, 2> nextBand{};
        // With every outline kept, one pass draws them all.
        bool untraced = false;
        for (std::size_t i = first; i < count; ++i)
            untraced = untraced || (FOutlines[i] && !FOutlines[i]->Traced);
        const std::size_t chunk = untraced ? TraceChunk : std::max<std::size_t>(count, 1);
        // Outlines traced but not kept: their memory stays with the painting
        // thread from one paint to the next, so a large room's repaint takes
        // none from the system.
        thread_local std::vector<Outline> pool;
        std::vector<Outline> &traced = pool; // the helper thread has a pool of its own
        if (untraced && traced.size() < std::min(count, chunk))
            traced.resize(std::min(count, chunk));
        std::vector<const Outline *> drawn(std::min(count, chunk));

        // Both threads go through the chunks in step: trace, keep (the
        // painting thread alone), draw.
        // Blocks are handed out as the threads come for them, so that one
        // that is held up does not hold up the other. Two counters: one is
        // set back while the other is in use.
        std::array<std::atomic<std::size_t>, 2> nextBlock{};
        auto work = [&](std::size_t part, const auto &wait) {
            for (std::size_t begin = first, chunkIndex = 0; begin < count; begin += chunk, ++chunkIndex) {
                if (part == 0) {
                    nextBlock[(chunkIndex + 1) % 2] = 0;
                    nextBand[(chunkIndex + 1) % 2] = 0;
                }
                const std::size_t end = std::min(count, begin + chunk);
                if (untraced) {
                    // Turns of a block of radiators each: neighbouring
                    // outlines share cache lines, which two threads would
                    // take from each other at every radiator.
                    constexpr std::size_t Block = 32;
                    for (std::size_t b; (b = begin + Block * nextBlock[chunkIndex % 2]++) < end;)
                        for (std::size_t i = b; i < std::min(end, b + Block); ++i)
                            if (FOutlines[i] && !FOutlines[i]->Traced)
                                TraceInto(traced[i - begin], *FRadiators[i], FChannels, FFrame, FWidth, FHeight);
                    wait();
                }
                // The store keeps what fits, in list order.
                if (part == 0) {
                    for (std::size_t i = begin; i < end; ++i) {
                        drawn[i - begin] = FOutlines[i] && !FOutlines[i]->Traced
                                               ? FStore.Keep(FOutlines[i], traced[i - begin])
                                               : FOutlines[i];
                        if (FKeep && FChange.Kind == ListChange::Added && drawn[i - begin])
                            ChangedBy(*drawn[i - begin]);
                    }
                }
                wait();
                for (std::size_t band; (band = nextBand[chunkIndex % 2]++) < bands.size();) {
                    PlotRaster &into = bands[band];
                    for (std::size_t i = begin; i < end; ++i) {
                        const Outline *o = drawn[i - begin];
                        if (!o || !into.Reaches(o->Top, o->Bottom))
                            continue;
                        if (FKeep)
                            into.SetValue(std::uint32_t(i + 1), false);
                        else
                            into.SetColor(FColours[i % FColours.size()]);
                        DrawOutline(into, *o);
                    }
                }
                wait(); // the next chunk's outlines go where these were
            }
        };
        if (!split) {
            work(0, [] {});
            return;
        }
        std::barrier sync(2);
        const auto wait = [&sync] { sync.arrive_and_wait(); };
        std::thread helper([&] { work(1, wait); });
        work(0, wait);
        helper.join();
    }

    // The rows whose picture changed are composed again from the owner map.
    void ComposePicture()
    {
        std::vector<QRgb> colourOf(FRadiators.size() + 1);
        for (std::size_t i = 0; i < FRadiators.size(); ++i)
            colourOf[i + 1] = FColours[i % FColours.size()];
        FPicture.Compose(colourOf, FChangedTop, FChangedBottom);
        CopyPixels(FImage, FPicture.Drawn);
        FPicture.FontKey = FFontKey;
        FPicture.Outline = FOutline;
        FPicture.Records.resize(FRadiators.size());
        for (std::size_t i = 0; i < FRadiators.size(); ++i)
            FPicture.Records[i] = FStore.Current()[i].first;
        FPicture.Valid = true;
    }

    void Changed(int top, int bottom)
    {
        FChangedTop = std::max(0, std::min(FChangedTop, top));
        FChangedBottom = std::min(FHeight, std::max(FChangedBottom, bottom));
    }

    void ChangedBy(const Outline &o)
    {
        for (const OutlineStore::Piece &piece : o.Pieces)
            Changed(piece.Top - 1, piece.Bottom + 1); // the brush reaches a row up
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
    std::array<QRgb, RadiatorColors.size()> FColours;

    std::vector<Outline *> FOutlines; // what each radiator draws; null where a later one draws it over
    bool FKeep = false;               // the picture is kept for the next paint
    QString FFontKey;
    ListChange FChange;
    int FChangedTop = 0, FChangedBottom = 0; // the rows whose picture changed
};

} // namespace

void RepaintPlot(QImage &image, const PlotFrame &frame, const GridOutline &outline, const QFont &font,
                 const TRadiatorList &radiators, int channels, OutlineCache::Store &store)
{
    Repaint(image, frame, outline, font, radiators, channels, store).Run();
}
