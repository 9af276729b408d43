#include "reception/Placement.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <numbers>
#include <queue>
#include <thread>

#include "cabling/CableEstimate.h"
#include "reception/BestReception.h"
#include "reception/LineOfSight.h"
#include "reception/SeatVerdict.h"

#include <coin/Cbc_C_Interface.h>

namespace {

constexpr double Degree = std::numbers::pi / 180;

// Light below this share of the threshold is left out of the search's lists
// (the final check sums it all).
constexpr double KeepShare = 0.002;
// The search's lists hold at most this many entries in all; beyond, each
// candidate keeps its strongest targets.
constexpr std::size_t EntryBudget = 24'000'000;
// The bound's matrix leaves out coefficients below this share of the
// threshold, and lowers the row's demand by what it leaves out.
constexpr double BoundShare = 0.02;
constexpr std::size_t BoundNonzeros = 4'000'000;

unsigned ThreadCount(unsigned threads)
{
    if (threads)
        return threads;
    return std::max(1u, std::thread::hardware_concurrency());
}

template <class F>
void ParallelFor(std::size_t n, unsigned threads, const F &f)
{
    threads = unsigned(std::min<std::size_t>(ThreadCount(threads), std::max<std::size_t>(1, n / 8)));
    if (threads <= 1) {
        for (std::size_t i = 0; i < n; ++i)
            f(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < threads; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < n;)
                f(i);
        });
    for (auto &worker : workers)
        worker.join();
}

VenuePolygon Floor(const PlacementInput &in)
{
    return VenueFloor(in.Venue, in.Length, in.Width);
}

bool InStandingObstacle(const PlacementInput &in, double x, double y)
{
    for (const Obstacle &o : in.Venue.Obstacles)
        if (o.Bottom <= 0 && o.Top > 0 && PolygonContainsStrictly(o.Corners, x, y))
            return true;
    return false;
}

double SignedArea(const VenuePolygon &p)
{
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const VenuePoint &u = p[i], &v = p[(i + 1) % p.size()];
        a += u.X * v.Y - v.X * u.Y;
    }
    return a / 2;
}

double SegmentDistance(const PlacementSegment &s, double x, double y)
{
    const double dx = s.B.X - s.A.X, dy = s.B.Y - s.A.Y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((x - s.A.X) * dx + (y - s.A.Y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (s.A.X + t * dx), y - (s.A.Y + t * dy));
}

std::vector<double> MountHeights(const PlacementInput &in)
{
    const double top = std::min(in.MaxHeight.value_or(in.RoomHeight), in.RoomHeight);
    std::vector<double> heights;
    if (!(in.MinHeight > 0) || !(top >= in.MinHeight) || !std::isfinite(top))
        return heights;
    const double step = in.HeightStep > 0 ? in.HeightStep : top - in.MinHeight + 1;
    for (double h = in.MinHeight; h < top - 1e-9 && heights.size() < 100; h += step)
        heights.push_back(h);
    heights.push_back(top);
    return heights;
}

// Mount positions every spacing along a segment, half a spacing in from its ends.
template <class F>
void AlongSegment(VenuePoint a, VenuePoint b, double spacing, const F &f)
{
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    if (!(length > 0) || !std::isfinite(length) || !(spacing > 0))
        return;
    const std::size_t n = std::size_t(std::ceil(std::min(length / spacing, 1e5)));
    for (std::size_t i = 0; i < n; ++i) {
        const double t = (double(i) + 0.5) / double(n);
        f(a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y));
    }
}

struct Entry {
    std::uint32_t Target;
    float S;
    float Turns; // f_1 t / 1000, whole turns kept: carrier k turns f_k / f_1 times as far
};

// Every candidate's light at the targets it reaches, and what the search
// runs with.
struct Problem {
    const PlacementInput *In = nullptr;
    std::vector<PlacementTarget> Targets;
    std::vector<PlacementCandidate> Candidates; // kept radiators first
    std::size_t KeptCount = 0;
    std::vector<ReceptionRadiator> Radiators; // per candidate, search offsets
    RuleSettings Settings;                    // per candidate, search settings
    std::vector<std::vector<Entry>> Lights;   // per candidate
    std::vector<double> InPhase;              // per target: Σ over candidates of min(s, T)
    std::vector<double> Dropped;              // per target: Σ of min(s, T) left out of the lists
    std::vector<double> DroppedMax;           // per target: the largest min(s, T) left out
    double Threshold = 1;
    std::size_t N = 0;
    std::vector<double> Freq;
    bool Spaced = true;
    double SpacingRatio = 0; // (f_k - f_1) / (k - 1) over f_1
    std::shared_ptr<const ObstacleSight> Sight;
    std::vector<ReceiverCone> Cones; // per target

    // Candidate c's light at target t; false where it gives none.
    bool LightAt(std::size_t c, std::size_t t, Entry &e) const
    {
        const ReceptionRadiator &r = Radiators[c];
        const double x = Targets[t].X, y = Targets[t].Y;
        double s = RelativeIrradiance(r, x, y);
        if (!(s > 0) || !ConeSees(Cones[t], r, x, y) || (Sight && !Sight->Sees(r, x, y)))
            return false;
        s = std::min(s, 1e6 * Threshold); // at the radiator itself: served outright
        e = {std::uint32_t(t), float(s), float((N ? Freq[0] : 0) * ArrivalNs(r, x, y) / 1000)};
        return true;
    }

    // Every candidate's light at these targets joins the lists, faint or
    // not: the search's sums there become the full ones.
    void Complete(const std::vector<std::size_t> &targets)
    {
        std::vector<char> mark(Targets.size(), 0);
        for (std::size_t t : targets)
            mark[t] = 1;
        for (std::size_t c = 0; c < Candidates.size(); ++c) {
            std::vector<Entry> &list = Lights[c];
            for (const Entry &e : list)
                if (mark[e.Target])
                    mark[e.Target] = 2;
            bool added = false;
            for (std::size_t t : targets) {
                Entry e;
                if (mark[t] == 1 && LightAt(c, t, e)) {
                    list.push_back(e);
                    added = true;
                }
            }
            for (std::size_t t : targets)
                mark[t] = 1;
            if (added)
                std::sort(list.begin(), list.end(), [](const Entry &a, const Entry &b) { return a.Target < b.Target; });
        }
    }
};

