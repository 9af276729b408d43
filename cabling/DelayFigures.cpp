/*
 * Turns signal offsets and the overlaps of radiator pairs into delay figures: the worst arrival
 * difference, the percentage of floor above a limit, and a test of a single point. On a plain
 * floor the share is an integral: DelayLimitSweep keeps the pairs that can exceed the limit, finds
 * in each column the merged stretches above it, and IntegrateColumns sums their lengths. A floor
 * with its own outline or sight test is handled by sampling instead: RestrictDelayGeometry narrows
 * the pairs' path extremes and the second ShareAboveLimit counts grid cells.
 */
#include "cabling/DelayFigures.h"

#include "cabling/ColumnIntegral.h"
#include "cabling/ColumnPaths.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A radiator beyond the end of the offsets, or with an offset that is not finite, sends no signal,
// and a pair counts only when both of its radiators send.
bool HasSignals(const std::vector<double> &offsets, const OverlapPair &pair)
{
    return pair.First < offsets.size() && pair.Second < offsets.size() && std::isfinite(offsets[pair.First]) &&
           std::isfinite(offsets[pair.Second]);
}

// Where a function that is monotone on p..q exceeds k: a stretch at one end,
// its inner end found by the Illinois method.
template <typename F>
void StretchAbove(const F &f, double p, double q, double fp, double fq, double k, std::vector<FloorSpan> &out)
{
    const bool pAbove = fp > k, qAbove = fq > k;
    if (pAbove && qAbove) {
        out.push_back({p, q});
        return;
    }
    if (!pAbove && !qAbove)
        return;
    // From here exactly one end is above k, so ga and gb differ in sign or one is 0, and gb - ga
    // cannot be 0 in the first division.
    double a = p, b = q, ga = fp - k, gb = fq - k;
    int side = 0;
    for (int n = 0; n < 100 && b - a > 1e-6; ++n) {
        const double c = (a * gb - b * ga) / (gb - ga);
        // Falls back to the midpoint when the secant step does not land strictly inside the
        // bracket, as when gb is 0 and c comes out at b.
        const double m = (c > a && c < b) ? c : 0.5 * (a + b);
        const double gm = f(m) - k;
        if ((gm > 0) == (ga > 0)) {
            a = m;
            ga = gm;
            // When the same end moves twice running, the value held at the other end is halved.
            // This pulls the next secant step towards that end, which would otherwise stay put and
            // slow the search down.
            if (side == -1)
                gb *= 0.5;
            side = -1;
        } else {
            b = m;
            gb = gm;
            if (side == 1)
                ga *= 0.5;
            side = 1;
        }
    }
    const double root = 0.5 * (a + b);
    out.push_back(pAbove ? FloorSpan{p, root} : FloorSpan{root, q});
}

} // namespace

// Needs only each pair's path extremes, not its floor. With offsets 30 and 10 ns and paths
// differing by -3 to 3 m, about 10 ns of light either way, the first radiator is up to 30 ns late
// and the second at most -10, so the spread is 30.
WorstDelay WorstDelayDifference(const DelayGeometry &geometry, const std::vector<double> &offsets)
{
    WorstDelay worst;
    for (const OverlapPair &pair : geometry.Pairs) {
        if (!HasSignals(offsets, pair))
            continue;
        const double shift = offsets[pair.First] - offsets[pair.Second];
        const double firstLate = shift + pair.MaxPath / LightMetresPerNs;
        const double secondLate = -shift - pair.MinPath / LightMetresPerNs;
        const double spread = std::max(firstLate, secondLate);
        // The first pair is taken whatever its value, and later ones only when strictly worse, so
        // equal pairs leave the earlier one named.
        if (!worst.AnyOverlap || spread > worst.Ns) {
            worst.Ns = spread;
            worst.Late = firstLate >= secondLate ? pair.First : pair.Second;
            worst.Early = firstLate >= secondLate ? pair.Second : pair.First;
        }
        worst.AnyOverlap = true;
    }
    // Within one pair both directions can lie below zero only by rounding.
    worst.Ns = std::max(worst.Ns, 0.0);
    return worst;
}

