/*
 * Measures how much of a floor the radiators' footprints cover, as an area and a percentage. Each
 * radiator becomes an ellipse stored as polynomials in the X distance from it; a column at one X
 * cuts the ellipses into Y stretches, and IntegrateColumns turns the lengths of their unions into
 * an area. Rectangular rooms go through CoverageSweep, which is cheapest when X rises from call to
 * call, while other floors clip each stretch to a polygon and may test sight. CoverageTally keeps
 * footprints and column lengths between calls, so that a few edits need only some columns measured
 * again.
 */
#include "footprint/Coverage.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "cabling/ColumnIntegral.h"
#include "footprint/ModelCoefficients.h"

namespace {

bool IsFinite(const TRadiatorInfo &r)
{
    return std::isfinite(r.RHeight) && std::isfinite(r.PosX) && std::isfinite(r.PosY) && std::isfinite(r.Alpha) &&
           std::isfinite(r.Beta);
}

// The X extent of the narrowest footprint that matters: footprints so small
// that all of them together stay below the tolerance need no columns of their
// own. forEach(visit) visits every footprint of the sweep, count of them.
template <typename ForEach>
double NarrowestOf(std::size_t count, double areaTolerance, ForEach &&forEach)
{
    // A tolerance of 0.0005 shared by 50 footprints makes those under 0.00001 negligible. The
    // floor of 1 avoids a division by zero.
    const double negligible = areaTolerance / double(std::max<std::size_t>(1, count));
    // Stays infinite when no footprint is large enough to count.
    double narrowest = INFINITY;
    forEach([&](const CoverageSweep::Ellipse &e) {
        if (e.Area >= negligible)
            narrowest = std::min(narrowest, e.XEnd - e.XStart);
    });
    return narrowest;
}

// Over the X range that footprints reach, agreeing to a twentieth of the
// accuracy asked, so that the figure's last digit rounds as the exact value
// would.
constexpr double ColumnsAcross = 8;
double Tolerance(double roomArea)
{
    // The printed percentage has two decimals, so its last digit is worth 1e-4 of the area. For an
    // area of 20 the tolerance is 0.0001.
    return 0.05 * 1e-4 * roomArea;
}

} // namespace

// The column equation's coefficients as polynomials in dx: QB is linear and
// QC quadratic in dx, so D = QB² - QA * QC is quadratic and the footprint is
// the ellipse between D's two roots.
std::optional<CoverageSweep::Ellipse> CoverageSweep::MakeEllipse(const TRadiatorInfo &r, int channels)
{
    const auto axes = ComputeCoverageAxes(r.RType, channels);
    // An empty result means no footprint, and the callers here count such a radiator as covering
    // nothing.
    if (!axes || !IsFinite(r))
        return std::nullopt;
    const double a = axes->a, b = axes->b, h = r.RHeight;
    const double ca = std::cos(r.Alpha), sa = std::sin(r.Alpha);
    const double cb = std::cos(r.Beta), sb = std::sin(r.Beta);

    const double QA = (a * sa * cb) * (a * sa * cb) + (b * ca) * (b * ca) + (b * sa * sb) * (b * sa * sb);
    // P1 = p1a dx + p1b, P2 = p2a dx, P3 = p3a dx + p3b
    const double p1a = ca * cb, p1b = h * sb - b;
    const double p2a = sa;
    const double p3a = ca * sb, p3b = -h * cb;
    const double qb1 = a * a * sa * cb * p1a - b * b * ca * p2a + b * b * sa * sb * p3a;
    // P2 has no constant part, so it adds nothing here.
    const double qb0 = a * a * sa * cb * p1b + b * b * sa * sb * p3b;
    const double qc2 = a * a * p1a * p1a + b * b * p2a * p2a + b * b * p3a * p3a;
    const double qc1 = 2 * (a * a * p1a * p1b + b * b * p3a * p3b);
    const double qc0 = a * a * p1b * p1b + b * b * p3b * p3b - (a * b) * (a * b);

    CoverageSweep::Ellipse e{};
    e.PosX = r.PosX;
    e.PosY = r.PosY;
    // Taken before QA is checked; where QA is 0 the test further down rejects the ellipse, so the
    // infinite value goes no further.
    e.InvQA = 1 / QA;
    e.QB0 = qb0;
    e.QB1 = qb1;
    e.D2 = qb1 * qb1 - QA * qc2;
    e.D1 = 2 * qb0 * qb1 - QA * qc1;
    e.D0 = qb0 * qb0 - QA * qc0;
    // A bounded body has a bounded section: D2 < 0, or the plane misses it.
    const double disc = e.D1 * e.D1 - 4 * e.D2 * e.D0;
    // The comparisons are negated so that a NaN fails them too.
    if (!(QA > 0) || !(e.D2 < 0) || !(disc > 0) || !std::isfinite(disc))
        return std::nullopt;
    // Adding the root with D1's own sign avoids subtracting two nearly equal numbers. For D = -x²
    // + 5x - 4, disc is 9 and q is -4, so the roots are -4 / -1 = 4 and -4 / -4 = 1. As disc > 0,
    // q is never 0 and the division by it holds.
    const double q = -0.5 * (e.D1 + std::copysign(std::sqrt(disc), e.D1));
    const double t1 = q / e.D2, t2 = e.D0 / q;
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    e.XStart = r.PosX + lo;
    e.XEnd = r.PosX + hi;
    // Width 2 sqrt(D) / QA integrated over the roots.
    e.Area = std::numbers::pi * std::sqrt(-e.D2) * (hi - lo) * (hi - lo) / (4 * QA);
    if (!std::isfinite(e.XStart) || !std::isfinite(e.XEnd) || !std::isfinite(e.Area))
        return std::nullopt;
    return e;
}