Problem MakeProblem(const PlacementInput &in, std::vector<PlacementTarget> targets,
                    std::vector<PlacementCandidate> candidates, const std::function<bool()> &live)
{
    Problem p;
    p.In = &in;
    p.Targets = std::move(targets);
    for (std::size_t i = 0; i < in.Kept.size(); ++i) {
        const TRadiatorInfo &r = in.Kept[i];
        const auto typed = i < in.KeptCables.size() ? in.KeptCables[i] : std::nullopt;
        p.Candidates.push_back(
            {r, CableFor(typed, r.PosX, r.PosY, r.RHeight, in.TransmitterX, in.TransmitterY).Metres});
    }
    p.KeptCount = p.Candidates.size();
    p.Candidates.insert(p.Candidates.end(), candidates.begin(), candidates.end());
    p.Threshold = PlacementThreshold(in);
    p.Freq = in.CarriersMHz;
    p.N = p.Freq.size();
    for (std::size_t k = 2; k < p.N; ++k)
        if (std::abs((p.Freq[k] - p.Freq[k - 1]) - (p.Freq[1] - p.Freq[0])) > 1e-9)
            p.Spaced = false;
    if (p.N >= 2 && p.Freq[0] != 0)
        p.SpacingRatio = (p.Freq[1] - p.Freq[0]) / p.Freq[0];
    else if (p.N >= 2)
        p.Spaced = false;

    double longest = 0;
    for (const auto &c : p.Candidates)
        if (std::isfinite(c.Cable))
            longest = std::max(longest, c.Cable);
    const std::size_t nc = p.Candidates.size(), nt = p.Targets.size();
    p.Radiators.resize(nc);
    p.Settings.resize(nc);
    for (std::size_t c = 0; c < nc; ++c) {
        const double cable = p.Candidates[c].Cable;
        double offset = NAN;
        if (std::isfinite(cable)) {
            const std::int64_t s = PlacementSetting(in, cable, longest);
            p.Settings[c] = s;
            offset = in.DelayPerMetre * cable + 25 * double(s);
        }
        p.Radiators[c] = MakeReceptionRadiator(p.Candidates[c].Radiator, in.Channels, offset);
    }

    p.Sight = MakeObstacleSight(in.Venue);
    p.Cones.reserve(nt);
    for (const auto &t : p.Targets)
        p.Cones.push_back(MakeReceiverCone(t.FacingDeg, in.Venue.ReceiverTiltDeg, in.Venue.ReceiverHalfAngleDeg));
    const std::size_t perCandidate = nc ? std::max<std::size_t>(64, EntryBudget / nc) : 0;
    p.Lights.resize(nc);
    const double T = p.Threshold;
    p.InPhase.assign(nt, 0);
    p.Dropped.assign(nt, 0);
    p.DroppedMax.assign(nt, 0);
    // In blocks of candidates, so that the light left out of the lists
    // (min(s, T) per target) is held for a block only: 20,000 seats and as
    // many candidates would need gigabytes at once.
    constexpr std::size_t Block = 256;
    std::vector<std::vector<float>> full(Block);
    for (std::size_t first = 0; first < nc && live(); first += Block) {
        const std::size_t count = std::min(Block, nc - first);
        ParallelFor(count, in.Threads, [&](std::size_t i) {
            const std::size_t c = first + i;
            // Gathered in a buffer each thread keeps, then copied at its size:
            // growing thousands of lists leaves the heap full of holes.
            thread_local std::vector<Entry> gathered;
            gathered.clear();
            std::vector<float> &capped = full[i];
            capped.assign(nt, 0.f);
            for (std::size_t t = 0; t < nt; ++t) {
                Entry e;
                if (!p.LightAt(c, t, e))
                    continue;
                capped[t] = std::min(e.S, float(T));
                if (e.S >= KeepShare * T)
                    gathered.push_back(e);
            }
            if (gathered.size() > perCandidate) {
                std::nth_element(gathered.begin(), gathered.begin() + std::ptrdiff_t(perCandidate), gathered.end(),
                                 [](const Entry &a, const Entry &b) { return a.S > b.S; });
                gathered.resize(perCandidate);
                std::sort(gathered.begin(), gathered.end(),
                          [](const Entry &a, const Entry &b) { return a.Target < b.Target; });
            }
            std::vector<Entry> &list = p.Lights[c];
            list.assign(gathered.begin(), gathered.end());
            // What stays in capped is the light the lists leave out.
            for (const Entry &e : list)
                capped[e.Target] = 0;
        });
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t t = 0; t < nt; ++t) {
                p.Dropped[t] += double(full[i][t]);
                p.DroppedMax[t] = std::max(p.DroppedMax[t], double(full[i][t]));
            }
            for (const Entry &e : p.Lights[first + i])
                p.InPhase[e.Target] += std::min(double(e.S), T);
        }
    }
    std::vector<std::vector<float>>().swap(full);
    for (std::size_t t = 0; t < nt; ++t)
        p.InPhase[t] += p.Dropped[t];
    return p;
}

// The search's state: per target and carrier the phasor sum of the chosen
// candidates, from their lists.
class State
{
public:
    explicit State(const Problem &p) : P(p), Re(p.Targets.size() * p.N, 0), Im(Re.size(), 0)
    {
        Need.assign(p.Targets.size(), p.Threshold);
        Chosen.assign(p.Candidates.size(), 0);
    }