// Keeps the pairs that can exceed the limit, in the order of geometry.Pairs. AboveAt relies on
// that order being by rising XLo. If nothing is kept, First stays above Last and the caller sees
// an empty range.
DelayLimitSweep::DelayLimitSweep(const DelayGeometry &geometry, const std::vector<double> &offsets, double limitNs)
    : FGeometry(geometry), FColumns(geometry.Room.Radiators.size()), FLastX(-INFINITY), FFirst(INFINITY),
      FLast(-INFINITY)
{
    const auto &pairs = geometry.Pairs;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const OverlapPair &pair = pairs[p];
        if (!HasSignals(offsets, pair))
            continue;
        // t_First - t_Second = shift + path / c, with path the difference of the light paths.
        const double shift = offsets[pair.First] - offsets[pair.Second];
        // Restates the limit as path differences in metres: the first is too late where the path
        // exceeds over, the second where it falls below under. With a limit of 50 ns and a shift
        // of 20, that is above 30 ns of light or below -70.
        double over = (limitNs - shift) * LightMetresPerNs;
        double under = (-shift - limitNs) * LightMetresPerNs;
        // NaN marks a direction that the pair's extremes cannot reach, and AddStretches then skips
        // its root search. The tolerance keeps borderline pairs in.
        if (!(pair.MaxPath + PathTolerance > over))
            over = NaN;
        if (!(pair.MinPath - PathTolerance < under))
            under = NaN;
        if (std::isnan(over) && std::isnan(under))
            continue;
        FHot.push_back({p, over, under});
        FFirst = std::min(FFirst, pair.XLo);
        FLast = std::max(FLast, pair.XHi);
    }
}

// Bounds each overlap's area by its X extent times its greatest height and returns the smallest
// extent among those not written off. With bounds 1, 2 and 5 and an area of 4, the running sums
// are 1, 3 and 8, so only the third counts. Infinity means none did, and StartColumns then uses
// its minimum.
double DelayLimitSweep::Narrowest(double area) const
{
    // The smallest overlaps go first, as long as together they stay below area.
    std::vector<std::pair<double, double>> overlaps; // area bound, extent
    overlaps.reserve(FHot.size());
    for (const Hot &hot : FHot) {
        const OverlapPair &pair = FGeometry.Pairs[hot.Pair];
        overlaps.push_back({(pair.XHi - pair.XLo) * pair.Tallest, pair.XHi - pair.XLo});
    }
    std::sort(overlaps.begin(), overlaps.end());
    double left = 0, narrowest = INFINITY;
    for (const auto &[bound, extent] : overlaps) {
        left += bound;
        if (left > area)
            narrowest = std::min(narrowest, extent);
    }
    return narrowest;
}

// The per-radiator columns need no clearing, since each is checked against its own X before use.
void DelayLimitSweep::Restart()
{
    FNext = 0;
    FActive.clear();
    FLastX = -INFINITY;
}

// Works out a radiator's span and foot once per X, however many pairs share it. The footprint is
// dereferenced unchecked, so each radiator in a kept pair must have one.
const DelayLimitSweep::RadiatorColumn &DelayLimitSweep::ColumnOf(std::uint32_t radiator, double x)
{
    RadiatorColumn &column = FColumns[radiator];
    if (column.X != x) {
        const DelayRadiator &r = FGeometry.Room.Radiators[radiator];
        column.X = x;
        column.Span = ColumnSpan(*r.Footprint, x);
        column.Foot = ColumnPaths::FootOf(r, x);
    }
    return column;
}

