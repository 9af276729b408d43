/*
 * Checks the switch settings found by BestSettings against independent calculations. ExpectBest
 * derives the overlap geometry and the one-transmitter rule, runs the search, and compares its
 * worst delay difference with an exhaustive search, with the rule and, for the fixed table, with a
 * brute-force pass over the room. Random rooms go through the same path without that last pass.
 * Separate tests cover a room too large for exhaustive search and one where no radiators overlap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <random>

#include "cabling/BestSettings.h"
#include "cabling/DelayFigures.h"
#include "tests/cabling/CablingRooms.h"

namespace {

struct BestCase {
    const char *name;
    TestRoom room;
    std::vector<double> cables;
    double delayPerMetre;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a failing parameter by
// name rather than as raw bytes.
void PrintTo(const BestCase &c, std::ostream *os)
{
    *os << c.name;
}

// The worst difference of one assignment, from the overlaps' path ranges.
double Worst(const DelayGeometry &geometry, double d, const std::vector<double> &cables, const std::vector<int> &s)
{
    // Without pairs the result stays at minus infinity, so callers make sure there is at least
    // one.
    double worst = -INFINITY;
    for (const OverlapPair &p : geometry.Pairs) {
        // Nanoseconds by which the first radiator's signal lags the second's. Cables of 30 and 47
        // at 5 ns per metre give -85 with equal settings; settings 3 and 0 add 75 and leave -10.
        const double shift = d * (cables[p.First] - cables[p.Second]) + 25.0 * (s[p.First] - s[p.Second]);
        // The difference grows with the path, so its extremes lie at the ends of the range: the
        // longest path gives the largest positive value, the shortest the largest negative one,
        // negated here. Together they cover the absolute value.
        worst = std::max({worst, shift + p.MaxPath / LightMetresPerNs, -shift - p.MinPath / LightMetresPerNs});
    }
    return worst;
}

// Every assignment of 00..99: the worst difference depends only on the
// settings' differences, so the first setting stays 0 and the others range
// over -99..99 with no two more than 99 apart.
double ExhaustiveBest(const DelayGeometry &geometry, double d, const std::vector<double> &cables)
{
    const std::size_t count = cables.size();
    std::vector<int> s(count, 0);
    double best = INFINITY;
    std::function<void(std::size_t, int, int)> choose = [&](std::size_t n, int lo, int hi) {
        if (n == count) {
            best = std::min(best, Worst(geometry, d, cables, s));
            return;
        }
        // Keeps the spread within 99 whatever comes next. After 0 and -40 the bounds are lo -40
        // and hi 0, so v runs from -99 to 59. Adding -lo to a finished assignment brings it into
        // 0..99 without changing any difference.
        for (int v = hi - 99; v <= lo + 99; ++v) {
            s[n] = v;
            choose(n + 1, std::min(lo, v), std::max(hi, v));
        }
    };
    // Starts at index 1 because s[0] is fixed at 0, which is also the initial lowest and highest
    // value.
    choose(1, 0, 0);
    return best;
}

std::vector<int> Values(const RuleSettings &settings)
{
    std::vector<int> values;
    for (const auto &s : settings)
        values.push_back(int(s.value()));
    return values;
}

// The rule may ask for more than a switch can show; limiting it gives the settings a user could
// really dial, which is the fair thing to compare with.
std::vector<int> Limited(const RuleSettings &settings)
{
    std::vector<int> values = Values(settings);
    for (int &v : values)
        v = std::clamp(v, 0, HighestSwitchSetting);
    return values;
}

void ExpectBest(const TestRoom &room, const std::vector<double> &cables, double d, bool gridCheck)
{
    const DelayGeometry geometry = PrepareDelayGeometry(room.Delays());
    // With no pairs both worst values would be minus infinity and the comparisons below would pass
    // without testing anything.
    ASSERT_FALSE(geometry.Pairs.empty());
    const RuleSettings rule = OneTransmitterSettings(d, cables);
    const RuleSettings best = BestSettings(geometry, d, cables, rule);
    ASSERT_EQ(best.size(), cables.size());
    for (const auto &s : best) {
        // Must come before the dereferences below and before Values, whose value() throws on an
        // empty setting. A failed assertion leaves only this function, not the calling test.
        ASSERT_TRUE(s.has_value());
        EXPECT_GE(*s, 0);
        EXPECT_LE(*s, HighestSwitchSetting);
    }
    const double bestWorst = Worst(geometry, d, cables, Values(best));
    // Ties the library's own figure to the formula used here, so that the comparisons below
    // measure the same quantity.
    EXPECT_NEAR(WorstDelayDifference(geometry, SignalOffsets(d, cables, best)).Ns, std::max(bestWorst, 0.0), 1e-9);
    // The search may miss the true optimum by up to half a nanosecond, but the next check gives it
    // no such allowance against the limited rule.
    EXPECT_LE(bestWorst, ExhaustiveBest(geometry, d, cables) + 0.5);
    EXPECT_LE(bestWorst, Worst(geometry, d, cables, Limited(rule)));
    if (gridCheck) {
        // Works from the room itself instead of the prepared pairs, so an error in the geometry,
        // which both searches share, can show up here.
        const GridFigures grid = BruteForce(room, SignalOffsets(d, cables, best), 50, 0.02);
        EXPECT_NEAR(bestWorst, grid.worst, 0.5);
    }
}

class BestSettingsTable : public ::testing::TestWithParam<BestCase>
{
};

TEST_P(BestSettingsTable, MatchExhaustiveSearch)
{
    const BestCase &c = GetParam();
    ExpectBest(c.room, c.cables, c.delayPerMetre, true);
}

// gcc 12 at -O3 takes the vectors of these braced temporaries for
// uninitialised where it destroys them (-Wmaybe-uninitialized), however the
// table is spelt; every member is initialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
std::vector<BestCase> BestCases()
{
    // The names become part of the test names, so they must be unique and hold only letters and
    // digits.
    std::vector<BestCase> cases;
    cases.push_back({"TwoRadiators", {20, 15, 4, {{5, 7, 6, 90, 0}, {9, 7, 6, 90, 0}}}, {30, 47}, 5});
    cases.push_back(
        {"ThreeInAChain", {20, 15, 4, {{4, 7, 5, 60, 0}, {9, 8, 7, 45, 180}, {14, 6, 4, 90, 0}}}, {20, 55, 38}, 7});
    cases.push_back({"FourAllOverlapping",
                     {20, 15, 4, {{8, 6, 6, 90, 0}, {11, 6, 3, 90, 0}, {9.5, 9, 8, 90, 0}, {12, 10, 5, 50, -120}}},
                     {10, 80, 45, 60},
                     9});
    // The rule asks for 150 steps and more, which no switch has.
    cases.push_back({"FourBeyondTheSwitch",
                     {20, 15, 4, {{3, 7, 6, 40, 0}, {9, 7, 5, 60, 180}, {12, 8, 6, 90, 0}, {16, 6, 4, 45, 150}}},
                     {400, 20, 35, 60},
                     10});
    cases.push_back({"FourThirtyTwoChannels",
                     {20, 15, 32, {{6, 6, 4, 70, 0}, {8, 6.5, 3, 60, 180}, {7, 8, 4.5, 90, 0}, {9, 8, 5, 75, -90}}},
                     {12, 25, 18, 33},
                     4});
    cases.push_back({"FourOutsideTheRoom",
                     {20, 15, 4, {{-3, 7, 6, 20, 0}, {23, 5, 6, 25, 180}, {10, -4, 5, 30, 90}, {10, 19, 7, 35, -90}}},
                     {15, 70, 40, 90},
                     6});
    return cases;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

INSTANTIATE_TEST_SUITE_P(Rooms, BestSettingsTable, ::testing::ValuesIn(BestCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Many small rooms drawn at random: three radiators, every assignment tried.
TEST(BestSettings, MatchExhaustiveSearchOnRandomRooms)
{
    // The fixed seed repeats the same rooms on each run with a given standard library.
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> pos(4, 12), height(2, 9), beta(20, 90), alpha(-180, 180), cable(5, 120);
    int rooms = 0;
    // Draws continue until 25 rooms qualify; the cap of 200 ends the loop if too few do, and the
    // count after it then fails.
    for (int k = 0; k < 200 && rooms < 25; ++k) {
        TestRoom room{16, 16, 4, {}};
        std::vector<double> cables;
        for (int n = 0; n < 3; ++n) {
            // Braced initialisers are evaluated left to right, so the random numbers reach the
            // fields in a defined order.
            room.radiators.push_back({pos(random), pos(random), height(random), beta(random), alpha(random)});
            cables.push_back(cable(random));
        }
        // A single pair involves only two radiators, which would leave the third setting without
        // influence on the result.
        if (PrepareDelayGeometry(room.Delays()).Pairs.size() < 2)
            continue;
        SCOPED_TRACE(::testing::Message() << "room " << k);
        // The delay per metre cycles from 3.5 to 10 in steps of 0.5, following the draw number,
        // skipped rooms included.
        ExpectBest(room, cables, 3.5 + (k % 14) * 0.5, false);
        ++rooms;
    }
    EXPECT_EQ(rooms, 25);
}

TEST(BestSettings, NeverWorseThanTheRule)
{
    // Thirty radiators on a grid, cables from a transmitter at a corner: the
    // rule's settings lie within 00..99.
    TestRoom room{40, 30, 4, {}};
    std::vector<double> cables;
    for (int n = 0; n < 30; ++n) {
        const double x = 3 + 6 * (n % 6), y = 3 + 5.5 * (n / 6);
        room.radiators.push_back({x, y, 4.0 + n % 5, 40.0 + 9 * (n % 6), 37.0 * n});
        // Lengths run from 12 at n = 0 to 78 at n = 29. At 5 ns per metre that is 330 ns, or 13.2
        // steps of 25 ns, well inside the switch.
        cables.push_back(x + y + 6 + (n % 3) * 7);
    }
    const double d = 5;
    const DelayGeometry geometry = PrepareDelayGeometry(room.Delays());
    ASSERT_GT(geometry.Pairs.size(), 30u);
    const RuleSettings rule = OneTransmitterSettings(d, cables);
    for (const auto &s : rule)
        ASSERT_LE(*s, HighestSwitchSetting);
    const RuleSettings best = BestSettings(geometry, d, cables, rule);
    const double ruleWorst = WorstDelayDifference(geometry, SignalOffsets(d, cables, rule)).Ns;
    const double bestWorst = WorstDelayDifference(geometry, SignalOffsets(d, cables, best)).Ns;
    EXPECT_LE(bestWorst, ruleWorst);
    // A search that simply returned the rule would pass the check above; asking for more than 1 ns
    // of gain rules that out.
    EXPECT_LT(bestWorst, ruleWorst - 1); // the room leaves the rule room to improve
}

TEST(BestSettings, RadiatorsWithoutOverlapKeepTheRuleWithinTheSwitch)
{
    TestRoom room{40, 30, 32, {{3, 3, 4, 90, 0}, {17, 12, 4, 90, 0}, {30, 25, 4, 90, 0}}};
    const std::vector<double> cables = {500, 20, std::numeric_limits<double>::quiet_NaN()};
    // The 480 m between the known cables make 4800 ns at 10 ns per metre, hence 192 steps of 25
    // ns; the NaN length gets no setting.
    const RuleSettings rule = OneTransmitterSettings(10, cables); // 0, 192, none
    const RuleSettings best = BestSettings(PrepareDelayGeometry(room.Delays()), 10, cables, rule);
    // With no overlaps there is nothing to optimise: 192 is cut to 99 and the absent setting stays
    // absent.
    EXPECT_EQ(best, (RuleSettings{0, 99, std::nullopt}));
}

} // namespace