// Tests a box around the ellipse, so one that only passes near a corner may still be accepted; it
// then adds no covered length. Touching an edge counts as reaching.
bool CoverageSweep::Reaches(const Ellipse &e, double roomLength, double roomWidth)
{
    if (e.XEnd < 0 || e.XStart > roomLength)
        return false;
    // Y reach of the ellipse: the centre line is linear in dx, the half width
    // at most sqrt(max D) / QA.
    const double tMid = -e.D1 / (2 * e.D2);
    // tMid is where D peaks. The floor of 0 guards the root against a peak that rounding puts just
    // below zero.
    const double halfMax = std::sqrt(std::max(0.0, e.D0 + tMid * (e.D1 + tMid * e.D2))) * e.InvQA;
    const double c1 = e.PosY - (e.QB0 + e.QB1 * (e.XStart - e.PosX)) * e.InvQA;
    const double c2 = e.PosY - (e.QB0 + e.QB1 * (e.XEnd - e.PosX)) * e.InvQA;
    return !(std::max(c1, c2) + halfMax < 0 || std::min(c1, c2) - halfMax > roomWidth);
}

namespace {

std::vector<CoverageSweep::Ellipse> ReachingFootprints(const TRadiatorList &radiators, int channels, double roomLength,
                                                       double roomWidth)
{
    std::vector<CoverageSweep::Ellipse> reaching;
    // Written as negations so that a NaN side also yields no footprints.
    if (!(roomLength > 0) || !(roomWidth > 0))
        return reaching;
    for (const auto &r : radiators) {
        const auto e = CoverageSweep::MakeEllipse(*r, channels);
        if (e && CoverageSweep::Reaches(*e, roomLength, roomWidth))
            reaching.push_back(*e);
    }
    return reaching;
}

} // namespace

CoverageSweep::CoverageSweep(const TRadiatorList &radiators, int channels, double roomLength, double roomWidth)
    : CoverageSweep(ReachingFootprints(radiators, channels, roomLength, roomWidth), roomLength, roomWidth)
{
}

CoverageSweep::CoverageSweep(std::vector<Ellipse> reaching, double roomLength, double roomWidth)
    : FEllipses(std::move(reaching)), FRoomWidth(roomWidth), FFirst(INFINITY), FLast(-INFINITY), FLastX(-INFINITY)
{
    // The range is cut to the room's length. With no ellipses it stays at INFINITY to -INFINITY,
    // which callers recognise because Last is not above First.
    for (const Ellipse &e : FEllipses) {
        FFirst = std::min(FFirst, std::max(0.0, e.XStart));
        FLast = std::max(FLast, std::min(roomLength, e.XEnd));
    }
    // CoveredAt relies on this order: it admits footprints by moving FNext forward and never looks
    // back.
    std::sort(FEllipses.begin(), FEllipses.end(),
              [](const Ellipse &l, const Ellipse &r) { return l.XStart < r.XStart; });
}

