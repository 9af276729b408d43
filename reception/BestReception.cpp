/*
 * Looks for switch settings of the radiators that let as much of the floor as possible receive
 * every carrier. Search adds the light of the radiators as one phasor per carrier at each sample
 * point and counts the points whose sums all reach the ambient level. Up to three movable
 * radiators are tried in every combination that matters; with more, the search climbs from each
 * start, one radiator at a time. BestReceptionSettings then weighs the find against the starts by
 * the exact figure. A progress callback that returns false ends the search early, and the best
 * settings found so far are still used.
 */
#include "reception/BestReception.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <complex>
#include <numbers>

#include "cabling/BestSettings.h"
#include "footprint/PaintCrew.h"
#include "reception/ReceptionShares.h"

namespace {

using Phasor = std::complex<double>;

// Delay added by one step of a switch. The phasor table of Search and the offsets of
// ReceptionOffsets both use it, so the search and the exact figure describe the same delays.
constexpr double SwitchNs = 25;
// Phasors the search keeps, at most: 16 bytes each.
constexpr double MostKept = 6e6;

// One radiator's light at the sample points it reaches, at setting 0.
struct Reach {
    // Sample indices in ascending order. Entry e owns the N phasors from Light[e * N] on, so both
    // vectors have to be filled together.
    std::vector<std::uint32_t> Points;
    std::vector<Phasor> Light; // [entry * N + k]
};

// Holds everything that stays fixed during one search: the sample points, the light of each
// movable radiator there and the phasor of each switch step. Trying a setting is then only
// multiplying and adding, with no geometry. The input and the callback are kept by reference and
// must outlive the object.
class Search
{
public:
    Search(const BestReceptionInput &input, const ReceptionProgress &progress)
        : FIn(input), FRoom(input.Room), FProgress(progress)
    {
        // The order matters: the offsets and FMovable have to be complete before Sample runs, as
        // it computes light for the movable radiators only.
        FN = FRoom.CarriersMHz.size();
        FAmbient2 = FRoom.Ambient * FRoom.Ambient;
        const std::size_t count = FRoom.Radiators.size();
        for (std::size_t n = 0; n < count; ++n) {
            ReceptionRadiator &r = FRoom.Radiators[n];
            // A missing cable length gives a NaN offset, and the radiator is then not movable.
            // Such a radiator adds no light in the search, just as the exact figure treats it as
            // not sending.
            const double cable = n < FIn.Cables.size() ? FIn.Cables[n] : NAN;
            r.OffsetNs = FIn.DelayPerMetre * cable;
            if (r.Sends && std::isfinite(r.OffsetNs))
                FMovable.push_back(std::uint32_t(n));
        }
        // One step of a switch turns carrier k's phasor by this much.
        FStep.resize(FN * 199);
        // Negative steps are needed for the differences that Exhaustive tries. At 2 MHz one step
        // is 2 * 25 / 1000 = 0.05 turns, so m = 1 turns the phasor back by 18 degrees and m = -1
        // forward by as much.
        for (std::size_t k = 0; k < FN; ++k)
            for (int m = -99; m <= 99; ++m)
                FStep[std::size_t(m + 99) * FN + k] =
                    std::polar(1.0, -2 * std::numbers::pi * FRoom.CarriersMHz[k] * SwitchNs * m / 1000);
        Sample();
    }

    // The best settings found; false when cancelled.
    bool Run(std::vector<int> &best, double &bestShare)
    {
        std::vector<std::vector<int>> starts;
        for (const RuleSettings &start : FIn.Starts) {
            std::vector<int> s(FRoom.Radiators.size(), 0);
            // A missing setting counts as 0 and others are limited to 0..99, since the settings
            // serve as indices into tables of that range.
            for (std::size_t n = 0; n < s.size(); ++n)
                s[n] = n < start.size() && start[n] ? int(std::clamp<std::int64_t>(*start[n], 0, 99)) : 0;
            starts.push_back(std::move(s));
        }
        if (starts.empty())
            starts.push_back(std::vector<int>(FRoom.Radiators.size(), 0));
        best = starts.front();
        // Below any real share, so the first start is taken even when it receives nowhere.
        bestShare = -1;
        FWork = FMovable.size() <= 3 ? 1.0 : double(starts.size());
        // Only differences between settings matter, which keeps full trial affordable: two
        // radiators have 199 differences, three have 100^3 - 99^3 = 29701 combinations. A fourth
        // would raise that to 3940399.
        if (FMovable.size() <= 3) {
            // The starts first: the search leaves them only for a gain.
            for (const auto &s : starts)
                if (const double share = Objective(s); share > bestShare) {
                    bestShare = share;
                    best = s;
                }
            return Exhaustive(best, bestShare);
        }
        for (std::size_t at = 0; at < starts.size(); ++at) {
            std::vector<int> s = starts[at];
            const double startShare = Objective(s);
            if (startShare > bestShare) {
                bestShare = startShare;
                best = s;
            }
            // The starts already finished; Climb adds its own fraction to this and divides by
            // FWork, the number of starts.
            FDone = double(at);
            double share = startShare;
            const bool whole = Climb(s, share);
            // Taken over before the cancel test below, so a climb cut short still contributes what
            // it gained.
            if (share > bestShare) {
                bestShare = share;
                best = s;
            }
            if (!whole)
                return false;
        }
        return true;
    }