void DelayLimitSweep::AddStretches(const Hot &hot, double x)
{
    const OverlapPair &pair = FGeometry.Pairs[hot.Pair];
    const RadiatorColumn &a = ColumnOf(pair.First, x);
    const RadiatorColumn &b = ColumnOf(pair.Second, x);
    if (!a.Span || !b.Span)
        return;
    // The pair's shared floor in this column, as OverlapColumn gives it.
    const FloorSpan span{std::max({a.Span->Lo, b.Span->Lo, 0.0}),
                         std::min({a.Span->Hi, b.Span->Hi, FGeometry.Room.Width})};
    if (!(span.Hi > span.Lo))
        return;
    // Floor already above the limit by another pair adds nothing: where
    // overlaps crowd, most pairs end here, before any root is sought.
    const auto after = std::upper_bound(FMerged.begin(), FMerged.end(), span.Lo,
                                        [](double y, const FloorSpan &s) { return y < s.Lo; });
    // The held stretches are sorted and disjoint, so only the last one starting at or before
    // span.Lo can contain the whole span.
    if (after != FMerged.begin() && std::prev(after)->Hi >= span.Hi)
        return;
    const ColumnPaths path(a.Foot, b.Foot);
    const auto negated = [&](double y) { return -path(y); };

    // Monotone on each side of the column's one turning point.
    double cuts[3] = {span.Lo, span.Hi, span.Hi};
    // Without a turn inside the span, which includes a NaN turn, there is one piece, and the third
    // cut goes unused.
    int pieces = 1;
    if (path.Turn() > span.Lo && path.Turn() < span.Hi) {
        cuts[1] = path.Turn();
        pieces = 2;
    }
    FStretches.clear();
    double fp = path(cuts[0]);
    for (int k = 0; k < pieces; ++k) {
        const double p = cuts[k], q = cuts[k + 1];
        const double fq = path(q);
        if (!std::isnan(hot.Over))
            StretchAbove(path, p, q, fp, fq, hot.Over, FStretches);
        // The path lies below Under exactly where its negative lies above -Under, so the same
        // search serves both directions.
        if (!std::isnan(hot.Under))
            StretchAbove(negated, p, q, -fp, -fq, -hot.Under, FStretches);
        fp = fq;
    }
    for (const FloorSpan &stretch : FStretches)
        Merge(stretch);
}

// Keeps FMerged sorted, with no two stretches overlapping or touching, so that lengths can be
// added without counting floor twice. Adding 2..4.5 to 1..2, 4..5 and 7..8 absorbs the first two
// and leaves 1..5 and 7..8.
void DelayLimitSweep::Merge(FloorSpan s)
{
    if (!(s.Hi > s.Lo))
        return;
    // The held stretches that s meets or touches: from the first ending at
    // or after s.Lo to the last starting at or before s.Hi.
    auto first =
        std::lower_bound(FMerged.begin(), FMerged.end(), s.Lo, [](const FloorSpan &m, double y) { return m.Hi < y; });
    auto last = first;
    while (last != FMerged.end() && last->Lo <= s.Hi) {
        s.Lo = std::min(s.Lo, last->Lo);
        s.Hi = std::max(s.Hi, last->Hi);
        ++last;
    }
    if (first == last) {
        FMerged.insert(first, s);
        return;
    }
    *first = s;
    FMerged.erase(first + 1, last);
}

// The stretches of column x above the limit, merged over the pairs. The result is the sweep's own
// buffer, and the next call overwrites it.
const std::vector<FloorSpan> &DelayLimitSweep::AboveAt(double x)
{
    // Pairs are admitted and dropped only as x rises, so a step back, as at the start of each
    // integration pass, begins the sweep anew.
    if (x < FLastX)
        Restart();
    FLastX = x;
    const auto &pairs = FGeometry.Pairs;
    while (FNext < FHot.size() && pairs[FHot[FNext].Pair].XLo <= x)
        FActive.push_back(FNext++);
    // Dropping comes after admitting, so a pair lying wholly between two columns is taken in and
    // removed in the same call.
    std::erase_if(FActive, [&](std::size_t h) { return pairs[FHot[h].Pair].XHi < x; });

    FMerged.clear();
    for (std::size_t h : FActive)
        AddStretches(FHot[h], x);
    return FMerged;
}

double DelayLimitSweep::AboveLengthAt(double x)
{
    double length = 0;
    for (const FloorSpan &s : AboveAt(x))
        length += s.Hi - s.Lo;
    return length;
}

