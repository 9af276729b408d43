/*
 * Keeps traced outlines between paints and cuts them into pieces for drawing. In a paint, Begin
 * drops what was mapped for another frame, Take pairs each radiator with its outline, TraceInto
 * fills a spare for one not yet Traced, Keep stores that spare if the point limit allows, and End
 * drops what the paint did not use. The paint number ties these steps together: an outline whose
 * LastPaint equals it is already taken. The record lists hold plain pointers to outlines the store
 * owns, so both must be dropped together.
 */
#include "footprint/OutlineStore.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "footprint/PlotRaster.h"
#include "footprint/TraceColumns.h"
#include "footprint/TraceFootprint.h"

namespace {

// Segments of an outline piece.
constexpr std::size_t PieceSteps = 32;

} // namespace

// Compares bit patterns, not numbers: 0.0 and -0.0 make different records, while a NaN matches one
// with the same bits. PosXOf and PosYOf rely on this order of values.
RecordBits BitsOf(const TRadiatorInfo &r)
{
    return {r.RType,
            {std::bit_cast<std::uint64_t>(r.RHeight), std::bit_cast<std::uint64_t>(r.PosX),
             std::bit_cast<std::uint64_t>(r.PosY), std::bit_cast<std::uint64_t>(r.Alpha),
             std::bit_cast<std::uint64_t>(r.Beta)}};
}

double PosXOf(const RecordBits &bits)
{
    return std::bit_cast<double>(bits.Values[1]);
}

double PosYOf(const RecordBits &bits)
{
    return std::bit_cast<double>(bits.Values[2]);
}

// Tries the same place in the last paint's list, then the next one, which is where a radiator
// stood if one before it was deleted: number 5 now was number 6. Only after that is the map
// searched, which adds a blank, untraced outline for a new record.
OutlineStore::Outline &OutlineStore::Find(std::size_t index, const RecordBits &bits)
{
    for (std::size_t k = index; k < FPrevious.size() && k <= index + 1; ++k)
        if (FPrevious[k].first == bits)
            return *FPrevious[k].second;
    return FOutlines[bits];
}

bool OutlineStore::Begin(const PlotFrame &frame, int width, int height, int channels)
{
    const bool changed = !Holds(frame, width, height, channels);
    if (changed) {
        FOutlines.clear();
        // These pointers lead into the map just cleared, so Find must not see them again.
        FPrevious.clear();
        FStoredPoints = 0;
        FFrame = frame;
        FWidth = width;
        FHeight = height;
        FChannels = channels;
    }
    // Raised before Take, so a new outline, whose LastPaint is 0, never looks already taken.
    ++FPaint;
    FUsed = 0;
    return changed;
}

std::vector<OutlineStore::Outline *> OutlineStore::Take(const TRadiatorList &radiators)
{
    if (FOnePaint)
        return TakeForOnePaint(radiators);
    std::vector<Outline *> outlines(radiators.size(), nullptr);
    FCurrent.resize(radiators.size());
    // Going from the end lets the last of several equal records claim the outline; the earlier
    // ones still get their entry in FCurrent but stay null in the result.
    for (std::size_t i = radiators.size(); i-- > 0;) {
        const RecordBits bits = BitsOf(*radiators[i]);
        Outline &o = Find(i, bits);
        FCurrent[i] = {bits, &o};
        if (o.LastPaint == FPaint)
            continue; // drawn over
        o.LastPaint = FPaint;
        ++FUsed;
        outlines[i] = &o;
    }
    return outlines;
}

std::vector<OutlineStore::Outline *> OutlineStore::TakeForOnePaint(const TRadiatorList &radiators)
{
    // Open addressing over the list's indices; the last radiator with a
    // record is found first, as Take goes from the end.
    const std::size_t n = radiators.size();
    std::vector<Outline *> outlines(n, nullptr);
    FCurrent.resize(n);
    // Sized in full here, since pointers to its elements are handed out below and growing it would
    // break them.
    FOnePaintOutlines.assign(n, Outline{});
    // A power of two above twice the count, less one: 3 radiators give 8 slots and mask 7. At
    // least half the slots stay empty, so the probing below always ends.
    const std::size_t mask = std::bit_ceil(2 * n + 1) - 1;
    std::vector<std::uint32_t> table(mask + 1, UINT32_MAX);
    for (std::size_t i = n; i-- > 0;) {
        const RecordBits bits = BitsOf(*radiators[i]);
        std::uint64_t h = RecordBitsHash()(bits);
        h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull; // the low bits pick the slot
        std::size_t slot = std::size_t(h ^ (h >> 29)) & mask;
        while (table[slot] != UINT32_MAX && !(FCurrent[table[slot]].first == bits))
            slot = (slot + 1) & mask;
        if (table[slot] != UINT32_MAX) {
            FCurrent[i] = {bits, FCurrent[table[slot]].second}; // drawn over
            continue;
        }
        table[slot] = std::uint32_t(i);
        Outline &o = FOnePaintOutlines[i];
        o.LastPaint = FPaint;
        FCurrent[i] = {bits, &o};
        outlines[i] = &o;
        ++FUsed;
    }
    return outlines;
}