    // The share of the sample points received on every carrier.
    double Objective(const std::vector<int> &settings) const
    {
        std::vector<Phasor> sum(FPoints * FN, Phasor());
        for (const std::uint32_t n : FMovable)
            AddLight(sum, n, settings[n]);
        std::size_t received = 0;
        for (std::size_t p = 0; p < FPoints; ++p)
            received += Received(&sum[p * FN]) ? 1 : 0;
        // Without sample points, as for a floor with no area, the share is 0 rather than a
        // division by zero.
        return FPoints ? double(received) / double(FPoints) : 0.0;
    }

private:
    void Sample()
    {
        for (const FloorPoint &p : ReceptionSamplePoints(FRoom, FIn.SamplePoints)) {
            FX.push_back(p.X);
            FY.push_back(p.Y);
        }
        FPoints = FX.size();
        // Faint light of a radiator is left out where keeping all of it
        // would take too much memory; the figure of the result is exact.
        std::vector<std::vector<double>> s(FMovable.size(), std::vector<double>(FPoints));
        std::vector<double> all;
        for (std::size_t m = 0; m < FMovable.size(); ++m)
            for (std::size_t p = 0; p < FPoints; ++p) {
                const ReceptionRadiator &r = FRoom.Radiators[FMovable[m]];
                s[m][p] = RelativeIrradiance(r, FX[p], FY[p]);
                // Right at the radiator the level is infinite. That value skips the reach test and
                // is kept, to be replaced by a finite one further down.
                if (s[m][p] > 0 && std::isfinite(s[m][p]) && !ReceptionReaches(FRoom, r, FX[p], FY[p]))
                    s[m][p] = 0;
                if (s[m][p] > 0)
                    all.push_back(s[m][p]);
            }
        double faint = 0;
        // The budget counts phasors and each entry needs one per carrier: with 8 carriers 750000
        // entries fit. If 1000000 are lit, the element at index 250000 in rising order becomes the
        // threshold, found without sorting the whole list.
        const double most = MostKept / double(std::max<std::size_t>(1, FN));
        if (double(all.size()) > most) {
            const auto cut = all.begin() + std::ptrdiff_t(all.size() - std::size_t(most));
            std::nth_element(all.begin(), cut, all.end());
            faint = *cut;
        }
        FReach.resize(FRoom.Radiators.size());
        for (std::size_t m = 0; m < FMovable.size(); ++m) {
            const std::uint32_t n = FMovable[m];
            const ReceptionRadiator &r = FRoom.Radiators[n];
            Reach &reach = FReach[n];
            for (std::size_t p = 0; p < FPoints; ++p) {
                const double v = s[m][p];
                // The negated test also drops NaN. Levels equal to the threshold stay, so ties can
                // take slightly more than the budget.
                if (!(v > 0) || v < faint)
                    continue;
                reach.Points.push_back(std::uint32_t(p));
                const double t = ArrivalNs(r, FX[p], FY[p]);
                for (std::size_t k = 0; k < FN; ++k) {
                    // Whole turns are dropped before the angle is formed, as they change nothing:
                    // 3 MHz after 1500 ns is 4.5 turns, which leaves half a turn, a phase of -π.
                    const double turns = FRoom.CarriersMHz[k] * t / 1000;
                    const double phase = -2 * std::numbers::pi * (turns - std::floor(turns));
                    // At the radiator itself (d = 0) the point receives whatever else
                    // arrives: a level far above any limit stands for it.
                    reach.Light.push_back(std::isinf(v) ? std::polar(1e150, phase) : std::polar(v, phase));
                }
            }
        }
    }