// The share in percent of the whole room rectangle. An empty range of kept pairs gives 0.
double ShareAboveLimit(const DelayGeometry &geometry, const std::vector<double> &offsets, double limitNs)
{
    const double area = geometry.Room.Length * geometry.Room.Width;
    if (!(area > 0) || !std::isfinite(area))
        return 0;
    DelayLimitSweep sweep(geometry, offsets, limitNs);
    const double x0 = sweep.First(), x1 = sweep.Last();
    if (!(x1 > x0))
        return 0;

    // Two columns across each overlap that matters (those that together hold
    // no more than a quarter of the accuracy need none) and agreement to a
    // tenth of it: the error left is then about a twentieth of the 0.05
    // points asked, as brute-force counts on fine grids bear out.
    const double accuracy = 0.05e-2 * area;
    // For a 40 x 30 m room the accuracy is 0.6 square metres, so overlaps totalling up to 0.15 are
    // ignored when choosing columns, and successive areas must agree to 0.06.
    const double above = IntegrateColumns([&](double x) { return sweep.AboveLengthAt(x); }, x0, x1,
                                          sweep.Narrowest(accuracy / 4), 2, accuracy / 10);
    return 100 * std::clamp(above, 0.0, area) / area;
}

// Resamples each overlap over the floor that both radiators see and replaces its path extremes.
// The room is copied whole, so the pairs' radiator indices stay valid, and the pairs keep their
// order.
DelayGeometry RestrictDelayGeometry(DelayGeometry geometry, const FigureFloor &floor)
{
    if (floor.Plain())
        return geometry;
    DelayGeometry out;
    out.Room = geometry.Room;
    const auto polygon = FloorPolygon(floor, geometry.Room.Length, geometry.Room.Width);
    const auto sees = [&](std::size_t radiator, double x, double y) {
        return !floor.Sees || floor.Sees(radiator, x, y);
    };
    constexpr int Columns = 256;
    std::vector<std::pair<double, double>> column;
    for (const OverlapPair &pair : geometry.Pairs) {
        const DelayRadiator &a = geometry.Room.Radiators[pair.First];
        const DelayRadiator &b = geometry.Room.Radiators[pair.Second];
        const double step = (pair.XHi - pair.XLo) / Columns;
        double lo = INFINITY, hi = -INFINITY;
        const auto sample = [&](double x, double y) {
            if (!sees(pair.First, x, y) || !sees(pair.Second, x, y))
                return;
            const double path = PathLength(a, x, y) - PathLength(b, x, y);
            lo = std::min(lo, path);
            hi = std::max(hi, path);
        };
        // The grid's columns, and columns just either side of each of the
        // floor's corners: where the floor cuts an overlap off, its extremes
        // lie on the cut.
        std::vector<double> xs;
        for (int k = 0; k <= Columns; ++k)
            xs.push_back(k == Columns ? pair.XHi : pair.XLo + k * step);
        for (const auto &corner : polygon)
            for (const double x : {corner.first - 1e-7, corner.first + 1e-7})
                if (x > pair.XLo && x < pair.XHi)
                    xs.push_back(x);
        for (const double x : xs) {
            const auto span = OverlapColumn(geometry.Room, pair, x);
            if (!span)
                continue;
            FloorColumn(polygon, x, column);
            for (const auto &[flo, fhi] : column) {
                const double p = std::max(span->Lo, flo), q = std::min(span->Hi, fhi);
                if (!(q >= p))
                    continue;
                // Spaces the rows about as closely as the columns: an overlap 8 m wide has a step
                // of 0.03125 m, so a 2 m stretch gets 64 rows. An overlap of no width has step 0
                // and takes one.
                const long rows = step > 0 ? std::clamp(long(std::ceil((q - p) / step)), 1L, 4L * Columns) : 1;
                for (long j = 0; j <= rows; ++j)
                    sample(x, j == rows ? q : p + (q - p) * double(j) / double(rows));
            }
        }
        // No sample was seen by both radiators, so lo and hi still hold their infinities and the
        // pair is dropped.
        if (!(hi >= lo))
            continue;
        // Only the path extremes are narrowed; XLo and XHi still describe the uncut overlap.
        OverlapPair kept = pair;
        kept.MinPath = lo;
        kept.MaxPath = hi;
        out.Pairs.push_back(kept);
    }
    return out;
}

