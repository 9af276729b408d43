/*
 * Sums the light of a room's radiators as phasors per carrier and grades the weakest carrier
 * against three limits. The constructor precomputes phases, sight views and a cell grid; a query
 * finds its cell, adds radiators in order of falling bound through Add, and lets the caller's test
 * in Evaluate end the sum early. SumsWithout, AddLight and ClassOfSums offer the same sum in
 * separate steps, without early stops. After construction only the cell lists still change, each
 * filled once on first use, so the query methods are const.
 */
#include "reception/ReceptionField.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "cabling/DelayRoom.h"

namespace {

constexpr double TwoPi = 6.283185307179586476925286766559;

// sin and cos of t turns: the quarter turn taken out exactly, then Taylor
// series to the 13th power on |x| <= π/4 (error below 1e-13). Several times
// quicker than the library's, and a point asks for thousands.
inline void SinCosTurns(double t, double &sine, double &cosine)
{
    // Rounded to the nearest quarter by the float unit itself (exact for
    // any phase below 2^50 turns), without a call into the library.
    constexpr double Round = 0x1.8p52;
    // Adding 1.5 * 2^52 leaves no bits for a fraction, so the sum rounds to a whole number and the
    // subtraction gives it back. Compiler options that let floating-point terms be reordered would
    // cancel the two steps and break this.
    const double q = (t * 4 + Round) - Round;
    const double x = (t - q * 0.25) * TwoPi;
    const double x2 = x * x;
    const double s =
        x * (1 - x2 * (1.0 / 6) *
                     (1 - x2 * (1.0 / 20) *
                              (1 - x2 * (1.0 / 42) *
                                       (1 - x2 * (1.0 / 72) * (1 - x2 * (1.0 / 110) * (1 - x2 * (1.0 / 156)))))));
    const double c =
        1 -
        x2 * 0.5 *
            (1 - x2 * (1.0 / 12) *
                     (1 - x2 * (1.0 / 30) * (1 - x2 * (1.0 / 56) * (1 - x2 * (1.0 / 90) * (1 - x2 * (1.0 / 132))))));
    // The quarter turns without a branch: their count is as good as random
    // from one radiator to the next.
    const long long quarters = static_cast<long long>(q);
    // Odd quarters swap sine and cosine, and bit 1 of the count sets the signs. For t = 0.3, q is
    // 1 and x is 0.05 turns (18 degrees), so sine = c = 0.951 and cosine = -s = -0.309, as for 108
    // degrees. Negative counts work too, through two's complement.
    const bool odd = quarters & 1;
    sine = (odd ? c : s) * double(1 - (quarters & 2));
    cosine = (odd ? s : c) * double(1 - ((quarters + 1) & 2));
}

MarginClass ClassOf(double level, const double *threshold)
{
    // Negated so that a NaN level counts as not received. Each limit belongs to the class above
    // it: with A = 1 the limits are 1, 1.995 and 3.981, and a level of 2.5 is Medium.
    if (!(level >= threshold[0]))
        return MarginClass::NotReceived;
    if (level < threshold[1])
        return MarginClass::Low;
    if (level < threshold[2])
        return MarginClass::Medium;
    return MarginClass::High;
}

// Cells: few enough that preparing them stays well below the figures' cost.
constexpr double MaxCellRadiatorPairs = 3e6;
constexpr int MaxCells = 16384;

} // namespace