    bool Received(const Phasor *sum) const
    {
        // Compares squares, which saves a root per carrier. The negated test makes a NaN sum count
        // as not received, and one weak carrier is enough to fail the point.
        for (std::size_t k = 0; k < FN; ++k)
            if (!(std::norm(sum[k]) >= FAmbient2))
                return false;
        return true;
    }

    // Adds radiator n at the given setting to the sums, or takes it out again with sign -1. The
    // setting may be a difference from -99 to 99, the range of FStep.
    void AddLight(std::vector<Phasor> &sum, std::uint32_t n, int setting, double sign = 1) const
    {
        const Reach &reach = FReach[n];
        const Phasor *turn = &FStep[std::size_t(setting + 99) * FN];
        for (std::size_t e = 0; e < reach.Points.size(); ++e) {
            Phasor *at = &sum[std::size_t(reach.Points[e]) * FN];
            const Phasor *light = &reach.Light[e * FN];
            for (std::size_t k = 0; k < FN; ++k)
                at[k] += sign * Times(light[k], turn[k]);
        }
    }

    // For radiator n, the count of its points received at every setting
    // 0..99 with the others as in `sum` (which holds n at `current`).
    int BestSetting(const std::vector<Phasor> &sum, std::uint32_t n, int current, long &gain) const
    {
        // Only the points n reaches are counted. Reception elsewhere does not depend on its
        // setting, so the gain found here is also the gain over the whole floor.
        const Reach &reach = FReach[n];
        const Phasor *now = &FStep[std::size_t(current + 99) * FN];
        const std::size_t points = reach.Points.size();
        // One part per 512 points, at most as many as the crew has: 2000 points ask for 3 parts.
        // Each part takes every parts-th entry and counts into its own array, so no lock is
        // needed.
        const unsigned parts = unsigned(std::clamp<std::size_t>(points / 512, 1, PaintCrew::Size()));
        std::vector<std::array<long, 100>> counts(parts);
        PaintCrew::Run(parts, [&](unsigned part) {
            std::array<long, 100> &count = counts[part];
            count.fill(0);
            double othersRe[MaxCarriers], othersIm[MaxCarriers];
            for (std::size_t e = part; e < points; e += parts) {
                const Phasor *at = &sum[std::size_t(reach.Points[e]) * FN];
                const Phasor *light = &reach.Light[e * FN];
                for (std::size_t k = 0; k < FN; ++k) {
                    // Takes n's present light out of the sum, leaving the others alone; each trial
                    // setting then adds it back with a different turn.
                    const Phasor o = at[k] - Times(light[k], now[k]);
                    othersRe[k] = o.real();
                    othersIm[k] = o.imag();
                }
                for (int v = 0; v < 100; ++v) {
                    const Phasor *turn = &FStep[std::size_t(v + 99) * FN];
                    bool every = true;
                    // Plain arithmetic: std::complex's product checks for
                    // infinities on every call.
                    for (std::size_t k = 0; k < FN && every; ++k) {
                        const double lr = light[k].real(), li = light[k].imag();
                        const double tr = turn[k].real(), ti = turn[k].imag();
                        const double re = othersRe[k] + lr * tr - li * ti, im = othersIm[k] + lr * ti + li * tr;
                        every = re * re + im * im >= FAmbient2;
                    }
                    count[std::size_t(v)] += every ? 1 : 0;
                }
            }
        });
        std::array<long, 100> count{};
        for (const auto &c : counts)
            for (int v = 0; v < 100; ++v)
                count[std::size_t(v)] += c[std::size_t(v)];
        // Starting from the current setting with a strict comparison keeps it on a tie, so gain is
        // above 0 only for a real improvement. Among equally good better settings the smallest
        // wins.
        int best = current;
        for (int v = 0; v < 100; ++v)
            if (count[std::size_t(v)] > count[std::size_t(best)])
                best = v;
        gain = count[std::size_t(best)] - count[std::size_t(current)];
        return best;
    }

    // Needs finite factors, since infinity times zero would give NaN; Sample stores 1e150 for an
    // infinite level, whose square still fits a double.
    static Phasor Times(const Phasor &a, const Phasor &b)
    {
        return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
    }