// A null outline or one already traced comes back unchanged. When the points do not fit, the
// result is the spare itself, good only until the spare is reused, and the stored outline stays
// untraced.
const OutlineStore::Outline *OutlineStore::Keep(Outline *outline, Outline &spare)
{
    if (!outline || outline->Traced)
        return outline;
    if (FStoredPoints + spare.Points.size() <= FMaxPoints) {
        // Counted before the move below empties the spare's points.
        FStoredPoints += spare.Points.size();
        *outline = Outline{std::move(spare.Points), std::move(spare.Pieces), FPaint, true, 0, spare.Top, spare.Bottom};
        spare = Outline{};
        return outline;
    }
    return &spare;
}

void OutlineStore::End()
{
    // With equal counts every stored outline was used, so there is nothing to look for.
    if (FUsed != FOutlines.size())
        std::erase_if(FOutlines, [this](const auto &entry) {
            if (entry.second.LastPaint == FPaint)
                return false;
            FStoredPoints -= entry.second.Points.size();
            return true;
        });
    // FCurrent names only outlines used in this paint, so no pointer to an erased one survives the
    // swap as the last paint's list.
    std::swap(FPrevious, FCurrent);
}

std::size_t OutlineStore::Traced() const
{
    std::size_t traced = 0;
    for (const auto &entry : FOutlines)
        traced += entry.second.Traced;
    for (const Outline &o : FOnePaintOutlines)
        traced += o.Traced;
    return traced;
}

void TraceInto(OutlineStore::Outline &outline, const TRadiatorInfo &radiator, int channels, const PlotFrame &frame,
               int width, int height)
{
    outline.Points.clear();
    outline.Pieces.clear();
    // Reversed limits, so an outline without pieces keeps Top above Bottom and spans no row.
    outline.Top = INT32_MAX;
    outline.Bottom = INT32_MIN;
    if (!FootprintCanReach(radiator, channels, frame, height))
        return;
    // Every column mapped at once, its X once for both edges; then a run's
    // lower edge and its upper edge go into the outline one after the other.
    trace_detail::SweptColumns swept;
    trace_detail::SweepColumns(radiator, channels, frame, width, swept);
    const std::size_t n = std::size_t(swept.Count);
    thread_local std::vector<int> xs, lower, upper;
    xs.resize(n);
    lower.resize(n);
    upper.resize(n);
    const PointMapper mapper(frame);
    mapper.XMany(radiator.PosX, swept.Dx, xs.data(), swept.Count);
    mapper.YMany(radiator.PosY, swept.Dy1, lower.data(), swept.Count);
    mapper.YMany(radiator.PosY, swept.Dy2, upper.data(), swept.Count);

    struct Sink {
        std::vector<QPoint> &points;
        std::vector<std::size_t> &edgeEnds;
        long first = 0, last = 0;

        void Start(long k) { first = last = k; }
        void Column(long k) { last = k; }
        void End()
        {
            // Each run adds two polylines, lower edge first, and edgeEnds records where each stops
            // so that no piece joins one edge to another.
            for (const std::vector<int> *edge : {&lower, &upper}) {
                for (long k = first; k <= last; ++k)
                    points.push_back(QPoint(xs[std::size_t(k)], (*edge)[std::size_t(k)]));
                edgeEnds.push_back(points.size());
            }
        }
    };
    thread_local std::vector<std::size_t> edgeEnds;
    edgeEnds.clear();
    outline.Points.reserve(2 * n);
    Sink sink{outline.Points, edgeEnds};
    trace_detail::ForEachRun(swept, sink);

    outline.Pieces.reserve(outline.Points.size() / PieceSteps + edgeEnds.size());
    std::size_t first = 0;
    for (const std::size_t last : edgeEnds) {
        // Pieces of PieceSteps segments; each shares its last point with the
        // next piece's first.
        for (std::size_t begin = first; begin + 1 < last; begin += PieceSteps) {
            // An edge of 70 points gives 0..33, 32..65 and 64..70, ends excluded: the shared point
            // leaves no gap between pieces. With 33 points the loop stops after one piece, as
            // point 32 alone would make no segment.
            const std::size_t end = std::min(last, begin + PieceSteps + 1);
            int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
            for (std::size_t k = begin; k < end; ++k) {
                const QPoint p = outline.Points[k];
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
            }
            outline.Pieces.push_back({std::uint32_t(begin), std::uint32_t(end), left, top, right, bottom});
            outline.Top = std::min(outline.Top, top);
            outline.Bottom = std::max(outline.Bottom, bottom);
        }
        first = last;
    }
}

// Pieces whose rows miss the raster's are skipped whole; the others are drawn as separate
// polylines that meet at their shared points.
void DrawOutline(PlotRaster &raster, const OutlineStore::Outline &outline)
{
    for (const OutlineStore::Piece &piece : outline.Pieces)
        if (raster.Reaches(piece.Top, piece.Bottom))
            raster.Polyline(outline.Points.data() + piece.Begin, int(piece.End - piece.Begin));
}