ReceptionField::ReceptionField(ReceptionRoom room) : FRoom(std::move(room))
{
    FN = FRoom.CarriersMHz.size();
    const double a = FRoom.Ambient;
    FThreshold[0] = a;
    FThreshold[1] = a * std::pow(10.0, 0.3);
    FThreshold[2] = a * std::pow(10.0, 0.6);
    FTurnsPerMetre.resize(FN);
    for (std::size_t k = 0; k < FN; ++k)
        FTurnsPerMetre[k] = FRoom.CarriersMHz[k] / (1000 * LightMetresPerNs);
    FOffsetTurns.assign(FRoom.Radiators.size() * FN, 0);
    // The default carriers are evenly spaced; typed ones may be too.
    if (FN >= 2) {
        // Two equal leading carriers give spacing 0 and so use the general path in Add. The later
        // carriers may stray from even spacing only by rounding, because Add derives all of them
        // from the first one and the spacing.
        const double spacing = FRoom.CarriersMHz[1] - FRoom.CarriersMHz[0];
        FSpaced = spacing != 0;
        for (std::size_t k = 2; k < FN; ++k)
            FSpaced = FSpaced && std::abs(FRoom.CarriersMHz[k] - FRoom.CarriersMHz[0] - double(k) * spacing) <=
                                     1e-12 * FRoom.CarriersMHz[k];
        FSpacingPerMetre = spacing / (1000 * LightMetresPerNs);
        FStepTurns.assign(FRoom.Radiators.size(), 0);
        for (std::size_t n = 0; n < FRoom.Radiators.size(); ++n) {
            const double turns = spacing * FRoom.Radiators[n].OffsetNs / 1000;
            // This loop also covers radiators that do not send, so an offset that is not finite is
            // stored as 0 here.
            FStepTurns[n] = std::isfinite(turns) ? turns - std::floor(turns) : 0.0;
        }
    }
    for (std::size_t n = 0; n < FRoom.Radiators.size(); ++n) {
        const ReceptionRadiator &r = FRoom.Radiators[n];
        if (!r.Sends)
            continue;
        FSending.push_back(std::uint32_t(n));
        for (std::size_t k = 0; k < FN; ++k) {
            const double turns = FRoom.CarriersMHz[k] * r.OffsetNs / 1000;
            // Only the fraction of a turn matters to the phase, and dropping whole turns keeps the
            // later sum with the distance precise: 30 MHz and 50 ns make 1.5 turns, stored as 0.5.
            FOffsetTurns[n * FN + k] = turns - std::floor(turns);
        }
    }
    // When no views are kept, FSights stays empty and Add asks the room's sight directly. When
    // they are, only sending radiators get an entry, so the others' pointers are null and must not
    // be used.
    if (PrepareSightViews(FRoom.Sight.get(), FSending.size())) {
        FSights.resize(FRoom.Radiators.size());
        for (const std::uint32_t n : FSending)
            FSights[n] = FRoom.Sight->Prepare(FRoom.Radiators[n]);
    }
    PlanCells();
}

// Chooses square cells from the area and the number of senders. Each early return leaves FCells
// null, which makes CellAt return null and Evaluate sum every sending radiator.
void ReceptionField::PlanCells()
{
    const double length = FRoom.Length, width = FRoom.Width;
    if (FSending.empty() || !(length > 0) || !(width > 0) || !std::isfinite(length * width))
        return;
    // Filling a cell asks a bound of every sender, so more senders mean fewer cells: 1000 senders
    // allow 3000 cells, while 100 would allow 30000 and are held to MaxCells.
    const double pairs = MaxCellRadiatorPairs / double(FSending.size());
    const double cells = std::clamp(pairs, 1.0, double(MaxCells));
    FCellSize = std::sqrt(length * width / cells);
    const double nx = std::ceil(length / FCellSize), ny = std::ceil(width / FCellSize);
    // A room far longer than wide: its cells get too many to keep.
    if (!(nx * ny <= 4.0 * MaxCells))
        return;
    FCellsX = int(nx);
    FCellsY = int(ny);
    FCells = std::make_unique<CellList[]>(std::size_t(FCellsX) * std::size_t(FCellsY));
}

// Lists the senders that can light cell (i, j), with running sums of their bounds. The early stop
// in Evaluate holds only if BoxIrradianceBound is nowhere in the cell below the radiator's true
// irradiance.
void ReceptionField::BuildCell(CellList &cell, int i, int j) const
{
    const double x0 = i * FCellSize, y0 = j * FCellSize;
    std::vector<std::pair<double, std::uint32_t>> bounds;
    bounds.reserve(FSending.size());
    for (const std::uint32_t n : FSending) {
        const double b = BoxIrradianceBound(FRoom.Radiators[n], x0, y0, x0 + FCellSize, y0 + FCellSize);
        if (b > 0)
            bounds.push_back({b, n});
    }
    std::sort(bounds.begin(), bounds.end(), [](const auto &l, const auto &r) { return l.first > r.first; });
    // Every radiator that can give the cell light, so that a sum that does
    // not decide early still ends exact at the list's end.
    const std::size_t listed = bounds.size();
    const double rest = 0;
    cell.Rest = rest;
    cell.Listed.resize(listed);
    cell.ListedRest.resize(listed);
    double tail = rest;
    // Runs from the end so that each entry holds its own bound plus all later ones: bounds 5, 3, 1
    // give 9, 4, 1. Since a phasor sum changes by no more than the lengths added, this limits what
    // the remaining radiators can do to any level.
    for (std::size_t m = listed; m-- > 0;) {
        tail += bounds[m].first;
        cell.Listed[m] = bounds[m].second;
        cell.ListedRest[m] = tail;
    }
}

