// The delay figures over an outline and with a pillar's shadow, against every
// point of a fine grid: on the floor, the spread of the radiators that cover
// the point and that the pillar does not hide from it.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>

#include "cabling/CableEstimate.h"
#include "cabling/DelayFigures.h"
#include "cabling/SwitchRule.h"
#include "tests/cabling/CablingRooms.h"
#include "tests/support/PillarShadow.h"

namespace {

struct FloorCase {
    const char *name;
    TestRoom room;
    std::vector<std::pair<double, double>> outline; // empty: the room
    RectFloor floor;                                // the same outline as rectangles
    std::optional<PillarBox> pillar;
    double delayPerMetre, limitNs;
};

void PrintTo(const FloorCase &c, std::ostream *os)
{
    *os << c.name;
}

const TestRoom Oblique{
    20, 15, 4, {{2, 3, 6, 30, 20}, {10, 12, 5, 45, -100}, {18, 2, 7, 25, 150}, {6, 13, 4, 60, -30}, {14, 8, 8, 90, 0}}};
const TestRoom Facing{20, 15, 4, {{0, 7.5, 6, 35, 0}, {20, 7.5, 6, 35, 180}}};

const FloorCase Cases[] = {
    {"LShapedOutline",
     Oblique,
     {{0, 0}, {20, 0}, {20, 8}, {12, 8}, {12, 15}, {0, 15}},
     {{{0, 20, 0, 8}, {0, 12, 8, 15}}},
     std::nullopt,
     5,
     20},
    {"PillarInTheOverlaps", Oblique, {}, {}, PillarBox{9, 10, 6, 7.5}, 5, 20},
    {"OutlineAndPillar",
     Oblique,
     {{0, 0}, {16, 0}, {16, 15}, {0, 15}},
     {{{0, 16, 0, 15}}},
     PillarBox{7, 8, 9, 10},
     5,
     20},
    // The overlap's ends, where the paths differ most, lie beyond the outline.
    {"OutlineCutsTheOverlapsEndsOff",
     Facing,
     {{5, 0}, {15, 0}, {15, 15}, {5, 15}},
     {{{5, 15, 0, 15}}},
     std::nullopt,
     5,
     10},
    // Two radiators facing each other across the hall, a wall of a pillar
    // between them: where one is hidden nothing overlaps.
    {"PillarSplitsTwoFacingRadiators", Facing, {}, {}, PillarBox{9.5, 10.5, -1, 16}, 5, 10},
};

std::vector<double> Offsets(const FloorCase &c)
{
    std::vector<double> cables;
    for (const Placement &p : c.room.radiators)
        cables.push_back(CableFor(std::nullopt, p.x, p.y, p.height, 0, 0).Metres);
    // Settings far from the rule's: the figures must hold for any.
    RuleSettings settings;
    for (std::size_t n = 0; n < cables.size(); ++n)
        settings.push_back(std::int64_t((7 * n + 3) % 13));
    return SignalOffsets(c.delayPerMetre, cables, settings);
}

FigureFloor FloorOf(const FloorCase &c)
{
    FigureFloor floor;
    floor.Outline = c.outline;
    if (c.pillar)
        floor.Sees = [room = c.room, pillar = *c.pillar](std::size_t n, double x, double y) {
            return !pillar.Crosses(x, y, room.radiators[n].x, room.radiators[n].y);
        };
    return floor;
}

struct Reference {
    double worst = 0;
    bool anyOverlap = false;
    double sharePercent = 0;
};

Reference BruteForce(const FloorCase &c, const std::vector<double> &offsets, double step)
{
    Reference ref;
    const long nx = std::lround(c.room.length / step), ny = std::lround(c.room.width / step);
    long onFloor = 0, above = 0;
    for (long i = 0; i < nx; ++i) {
        const double x = (double(i) + 0.5) * step;
        for (long j = 0; j < ny; ++j) {
            const double y = (double(j) + 0.5) * step;
            if (!c.floor.Holds(x, y))
                continue;
            ++onFloor;
            double first = INFINITY, last = -INFINITY;
            int seen = 0;
            for (std::size_t n = 0; n < c.room.radiators.size(); ++n) {
                const TRadiatorInfo r = c.room.Radiator(n);
                if (!SpheroidCovers(r, c.room.channels, x, y) || (c.pillar && c.pillar->Crosses(x, y, r.PosX, r.PosY)))
                    continue;
                const double dx = x - r.PosX, dy = y - r.PosY;
                const double t = offsets[n] + std::sqrt(dx * dx + dy * dy + r.RHeight * r.RHeight) / 0.299792458;
                first = std::min(first, t);
                last = std::max(last, t);
                ++seen;
            }
            if (seen < 2)
                continue;
            ref.anyOverlap = true;
            ref.worst = std::max(ref.worst, last - first);
            above += last - first > c.limitNs;
        }
    }
    ref.sharePercent = 100.0 * double(above) / double(onFloor);
    return ref;
}

class DelayFloor : public ::testing::TestWithParam<FloorCase>
{
};

TEST_P(DelayFloor, AgreesWithEveryPointOfAFineGrid)
{
    const FloorCase &c = GetParam();
    const std::vector<double> offsets = Offsets(c);
    const FigureFloor floor = FloorOf(c);
    const DelayGeometry plain = PrepareDelayGeometry(c.room.Delays());
    const DelayGeometry geometry = RestrictDelayGeometry(plain, floor);
    const WorstDelay worst = WorstDelayDifference(geometry, offsets);
    const double share = ShareAboveLimit(geometry, offsets, c.limitNs, floor);
    const Reference ref = BruteForce(c, offsets, 0.02);

    EXPECT_EQ(worst.AnyOverlap, ref.anyOverlap);
    // The grid's worst lies below the exact one by at most about 0.07 ns.
    EXPECT_NEAR(worst.Ns, ref.worst, 0.2);
    EXPECT_NEAR(share, ref.sharePercent, 0.2);
    // The venue takes floor away, never adds any.
    EXPECT_LE(geometry.Pairs.size(), plain.Pairs.size());
    EXPECT_LE(worst.Ns, WorstDelayDifference(plain, offsets).Ns + 1e-9);

    // The hatch's point test agrees with the share it bounds.
    long above = 0, inside = 0;
    for (double x = 0.05; x < c.room.length; x += 0.1)
        for (double y = 0.05; y < c.room.width; y += 0.1) {
            if (!c.floor.Holds(x, y))
                continue;
            ++inside;
            above += SpreadAboveLimitAt(geometry.Room, offsets, c.limitNs, floor, x, y);
        }
    EXPECT_NEAR(100.0 * double(above) / double(inside), ref.sharePercent, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Rooms, DelayFloor, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DelayFloorEdges, APlainFloorLeavesEveryFigureBitForBit)
{
    const FloorCase &c = Cases[0];
    const std::vector<double> offsets = Offsets(c);
    const DelayGeometry plain = PrepareDelayGeometry(c.room.Delays());
    const DelayGeometry same = RestrictDelayGeometry(plain, FigureFloor{});
    ASSERT_EQ(same.Pairs.size(), plain.Pairs.size());
    for (std::size_t p = 0; p < plain.Pairs.size(); ++p) {
        EXPECT_EQ(same.Pairs[p].MinPath, plain.Pairs[p].MinPath);
        EXPECT_EQ(same.Pairs[p].MaxPath, plain.Pairs[p].MaxPath);
    }
    EXPECT_EQ(ShareAboveLimit(plain, offsets, c.limitNs, FigureFloor{}), ShareAboveLimit(plain, offsets, c.limitNs));
}

} // namespace