    void Phasors(const Entry &e, double *re, double *im) const
    {
        const double a = -2 * std::numbers::pi * double(e.Turns);
        if (P.Spaced) {
            const double c1 = std::cos(a), s1 = std::sin(a);
            const double b = a * P.SpacingRatio;
            const double cs = std::cos(b), ss = std::sin(b);
            double cr = double(e.S) * c1, ci = double(e.S) * s1;
            for (std::size_t k = 0; k < P.N; ++k) {
                re[k] = cr;
                im[k] = ci;
                const double nr = cr * cs - ci * ss;
                ci = cr * ss + ci * cs;
                cr = nr;
            }
        } else {
            for (std::size_t k = 0; k < P.N; ++k) {
                const double b = a * P.Freq[k] / P.Freq[0];
                re[k] = double(e.S) * std::cos(b);
                im[k] = double(e.S) * std::sin(b);
            }
        }
    }

    // min over carriers of min(P_k / need, 1).
    double Progress(std::size_t t, const double *addRe = nullptr, const double *addIm = nullptr, double sign = 1) const
    {
        double worst = 1;
        const double need2 = Need[t] * Need[t];
        for (std::size_t k = 0; k < P.N; ++k) {
            double r = Re[t * P.N + k], i = Im[t * P.N + k];
            if (addRe) {
                r += sign * addRe[k];
                i += sign * addIm[k];
            }
            const double p2 = r * r + i * i;
            if (p2 < need2)
                worst = std::min(worst, std::sqrt(p2 / need2));
        }
        return worst;
    }
    bool Passes(std::size_t t) const { return Progress(t) >= 1; }

    void Toggle(std::size_t c, bool on)
    {
        const double sign = on ? 1 : -1;
        double re[MaxCarriers], im[MaxCarriers];
        for (const Entry &e : P.Lights[c]) {
            Phasors(e, re, im);
            for (std::size_t k = 0; k < P.N; ++k) {
                Re[e.Target * P.N + k] += sign * re[k];
                Im[e.Target * P.N + k] += sign * im[k];
            }
        }
        Chosen[c] = on;
    }

    // Sums again from scratch: many toggles leave rounding behind.
    void Refresh()
    {
        std::fill(Re.begin(), Re.end(), 0);
        std::fill(Im.begin(), Im.end(), 0);
        for (std::size_t c = 0; c < Chosen.size(); ++c)
            if (Chosen[c])
                Toggle(c, true);
    }

    // Whether adding c makes every target of `failing` (marked in `mark` with `stamp`) pass.
    // Whether adding c makes every target of `failing` (marked in `mark`
    // with `stamp`) pass and leaves every other served target passing.
    bool Serves(std::size_t c, std::size_t failing, const std::vector<std::uint32_t> &mark, std::uint32_t stamp,
                const std::vector<char> &served) const
    {
        std::size_t mended = 0;
        double re[MaxCarriers], im[MaxCarriers];
        for (const Entry &e : P.Lights[c]) {
            if (!served[e.Target])
                continue;
            Phasors(e, re, im);
            if (Progress(e.Target, re, im) < 1)
                return false;
            mended += mark[e.Target] == stamp;
        }
        return mended == failing;
    }

    const Problem &P;
    std::vector<double> Re, Im;
    std::vector<double> Need;
    std::vector<char> Chosen;
};

struct Search {
    const Problem &P;
    State S;
    std::vector<char> Served; // targets the layout must serve
    const PlacementCallback &Callback;
    std::atomic<bool> &Stop;
    std::optional<int> Bound;
    std::vector<std::size_t> Best; // best complete layout (new candidates)
    double Done = 0;

    Search(const Problem &p, const PlacementCallback &callback, std::atomic<bool> &stop)
        : P(p), S(p), Callback(callback), Stop(stop)
    {
    }

    std::mutex Lock; // settings are searched on many threads
    std::chrono::steady_clock::time_point Deadline = std::chrono::steady_clock::time_point::max();
    // The local moves stop improving once the search's time is up; the best layout stays.
    bool Late() const { return std::chrono::steady_clock::now() > Deadline; }

    bool Live(double done)
    {
        const std::lock_guard hold(Lock);
        Done = std::max(Done, done);
        if (Stop)
            return false;
        if (Callback && !Callback({Done, Best.size(), Bound}))
            Stop = true;
        return !Stop;
    }

    std::vector<std::size_t> Layout() const
    {
        std::vector<std::size_t> l;
        for (std::size_t c = P.KeptCount; c < P.Candidates.size(); ++c)
            if (S.Chosen[c])
                l.push_back(c);
        return l;
    }
    double Cable(const std::vector<std::size_t> &l) const
    {
        double sum = 0;
        for (std::size_t c : l)
            sum += P.Candidates[c].Cable;
        return sum;
    }
    void Remember()
    {
        const auto l = Layout();
        if (Best.empty() || l.size() < Best.size() || (l.size() == Best.size() && Cable(l) < Cable(Best)))
            Best = l;
    }

    std::vector<std::size_t> Failing() const
    {
        std::vector<std::size_t> f;
        for (std::size_t t = 0; t < P.Targets.size(); ++t)
            if (Served[t] && !S.Passes(t))
                f.push_back(t);
        return f;
    }