const ReceptionField::CellList *ReceptionField::CellAt(double x, double y) const
{
    if (!FCells || !(x >= 0 && x <= FRoom.Length && y >= 0 && y <= FRoom.Width))
        return nullptr;
    // A point on the far edge can divide to exactly FCellsX, one past the last cell, so the index
    // is held to the last one.
    const int i = std::min(FCellsX - 1, int(x / FCellSize));
    const int j = std::min(FCellsY - 1, int(y / FCellSize));
    CellList &cell = FCells[std::size_t(j) * std::size_t(FCellsX) + std::size_t(i)];
    // Concurrent queries may ask for the same cell first; call_once lets one build it while the
    // others wait, after which the list is only read.
    std::call_once(cell.Built, [&] { BuildCell(cell, i, j); });
    return &cell;
}

// Adds radiator n's phasor to every carrier, or nothing where its beam or an obstacle keeps light
// from the point. At the radiator itself it only sets atRadiator and leaves the sums as they were;
// it never clears that flag.
void ReceptionField::Add(std::uint32_t n, double x, double y, double *re, double *im, bool &atRadiator) const
{
    const ReceptionRadiator &r = FRoom.Radiators[n];
    // RelativeIrradiance and RadiatorDistance in one: a point asks this of
    // dozens of radiators.
    const double dx = x - r.X, dy = y - r.Y;
    const double d2 = dx * dx + dy * dy + r.Height * r.Height;
    // The distance along the beam's axis, which points down by Uz; at 0 or less the point lies
    // beside or behind the radiator and gets no light.
    const double u = dx * r.Ux + dy * r.Uy - r.Height * r.Uz;
    if (!(u > 0)) {
        if (d2 == 0)
            atRadiator = true;
        return;
    }
    // Across the beam: d² - u², never below 0 however it rounds.
    const double across = std::max(0.0, d2 - u * u);
    // On the axis, across is 0 and the ratio is 2B / u, so s falls with the square of the
    // distance: twice as far gives a quarter.
    const double ratio = 2 * r.B * u / (u * u + r.K2 * across);
    const double s = ratio * ratio;
    // Tested before the sight, so an obstacle cannot hide a radiator from a point right at it; At
    // keeps the same order.
    if (std::isinf(s)) {
        atRadiator = true;
        return;
    }
    if (FRoom.Sight && !(FSights.empty() ? FRoom.Sight->Sees(r, x, y) : FSights[n]->Sees(x, y)))
        return;
    const double d = std::sqrt(d2);
    const double *offset = &FOffsetTurns[std::size_t(n) * FN];
    if (FSpaced) {
        // Carriers evenly spaced: carrier k's phasor is the first one's
        // turned k - 1 times by the spacing's.
        double sine, cosine, stepSine, stepCosine;
        SinCosTurns(offset[0] + FTurnsPerMetre[0] * d, sine, cosine);
        SinCosTurns(FStepTurns[n] + FSpacingPerMetre * d, stepSine, stepCosine);
        double zr = s * cosine, zi = -s * sine;
        const double wr = stepCosine, wi = -stepSine;
        for (std::size_t k = 0;; ++k) {
            re[k] += zr;
            im[k] += zi;
            if (k + 1 == FN)
                break;
            // The new real part waits in nr because the imaginary part still needs the old zr.
            const double nr = zr * wr - zi * wi;
            zi = zr * wi + zi * wr;
            zr = nr;
        }
        return;
    }
    for (std::size_t k = 0; k < FN; ++k) {
        double sine, cosine;
        SinCosTurns(offset[k] + FTurnsPerMetre[k] * d, sine, cosine);
        re[k] += s * cosine;
        im[k] -= s * sine;
    }
}