    // Gives each movable radiator in turn its best setting while the others stand still, until a
    // whole round moves none. Every move gains at least one point, so the climb cannot circle; 50
    // rounds are the upper limit. The result is a local best, which is why Run climbs from several
    // starts.
    bool Climb(std::vector<int> &settings, double &share)
    {
        std::vector<Phasor> sum(FPoints * FN, Phasor());
        for (const std::uint32_t n : FMovable)
            AddLight(sum, n, settings[n]);
        long received = 0;
        for (std::size_t p = 0; p < FPoints; ++p)
            received += Received(&sum[p * FN]) ? 1 : 0;
        for (int round = 0; round < 50; ++round) {
            bool moved = false;
            for (std::size_t m = 0; m < FMovable.size(); ++m) {
                const std::uint32_t n = FMovable[m];
                long gain = 0;
                const int v = BestSetting(sum, n, settings[n], gain);
                if (gain > 0) {
                    // The sums must follow the settings: the old light goes out while settings[n]
                    // still names it, then the new light goes in.
                    AddLight(sum, n, settings[n], -1);
                    AddLight(sum, n, v);
                    settings[n] = v;
                    received += gain;
                    moved = true;
                }
                // The fraction of the 50 rounds is stretched by 4 and capped at 0.99, so it never
                // runs into the next start. In the second of four starts, the end of the first
                // round shows (1 + 0.08) / 4 = 0.27.
                const double within = (double(round) + double(m + 1) / double(FMovable.size())) / 50;
                if (FProgress && !FProgress((FDone + std::min(0.99, within * 4)) / FWork)) {
                    share = FPoints ? double(received) / double(FPoints) : 0.0;
                    return false;
                }
            }
            if (!moved)
                break;
        }
        share = FPoints ? double(received) / double(FPoints) : 0.0;
        return true;
    }

    // Every difference of settings of up to three radiators; the first
    // keeps the smallest setting (a common shift changes nothing).
    bool Exhaustive(std::vector<int> &best, double &bestShare)
    {
        const std::size_t m = FMovable.size();
        // A single radiator's switch turns its phasors without changing their length, so no
        // setting receives more than another.
        if (m <= 1)
            return true;
        std::vector<int> s = best;
        const std::uint32_t a = FMovable[0], b = FMovable[1];
        const auto consider = [&] {
            const double share = Objective(s);
            if (share > bestShare) {
                bestShare = share;
                best = s;
            }
        };
        if (m == 2) {
            // Nearest differences first: of settings that receive alike, the
            // smallest win.
            for (int step = 0; step <= 198; ++step) {
                // Runs through 0, 1, -1, 2, -2 up to 99, -99. A negative difference raises a
                // instead of b: d = -2 gives a = 2 and b = 0.
                const int d = step % 2 ? (step + 1) / 2 : -(step / 2);
                s[a] = std::max(0, -d);
                s[b] = std::max(0, d);
                consider();
                if (FProgress && !FProgress(double(step + 1) / 199))
                    return false;
            }
            return true;
        }
        // Only differences count: a at 0, b at d2 and c at d3, each -99..99
        // with all three within 99 of one another; written back shifted up.
        const std::uint32_t c = FMovable[2];
        const Reach &reachC = FReach[c];
        // Marks the points c reaches. All others receive alike whatever c does, so they are
        // counted once for each d2.
        std::vector<char> inC(FPoints, 0);
        for (const std::uint32_t p : reachC.Points)
            inC[p] = 1;
        struct Found {
            long Count = -1;
            int D2 = 0, D3 = 0;
        };
        const unsigned parts = std::clamp(PaintCrew::Size(), 1u, 16u);
        std::vector<Found> found(parts);
        std::atomic<bool> stop{false};
        std::atomic<int> rows{0};
        PaintCrew::Run(parts, [&](unsigned part) {
            std::vector<Phasor> sum(FPoints * FN);
            std::vector<long> count(199);
            std::vector<Phasor> trial(FN);
            // The rows of d2 are dealt out in turn: with 4 parts, part 1 takes -98, -94, -90 and
            // so on. Each part has its own sums and counters and writes only its own entry of
            // found.
            for (int d2 = -99 + int(part); d2 <= 99 && !stop; d2 += int(parts)) {
                std::fill(sum.begin(), sum.end(), Phasor());
                AddLight(sum, a, 0);
                AddLight(sum, b, d2);
                long fixed = 0;
                for (std::size_t p = 0; p < FPoints; ++p)
                    if (!inC[p])
                        fixed += Received(&sum[p * FN]) ? 1 : 0;
                std::fill(count.begin(), count.end(), fixed);
                // Keeps all three within 99 of one another: d2 = 30 allows d3 from -69 to 99, d2 =
                // -30 from -99 to 69.
                const int lo = std::max(-99, std::max(0, d2) - 99), hi = std::min(99, std::min(0, d2) + 99);
                for (std::size_t e = 0; e < reachC.Points.size(); ++e) {
                    const Phasor *at = &sum[std::size_t(reachC.Points[e]) * FN];
                    const Phasor *light = &reachC.Light[e * FN];
                    for (int d3 = lo; d3 <= hi; ++d3) {
                        const Phasor *turn = &FStep[std::size_t(d3 + 99) * FN];
                        for (std::size_t k = 0; k < FN; ++k)
                            trial[k] = at[k] + Times(light[k], turn[k]);
                        count[std::size_t(d3 + 99)] += Received(trial.data()) ? 1 : 0;
                    }
                }
                Found &mine = found[part];
                for (int d3 = lo; d3 <= hi; ++d3) {
                    const Found here{count[std::size_t(d3 + 99)], d2, d3};
                    if (here.Count > mine.Count ||
                        (here.Count == mine.Count &&
                         std::max({0, d2, d3}) - std::min({0, d2, d3}) <
                             std::max({0, mine.D2, mine.D3}) - std::min({0, mine.D2, mine.D3})))
                        mine = here;
                }
                const int done = ++rows;
                // Only part 0 calls the callback, so calls never overlap, while rows counts the
                // work of all parts. The other parts see stop before their next row.
                if (part == 0 && FProgress && !FProgress(double(done) / 199))
                    stop = true;
            }
        });
        // Of settings that receive alike, those closest together win.
        const auto spread = [](const Found &f) {
            return std::make_pair(std::max({0, f.D2, f.D3}) - std::min({0, f.D2, f.D3}),
                                  std::abs(f.D2) + std::abs(f.D3));
        };
        const auto better = [&](const Found &l, const Found &r) {
            return l.Count > r.Count || (l.Count == r.Count && spread(l) < spread(r));
        };
        Found all;
        for (const Found &f : found)
            if (better(f, all))
                all = f;
        // Shifts the differences up until the smallest is 0: D2 = -3 and D3 = 5 become a = 3, b =
        // 0, c = 8.
        const int low = std::min({0, all.D2, all.D3});
        s[a] = -low;
        s[b] = all.D2 - low;
        s[c] = all.D3 - low;
        const double share = FPoints ? double(all.Count) / double(FPoints) : 0.0;
        if (all.Count >= 0 && share > bestShare) {
            bestShare = share;
            best = s;
        }
        return !stop;
    }