// Forgets only the progress of the sweep; the ellipses and their order stay as they are.
void CoverageSweep::Restart()
{
    FNext = 0;
    FActive.clear();
    FLastX = -INFINITY;
}

// Returns a reference to a member that the next call overwrites, so a caller must finish with the
// spans, or copy them, before asking for another column.
const std::vector<CoveredSpan> &CoverageSweep::CoveredAt(double x)
{
    // Going back in X is allowed but costs a sweep from the first ellipse again. Asking for the
    // same X twice does not restart.
    if (x < FLastX)
        Restart();
    FLastX = x;
    const std::size_t before = FActive.size();
    // The zero edges are placeholders that the loop below replaces. A footprint lying wholly
    // between two columns enters here and leaves again in the same call.
    while (FNext < FEllipses.size() && FEllipses[FNext].XStart <= x)
        FActive.push_back({0, 0, FNext++});

    // Edges of every active footprint; those the sweep has passed leave.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < FActive.size(); ++k) {
        const Ellipse &e = FEllipses[FActive[k].Index];
        if (e.XEnd < x)
            continue;
        const double dx = x - e.PosX;
        const double D = e.D0 + dx * (e.D1 + dx * e.D2);
        // Near the two ends rounding can take D slightly below 0; the stretch then has no height
        // and is dropped when the spans are built.
        const double r = D > 0 ? std::sqrt(D) : 0.0;
        const double QB = e.QB0 + e.QB1 * dx;
        // Compacts in place: `kept` never runs ahead of `k`, so no entry is overwritten before it
        // has been read.
        FActive[kept++] = {e.PosY + (-QB - r) * e.InvQA, e.PosY + (-QB + r) * e.InvQA, FActive[k].Index};
    }
    FActive.resize(kept);

    // Edges move little from one column to the next, so the order of the last
    // column is nearly right: insertion sort is linear then. Many newcomers at
    // once (the first column of a crowded room) go through a full sort.
    const auto byLo = [](const Active &l, const Active &r) { return l.Lo < r.Lo; };
    // Going from 10 active footprints to 50 adds 40 and takes the full sort. Without the min, a
    // column where more leave than enter would wrap the unsigned difference to a huge number.
    if (FActive.size() - std::min(before, FActive.size()) > 32) {
        std::sort(FActive.begin(), FActive.end(), byLo);
    } else {
        for (std::size_t k = 1; k < FActive.size(); ++k) {
            const Active item = FActive[k];
            std::size_t j = k;
            for (; j > 0 && item.Lo < FActive[j - 1].Lo; --j)
                FActive[j] = FActive[j - 1];
            FActive[j] = item;
        }
    }

    FSpans.clear();
    for (const Active &span : FActive) {
        const double lo = std::max(span.Lo, 0.0);
        const double hi = std::min(span.Hi, FRoomWidth);
        // In a room 4 wide, a stretch from 5 to 6 becomes lo = 5, hi = 4 and is skipped.
        if (!(hi > lo))
            continue;
        // As the stretches come in order of their start, only the last span can touch the next
        // one. 0.5..2, 1..1.5 and 2..3 merge into 0.5..3; the max keeps a nested stretch from
        // shortening the span.
        if (!FSpans.empty() && lo <= FSpans.back().Hi)
            FSpans.back().Hi = std::max(FSpans.back().Hi, hi);
        else
            FSpans.push_back({lo, hi});
    }
    return FSpans;
}

double CoverageSweep::CoveredLengthAt(double x)
{
    double length = 0;
    // The spans are disjoint, so ground under several footprints counts once.
    for (const CoveredSpan &span : CoveredAt(x))
        length += span.Hi - span.Lo;
    return length;
}