    // Greedy on the progress of the failing targets, lazily: a candidate's
    // gain is recomputed only when it reaches the top.
    bool Greedy(double doneFrom, double doneTo)
    {
        std::vector<char> failing(P.Targets.size(), 0);
        std::vector<double> progress(P.Targets.size(), 1);
        std::size_t left = 0;
        const auto refresh = [&] {
            left = 0;
            for (std::size_t t = 0; t < P.Targets.size(); ++t) {
                failing[t] = Served[t] && !S.Passes(t);
                progress[t] = failing[t] ? S.Progress(t) : 1;
                left += failing[t];
            }
        };
        refresh();
        const std::size_t start = std::max<std::size_t>(1, left);
        const auto gain = [&](std::size_t c) {
            double g = 0, re[MaxCarriers], im[MaxCarriers];
            // What it breaks elsewhere counts against it: phases can cancel.
            for (const Entry &e : P.Lights[c]) {
                if (!Served[e.Target])
                    continue;
                S.Phasors(e, re, im);
                g += S.Progress(e.Target, re, im) - progress[e.Target];
            }
            // Ties go to the shorter cable.
            return g - 1e-9 * P.Candidates[c].Cable;
        };
        std::vector<double> gains(P.Candidates.size(), -INFINITY);
        ParallelFor(P.Candidates.size(), P.In->Threads, [&](std::size_t c) {
            if (!S.Chosen[c] && c >= P.KeptCount)
                gains[c] = gain(c);
        });
        using Item = std::pair<double, std::size_t>;
        std::priority_queue<Item> queue;
        for (std::size_t c = 0; c < gains.size(); ++c)
            if (gains[c] > 0)
                queue.push({gains[c], c});
        while (left > 0) {
            if (!Live(doneFrom + (doneTo - doneFrom) * (1 - double(left) / double(start))))
                return false;
            std::size_t pick = SIZE_MAX;
            while (!queue.empty()) {
                const auto [stale, c] = queue.top();
                queue.pop();
                if (S.Chosen[c])
                    continue;
                const double now = gain(c);
                if (now <= 1e-12)
                    continue;
                if (queue.empty() || now >= queue.top().first) {
                    pick = c;
                    break;
                }
                queue.push({now, c});
            }
            if (pick == SIZE_MAX)
                break;
            S.Toggle(pick, true);
            for (const Entry &e : P.Lights[pick]) {
                const std::size_t t = e.Target;
                if (!Served[t])
                    continue;
                progress[t] = S.Progress(t);
                const bool fails = progress[t] < 1;
                if (fails != bool(failing[t])) {
                    failing[t] = fails;
                    fails ? ++left : --left;
                }
            }
        }
        // What no candidate helps any more cannot be served from these mounts.
        for (std::size_t t = 0; t < P.Targets.size(); ++t)
            if (failing[t])
                Served[t] = 0;
        return true;
    }

    // Drops radiators that the rest make redundant, longest cable first.
    void DropRedundant()
    {
        auto l = Layout();
        std::sort(l.begin(), l.end(), [&](auto a, auto b) { return P.Candidates[a].Cable > P.Candidates[b].Cable; });
        for (std::size_t c : l) {
            S.Toggle(c, false);
            if (!AllPass(c))
                S.Toggle(c, true);
        }
    }

    bool AllPass(std::size_t removed)
    {
        for (const Entry &e : P.Lights[removed])
            if (Served[e.Target] && !S.Passes(e.Target))
                return false;
        return true;
    }

    // With `out` removed, the candidate of least cable below `limit` that
    // serves every target again; SIZE_MAX for none.
    std::size_t Replacement(double limit)
    {
        const auto failing = Failing();
        if (failing.empty())
            return SIZE_MAX - 1;
        std::vector<std::uint32_t> mark(P.Targets.size(), 0);
        for (std::size_t t : failing)
            mark[t] = 1;
        std::vector<char> ok(P.Candidates.size(), 0);
        ParallelFor(P.Candidates.size(), P.In->Threads, [&](std::size_t c) {
            if (c >= P.KeptCount && !S.Chosen[c] && P.Candidates[c].Cable < limit)
                ok[c] = S.Serves(c, failing.size(), mark, 1, Served);
        });
        std::size_t best = SIZE_MAX;
        for (std::size_t c = 0; c < ok.size(); ++c)
            if (ok[c] && (best == SIZE_MAX || P.Candidates[c].Cable < P.Candidates[best].Cable))
                best = c;
        return best;
    }

    // Takes `out` from the layout for the Replacement below `limit`, or for
    // none where the rest serves every target; puts `out` back where there is
    // no replacement. Whether the layout changed.
    bool Replace(std::initializer_list<std::size_t> out, double limit)
    {
        for (const std::size_t n : out)
            S.Toggle(n, false);
        const std::size_t c = Replacement(limit);
        if (c == SIZE_MAX - 1)
            return true;
        if (c != SIZE_MAX) {
            S.Toggle(c, true);
            return true;
        }
        for (const std::size_t n : out)
            S.Toggle(n, true);
        return false;
    }

    // Whether two candidates both light some target with a quarter of what it needs.
    bool Meet(std::size_t a, std::size_t b) const
    {
        const auto &la = P.Lights[a], &lb = P.Lights[b];
        std::size_t i = 0, j = 0;
        while (i < la.size() && j < lb.size()) {
            if (la[i].Target < lb[j].Target)
                ++i;
            else if (lb[j].Target < la[i].Target)
                ++j;
            else {
                const double need = S.Need[la[i].Target] / 4;
                if (la[i].S >= need && lb[j].S >= need)
                    return true;
                ++i;
                ++j;
            }
        }
        return false;
    }

    // Two radiators for one: the count shrinks.
    bool TwoForOne(double doneFrom, double doneTo)
    {
        bool improved = true;
        while (improved) {
            improved = false;
            const auto l = Layout();
            const std::size_t pairs = l.size() * (l.size() - (l.empty() ? 0 : 1)) / 2;
            std::size_t done = 0;
            for (std::size_t i = 0; i < l.size() && !improved; ++i)
                for (std::size_t j = i + 1; j < l.size() && !improved; ++j, ++done) {
                    // One radiator can take the place of two only where their light meets.
                    if (!Meet(l[i], l[j]))
                        continue;
                    if (Late())
                        return true;
                    if (!Live(doneFrom + (doneTo - doneFrom) * double(done) / double(std::max<std::size_t>(1, pairs))))
                        return false;
                    if (Replace({l[i], l[j]}, INFINITY))
                        improved = true;
                }
            if (improved) {
                S.Refresh();
                DropRedundant();
                Remember();
            }
        }
        return true;
    }