// Tests cell centres on a grid over the floor's bounding box, and the percentage is of the cells
// on the floor, not of the room.
double ShareAboveLimit(const DelayGeometry &geometry, const std::vector<double> &offsets, double limitNs,
                       const FigureFloor &floor)
{
    if (floor.Plain())
        return ShareAboveLimit(geometry, offsets, limitNs);
    const auto polygon = FloorPolygon(floor, geometry.Room.Length, geometry.Room.Width);
    double fx0 = INFINITY, fx1 = -INFINITY, fy0 = INFINITY, fy1 = -INFINITY;
    for (const auto &[x, y] : polygon) {
        fx0 = std::min(fx0, x);
        fx1 = std::max(fx1, x);
        fy0 = std::min(fy0, y);
        fy1 = std::max(fy1, y);
    }
    // An empty polygon leaves the bounds at their infinities and ends here too.
    if (!(fx1 > fx0) || !(fy1 > fy0) || !std::isfinite(fx1 - fx0) || !std::isfinite(fy1 - fy0))
        return 0;
    // Only radiators with a signal and a footprint take part.
    std::vector<std::size_t> sending;
    const auto &radiators = geometry.Room.Radiators;
    for (std::size_t i = 0; i < radiators.size() && i < offsets.size(); ++i)
        if (radiators[i].Footprint && std::isfinite(offsets[i]))
            sending.push_back(i);
    constexpr int Columns = 512;
    const double cell = (fx1 - fx0) / Columns;
    // Makes the cells roughly square: 40 x 30 m gives cells of 0.078125 m and 384 rows. The cap
    // bounds the work on a long, narrow floor.
    const long rows = std::clamp(long(std::ceil((fy1 - fy0) / cell)), 1L, 8L * Columns);
    const double rowStep = (fy1 - fy0) / double(rows);
    long inside = 0, above = 0;
    std::vector<std::pair<double, double>> column;
    for (int i = 0; i < Columns; ++i) {
        const double x = fx0 + (i + 0.5) * cell;
        FloorColumn(polygon, x, column);
        std::vector<std::size_t> here;
        // Radiators whose footprint misses this column are left out once here, which spares the
        // exact test in each of its cells.
        for (std::size_t n : sending)
            if (ColumnSpan(*radiators[n].Footprint, x))
                here.push_back(n);
        for (long j = 0; j < rows; ++j) {
            const double y = fy0 + (double(j) + 0.5) * rowStep;
            const bool onFloor =
                std::any_of(column.begin(), column.end(), [&](const auto &s) { return y >= s.first && y <= s.second; });
            if (!onFloor)
                continue;
            ++inside;
            double early = INFINITY, late = -INFINITY;
            int count = 0;
            for (std::size_t n : here) {
                if (!Covers(*radiators[n].Footprint, x, y) || (floor.Sees && !floor.Sees(n, x, y)))
                    continue;
                const double t = ArrivalTime(radiators[n], offsets[n], x, y);
                early = std::min(early, t);
                late = std::max(late, t);
                ++count;
            }
            // A difference needs two arrivals; the count keeps a lone radiator's 0 from passing a
            // negative limit.
            if (count >= 2 && late - early > limitNs)
                ++above;
        }
    }
    return inside > 0 ? 100.0 * double(above) / double(inside) : 0.0;
}

// Answers for one point directly from the radiators, with the same footprint, signal and sight
// conditions as the grid count.
bool SpreadAboveLimitAt(const DelayRoom &room, const std::vector<double> &offsets, double limitNs,
                        const FigureFloor &floor, double x, double y)
{
    // An outline of fewer than three corners encloses nothing and so sets no bound here.
    if (floor.Outline.size() >= 3 && !FloorContains(floor.Outline, x, y))
        return false;
    double early = INFINITY, late = -INFINITY;
    for (std::size_t n = 0; n < room.Radiators.size() && n < offsets.size(); ++n) {
        const DelayRadiator &r = room.Radiators[n];
        if (!r.Footprint || !std::isfinite(offsets[n]) || !Covers(*r.Footprint, x, y) ||
            (floor.Sees && !floor.Sees(n, x, y)))
            continue;
        const double t = ArrivalTime(r, offsets[n], x, y);
        early = std::min(early, t);
        late = std::max(late, t);
    }
    // With no arrival this is minus infinity and with one it is 0, so a limit of 0 or more is
    // exceeded only where two radiators arrive.
    return late - early > limitNs;
}