double CoverageSweep::NarrowestExtent(double areaTolerance) const
{
    // Uses full X extents, not cut to the room.
    return NarrowestOf(FEllipses.size(), areaTolerance, [&](const auto &visit) {
        for (const Ellipse &e : FEllipses)
            visit(e);
    });
}

double CoverageSweep::FootprintArea(const TRadiatorInfo &radiator, int channels)
{
    // The area of the whole ellipse, including whatever lies beyond any wall.
    const auto e = MakeEllipse(radiator, channels);
    return e ? e->Area : 0.0;
}

RoomCoverage ComputeCoverage(const TRadiatorList &radiators, int channels, double roomLength, double roomWidth)
{
    RoomCoverage result;
    const double area = roomLength * roomWidth;
    if (!(roomLength > 0) || !(roomWidth > 0) || !std::isfinite(area)) {
        // Set only when both sides are positive but the product is not finite. A zero, negative or
        // NaN side leaves the result at its defaults.
        result.AreaTooLarge = roomLength > 0 && roomWidth > 0;
        return result;
    }
    result.RoomArea = area;

    CoverageSweep sweep(radiators, channels, roomLength, roomWidth);
    const double x0 = sweep.First(), x1 = sweep.Last();
    if (!(x1 > x0))
        return result;

    const double tolerance = Tolerance(area);
    const double covered = IntegrateColumns([&](double x) { return sweep.CoveredLengthAt(x); }, x0, x1,
                                            sweep.NarrowestExtent(tolerance), ColumnsAcross, tolerance);

    // The integral is approximate and may stray a little past either end; clamping keeps the
    // percentage within 0 to 100.
    result.CoveredArea = std::clamp(covered, 0.0, area);
    result.Percent = 100 * result.CoveredArea / area;
    return result;
}

namespace {

// The stretches of lo..hi where sees(y) holds, appended to out.
template <typename Sees>
void LitStretches(const Sees &sees, double lo, double hi, std::vector<std::pair<double, double>> &out)
{
    constexpr double Step = 0.05, Resolution = 1e-6;
    // A stretch of 0.12 takes 3 steps of 0.04, and even the shortest takes one. Sight that changes
    // and changes back between two samples is not noticed, so Step sets the finest shadow found.
    const long steps = std::max(1L, long(std::ceil((hi - lo) / Step)));
    const double h = (hi - lo) / double(steps);
    double start = NAN;
    bool before = sees(lo);
    if (before)
        start = lo;
    for (long k = 1; k <= steps; ++k) {
        // The last sample is `hi` itself, so rounding in the sum cannot move the end.
        const double y = k == steps ? hi : lo + double(k) * h;
        const bool now = sees(y);
        if (now != before) {
            double a = y - h, b = y; // sees(a) == before, sees(b) == now
            // Halves the step around a change, keeping `a` on the old side and `b` on the new. A
            // step of 0.04 needs 16 halvings to come under 1e-6.
            while (b - a > Resolution) {
                const double m = 0.5 * (a + b);
                (sees(m) == before ? a : b) = m;
            }
            const double edge = 0.5 * (a + b);
            if (now)
                start = edge;
            else
                out.push_back({start, edge});
        }
        before = now;
    }
    // A stretch still lit at the end has met no change to close it.
    if (before)
        out.push_back({start, hi});
}

} // namespace

