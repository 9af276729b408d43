#include "cabling/BestSettings.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double Step = double(SwitchStepNs);

// One overlap in a group's own numbering: t_A - t_B reaches at most
// 25 (s_A - s_B) + AB over the overlap, and t_B - t_A at most 25 (s_B - s_A) + BA.
struct Link {
    std::size_t A, B;
    double AB, BA;
};

double Worst(const std::vector<Link> &links, const std::vector<int> &s)
{
    double worst = -INFINITY;
    for (const Link &l : links)
        worst = std::max({worst, Step * (s[l.A] - s[l.B]) + l.AB, Step * (s[l.B] - s[l.A]) + l.BA});
    return worst;
}

// The best one pair can do on its own, a bound no assignment of the group beats.
double PairBound(const Link &l)
{
    const double k =
        std::clamp((l.BA - l.AB) / (2 * Step), -double(HighestSwitchSetting), double(HighestSwitchSetting));
    double best = INFINITY;
    for (double m : {std::floor(k), std::ceil(k)})
        best = std::min(best, std::max(Step * m + l.AB, -Step * m + l.BA));
    return best;
}

// Constraint difference between two settings, clamped to where it still
// matters: beyond +-100 it either binds nothing or cannot be met.
int Allowance(double room)
{
    const double steps = std::floor(room / Step);
    return int(std::clamp(steps, -double(HighestSwitchSetting) - 1, double(HighestSwitchSetting) + 1));
}

// The smallest settings with every spread at most T, or false when 00..99
// holds none: every setting starts at 0 and is raised only as far as a
// constraint forces it (Bellman-Ford with a queue); one forced above 99
// means no solution.
class Constraints
{
public:
    Constraints(std::size_t nodes, const std::vector<Link> &links) : FLinks(links), FOut(nodes)
    {
        for (std::size_t k = 0; k < links.size(); ++k) {
            FOut[links[k].A].push_back({k, true});
            FOut[links[k].B].push_back({k, false});
        }
    }

    bool Solve(double T, std::vector<int> &s)
    {
        const std::size_t n = FOut.size();
        FAllow.resize(FLinks.size());
        for (std::size_t k = 0; k < FLinks.size(); ++k) {
            // s_A - s_B <= ab and s_B - s_A <= ba.
            const int ab = Allowance(T - FLinks[k].AB), ba = Allowance(T - FLinks[k].BA);
            if (ab + ba < 0)
                return false;
            FAllow[k] = {ab, ba};
        }
        s.assign(n, 0);
        // A node waits at most once, so a ring of n holds the queue.
        FQueued.assign(n, true);
        FQueue.resize(n);
        std::iota(FQueue.begin(), FQueue.end(), std::size_t(0));
        std::size_t head = 0, waiting = n;
        while (waiting > 0) {
            const std::size_t i = FQueue[head];
            head = (head + 1) % n;
            --waiting;
            FQueued[i] = false;
            for (const Out &o : FOut[i]) {
                const Link &l = FLinks[o.Link];
                // From A: s_B >= s_A - ab; from B: s_A >= s_B - ba.
                const std::size_t j = o.FromA ? l.B : l.A;
                const int need = s[i] - (o.FromA ? FAllow[o.Link].first : FAllow[o.Link].second);
                if (need <= s[j])
                    continue;
                if (need > HighestSwitchSetting)
                    return false;
                s[j] = need;
                if (!FQueued[j]) {
                    FQueued[j] = true;
                    FQueue[(head + waiting) % n] = j;
                    ++waiting;
                }
            }
        }
        return true;
    }

private:
    struct Out {
        std::size_t Link;
        bool FromA;
    };
    const std::vector<Link> &FLinks;
    std::vector<std::vector<Out>> FOut;
    std::vector<std::pair<int, int>> FAllow;
    std::vector<bool> FQueued;
    std::vector<std::size_t> FQueue;
};

std::size_t Root(std::vector<std::size_t> &parent, std::size_t i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

} // namespace

RuleSettings BestSettings(const DelayGeometry &geometry, double delayPerMetre, const std::vector<double> &cables,
                          const RuleSettings &rule)
{
    const std::size_t count = geometry.Room.Radiators.size();
    RuleSettings result(count);
    std::vector<bool> valid(count, false);
    for (std::size_t n = 0; n < count && n < cables.size() && n < rule.size(); ++n) {
        valid[n] = std::isfinite(cables[n]) && rule[n].has_value();
        if (valid[n])
            result[n] = std::clamp<std::int64_t>(*rule[n], 0, HighestSwitchSetting);
    }

    std::vector<std::size_t> parent(count);
    std::iota(parent.begin(), parent.end(), std::size_t(0));
    std::vector<const OverlapPair *> pairs;
    for (const OverlapPair &pair : geometry.Pairs) {
        if (!valid[pair.First] || !valid[pair.Second])
            continue;
        pairs.push_back(&pair);
        parent[Root(parent, pair.First)] = Root(parent, pair.Second);
    }

    // Each group's radiators and links, numbered from 0 within the group.
    constexpr std::size_t None = std::size_t(-1);
    std::vector<std::size_t> group(count, None), local(count), groupOfRoot(count, None);
    std::vector<std::vector<std::size_t>> members;
    std::vector<std::vector<Link>> links;
    for (const OverlapPair *pair : pairs) {
        for (std::size_t n : {std::size_t(pair->First), std::size_t(pair->Second)}) {
            if (group[n] != None)
                continue;
            const std::size_t root = Root(parent, n);
            if (groupOfRoot[root] == None) {
                groupOfRoot[root] = members.size();
                members.emplace_back();
                links.emplace_back();
            }
            group[n] = groupOfRoot[root];
            local[n] = members[group[n]].size();
            members[group[n]].push_back(n);
        }
        const std::size_t f = pair->First, s = pair->Second;
        const double cable = delayPerMetre * (cables[f] - cables[s]);
        links[group[f]].push_back(
            {local[f], local[s], cable + pair->MaxPath / LightMetresPerNs, -cable - pair->MinPath / LightMetresPerNs});
    }

    for (std::size_t g = 0; g < members.size(); ++g) {
        const std::vector<std::size_t> &nodes = members[g];
        std::vector<int> start(nodes.size());
        for (std::size_t k = 0; k < nodes.size(); ++k)
            start[k] = int(*result[nodes[k]]);

        double lo = -INFINITY;
        for (const Link &l : links[g])
            lo = std::max(lo, PairBound(l));
        const double ruleWorst = Worst(links[g], start);
        double hi = ruleWorst;
        Constraints constraints(nodes.size(), links[g]);
        std::vector<int> best = start, trial;
        if (constraints.Solve(hi, trial))
            best = trial;
        // Feasibility changes only where T meets 25 k + a link's constant, so
        // a hundredth of a nanosecond finds the optimum well within the half
        // nanosecond the figures are shown to.
        while (hi - lo > 0.01) {
            const double mid = 0.5 * (lo + hi);
            if (constraints.Solve(mid, trial)) {
                hi = mid;
                best = trial;
            } else {
                lo = mid;
            }
        }
        if (Worst(links[g], best) > ruleWorst)
            best = start;
        for (std::size_t k = 0; k < nodes.size(); ++k)
            result[nodes[k]] = best[k];
    }
    return result;
}