    // One radiator for one of shorter cable: a nudge of its place or aim, or a move.
    bool Swaps(double doneFrom, double doneTo)
    {
        for (int pass = 0; pass < 3; ++pass) {
            bool improved = false;
            const auto l = Layout();
            for (std::size_t i = 0; i < l.size(); ++i) {
                if (!Live(doneFrom + (doneTo - doneFrom) * (pass + double(i) / double(l.size())) / 3))
                    return false;
                if (Late())
                    break;
                if (Replace({l[i]}, P.Candidates[l[i]].Cable - 1e-9))
                    improved = true;
            }
            S.Refresh();
            Remember();
            if (!improved)
                break;
        }
        return true;
    }
};

std::vector<double> CablesOf(const Problem &p, const std::vector<std::size_t> &layout)
{
    std::vector<double> cables;
    for (std::size_t c : layout)
        cables.push_back(p.Candidates[c].Cable);
    return cables;
}

// Every target judged with every radiator summed; returns the served targets below the margin.
std::vector<std::size_t> FinalCheck(const PlacementInput &in, const std::vector<PlacementTarget> &targets,
                                    const std::vector<char> &served, const ReceptionRoom &room)
{
    Venue venue;
    venue.Obstacles = in.Venue.Obstacles;
    venue.ReceiverTiltDeg = in.Venue.ReceiverTiltDeg;
    venue.ReceiverHalfAngleDeg = in.Venue.ReceiverHalfAngleDeg;
    for (const auto &t : targets)
        venue.Seats.push_back({t.X, t.Y, std::string(), t.FacingDeg});
    SeatVerdicts verdicts(room, venue);
    verdicts.Compute(in.Threads);
    const double T = PlacementThreshold(in);
    std::vector<std::size_t> failing;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        if (!served[t])
            continue;
        const auto &v = verdicts.Verdicts()[t];
        bool ok = v.Levels.size() == in.CarriersMHz.size();
        for (double level : v.Levels)
            ok = ok && level >= T;
        if (!ok)
            failing.push_back(t);
    }
    return failing;
}

struct BoundSolve {
    PlacementBound Bound;
    std::vector<std::size_t> Chosen; // the solver's best selection, candidate indices; may be empty
};

// The covering problem as CBC takes it, made before it is solved so that
// the search may extend its lists while CBC works.
struct BoundMatrix {
    std::optional<BoundSolve> Ready; // answered without a solver
    int Cols = 0, Rows = 0;
    std::size_t KeptCount = 0;
    std::vector<CoinBigIndex> Start;
    std::vector<int> Index;
    std::vector<double> Value, ColLo, ColHi, Obj, RowLo, RowHi;
};

BoundMatrix MakeBoundMatrix(const Problem &p, const std::vector<char> &served)
{
    BoundMatrix m;
    m.KeptCount = p.KeptCount;
    BoundSolve solve;
    PlacementBound &out = solve.Bound;
    const double T = p.Threshold;
    const std::size_t nc = p.Candidates.size();
    // Demand per target after the kept radiators, all in phase.
    std::vector<double> demand(p.Targets.size(), 0);
    std::size_t rows = 0;
    for (std::size_t t = 0; t < demand.size(); ++t)
        if (served[t]) {
            demand[t] = 1;
            ++rows;
        }
    if (rows == 0) {
        out.Proven = true;
        m.Ready = solve;
        return m;
    }
    for (std::size_t c = 0; c < p.KeptCount; ++c)
        for (const Entry &e : p.Lights[c])
            demand[e.Target] -= std::min(double(e.S), T) / T;
    // A coefficient left out (faint light, or a matrix too large) is at
    // most eps_t at its target, so the light left out there is at most
    // eps_t K for K chosen radiators: each row gets eps_t K, with K <= Σ x.
    std::size_t nonzeros = 0;
    for (std::size_t c = p.KeptCount; c < nc; ++c)
        nonzeros += p.Lights[c].size();
    double share = 0;
    while (nonzeros > BoundNonzeros && share < 0.5) {
        share = share == 0 ? BoundShare : 2 * share;
        nonzeros = 0;
        for (std::size_t c = p.KeptCount; c < nc; ++c)
            for (const Entry &e : p.Lights[c])
                nonzeros += e.S >= share * T;
    }
    std::vector<double> eps(p.Targets.size());
    for (std::size_t t = 0; t < eps.size(); ++t)
        eps[t] = p.DroppedMax[t] / T;
    const int cols = int(nc - p.KeptCount);
    std::vector<int> rowOf(p.Targets.size(), -1);
    int nextRow = 1; // row 0: K <= Σ x
    std::vector<CoinBigIndex> start{0};
    std::vector<int> index;
    std::vector<double> value;
    for (std::size_t c = p.KeptCount; c < nc; ++c) {
        index.push_back(0);
        value.push_back(1);
        for (const Entry &e : p.Lights[c]) {
            const double a = std::min(double(e.S), T) / T;
            if (!served[e.Target])
                continue;
            if (double(e.S) < share * T) {
                eps[e.Target] = std::max(eps[e.Target], a);
                continue;
            }
            if (rowOf[e.Target] < 0)
                rowOf[e.Target] = nextRow++;
            index.push_back(rowOf[e.Target]);
            value.push_back(a);
        }
        start.push_back(CoinBigIndex(index.size()));
    }
    std::vector<double> rowLo(std::size_t(nextRow), 0),
        rowHi(std::size_t(nextRow), std::numeric_limits<double>::infinity());
    bool needsAny = false;
    for (std::size_t t = 0; t < demand.size(); ++t) {
        if (!served[t])
            continue;
        // The kept radiators' faint light, at most eps_t each.
        const double need = demand[t] - eps[t] * double(p.KeptCount) - 1e-7;
        if (need <= 0)
            continue;
        if (rowOf[t] < 0)
            rowOf[t] = nextRow++, rowLo.push_back(0), rowHi.push_back(std::numeric_limits<double>::infinity());
        rowLo[std::size_t(rowOf[t])] = need;
        needsAny = true;
    }
    // The K column: -1 in row 0, eps_t in each target's row.
    for (std::size_t t = 0; t < demand.size(); ++t)
        if (rowOf[t] >= 0 && eps[t] > 0) {
            index.push_back(rowOf[t]);
            value.push_back(eps[t]);
        }
    index.push_back(0);
    value.push_back(-1);
    start.push_back(CoinBigIndex(index.size()));
    // Without kept radiators nothing serves a target: one radiator at least.
    const bool demandLeft = std::any_of(demand.begin(), demand.end(), [](double d) { return d > 1e-9; });
    if (!needsAny) {
        out.Bound = demandLeft ? 1 : 0;
        m.Ready = solve;
        return m;
    }
    std::vector<double> colLo(std::size_t(cols) + 1, 0), colHi(std::size_t(cols) + 1, 1), obj(std::size_t(cols) + 1, 1);
    colHi[std::size_t(cols)] = double(cols);
    obj[std::size_t(cols)] = 0;
    m.Cols = cols + 1;
    m.Rows = nextRow;
    m.Start = std::move(start);
    m.Index = std::move(index);
    m.Value = std::move(value);
    m.ColLo = std::move(colLo);
    m.ColHi = std::move(colHi);
    m.Obj = std::move(obj);
    m.RowLo = std::move(rowLo);
    m.RowHi = std::move(rowHi);
    return m;
}