RoomCoverage ComputeCoverage(const TRadiatorList &radiators, int channels, double roomLength, double roomWidth,
                             const FigureFloor &floor)
{
    if (floor.Plain())
        return ComputeCoverage(radiators, channels, roomLength, roomWidth);
    RoomCoverage result;
    const auto polygon = FloorPolygon(floor, roomLength, roomWidth);
    const double area = FloorArea(polygon);
    if (!std::isfinite(area)) {
        result.AreaTooLarge = true;
        return result;
    }
    result.RoomArea = area;
    // Leaves before the division by `area` further down.
    if (!(area > 0))
        return result;
    double fx0 = INFINITY, fx1 = -INFINITY;
    for (const auto &[x, y] : polygon) {
        fx0 = std::min(fx0, x);
        fx1 = std::max(fx1, x);
    }

    struct Lit {
        // The position in the caller's list, which floor.Sees is asked with. It differs from the
        // position in `footprints`, since radiators out of reach are left out there.
        std::size_t Radiator;
        CoverageSweep::Ellipse Footprint;
    };
    std::vector<Lit> footprints;
    std::vector<CoverageSweep::Ellipse> ellipses;
    for (std::size_t i = 0; i < radiators.size(); ++i) {
        // Only X is checked here; a footprint beside the floor in Y finds no overlap when its
        // columns are clipped.
        if (const auto e = CoverageSweep::MakeEllipse(*radiators[i], channels);
            e && e->XEnd >= fx0 && e->XStart <= fx1) {
            footprints.push_back({i, *e});
            ellipses.push_back(*e);
        }
    }
    double x0 = INFINITY, x1 = -INFINITY;
    for (const Lit &l : footprints) {
        x0 = std::min(x0, std::max(fx0, l.Footprint.XStart));
        x1 = std::max(x1, std::min(fx1, l.Footprint.XEnd));
    }
    if (!(x1 > x0))
        return result;

    // Kept outside the lambda so that their storage is reused from column to column.
    std::vector<std::pair<double, double>> column, lit;
    // The union of the footprints' stretches on the floor at x; with sight,
    // of their lit parts only.
    const auto coveredAt = [&](double x, bool sight) {
        FloorColumn(polygon, x, column);
        lit.clear();
        for (const Lit &l : footprints) {
            const CoverageSweep::Ellipse &e = l.Footprint;
            // Every footprint is tested at every column, so unlike the sweep this keeps no state
            // and X may come in any order.
            if (!(x >= e.XStart && x <= e.XEnd))
                continue;
            const double dx = x - e.PosX;
            const double D = e.D0 + dx * (e.D1 + dx * e.D2);
            const double r = D > 0 ? std::sqrt(D) : 0.0;
            const double QB = e.QB0 + e.QB1 * dx;
            const double lo = e.PosY + (-QB - r) * e.InvQA, hi = e.PosY + (-QB + r) * e.InvQA;
            for (const auto &[flo, fhi] : column) {
                const double a = std::max(lo, flo), b = std::min(hi, fhi);
                if (!(b > a))
                    continue;
                // Sight is tested for each radiator on its own stretch before the union, because a
                // point hidden from one radiator may be lit by another.
                if (sight)
                    LitStretches([&](double y) { return floor.Sees(l.Radiator, x, y); }, a, b, lit);
                else
                    lit.push_back({a, b});
            }
        }
        std::sort(lit.begin(), lit.end());
        double length = 0, reach = -INFINITY;
        for (const auto &[a, b] : lit) {
            // `reach` is the furthest end counted so far. For 0..2 and 1..3 the first adds 2 and
            // the second only 2..3, giving 3.
            const double from = std::max(a, reach);
            if (b > from)
                length += b - from;
            reach = std::max(reach, b);
        }
        return length;
    };
    const double tolerance = Tolerance(area);
    const double narrowest = NarrowestOf(ellipses.size(), tolerance, [&](const auto &visit) {
        for (const CoverageSweep::Ellipse &e : ellipses)
            visit(e);
    });
    // The footprints' floor needs columns across the narrowest footprint;
    // the shadows taken off it are smooth across X, so their own integral
    // settles on far fewer of the costly lit columns.
    double covered =
        IntegrateColumns([&](double x) { return coveredAt(x, false); }, x0, x1, narrowest, ColumnsAcross, tolerance);
    // Sees may be unset, and then nothing is taken off. The lit lengths are part of the full ones,
    // so their difference is the shadow.
    if (floor.Sees)
        covered -= IntegrateColumns([&](double x) { return coveredAt(x, false) - coveredAt(x, true); }, x0, x1,
                                    INFINITY, ColumnsAcross, tolerance);
    result.CoveredArea = std::clamp(covered, 0.0, area);
    result.Percent = 100 * result.CoveredArea / area;
    return result;
}

// Reads FChannels, FLength and FWidth, so they must be current before the call. The footprint is
// stored even when it does not reach the room, because Figure needs its old extent after a later
// edit.
void CoverageTally::Keep(std::size_t index, const TRadiatorInfo &radiator)
{
    Kept &kept = FKept[index];
    kept.Record = radiator;
    kept.Footprint = CoverageSweep::MakeEllipse(radiator, FChannels);
    kept.Reaches = kept.Footprint && CoverageSweep::Reaches(*kept.Footprint, FLength, FWidth);
}