    const BestReceptionInput &FIn;
    ReceptionRoom FRoom; // offsets D L, without the switches
    const ReceptionProgress &FProgress;
    std::size_t FN = 0;
    double FAmbient2 = 1;
    std::vector<std::uint32_t> FMovable; // radiators that send and have a cable
    std::vector<Phasor> FStep;           // exp(-i 2π f_k 25 m / 1000), [(m + 99) * N + k]
    std::vector<double> FX, FY;
    std::size_t FPoints = 0;
    std::vector<Reach> FReach; // per radiator
    double FDone = 0, FWork = 1;
};

} // namespace

// Spreads about count points evenly, each the centre of a grid cell. An outline of three or more
// corners is used when there is one, otherwise the rectangle of Length by Width. A floor without a
// positive, finite area gives no points.
std::vector<FloorPoint> ReceptionSamplePoints(const ReceptionRoom &room, double count)
{
    std::vector<FloorPoint> points;
    if (room.Floor.size() >= 3) {
        // About `count` of the centres of a grid over the outline's box lie inside it.
        const VenueBox box = PolygonBox(room.Floor);
        const double area = PolygonArea(room.Floor), boxArea = (box.XHi - box.XLo) * (box.YHi - box.YLo);
        if (!(area > 0) || !(boxArea > 0) || !std::isfinite(boxArea))
            return points;
        // The cell size comes from the area of the outline, not of its box, so that about count
        // centres remain after those outside are dropped.
        const double side = std::sqrt(area / std::clamp(count, 1.0, 1e7));
        const long nx = std::clamp(long(std::ceil((box.XHi - box.XLo) / side)), 1L, 10000L);
        const long ny = std::clamp(long(std::ceil((box.YHi - box.YLo) / side)), 1L, 10000L);
        for (long j = 0; j < ny; ++j)
            for (long i = 0; i < nx; ++i) {
                const double x = box.XLo + (double(i) + 0.5) * (box.XHi - box.XLo) / double(nx);
                const double y = box.YLo + (double(j) + 0.5) * (box.YHi - box.YLo) / double(ny);
                if (PolygonContains(room.Floor, x, y))
                    points.push_back({x, y});
            }
        return points;
    }
    if (!(room.Length > 0) || !(room.Width > 0) || !std::isfinite(room.Length * room.Width))
        return points;
    // A room of 20 by 10 with a count of 200 gives cells of side 1, 20 by 10 of them, the first
    // centred at (0.5, 0.5).
    const double side = std::sqrt(room.Length * room.Width / std::clamp(count, 1.0, 1e7));
    const long nx = std::clamp(long(std::ceil(room.Length / side)), 1L, 10000L);
    const long ny = std::clamp(long(std::ceil(room.Width / side)), 1L, 10000L);
    points.reserve(std::size_t(nx * ny));
    for (long j = 0; j < ny; ++j)
        for (long i = 0; i < nx; ++i)
            points.push_back(
                {(double(i) + 0.5) * room.Length / double(nx), (double(j) + 0.5) * room.Width / double(ny)});
    return points;
}