BoundSolve SolveBoundMatrix(const BoundMatrix &m, double seconds);

BoundSolve SolveBound(const Problem &p, const std::vector<char> &served, double seconds)
{
    return SolveBoundMatrix(MakeBoundMatrix(p, served), seconds);
}

BoundSolve SolveBoundMatrix(const BoundMatrix &m, double seconds)
{
    if (m.Ready)
        return *m.Ready;
    BoundSolve solve;
    PlacementBound &out = solve.Bound;
    const int cols = m.Cols - 1;
    Cbc_Model *model = Cbc_newModel();
    Cbc_setLogLevel(model, 0);
    Cbc_setParameter(model, "log", "0");
    Cbc_setParameter(model, "slog", "0");
    // Presolve prints to standard output whatever the log level, and finds no better bound here.
    Cbc_setParameter(model, "presolve", "off");
    Cbc_loadProblem(model, m.Cols, m.Rows, m.Start.data(), m.Index.data(), m.Value.data(), m.ColLo.data(),
                    m.ColHi.data(), m.Obj.data(), m.RowLo.data(), m.RowHi.data());
    // K too: it stands for a count, and a continuous one only makes CBC report a slack.
    for (int c = 0; c <= cols; ++c)
        Cbc_setInteger(model, c);
    // Wall-clock time: the search runs beside it on every processor.
    Cbc_setParameter(model, "timeMode", "elapsed");
    Cbc_setMaximumSeconds(model, std::max(0.1, seconds));
    Cbc_setAllowableGap(model, 0.999); // counts are whole: a gap below one proves the count
    Cbc_solve(model);
    double bound = Cbc_getBestPossibleObjValue(model);
    out.Proven = Cbc_isProvenOptimal(model);
    // Infeasible can only be rounding (the rows hold what all candidates give): claim nothing.
    if (Cbc_isProvenInfeasible(model)) {
        bound = 1;
        out.Proven = false;
    }
    if (Cbc_getNumCols(model) == cols + 1 && Cbc_bestSolution(model)) {
        const double *x = Cbc_bestSolution(model);
        for (int c = 0; c < cols; ++c)
            if (x[c] > 0.5)
                solve.Chosen.push_back(m.KeptCount + std::size_t(c));
    }
    Cbc_deleteModel(model);
    out.Bound = std::isfinite(bound) ? std::max(1, int(std::ceil(bound - 1e-6))) : 1;
    return solve;
}

} // namespace

double PlacementThreshold(const PlacementInput &input)
{
    return input.Ambient * std::pow(10.0, input.MarginDb / 10);
}

std::int64_t PlacementSetting(const PlacementInput &input, double cable, double longestCable)
{
    const double steps = (longestCable - cable) * input.DelayPerMetre / double(SwitchStepNs);
    if (!std::isfinite(steps))
        return 0;
    return std::clamp<std::int64_t>(std::llround(steps), 0, 99);
}

std::vector<PlacementTarget> PlacementTargets(const PlacementInput &in)
{
    std::vector<PlacementTarget> targets;
    if (!in.Venue.Seats.empty()) {
        for (const auto &s : in.Venue.Seats)
            targets.push_back({s.X, s.Y, s.FacingDeg});
        return targets;
    }
    std::vector<VenuePolygon> parts;
    for (const auto &a : in.Venue.Areas)
        parts.push_back(a.Corners);
    if (parts.empty())
        parts.push_back(Floor(in));
    const VenuePolygon floor = Floor(in);
    VenueBox box;
    for (const auto &part : parts) {
        const VenueBox b = PolygonBox(part);
        if (b.Empty())
            continue;
        if (box.Empty())
            box = b;
        box = {std::min(box.XLo, b.XLo), std::max(box.XHi, b.XHi), std::min(box.YLo, b.YLo), std::max(box.YHi, b.YHi)};
    }
    const double h = in.TargetSpacing;
    if (box.Empty() || !(h > 0) || !std::isfinite(box.XHi - box.XLo) || !std::isfinite(box.YHi - box.YLo))
        return targets;
    const double x0 = std::floor(box.XLo / h) * h, y0 = std::floor(box.YLo / h) * h;
    const auto nx = std::size_t(std::min(1e5, std::ceil((box.XHi - x0) / h)));
    const auto ny = std::size_t(std::min(1e5, std::ceil((box.YHi - y0) / h)));
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i) {
            const double x = x0 + (double(i) + 0.5) * h, y = y0 + (double(j) + 0.5) * h;
            const bool inPart = std::any_of(parts.begin(), parts.end(),
                                            [&](const VenuePolygon &p) { return PolygonContains(p, x, y); });
            if (inPart && PolygonContains(floor, x, y) && !InStandingObstacle(in, x, y))
                targets.push_back({x, y, std::nullopt});
        }
    return targets;
}