RoomCoverage CoverageTally::Figure(const TRadiatorList &radiators, int channels, double roomLength, double roomWidth)
{
    const double area = roomLength * roomWidth;
    if (!(roomLength > 0) || !(roomWidth > 0) || !std::isfinite(area)) {
        // Dropping everything kept makes the next usable room start from a full measurement.
        FValid = false;
        FKept.clear();
        FColumns.clear();
        RoomCoverage none;
        none.AreaTooLarge = roomLength > 0 && roomWidth > 0;
        return none;
    }

    // Beyond a few edits at once, measuring everything again costs no more.
    constexpr std::size_t MaxEdits = 64;
    // Radiators are matched by index, so one added or removed changes the count and forces a full
    // pass, while a swap of two counts as two edits.
    if (FValid && channels == FChannels && roomLength == FLength && roomWidth == FWidth &&
        radiators.size() == FKept.size()) {
        std::vector<Strip> strips;
        std::size_t edits = 0;
        // Can stop at the 65th edit with some records already replaced; the full pass below then
        // assigns all of them again.
        for (std::size_t i = 0; i < radiators.size() && edits <= MaxEdits; ++i) {
            if (SameRadiator(*radiators[i], FKept[i].Record))
                continue;
            ++edits;
            // The old extent must be taken before Keep overwrites it, since the columns the
            // footprint has left change as well.
            if (const auto &old = FKept[i].Footprint)
                strips.push_back({old->XStart, old->XEnd});
            Keep(i, *radiators[i]);
            if (const auto &now = FKept[i].Footprint)
                strips.push_back({now->XStart, now->XEnd});
        }
        // Nothing moved, so the last result still stands and no column was measured.
        if (edits == 0) {
            FMeasured = 0;
            return FResult;
        }
        if (edits <= MaxEdits)
            return Integrate(&strips);
    }

    FValid = true;
    FChannels = channels;
    FLength = roomLength;
    FWidth = roomWidth;
    FKept.assign(radiators.size(), Kept{});
    // Runs after the room and channel fields are set, because Keep reads them.
    for (std::size_t i = 0; i < radiators.size(); ++i)
        Keep(i, *radiators[i]);
    return Integrate(nullptr);
}