// Cable delay plus switch delay per radiator: 10 m at 5 ns per metre and setting 3 give 50 + 75 =
// 125 ns. NaN marks a radiator whose cable or setting is missing.
std::vector<double> ReceptionOffsets(double delayPerMetre, const std::vector<double> &cables,
                                     const RuleSettings &settings)
{
    std::vector<double> offsets(cables.size(), NAN);
    for (std::size_t n = 0; n < cables.size(); ++n)
        if (n < settings.size() && settings[n] && std::isfinite(cables[n]))
            offsets[n] = delayPerMetre * cables[n] + SwitchNs * double(*settings[n]);
    return offsets;
}

// Runs the search, then computes the exact figure for its find and for each start. This happens
// after a cancelled search too, so the settings and figure returned always belong together. The
// threads argument applies to the exact figure only.
BestReceptionResult BestReceptionSettings(const BestReceptionInput &input, const ReceptionProgress &progress,
                                          unsigned threads)
{
    BestReceptionResult result;
    Search search(input, progress);
    std::vector<int> best;
    double share = 0;
    result.Cancelled = !search.Run(best, share);
    const auto settingsOf = [&](const std::vector<int> &s) {
        RuleSettings out(input.Room.Radiators.size());
        for (std::size_t n = 0; n < out.size(); ++n)
            if (n < input.Cables.size() && std::isfinite(input.Cables[n]))
                out[n] = s[n];
        return out;
    };
    const auto exactShare = [&](const RuleSettings &settings) {
        ReceptionRoom room = input.Room;
        const std::vector<double> offsets = ReceptionOffsets(input.DelayPerMetre, input.Cables, settings);
        for (std::size_t n = 0; n < room.Radiators.size(); ++n)
            room.Radiators[n] = [&] {
                ReceptionRadiator r = room.Radiators[n];
                r.OffsetNs = n < offsets.size() ? offsets[n] : NAN;
                // Without a known offset the radiator is silent here. A start's missing setting
                // therefore means silence in this figure, though the search reads it as 0.
                if (!std::isfinite(r.OffsetNs))
                    r.Sends = false;
                return r;
            }();
        const ReceptionField field(std::move(room));
        return ComputeReceptionShares(field, threads).AllPercent;
    };
    result.Settings = settingsOf(best);
    result.AllPercent = exactShare(result.Settings);
    // The search ranks by its sample points; a start that the exact figure
    // finds as good wins, so the result is never worse than a start and
    // moves away from the settings in use only for a gain.
    bool fromStart = false;
    for (const RuleSettings &start : input.Starts) {
        RuleSettings limited = start;
        limited.resize(input.Room.Radiators.size());
        for (std::size_t n = 0; n < limited.size(); ++n)
            if (limited[n])
                limited[n] = std::clamp<std::int64_t>(*limited[n], 0, HighestSwitchSetting);
        const double s = limited == result.Settings ? result.AllPercent : exactShare(limited);
        // The first start that ties replaces the search's find; after that only a strictly better
        // start does. With a find of 91 and starts of 91 and 91, the first start wins.
        if (s > result.AllPercent || (s == result.AllPercent && !fromStart)) {
            result.Settings = limited;
            result.AllPercent = s;
            fromStart = true;
        }
    }
    return result;
}