std::vector<PlacementCandidate> PlacementCandidates(const PlacementInput &in)
{
    std::vector<PlacementCandidate> out;
    const auto heights = MountHeights(in);
    const auto add = [&](double x, double y, double alpha) {
        for (double h : heights)
            for (double tilt : in.TiltsDeg) {
                TRadiatorInfo r;
                r.RType = in.RType;
                r.RHeight = h;
                r.PosX = x;
                r.PosY = y;
                r.Alpha = std::remainder(alpha, 2 * std::numbers::pi);
                if (r.Alpha < 0)
                    r.Alpha += 2 * std::numbers::pi;
                r.Beta = tilt * Degree;
                out.push_back({r, CableFor(std::nullopt, x, y, h, in.TransmitterX, in.TransmitterY).Metres});
            }
    };
    if (in.WallMounts) {
        VenuePolygon floor = Floor(in);
        const double turn = SignedArea(floor) >= 0 ? 1 : -1; // counter-clockwise: inside on the left
        for (std::size_t i = 0; i < floor.size(); ++i) {
            const VenuePoint a = floor[i], b = floor[(i + 1) % floor.size()];
            const double normal = std::atan2(b.Y - a.Y, b.X - a.X) + turn * std::numbers::pi / 2;
            AlongSegment(a, b, in.MountSpacing, [&](double x, double y) {
                for (const auto &s : in.Excluded)
                    if (SegmentDistance(s, x, y) <= 0.01)
                        return;
                for (double angle : in.AnglesDeg)
                    add(x, y, normal + angle * Degree);
            });
        }
    }
    const auto single = [&](double x, double y, double h, const std::vector<double> &alphas) {
        if (!(h > 0) || h > in.RoomHeight || !std::isfinite(h))
            return;
        for (double tilt : in.TiltsDeg)
            for (double alpha : alphas) {
                TRadiatorInfo r;
                r.RType = in.RType;
                r.RHeight = h;
                r.PosX = x;
                r.PosY = y;
                r.Alpha = alpha;
                r.Beta = tilt * Degree;
                out.push_back({r, CableFor(std::nullopt, x, y, h, in.TransmitterX, in.TransmitterY).Metres});
            }
    };
    for (const auto &line : in.Lines) {
        const double along = std::atan2(line.B.Y - line.A.Y, line.B.X - line.A.X);
        std::vector<double> alphas;
        for (double side : {1.0, -1.0})
            for (double angle : in.AnglesDeg) {
                double a = along + side * std::numbers::pi / 2 + angle * Degree;
                a = std::fmod(std::fmod(a, 2 * std::numbers::pi) + 2 * std::numbers::pi, 2 * std::numbers::pi);
                alphas.push_back(a);
            }
        AlongSegment(line.A, line.B, in.MountSpacing, [&](double x, double y) { single(x, y, line.Height, alphas); });
    }
    std::vector<double> around;
    for (int i = 0; i < 8; ++i)
        around.push_back(i * std::numbers::pi / 4);
    for (const auto &point : in.Points)
        single(point.X, point.Y, point.Height, around);
    return out;
}

PlacementBound ComputePlacementBound(const PlacementInput &input, const std::vector<PlacementTarget> &targets,
                                     const std::vector<PlacementCandidate> &candidates)
{
    const Problem p = MakeProblem(input, targets, candidates, [] { return true; });
    std::vector<char> served(p.Targets.size());
    for (std::size_t t = 0; t < served.size(); ++t)
        served[t] = p.InPhase[t] >= p.Threshold * (1 - 1e-6);
    return SolveBound(p, served, input.BoundSeconds).Bound;
}

ReceptionRoom PlacementReceptionRoom(const PlacementInput &in, const std::vector<TRadiatorInfo> &radiators,
                                     const std::vector<double> &cables, const RuleSettings &settings)
{
    ReceptionRoom room;
    room.Length = in.Length;
    room.Width = in.Width;
    room.CarriersMHz = in.CarriersMHz;
    room.Ambient = in.Ambient;
    room.Sight = MakeObstacleSight(in.Venue);
    const auto add = [&](const TRadiatorInfo &r, double cable, std::size_t n) {
        const auto s = n < settings.size() ? settings[n] : std::nullopt;
        const double offset = s && std::isfinite(cable) ? in.DelayPerMetre * cable + 25 * double(*s) : NAN;
        room.Radiators.push_back(MakeReceptionRadiator(r, in.Channels, offset));
    };
    std::size_t n = 0;
    for (std::size_t i = 0; i < in.Kept.size(); ++i, ++n) {
        const TRadiatorInfo &r = in.Kept[i];
        const auto typed = i < in.KeptCables.size() ? in.KeptCables[i] : std::nullopt;
        add(r, CableFor(typed, r.PosX, r.PosY, r.RHeight, in.TransmitterX, in.TransmitterY).Metres, n);
    }
    for (std::size_t i = 0; i < radiators.size(); ++i, ++n)
        add(radiators[i], i < cables.size() ? cables[i] : NAN, n);
    return room;
}