// A null `changed` asks for every column to be measured; otherwise it lists the X ranges, old and
// new, of the edited footprints.
RoomCoverage CoverageTally::Integrate(const std::vector<Strip> *changed)
{
    const double area = FLength * FWidth;
    // Reset first, so that a return without footprints still leaves a valid zero coverage for the
    // next call without edits.
    FResult = RoomCoverage{};
    FResult.RoomArea = area;
    FMeasured = 0;

    std::size_t reaching = 0;
    double x0 = INFINITY, x1 = -INFINITY;
    for (const Kept &k : FKept) {
        if (!k.Reaches)
            continue;
        ++reaching;
        x0 = std::min(x0, std::max(0.0, k.Footprint->XStart));
        x1 = std::max(x1, std::min(FLength, k.Footprint->XEnd));
    }
    if (!(x1 > x0)) {
        // FX0 and FX1 keep their old values here, but with no columns stored a later match of the
        // grid finds nothing to reuse.
        FColumns.clear();
        return FResult;
    }
    const double tolerance = Tolerance(area);
    const double narrowest = NarrowestOf(reaching, tolerance, [&](const auto &visit) {
        for (const Kept &k : FKept) {
            if (k.Reaches)
                visit(*k.Footprint);
        }
    });
    const long startColumns = StartColumns(x0, x1, narrowest, ColumnsAcross);

    // The kept columns answer for the same grid only.
    const bool reuse = changed && x0 == FX0 && x1 == FX1 && startColumns == FStartColumns;
    if (!reuse)
        FColumns.clear();
    FX0 = x0;
    FX1 = x1;
    FStartColumns = startColumns;

    const auto footprints = [&](auto &&wanted) {
        std::vector<CoverageSweep::Ellipse> chosen;
        for (const Kept &k : FKept) {
            if (k.Reaches && wanted(*k.Footprint))
                chosen.push_back(*k.Footprint);
        }
        return chosen;
    };

    // Columns that a changed footprint reaches, old or new: those measured
    // again, by a sweep over the footprints that reach any of them.
    std::vector<Strip> strips = changed ? *changed : std::vector<Strip>{};
    std::sort(strips.begin(), strips.end(), [](const Strip &l, const Strip &r) { return l.Lo < r.Lo; });
    std::vector<Strip> merged;
    // Strips 1..3, 2..5 and 7..8 become 1..5 and 7..8.
    for (const Strip &s : strips) {
        if (!merged.empty() && s.Lo <= merged.back().Hi)
            merged.back().Hi = std::max(merged.back().Hi, s.Hi);
        else
            merged.push_back(s);
    }
    const auto inStrips = [&](double x) {
        // Finds the first strip that starts beyond x, so only the one before it can hold x. With
        // strips 1..5 and 7..8, x = 4 is inside and x = 6 is not.
        auto after =
            std::upper_bound(merged.begin(), merged.end(), x, [](double v, const Strip &s) { return v < s.Lo; });
        return after != merged.begin() && x <= std::prev(after)->Hi;
    };
    // `local` has only the footprints that touch a strip, so its lengths hold only inside the
    // strips. `whole` has all that reach the room and is built when first needed.
    std::optional<CoverageSweep> local, whole;
    if (reuse) {
        // Merged strips are disjoint and sorted: the first that ends at or
        // after the footprint's start is the only one that can overlap it.
        local.emplace(footprints([&](const CoverageSweep::Ellipse &e) {
                          const auto s = std::lower_bound(merged.begin(), merged.end(), e.XStart,
                                                          [](const Strip &s, double v) { return s.Hi < v; });
                          return s != merged.end() && s->Lo <= e.XEnd;
                      }),
                      FLength, FWidth);
    }

    std::size_t asked = 0;
    const double covered = IntegrateColumns(
        [&](double x) {
            // Stored columns are known by the order they are asked for, not by X. IntegrateColumns
            // must therefore ask for the same X at each position whenever the range and the
            // starting count are the same.
            const std::size_t index = asked++;
            if (index < FColumns.size() && !inStrips(x))
                return FColumns[index];
            ++FMeasured;
            // Entries at this index exist only when the grid was reused, which is also when
            // `local` was made.
            CoverageSweep *sweep = index < FColumns.size() ? &*local : nullptr;
            if (!sweep) {
                if (!whole)
                    whole.emplace(footprints([](const CoverageSweep::Ellipse &) { return true; }), FLength, FWidth);
                sweep = &*whole;
            }
            // Each sweep may be asked for a smaller X than before; it then restarts, which costs
            // time but not accuracy.
            const double length = sweep->CoveredLengthAt(x);
            if (index < FColumns.size())
                FColumns[index] = length;
            else
                FColumns.push_back(length);
            return length;
        },
        x0, x1, narrowest, ColumnsAcross, tolerance);
    // Columns a longer integration asked for last time are not kept up to date.
    FColumns.resize(asked);

    FResult.CoveredArea = std::clamp(covered, 0.0, area);
    FResult.Percent = 100 * FResult.CoveredArea / area;
    return FResult;
}

std::string CoverageText(const RoomCoverage &coverage)
{
    const auto fixed2 = [](double v) {
        // Room enough for the largest double, whose 309 digits, sign, point and two decimals come
        // to 313 characters.
        char buffer[400];
        // to_chars ignores the locale, so the decimal sign is a point everywhere.
        const auto res = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
        return res.ec == std::errc() ? std::string(buffer, res.ptr) : std::string("?");
    };
    if (coverage.AreaTooLarge)
        return "Covered: cannot be computed, the room's area is too large";
    // The two bytes are the UTF-8 form of the superscript two. Text added straight after them that
    // begins with a hex digit would be read as part of the escape.
    return "Covered: " + fixed2(coverage.Percent) + " % of " + fixed2(coverage.RoomArea) + " m\xC2\xB2";
}