// Leaves in levels the magnitudes summed so far and returns how far each may still be off. When
// atRadiator is set, levels may be unfilled, so callers must test the flag first. The fixed arrays
// require a room with at most MaxCarriers carriers.
template <class Decided>
double ReceptionField::Evaluate(double x, double y, double *levels, bool &atRadiator, const Decided &decided) const
{
    double re[MaxCarriers] = {}, im[MaxCarriers] = {};
    atRadiator = false;
    const auto magnitudes = [&] {
        for (std::size_t k = 0; k < FN; ++k)
            levels[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
    };
    if (const CellList *cell = CellAt(x, y)) {
        const std::size_t count = cell->Listed.size();
        // The test costs a square root per carrier, so it runs after every fourth radiator, not
        // after each one.
        constexpr std::size_t Step = 4;
        for (std::size_t m = 0; m < count; m += Step) {
            const std::size_t end = std::min(count, m + Step);
            for (std::size_t e = m; e < end; ++e)
                Add(cell->Listed[e], x, y, re, im, atRadiator);
            if (atRadiator)
                return 0;
            const double rest = end < count ? cell->ListedRest[end] : cell->Rest;
            magnitudes();
            if (decided(levels, rest))
                return rest;
        }
        // Also serves a cell that lists no radiator: the loop never runs then, and levels must
        // still be set to 0.
        magnitudes();
        return 0;
    }
    for (const std::uint32_t n : FSending) {
        Add(n, x, y, re, im, atRadiator);
        if (atRadiator)
            return 0;
    }
    magnitudes();
    return 0;
}

void ReceptionField::LevelsAt(double x, double y, double *levels) const
{
    bool atRadiator = false;
    // A test that never holds forces the full sum, so the levels are exact and not merely good
    // enough for a class.
    Evaluate(x, y, levels, atRadiator, [](const double *, double) { return false; });
    if (atRadiator)
        std::fill(levels, levels + FN, INFINITY);
}

PointReception ReceptionField::At(double x, double y, std::size_t strongest) const
{
    PointReception out;
    out.Levels.resize(FN);
    LevelsAt(x, y, out.Levels.data());
    out.Margins.resize(FN);
    out.Margin = FN ? INFINITY : -INFINITY;
    for (std::size_t k = 0; k < FN; ++k) {
        // A level of 2A gives 3.01 dB; a level of 0 gives -infinity, which then becomes the
        // overall margin.
        out.Margins[k] = 10 * std::log10(out.Levels[k] / FRoom.Ambient);
        out.Margin = std::min(out.Margin, out.Margins[k]);
    }
    // The check on FN is needed because all_of is true for an empty range, which would call a room
    // without carriers received.
    out.Received = FN > 0 && std::all_of(out.Levels.begin(), out.Levels.end(),
                                         [&](double level) { return level >= FRoom.Ambient; });
    for (const std::uint32_t n : FSending) {
        const double s = RelativeIrradiance(FRoom.Radiators[n], x, y);
        if (s > 0 && (std::isinf(s) ||
                      (FSights.empty() ? ReceptionReaches(FRoom, FRoom.Radiators[n], x, y) : FSights[n]->Sees(x, y))))
            out.Strongest.push_back({n, s});
    }
    const std::size_t keep = std::min(strongest, out.Strongest.size());
    std::partial_sort(out.Strongest.begin(), out.Strongest.begin() + std::ptrdiff_t(keep), out.Strongest.end(),
                      [](const RadiatorContribution &l, const RadiatorContribution &r) {
                          // Equal irradiances are ordered by index, so the same point lists the
                          // same radiators each time.
                          return l.Irradiance > r.Irradiance ||
                                 (l.Irradiance == r.Irradiance && l.Radiator < r.Radiator);
                      });
    out.Strongest.resize(keep);
    return out;
}

MarginClass ReceptionField::ClassAt(double x, double y, std::uint8_t *receivedPerCarrier) const
{
    double levels[MaxCarriers];
    bool atRadiator = false;
    const double a = FThreshold[0];
    const double rest = Evaluate(x, y, levels, atRadiator, [&](const double *level, double bound) {
        double low = INFINITY;
        for (std::size_t k = 0; k < FN; ++k) {
            // A caller who wants flags needs every carrier settled, not just the weakest, so the
            // sum goes on while any carrier could still fall on either side of A.
            if (receivedPerCarrier && level[k] - bound < a && level[k] + bound >= a)
                return false;
            low = std::min(low, level[k]);
        }
        // The true minimum lies within bound of low, and classes rise with the level, so equal
        // classes at both ends settle it. With A = 1 and low = 3, a bound of 0.5 gives Medium at
        // 2.5 and 3.5 and stops; 1.2 gives Low and High and goes on.
        return ClassOf(low - bound, FThreshold) == ClassOf(low + bound, FThreshold);
    });
    if (atRadiator) {
        if (receivedPerCarrier)
            std::fill(receivedPerCarrier, receivedPerCarrier + FN, std::uint8_t(1));
        return FN ? MarginClass::High : MarginClass::NotReceived;
    }
    double low = FN ? INFINITY : 0.0;
    for (std::size_t k = 0; k < FN; ++k) {
        low = std::min(low, levels[k]);
        if (receivedPerCarrier)
            receivedPerCarrier[k] = levels[k] - rest >= a ? 1 : 0;
    }
    return ClassOf(low - rest, FThreshold);
}

MarginClass ReceptionField::ClassAt(double x, double y, double &slack) const
{
    double levels[MaxCarriers];
    bool atRadiator = false;
    const auto gap = [&](double low) {
        double g = INFINITY;
        for (const double t : FThreshold)
            g = std::min(g, std::abs(low - t));
        return g;
    };
    const double rest = Evaluate(x, y, levels, atRadiator, [&](const double *level, double bound) {
        double low = INFINITY;
        for (std::size_t k = 0; k < FN; ++k)
            low = std::min(low, level[k]);
        // Decided, and with slack enough that a later edit need not ask again.
        return ClassOf(low - bound, FThreshold) == ClassOf(low + bound, FThreshold) && gap(low) > 4 * bound;
    });
    if (atRadiator) {
        slack = INFINITY;
        return FN ? MarginClass::High : MarginClass::NotReceived;
    }
    double low = FN ? INFINITY : 0.0;
    for (std::size_t k = 0; k < FN; ++k)
        low = std::min(low, levels[k]);
    // The unsummed rest may have moved the minimum towards a limit, so it is taken off: a gap of
    // 0.98 with a rest of 0.2 promises 0.78.
    slack = std::max(0.0, gap(low) - rest);
    return ClassOf(low, FThreshold);
}

// Clears re and im first, so it has to come before AddLight. On false, the infinite light of the
// radiator at p is missing from the sums, and ClassOfSums would grade them too low.
bool ReceptionField::SumsWithout(double x, double y, std::uint32_t skip, double *re, double *im) const
{
    std::fill(re, re + FN, 0.0);
    std::fill(im, im + FN, 0.0);
    bool atRadiator = false;
    if (const CellList *cell = CellAt(x, y)) {
        for (const std::uint32_t n : cell->Listed)
            if (n != skip)
                Add(n, x, y, re, im, atRadiator);
    } else {
        for (const std::uint32_t n : FSending)
            if (n != skip)
                Add(n, x, y, re, im, atRadiator);
    }
    return !atRadiator;
}

bool ReceptionField::AddLight(std::uint32_t n, double x, double y, double *re, double *im) const
{
    // An unknown index or a radiator that does not send adds nothing and counts as success; Add
    // must not see either, as it indexes the room and the sight views unchecked.
    if (n >= FRoom.Radiators.size() || !FRoom.Radiators[n].Sends)
        return true;
    bool atRadiator = false;
    Add(n, x, y, re, im, atRadiator);
    return !atRadiator;
}

// Expects complete sums, so no rest is taken off the slack. With A = 1 and one carrier at re =
// 1.5, im = 2, the level is 2.5: Medium, with a slack of about 0.5 to the limit at 1.995.
MarginClass ReceptionField::ClassOfSums(const double *re, const double *im, double &slack) const
{
    double low = FN ? INFINITY : 0.0;
    for (std::size_t k = 0; k < FN; ++k)
        low = std::min(low, std::sqrt(re[k] * re[k] + im[k] * im[k]));
    slack = INFINITY;
    for (const double t : FThreshold)
        slack = std::min(slack, std::abs(low - t));
    return ClassOf(low, FThreshold);
}
