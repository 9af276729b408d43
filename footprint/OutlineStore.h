#pragma once
// Outlines traced by earlier paints, mapped to pixels for one frame and found
// by the bits of the record they were traced from: a repaint traces only the
// radiators whose record is new. Held within a limit on points; an outline
// past it is traced afresh on every paint. Private to footprint/.

#include <QPoint>
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "footprint/PlotFrame.h"
#include "footprint/TRadiatorInfo.h"

class PlotRaster;

// Bits of a record, to find its outline by hash: BitsOf(a) == BitsOf(b)
// exactly where SameRadiator(a, b).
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

RecordBits BitsOf(const TRadiatorInfo &r);
// The radiator's position a record's bits hold.
double PosXOf(const RecordBits &bits);
double PosYOf(const RecordBits &bits);

class OutlineStore
{
public:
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
        // The rows its pieces span; Top > Bottom without any.
        std::int32_t Top = INT32_MAX, Bottom = INT32_MIN;
    };
    // Each radiator's record and outline, by list index.
    using Records = std::vector<std::pair<RecordBits, Outline *>>;

    // A store for one paint keeps nothing for the next: its records are told
    // apart by a flat table of this paint's list instead of the map.
    explicit OutlineStore(std::size_t maxPoints, bool onePaint = false) : FMaxPoints(maxPoints), FOnePaint(onePaint) {}

    // Everything held was mapped for one frame, box and channel count; true
    // where they changed and it was all let go.
    bool Begin(const PlotFrame &frame, int width, int height, int channels);
    // Whether what is held was mapped for this frame, box and channel count.
    bool Holds(const PlotFrame &frame, int width, int height, int channels) const
    {
        return frame.OriginX == FFrame.OriginX && frame.OriginY == FFrame.OriginY &&
               frame.PixelsPerMetre == FFrame.PixelsPerMetre && width == FWidth && height == FHeight &&
               channels == FChannels;
    }
    // The outline each radiator of this paint draws. A radiator with the same
    // record as a later one has the same outline, which the later one draws
    // over in its own colour: it is null for all but the last of them.
    std::vector<Outline *> Take(const TRadiatorList &radiators);
    // A radiator's outline once traced into `spare`: moved into its place in
    // the store while the points fit, else drawn from `spare` this paint.
    const Outline *Keep(Outline *outline, Outline &spare);
    // Outlines no radiator of this paint has are dropped, so the store
    // never holds more than the room.
    void End();

    std::uint64_t Paint() const { return FPaint; }
    // This paint's list, as Take found it.
    const Records &Current() const { return FCurrent; }
    // Between paints, the last paint's list.
    const Records &Last() const { return FPrevious; }
    // The outline radiator `index` drew in the last paint, where its record
    // then had these bits; null where it had others or that paint is gone.
    const Outline *Previous(std::size_t index, const RecordBits &bits) const
    {
        return index < FPrevious.size() && FPrevious[index].first == bits ? FPrevious[index].second : nullptr;
    }
    std::size_t Traced() const;
    std::size_t Points() const { return FStoredPoints; }

private:
    Outline &Find(std::size_t index, const RecordBits &bits);
    std::vector<Outline *> TakeForOnePaint(const TRadiatorList &radiators);

    PlotFrame FFrame;
    int FWidth = -1, FHeight = -1, FChannels = -1;
    std::uint64_t FPaint = 0;
    std::size_t FStoredPoints = 0;
    std::size_t FMaxPoints;
    bool FOnePaint;
    std::vector<Outline> FOnePaintOutlines; // by list index, where FOnePaint
    std::size_t FUsed = 0;                  // outlines this paint drew
    std::unordered_map<RecordBits, Outline, RecordBitsHash> FOutlines;
    // Most paints see the same list as the last one, or one radiator fewer.
    Records FPrevious, FCurrent;
};

// An outline into `outline`, whose memory is reused; nothing where it cannot
// reach the paint box.
void TraceInto(OutlineStore::Outline &outline, const TRadiatorInfo &radiator, int channels, const PlotFrame &frame,
               int width, int height);

void DrawOutline(PlotRaster &raster, const OutlineStore::Outline &outline);
