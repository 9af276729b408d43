// The covered share over an outline and with shadows, against every point of
// a fine grid: on the floor, inside some footprint whose radiator the pillar
// does not hide.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <ostream>

#include "footprint/Coverage.h"
#include "tests/support/PillarShadow.h"
#include "tests/support/SpheroidCoverage.h"

namespace {

constexpr double Deg = std::numbers::pi / 180;

// Angles are in degrees here and become radians in Radiators. Beta comes before alpha, so {18, 3,
// 5, 60, 150} means beta 60 and alpha 150.
struct Spot {
    double x, y, height, betaDeg, alphaDeg;
};

// The floor is described twice, as rectangles for the grid count and as the polygon that Outline
// picks by the case's name. Both must bound the same region, or the comparison means nothing.
struct FloorCase {
    const char *name;
    double length, width;
    int channels;
    std::vector<Spot> radiators;
    RectFloor floor;                 // the outline as rectangles; empty: the room
    std::optional<PillarBox> pillar; // reaching above every radiator
    double points;                   // agreement asked, percentage points
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// object's raw bytes.
void PrintTo(const FloorCase &c, std::ostream *os)
{
    *os << c.name;
}

TRadiatorList Radiators(const FloorCase &c)
{
    TRadiatorList list;
    for (const Spot &s : c.radiators) {
        auto r = std::make_unique<TRadiatorInfo>();
        r->RType = 1;
        r->RHeight = s.height;
        r->PosX = s.x;
        r->PosY = s.y;
        r->Alpha = s.alphaDeg * Deg;
        r->Beta = s.betaDeg * Deg;
        list.push_back(std::move(r));
    }
    return list;
}

// The rectangles as one polygon's corners, for the shapes below.
std::vector<std::pair<double, double>> Outline(const char *name)
{
    // Matches on part of the name, so renaming a case can swap its polygon for the empty one
    // returned at the end, which stands for the plain room.
    if (std::string(name).find("LShaped") != std::string::npos)
        return {{0, 0}, {20, 0}, {20, 8}, {12, 8}, {12, 15}, {0, 15}};
    if (std::string(name).find("Stage") != std::string::npos)
        return {{0, 0}, {16, 0}, {16, 15}, {0, 15}};
    return {};
}

FigureFloor FloorOf(const FloorCase &c, const TRadiatorList &radiators)
{
    FigureFloor floor;
    floor.Outline = Outline(c.name);
    // Sees keeps the list by reference, so the list must outlive the returned floor; the pillar is
    // copied. The index n counts in list order, so ComputeCoverage has to be given this same list.
    // Without a pillar Sees stays unset.
    if (c.pillar)
        floor.Sees = [&radiators, pillar = *c.pillar](std::size_t n, double x, double y) {
            return !pillar.Crosses(x, y, radiators[n]->PosX, radiators[n]->PosY);
        };
    return floor;
}

const std::vector<Spot> Hall = {{0, 5, 6, 30, 0}, {0, 10, 6, 30, 0}, {10, 15, 7, 45, -90}, {18, 3, 5, 60, 150}};

// Rectangles and pillars read x from, x to, y from, y to. The L is 20 x 8 plus 12 x 7, or 244 m²,
// the same as its polygon.
const FloorCase Cases[] = {
    {"LShapedOutline", 20, 15, 16, Hall, {{{0, 20, 0, 8}, {0, 12, 8, 15}}}, std::nullopt, 0.02},
    {"PillarOnly", 20, 15, 16, Hall, {}, PillarBox{6, 7, 4.5, 5.5}, 0.05},
    {"StageCutAndPillar", 20, 15, 16, Hall, {{{0, 16, 0, 15}}}, PillarBox{8, 9, 9, 10.5}, 0.05},
    // A radiator inside a pillar's column (the pillar reaches above it)
    // lights nothing at all.
    {"RadiatorInsideAPillarLightsNothing", 20, 15, 4, {{10, 7.5, 5, 90, 0}}, {}, PillarBox{9.5, 10.5, 7, 8}, 0.05},
};

class CoverageFloor : public ::testing::TestWithParam<FloorCase>
{
};

TEST_P(CoverageFloor, AgreesWithEveryPointOfAFineGrid)
{
    const FloorCase &c = GetParam();
    const TRadiatorList radiators = Radiators(c);
    const RoomCoverage figure = ComputeCoverage(radiators, c.channels, c.length, c.width, FloorOf(c, radiators));

    // A step of 0.02 m divides the sides, outlines and pillar edges of these cases evenly, so no
    // cell is split by an edge. A 20 x 15 room gives 1000 x 750 cells.
    constexpr double Step = 0.02;
    const long nx = std::lround(c.length / Step), ny = std::lround(c.width / Step);
    long onFloor = 0, covered = 0;
    for (long i = 0; i < nx; ++i) {
        const double x = (double(i) + 0.5) * Step;
        for (long j = 0; j < ny; ++j) {
            const double y = (double(j) + 0.5) * Step;
            if (!c.floor.Holds(x, y))
                continue;
            ++onFloor;
            // The shadow is judged per radiator: a point the pillar hides from one can still be
            // lit by another. Stopping at the first hit counts overlapping footprints once.
            for (const auto &r : radiators)
                if (SpheroidCovers(*r, c.channels, x, y) && !(c.pillar && c.pillar->Crosses(x, y, r->PosX, r->PosY))) {
                    ++covered;
                    break;
                }
        }
    }
    // With no cell split, this is the exact floor area but for rounding, hence the tight
    // tolerance. The percentage below is a share of this floor, not of the whole rectangle.
    const double floorArea = double(onFloor) * Step * Step;
    EXPECT_NEAR(figure.RoomArea, floorArea, 1e-6 * floorArea);
    EXPECT_NEAR(figure.Percent, 100.0 * double(covered) / double(onFloor), c.points);
    EXPECT_FALSE(figure.AreaTooLarge);
}

INSTANTIATE_TEST_SUITE_P(Rooms, CoverageFloor, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CoverageFloorEdges, APlainFloorGivesTheRectanglesFigureBitForBit)
{
    const FloorCase &c = Cases[0];
    const TRadiatorList radiators = Radiators(c);
    const RoomCoverage plain = ComputeCoverage(radiators, c.channels, c.length, c.width);
    const RoomCoverage viaFloor = ComputeCoverage(radiators, c.channels, c.length, c.width, FigureFloor{});
    // Exact comparison: an empty outline with no Sees has to lead to the same result, to the last
    // bit, as the call without a floor.
    EXPECT_EQ(plain.Percent, viaFloor.Percent);
    EXPECT_EQ(plain.CoveredArea, viaFloor.CoveredArea);
    EXPECT_EQ(plain.RoomArea, viaFloor.RoomArea);
    // The rectangle typed as an outline counts the same floor.
    FigureFloor rectangle;
    rectangle.Outline = {{0, 0}, {c.length, 0}, {c.length, c.width}, {0, c.width}};
    const RoomCoverage typed = ComputeCoverage(radiators, c.channels, c.length, c.width, rectangle);
    EXPECT_NEAR(typed.Percent, plain.Percent, 0.01);
    EXPECT_EQ(typed.RoomArea, plain.RoomArea);
}

TEST(CoverageFloorEdges, FloorsWithoutAreaOrOutOfReach)
{
    const TRadiatorList radiators = Radiators(Cases[0]);
    // The bow tie's cross products are 0, -100, 100 and 0, which sum to nothing. The distant
    // square keeps its 10 x 10 = 100 m² although no footprint reaches it.
    const struct {
        const char *name;
        std::vector<std::pair<double, double>> outline;
        double area;
    } cases[] = {
        {"corners on one line", {{0, 0}, {5, 5}, {10, 10}}, 0},
        {"far beyond every footprint", {{100, 100}, {110, 100}, {110, 110}, {100, 110}}, 100},
        {"crossing itself (a bow tie: its halves cancel)", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 0},
    };
    for (const auto &k : cases) {
        FigureFloor floor;
        floor.Outline = k.outline;
        const RoomCoverage figure = ComputeCoverage(radiators, 16, 20, 15, floor);
        EXPECT_NEAR(figure.RoomArea, k.area, 1e-9) << k.name;
        // A floor without area must give 0 here, not the NaN of 0 / 0.
        EXPECT_EQ(figure.Percent, 0) << k.name;
        EXPECT_FALSE(figure.AreaTooLarge) << k.name;
    }
    FigureFloor huge;
    // The corners are finite doubles, but a side of 2e308 already exceeds the largest one, about
    // 1.8e308.
    huge.Outline = {{-1e308, -1e308}, {1e308, -1e308}, {1e308, 1e308}, {-1e308, 1e308}};
    EXPECT_TRUE(ComputeCoverage(radiators, 16, 20, 15, huge).AreaTooLarge);
}

} // namespace
