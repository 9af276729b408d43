#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>

#include "cabling/CableEstimate.h"
#include "cabling/DelayFigures.h"
#include "cabling/SwitchRule.h"
#include "tests/cabling/CablingRooms.h"
#include "tests/support/DelayAtPoint.h"

namespace {

// What the figures promise: the worst difference to 0.5 ns, the share to
// 0.05 percentage points.
constexpr double WorstAccuracy = 0.5;
constexpr double ShareAccuracy = 0.05;
// The grid's cells, metres; its worst spread lies below the exact one by at
// most the path slope (2 / c) times half a cell's diagonal, about 0.07 ns.
constexpr double GridStep = 0.02;

struct FiguresCase {
    const char *name;
    TestRoom room;
    double transmitterX, transmitterY;
    double delayPerMetre;
    double limitNs;
    bool overlap;   // some floor sees two radiators
    bool someAbove; // with the rule's settings some floor exceeds the limit
};

void PrintTo(const FiguresCase &c, std::ostream *os)
{
    *os << c.name;
}

const FiguresCase Cases[] = {
    {"Oblique",
     {20,
      15,
      4,
      {{2, 3, 6, 30, 20}, {10, 12, 5, 45, -100}, {18, 2, 7, 25, 150}, {6, 13, 4, 60, -30}, {14, 8, 8, 90, 0}}},
     0,
     0,
     5,
     20,
     true,
     true},
    {"OutsideTheRoom",
     {20, 15, 4, {{-3, 7, 6, 20, 0}, {23, 5, 6, 25, 180}, {10, -4, 5, 30, 90}, {10, 19, 7, 35, -90}}},
     20,
     15,
     6,
     25,
     true,
     true},
    {"ThirtyTwoChannels",
     {20, 15, 32, {{5, 5, 4, 60, 0}, {7, 6, 4, 50, 180}, {6, 8, 5, 70, -90}, {12, 7, 3, 45, 45}, {14, 9, 4, 90, 0}}},
     0,
     15,
     8,
     8,
     true,
     true},
    // The steepest path differences lie inside the overlap, not on its edge:
    // radiators straight down at different heights.
    {"StraightDownAtDifferentHeights",
     {20, 15, 4, {{8, 7, 3, 90, 0}, {9, 7.5, 9, 90, 0}, {10, 8, 6, 70, 200}}},
     10,
     0,
     3.5,
     10,
     true,
     true},
    // A radiator at the receiver plane itself: its path has a point at zero.
    {"AtPlaneLevel",
     {20, 15, 4, {{0.5, 7, 0, 0, 10}, {8, 9, 5, 40, -60}, {15, 4, 6, 35, 120}}},
     0,
     7,
     5,
     30,
     true,
     true},
    {"NoOverlap", {20, 15, 32, {{3, 3, 4, 90, 0}, {17, 12, 4, 90, 0}, {10, 7, 4, 90, 0}}}, 0, 0, 5, 50, false, false},
};

struct CaseCabling {
    std::vector<double> cables;
    RuleSettings rule;
};

CaseCabling Cabling(const FiguresCase &c)
{
    CaseCabling setup;
    for (const Placement &p : c.room.radiators)
        setup.cables.push_back(CableFor(std::nullopt, p.x, p.y, p.height, c.transmitterX, c.transmitterY).Metres);
    setup.rule = OneTransmitterSettings(c.delayPerMetre, setup.cables);
    return setup;
}

// Settings far from balanced: the figures must hold for any.
RuleSettings Scrambled(std::size_t count)
{
    RuleSettings settings;
    for (std::size_t n = 0; n < count; ++n)
        settings.push_back(std::int64_t((7 * n + 3) % 13));
    return settings;
}

class DelayFiguresTable : public ::testing::TestWithParam<FiguresCase>
{
};

TEST_P(DelayFiguresTable, AgreeWithEveryPointOfAFineGrid)
{
    const FiguresCase &c = GetParam();
    const CaseCabling setup = Cabling(c);
    const DelayGeometry geometry = PrepareDelayGeometry(c.room.Delays());
    EXPECT_EQ(!geometry.Pairs.empty(), c.overlap);

    for (const bool rule : {true, false}) {
        SCOPED_TRACE(rule ? "the rule's settings" : "scrambled settings");
        const RuleSettings settings = rule ? setup.rule : Scrambled(setup.cables.size());
        const std::vector<double> offsets = SignalOffsets(c.delayPerMetre, setup.cables, settings);
        const WorstDelay worst = WorstDelayDifference(geometry, offsets);
        const double share = ShareAboveLimit(geometry, offsets, c.limitNs);
        const GridFigures grid = BruteForce(c.room, offsets, c.limitNs, GridStep);

        EXPECT_EQ(worst.AnyOverlap, grid.anyOverlap);
        EXPECT_NEAR(worst.Ns, grid.worst, WorstAccuracy);
        // The figure is reached at a point of the floor, and no point spreads more.
        EXPECT_GE(worst.Ns, grid.worst - 0.02);
        EXPECT_NEAR(share, grid.sharePercent, ShareAccuracy);
        if (rule && c.someAbove) {
            EXPECT_GT(grid.sharePercent, 0.5); // the case does test the share
        }
        if (!c.overlap) {
            EXPECT_EQ(worst.Ns, 0);
            EXPECT_EQ(share, 0);
        }
    }
}

// Each pair's range of path differences, against the grid's points that
// both footprints cover: every pair, not only the one that decides the worst.
TEST_P(DelayFiguresTable, PathRangesOfEveryOverlap)
{
    const FiguresCase &c = GetParam();
    const DelayGeometry geometry = PrepareDelayGeometry(c.room.Delays());
    const std::size_t count = c.room.radiators.size();
    std::vector<TRadiatorInfo> radiators;
    for (std::size_t n = 0; n < count; ++n)
        radiators.push_back(c.room.Radiator(n));
    std::vector<double> lo(count * count, INFINITY), hi(count * count, -INFINITY);
    const double step = 0.05;
    const long nx = std::lround(c.room.length / step), ny = std::lround(c.room.width / step);
    std::vector<double> path(count);
    std::vector<bool> covers(count);
    for (long i = 0; i < nx; ++i) {
        for (long j = 0; j < ny; ++j) {
            const double x = (double(i) + 0.5) * step, y = (double(j) + 0.5) * step;
            for (std::size_t n = 0; n < count; ++n) {
                covers[n] = SpheroidCovers(radiators[n], c.room.channels, x, y);
                const double dx = x - radiators[n].PosX, dy = y - radiators[n].PosY;
                path[n] = std::sqrt(dx * dx + dy * dy + radiators[n].RHeight * radiators[n].RHeight);
            }
            for (std::size_t a = 0; a < count; ++a) {
                for (std::size_t b = a + 1; b < count; ++b) {
                    if (covers[a] && covers[b]) {
                        lo[a * count + b] = std::min(lo[a * count + b], path[a] - path[b]);
                        hi[a * count + b] = std::max(hi[a * count + b], path[a] - path[b]);
                    }
                }
            }
        }
    }
    std::size_t seen = 0;
    for (std::size_t k = 0; k < count * count; ++k)
        seen += std::isfinite(hi[k]);
    EXPECT_EQ(geometry.Pairs.size(), seen);
    // A grid point lies within half a cell's diagonal of the exact extreme;
    // the path difference changes by at most twice that distance.
    const double slack = 2 * step * std::sqrt(0.5);
    for (const OverlapPair &pair : geometry.Pairs) {
        const std::size_t k = pair.First * count + pair.Second;
        SCOPED_TRACE(::testing::Message() << "radiators " << pair.First + 1 << " and " << pair.Second + 1);
        ASSERT_TRUE(std::isfinite(hi[k]));
        EXPECT_NEAR(pair.MaxPath, hi[k], slack);
        EXPECT_NEAR(pair.MinPath, lo[k], slack);
        EXPECT_GE(pair.MaxPath, hi[k] - PathTolerance);
        EXPECT_LE(pair.MinPath, lo[k] + PathTolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, DelayFiguresTable, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The spread at single points: the radiators that cover the point, and only
// those with a signal.
TEST(DelayDifferenceAt, TheSpreadOfTheRadiatorsCoveringThePoint)
{
    const FiguresCase &c = Cases[0];
    const CaseCabling setup = Cabling(c);
    const DelayRoom room = c.room.Delays();
    std::vector<double> offsets = SignalOffsets(c.delayPerMetre, setup.cables, setup.rule);
    offsets[2] = std::numeric_limits<double>::quiet_NaN(); // radiator 3 has no signal
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(0, c.room.length), y(0, c.room.width);
    int spreads = 0;
    for (int k = 0; k < 5000; ++k) {
        const double px = x(random), py = y(random);
        std::vector<double> times;
        for (std::size_t n = 0; n < room.Radiators.size(); ++n) {
            if (n != 2 && SpheroidCovers(c.room.Radiator(n), c.room.channels, px, py))
                times.push_back(ArrivalTime(room.Radiators[n], offsets[n], px, py));
        }
        const auto spread = DelayDifferenceAt(room, offsets, px, py);
        if (times.size() < 2) {
            EXPECT_FALSE(spread) << px << ", " << py;
            continue;
        }
        ASSERT_TRUE(spread) << px << ", " << py;
        EXPECT_NEAR(*spread,
                    *std::max_element(times.begin(), times.end()) - *std::min_element(times.begin(), times.end()),
                    1e-9);
        ++spreads;
    }
    EXPECT_GT(spreads, 100);
}

TEST(ArrivalTime, CableSwitchAndLight)
{
    // 5 ns/m over 40 m, 3 steps, then 10 m of light: 200 + 75 + 33.356 ns.
    const DelayRadiator r{0, 0, 6, std::nullopt};
    const std::vector<double> offsets = SignalOffsets(5, {40}, {3});
    EXPECT_DOUBLE_EQ(offsets[0], 275);
    EXPECT_NEAR(ArrivalTime(r, offsets[0], 8, 0), 275 + 10 / 0.299792458, 1e-12);
    EXPECT_TRUE(std::isnan(SignalOffsets(5, {40}, {std::nullopt})[0]));
}

TEST(DelayFigures, ARoomWithoutAreaHasNoFloorAbove)
{
    const FiguresCase &c = Cases[0];
    const CaseCabling setup = Cabling(c);
    for (const double length : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        TestRoom room = c.room;
        room.length = length;
        const DelayGeometry geometry = PrepareDelayGeometry(room.Delays());
        const std::vector<double> offsets = SignalOffsets(c.delayPerMetre, setup.cables, setup.rule);
        EXPECT_TRUE(geometry.Pairs.empty());
        EXPECT_FALSE(WorstDelayDifference(geometry, offsets).AnyOverlap);
        EXPECT_EQ(ShareAboveLimit(geometry, offsets, 10), 0);
    }
}

} // namespace