PlacementResult SuggestPlacement(const PlacementInput &in, const PlacementCallback &callback)
{
    PlacementResult result;
    std::atomic<bool> stop{false};
    const auto live = [&] { return !stop.load(); };
    Problem p = MakeProblem(in, PlacementTargets(in), PlacementCandidates(in), live);
    result.Targets = p.Targets;
    Search search(p, callback, stop);
    if (in.SearchSeconds > 0)
        search.Deadline =
            std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(in.SearchSeconds));
    search.Served.assign(p.Targets.size(), 0);
    for (std::size_t t = 0; t < p.Targets.size(); ++t)
        search.Served[t] = p.InPhase[t] >= p.Threshold * (1 - 1e-6);
    for (std::size_t c = 0; c < p.KeptCount; ++c)
        search.S.Toggle(c, true);

    const std::vector<char> boundServed = search.Served;
    // No time for the bound: none is solved, and the result claims none.
    BoundMatrix matrix;
    if (in.BoundSeconds > 0)
        matrix = MakeBoundMatrix(p, boundServed);
    else
        matrix.Ready = BoundSolve{};
    auto bound = std::async(in.BoundSeconds > 0 ? std::launch::async : std::launch::deferred,
                            [&] { return SolveBoundMatrix(matrix, in.BoundSeconds); });
    std::optional<BoundSolve> boundFound;
    const auto started = std::chrono::steady_clock::now();
    // wait: up to SeedSeconds from the start, for the solver's selection to start from.
    const auto takeBound = [&](bool wait) {
        while (!boundFound) {
            if (bound.wait_for(std::chrono::milliseconds(wait ? 20 : 0)) == std::future_status::ready) {
                boundFound = bound.get();
                search.Bound = boundFound->Bound.Bound;
            } else if (!wait || !search.Live(search.Done) ||
                       std::chrono::steady_clock::now() - started > std::chrono::duration<double>(in.SeedSeconds)) {
                return;
            }
        }
    };
    const auto setLayout = [&](const std::vector<std::size_t> &layout) {
        for (std::size_t c = p.KeptCount; c < p.Candidates.size(); ++c)
            search.S.Chosen[c] = 0;
        for (std::size_t c : layout)
            search.S.Chosen[c] = 1;
        search.S.Refresh();
    };
    // Greedy from what the search holds, then the local moves.
    const auto improve = [&](double from, double to) {
        const double mid = (from + to) / 2;
        if (!search.Greedy(from, mid))
            return false;
        search.DropRedundant();
        search.Remember();
        return search.TwoForOne(mid, (mid + to) / 2) && search.Swaps((mid + to) / 2, to);
    };

    bool complete = false;
    for (int round = 0; round < 5 && !stop; ++round) {
        takeBound(false);
        // A repair round keeps what the first one found and only mends it.
        if (round == 0
                ? !improve(0.1, 0.5)
                : !(search.Greedy(0.1, 0.3) && (search.DropRedundant(), search.Remember(), search.Swaps(0.3, 0.5))))
            break;
        // The covering problem's own selection, repaired where phases fall short, may need fewer.
        if (round == 0) {
            takeBound(true);
            if (boundFound && !boundFound->Chosen.empty() && boundFound->Chosen.size() < search.Best.size()) {
                setLayout(boundFound->Chosen);
                if (!improve(0.5, 0.85))
                    break;
            }
        }
        setLayout(search.Best);
        std::vector<TRadiatorInfo> radiators;
        for (std::size_t c : search.Best)
            radiators.push_back(p.Candidates[c].Radiator);
        const auto cables = CablesOf(p, search.Best);
        RuleSettings own;
        for (std::size_t c = 0; c < p.KeptCount; ++c)
            own.push_back(p.Settings[c]);
        for (std::size_t c : search.Best)
            own.push_back(p.Settings[c]);
        result.Radiators = radiators;
        result.Cables = cables;
        result.Settings = own;
        result.BestSettings = false;
        std::vector<std::size_t> failing =
            FinalCheck(in, p.Targets, search.Served, PlacementReceptionRoom(in, radiators, cables, own));
        if (!stop) {
            BestReceptionInput best;
            best.Room = PlacementReceptionRoom(in, radiators, cables, own);
            best.DelayPerMetre = in.DelayPerMetre;
            std::vector<double> all;
            for (std::size_t c = 0; c < p.KeptCount; ++c)
                all.push_back(p.Candidates[c].Cable);
            all.insert(all.end(), cables.begin(), cables.end());
            best.Cables = all;
            best.Starts = {own};
            const auto found = BestReceptionSettings(
                best, [&](double done) { return search.Live(0.85 + 0.15 * done); }, in.Threads);
            if (!found.Cancelled) {
                const auto bestFailing = FinalCheck(in, p.Targets, search.Served,
                                                    PlacementReceptionRoom(in, radiators, cables, found.Settings));
                if (bestFailing.empty()) {
                    result.Settings = found.Settings;
                    result.BestSettings = true;
                    failing.clear();
                }
            }
        }
        result.Failing = failing.size();
        if (failing.empty()) {
            complete = true;
            break;
        }
        // The lists leave faint light out: where it told, every light counts, and the layout is mended.
        p.Complete(failing);
        search.S.Refresh();
        search.Best.clear();
    }
    result.Complete = complete && !stop;
    result.Cancelled = stop;
    if (!complete && result.Radiators.empty()) {
        // Cancelled before any layout served every target: what the search holds now.
        const auto l = search.Best.empty() ? search.Layout() : search.Best;
        for (std::size_t c : l)
            result.Radiators.push_back(p.Candidates[c].Radiator);
        result.Cables = CablesOf(p, l);
        result.Settings.clear();
        for (std::size_t c = 0; c < p.KeptCount; ++c)
            result.Settings.push_back(p.Settings[c]);
        for (std::size_t c : l)
            result.Settings.push_back(p.Settings[c]);
    }
    for (std::size_t t = 0; t < p.Targets.size(); ++t)
        if (!search.Served[t])
            result.Unreachable.push_back(t);
    result.Bound = boundFound ? boundFound->Bound : bound.get().Bound;
    // Targets the greedy found no help for leave the bound's set: bound again over what is served.
    if (search.Served != boundServed && !stop && in.BoundSeconds > 0)
        result.Bound = SolveBound(p, search.Served, in.BoundSeconds).Bound;
    for (double c : result.Cables)
        result.TotalCable += c;
    return result;
}
