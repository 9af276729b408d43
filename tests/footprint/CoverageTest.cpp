/*
 * Checks the covered share of a rectangular room in three independent ways: against closed-form
 * circle areas, against a count over a fine grid with SpheroidCovers, and against the incremental
 * CoverageTally, which must match a fresh ComputeCoverage to the bit. Helpers build radiators from
 * degrees and compute the expected circles and overlaps. Further tests feed records and rooms that
 * have no valid figure, look at single columns of CoverageSweep, and check the text shown to the
 * user. The tally keeps state between calls, so its tests run many edits through one object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "footprint/Coverage.h"
#include "footprint/ModelCoefficients.h"
#include "tests/support/SpheroidCoverage.h"

namespace {

constexpr double Deg = std::numbers::pi / 180;
constexpr double Pi = std::numbers::pi;
// The accuracy the figure promises, in percentage points.
constexpr double Points = 0.01;

// Takes beta before alpha, both in degrees. Beta 90 points straight down and makes the footprint a
// circle, and the default type 1 has a model row.
std::unique_ptr<TRadiatorInfo> Radiator(double x, double y, double height, double betaDeg, double alphaDeg = 0,
                                        std::int32_t type = 1)
{
    auto r = std::make_unique<TRadiatorInfo>();
    r->RType = type;
    r->RHeight = height;
    r->PosX = x;
    r->PosY = y;
    r->Alpha = alphaDeg * Deg;
    r->Beta = betaDeg * Deg;
    return r;
}

// Radius of the circle a radiator pointing straight down covers: the plane
// cuts the spheroid at distance h from its pole along the axis.
double DownRadius(double height, int channels)
{
    // Dereferenced unchecked, so the channel count must be one that has axes. The height must lie
    // between 0 and 2b: t then runs from -1 to 1, the radius is 0 at both ends and largest, a, at
    // height b. Beyond that the root would be NaN.
    const CoverageAxes axes = *ComputeCoverageAxes(1, channels);
    const double t = (height - axes.b) / axes.b;
    return axes.a * std::sqrt(1 - t * t);
}

// Area shared by two circles of radius r whose centres are d apart.
double Lens(double r, double d)
{
    // Past 2r the circles are apart and acos would get an argument above 1. At d = 0 the formula
    // gives the whole circle, πr². For r = 5.713 and d = 7 it gives about 27.9 m².
    if (d >= 2 * r)
        return 0;
    return 2 * r * r * std::acos(d / (2 * r)) - 0.5 * d * std::sqrt(4 * r * r - d * d);
}

// Is (x, y) inside any radiator's spheroid section?
bool CoveredPoint(const TRadiatorList &list, int channels, double x, double y)
{
    for (const auto &r : list) {
        if (SpheroidCovers(*r, channels, x, y))
            return true;
    }
    return false;
}

// Share of the room covered, counted on the centres of a fine grid of cells.
double GridPercent(const TRadiatorList &list, int channels, double length, double width, double step)
{
    // The step should divide both sides evenly, or the rounded cell count covers slightly more or
    // less than the room. Neither count may be 0, since their product is the divisor below.
    const long nx = std::lround(length / step), ny = std::lround(width / step);
    long covered = 0;
    for (long i = 0; i < nx; ++i) {
        for (long j = 0; j < ny; ++j)
            covered += CoveredPoint(list, channels, (double(i) + 0.5) * step, (double(j) + 0.5) * step);
    }
    return 100.0 * double(covered) / double(nx * ny);
}

// The expected area is that of the union of the circles after clipping to the room, worked out by
// hand for each layout.
struct ClosedFormCase {
    const char *label;
    std::vector<std::array<double, 2>> centres; // straight-down radiators, 6 m high
    int channels;
    double length, width;
    double expectedArea; // m²
};

// GoogleTest builds the test's name from this, so labels must be unique and hold only letters and
// digits.
std::string CaseName(const testing::TestParamInfo<ClosedFormCase> &info)
{
    return info.param.label;
}

class CoverageClosedForm : public testing::TestWithParam<ClosedFormCase>
{
};

// About 5.713 m and 4.625 m: more channels give a smaller circle. The cases below place their
// centres with these radii in mind.
const double R4 = DownRadius(6, 4);
const double R8 = DownRadius(6, 8);

// A centre on a wall leaves half the circle inside and one in a corner a quarter. The three
// separate circles are 12 m or more apart, beyond 2 x 5.713 m. The outside ones miss the room:
// from x = -10 the circle reaches only -4.29, and from y = 40 only down to 34.29.
INSTANTIATE_TEST_SUITE_P(
    Circles, CoverageClosedForm,
    testing::Values(
        ClosedFormCase{"OneCircleInside", {{20, 15}}, 4, 40, 30, Pi *R4 *R4},
        ClosedFormCase{"FewerChannelGroupsSmallerCircle", {{20, 15}}, 8, 40, 30, Pi *R8 *R8},
        ClosedFormCase{"TwoOverlappingCountOnce", {{15, 15}, {22, 15}}, 4, 40, 30, 2 * Pi *R4 *R4 - Lens(R4, 7)},
        ClosedFormCase{"TwoOnTheSameSpot", {{20, 15}, {20, 15}}, 4, 40, 30, Pi *R4 *R4},
        ClosedFormCase{"ThreeApartAddUp", {{8, 8}, {20, 8}, {32, 20}}, 4, 40, 30, 3 * Pi *R4 *R4},
        ClosedFormCase{"CentredOnTheLeftWallHalf", {{0, 15}}, 4, 40, 30, 0.5 * Pi *R4 *R4},
        ClosedFormCase{"CentredOnTheTopWallHalf", {{20, 30}}, 4, 40, 30, 0.5 * Pi *R4 *R4},
        ClosedFormCase{"CentredOnACornerQuarter", {{40, 0}}, 4, 40, 30, 0.25 * Pi *R4 *R4},
        ClosedFormCase{"WhollyOutside", {{-10, 15}, {20, 40}}, 4, 40, 30, 0},
        ClosedFormCase{"NoRadiators", {}, 4, 40, 30, 0}, ClosedFormCase{"RoomCoveredWhole", {{2, 2}}, 4, 4, 4, 16},
        ClosedFormCase{"LargeRoomSmallCircle", {{100, 100}}, 32, 200, 200, Pi *DownRadius(6, 32) * DownRadius(6, 32)}),
    CaseName);

TEST_P(CoverageClosedForm, MatchesTheArea)
{
    const ClosedFormCase &c = GetParam();
    TRadiatorList list;
    for (const auto &centre : c.centres)
        list.push_back(Radiator(centre[0], centre[1], 6, 90));
    const RoomCoverage cov = ComputeCoverage(list, c.channels, c.length, c.width);
    const double room = c.length * c.width;
    EXPECT_DOUBLE_EQ(cov.RoomArea, room);
    EXPECT_NEAR(cov.Percent, 100 * c.expectedArea / room, Points);
    // The same tolerance turned into square metres: 0.01 percentage points of a 1200 m² room is
    // 0.12 m².
    EXPECT_NEAR(cov.CoveredArea, c.expectedArea, Points / 100 * room);
    // Ties the two reported numbers to each other far more tightly than either is tied to the
    // closed form.
    EXPECT_NEAR(cov.Percent, 100 * cov.CoveredArea / room, 1e-9);
}

TEST(Coverage, StraightDownRadiusIsTheDesignsFigure)
{
    // Guards the closed forms above against a wrong helper.
    EXPECT_NEAR(DownRadius(6, 4), 5.713, 0.001);
    EXPECT_NEAR(DownRadius(6, 8), 4.625, 0.001);
}

TEST(Coverage, TiltedFootprintInsideTheRoomCountsWhole)
{
    // The section is an ellipse; its area in closed form must be what the
    // integration finds when the whole of it lies in the room.
    for (const double beta : {30.0, 45.0, 60.0}) {
        for (const double alpha : {0.0, 37.0, 90.0, 200.0}) {
            SCOPED_TRACE(testing::Message() << "beta " << beta << " alpha " << alpha);
            TRadiatorList room;
            room.push_back(Radiator(100, 100, 6, beta, alpha));
            // Taken without any room, so it is the unclipped ellipse that the room's figure is
            // compared with.
            const double whole = CoverageSweep::FootprintArea(*room[0], 4);
            // Keeps the comparison from passing on two zeros.
            EXPECT_GT(whole, 50);
            // The radiator stands 100 m from each wall, so nothing is clipped and the room's
            // covered area must equal the whole ellipse.
            const RoomCoverage cov = ComputeCoverage(room, 4, 200, 200);
            EXPECT_NEAR(cov.CoveredArea, whole, Points / 100 * 200 * 200);
        }
    }
}

TEST(Coverage, FootprintAreaOfACircle)
{
    EXPECT_NEAR(CoverageSweep::FootprintArea(*Radiator(0, 0, 6, 90), 4), Pi * R4 * R4, 1e-6);
    // Above 2b the plane misses the spheroid.
    EXPECT_EQ(CoverageSweep::FootprintArea(*Radiator(0, 0, 41, 90), 4), 0);
}

TEST(Coverage, RecordsThatDrawNoOutlineCountNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The records that follow must be skipped one by one. A single NaN let into the sums would
    // turn the whole figure into NaN and fail the exact zeros below.
    TRadiatorList list;
    list.push_back(Radiator(20, 15, 6, 90, 0, 7));  // no model row
    list.push_back(Radiator(20, 15, 6, 90, 0, -1)); // no model row
    list.push_back(Radiator(nan, 15, 6, 90));
    list.push_back(Radiator(20, inf, 6, 90));
    list.push_back(Radiator(20, 15, nan, 90));
    list.push_back(Radiator(20, 15, 6, nan));
    list.push_back(Radiator(20, 15, 60, 90)); // too high to reach the floor
    const RoomCoverage cov = ComputeCoverage(list, 4, 40, 30);
    EXPECT_EQ(cov.CoveredArea, 0);
    EXPECT_EQ(cov.Percent, 0);
    // The room's own area is still reported when no radiator counts.
    EXPECT_EQ(cov.RoomArea, 1200);

    // One good radiator among them counts alone.
    list.push_back(Radiator(20, 15, 6, 90));
    EXPECT_NEAR(ComputeCoverage(list, 4, 40, 30).CoveredArea, Pi * R4 * R4, 0.12);
}

TEST(Coverage, RoomWithoutAreaIsZero)
{
    TRadiatorList list;
    list.push_back(Radiator(0, 0, 6, 90));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last pair has finite sides, but their product, 1e400, overflows to infinity. It gives
    // zeros like the empty, negative and NaN rooms; what sets it apart is AreaTooLarge, tested
    // next.
    for (const auto &[length, width] :
         std::vector<std::pair<double, double>>{{0, 30}, {40, 0}, {-5, 30}, {nan, 30}, {1e200, 1e200}}) {
        SCOPED_TRACE(testing::Message() << length << " x " << width);
        const RoomCoverage cov = ComputeCoverage(list, 4, length, width);
        EXPECT_EQ(cov.Percent, 0);
        EXPECT_EQ(cov.CoveredArea, 0);
        EXPECT_EQ(cov.RoomArea, 0);
    }
}

// A room whose area overflows has no figure rather than "0.00 % of 0.00 m²",
// in the window (the tally) as on the command line and in the report.
TEST(Coverage, RoomWhoseAreaOverflowsHasNoFigure)
{
    TRadiatorList list;
    list.push_back(Radiator(20, 15, 6, 90));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Only an overflow of a room with positive sides counts as too large: 1e308 x 30 overflows,
    // 1e200 x 30 = 3e201 still fits. The negative side overflows as well, to minus infinity, yet
    // is a room without area, as are the zero and NaN ones.
    const struct {
        double length, width;
        bool tooLarge;
    } cases[] = {
        {1e308, 30, true}, {30, 1e308, true},   {inf, 30, true},  {1e200, 1e200, true}, {1e200, 30, false},
        {0, 30, false},    {-1e308, 30, false}, {nan, 30, false}, {40, 30, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " x " << c.width);
        const RoomCoverage cov = ComputeCoverage(list, 4, c.length, c.width);
        EXPECT_EQ(cov.AreaTooLarge, c.tooLarge);
        // A new tally for each room, so that no figure kept from the previous one can play a part.
        CoverageTally tally;
        EXPECT_EQ(tally.Figure(list, 4, c.length, c.width).AreaTooLarge, c.tooLarge);
        // Comparing the two truth values checks both directions: the message appears for
        // overflowing rooms and for no other.
        EXPECT_EQ(CoverageText(cov) == "Covered: cannot be computed, the room's area is too large", c.tooLarge)
            << CoverageText(cov);
    }
}

TEST(Coverage, ColumnSpansAreClippedAndMerged)
{
    TRadiatorList list;
    list.push_back(Radiator(10, 5, 6, 90));  // reaches below the floor's edge
    list.push_back(Radiator(10, 12, 6, 90)); // overlaps the first
    list.push_back(Radiator(10, 25, 6, 90)); // apart
    // The column at x = 10 runs through all three centres. The circles span -0.71 to 10.71, 6.29
    // to 17.71 and 19.29 to 30.71, so the first two merge, and the outer ends are cut at 0 and 30.
    CoverageSweep sweep(list, 4, 40, 30);
    // Held by reference, so it is read in full before the sweep is asked for another column.
    const auto &spans = sweep.CoveredAt(10);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_DOUBLE_EQ(spans[0].Lo, 0);
    EXPECT_NEAR(spans[0].Hi, 12 + R4, 1e-9);
    EXPECT_NEAR(spans[1].Lo, 25 - R4, 1e-9);
    EXPECT_NEAR(spans[1].Hi, 30, 1e-9);
    // Off the circles' reach, and going back to an earlier column.
    EXPECT_TRUE(sweep.CoveredAt(10 + R4 + 0.01).empty());
    // Columns may be asked for out of order: the sweep has just been past the last footprint and
    // must find both spans again.
    EXPECT_EQ(sweep.CoveredAt(10).size(), 2u);
    // First and Last bound the columns that any footprint reaches; here the three circles share
    // one x range.
    EXPECT_NEAR(sweep.First(), 10 - R4, 1e-9);
    EXPECT_NEAR(sweep.Last(), 10 + R4, 1e-9);
}

// Fixed seeds give the same rooms on each run of a given build, so a failure can be repeated.
struct RandomRoomCase {
    const char *label;
    unsigned seed;
    int radiators;
    double length, width;
};

std::string RandomName(const testing::TestParamInfo<RandomRoomCase> &info)
{
    return info.param.label;
}

class CoverageRandomRoom : public testing::TestWithParam<RandomRoomCase>
{
};

INSTANTIATE_TEST_SUITE_P(Rooms, CoverageRandomRoom,
                         testing::Values(RandomRoomCase{"Sparse", 1, 3, 12, 9}, RandomRoomCase{"Crowded", 2, 12, 12, 9},
                                         RandomRoomCase{"Narrow", 3, 6, 16, 4}, RandomRoomCase{"Square", 4, 8, 10, 10},
                                         RandomRoomCase{"ManyOutside", 5, 10, 8, 6}),
                         RandomName);

TEST_P(CoverageRandomRoom, AgreesWithAFineGridOfTheCoverageTest)
{
    const RandomRoomCase &c = GetParam();
    std::mt19937 rng(c.seed);
    std::uniform_real_distribution<double> unit(0, 1);
    TRadiatorList list;
    // Positions reach 3 m beyond each wall, so some footprints are clipped or miss the room.
    // Heights run from 2 to 12 m and beta from 10 to 90 degrees, which leaves out the flattest
    // aims.
    for (int i = 0; i < c.radiators; ++i) {
        list.push_back(Radiator(-3 + unit(rng) * (c.length + 6), -3 + unit(rng) * (c.width + 6), 2 + unit(rng) * 10,
                                10 + unit(rng) * 80, unit(rng) * 360));
    }
    // Gives 1 to 32. The remainder matters only if the draw rounds up to 1: then 32 % 32 is 0 and
    // the result 1 instead of 33.
    const int channels = 1 + int(unit(rng) * 32) % 32;
    // At a step of 0.01 m a 12 x 9 m room is 1200 x 900 points, fine enough to compare within a
    // hundredth of a percentage point.
    const double expected = GridPercent(list, channels, c.length, c.width, 0.01);
    const RoomCoverage cov = ComputeCoverage(list, channels, c.length, c.width);
    EXPECT_NEAR(cov.Percent, expected, Points) << "channels " << channels;
}

// The coverage lists covered area, room area and percentage in that order; AreaTooLarge keeps its
// default.
struct TextCase {
    const char *label;
    RoomCoverage coverage;
    const char *text;
};

TEST(Coverage, TextHasTwoDecimalsWithAPoint)
{
    // The text prints the percentage as stored and does not work it out from the areas: the second
    // row has a covered area of 0 and still shows 12.35 %. The two escaped bytes are the UTF-8
    // form of the superscript two.
    const TextCase cases[] = {
        {"Typical", {1048.08, 1200, 87.34}, "Covered: 87.34 % of 1200.00 m\xC2\xB2"},
        {"RoundsHalfUp", {0, 40000, 12.3456}, "Covered: 12.35 % of 40000.00 m\xC2\xB2"},
        {"Empty", {0, 0, 0}, "Covered: 0.00 % of 0.00 m\xC2\xB2"},
        {"Whole", {16, 16, 100}, "Covered: 100.00 % of 16.00 m\xC2\xB2"},
        {"Fraction", {1, 4.5, 22.222222}, "Covered: 22.22 % of 4.50 m\xC2\xB2"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(CoverageText(c.coverage), c.text) << c.label;
}

} // namespace

TEST(Coverage, ExtremeValuesGiveAFigureQuickly)
{
    // Values a project file can hold: a result within 0..100 %, no hang.
    struct Case {
        const char *label;
        double x, y, height, length, width;
    };
    // Squares of coordinates near 1e308 overflow, a height just under 40 m leaves a footprint
    // close to a point, and the hair-thin and 1e150 m rooms strain anything that depends on the
    // room's size.
    const Case cases[] = {
        {"FarAway", 1e308, -1e308, 6, 40, 30}, {"BarelyTouching", 20, 15, 39.99999999, 40, 30},
        {"HugeRoom", 20, 15, 6, 1e150, 1e150}, {"ThinRoom", 20, 15, 6, 40, 1e-9},
        {"Underground", 20, 15, -3, 40, 30},
    };
    for (const Case &c : cases) {
        TRadiatorList list;
        list.push_back(Radiator(c.x, c.y, c.height, 90));
        // A tilted radiator at the same place sends the extreme values through the ellipse as well
        // as the circle.
        list.push_back(Radiator(c.x, c.y, c.height, 30, 45));
        const RoomCoverage cov = ComputeCoverage(list, 4, c.length, c.width);
        // Written as two comparisons that must hold, so a NaN fails the test.
        EXPECT_TRUE(cov.Percent >= 0 && cov.Percent <= 100) << c.label << " " << cov.Percent;
        EXPECT_LE(cov.CoveredArea, cov.RoomArea) << c.label;
    }
    TRadiatorList list;
    list.push_back(Radiator(20, 0, 6, 90));
    // A room as thin as a hair through the circle's centre: its diameter.
    EXPECT_NEAR(ComputeCoverage(list, 4, 40, 1e-6).Percent, 2 * R4 / 40 * 100, Points);
}

// A room edited a few radiators at a time: every figure the tally gives is
// the one a fresh computation gives for the room as it is then, to the bit,
// whether the edit let it reuse its columns or not.
namespace {

// Each edit changes the room in place through the references. A plain function pointer suffices
// because the lambdas in the table capture nothing.
struct TallyEdit {
    const char *label;
    void (*apply)(TRadiatorList &list, int &channels, double &length, double &width, std::mt19937 &rng);
};

double Uniform(std::mt19937 &rng, double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// The list must not be empty: size() - 1 would wrap around and the index would run out of range.
// The test that applies the edits keeps at least one radiator.
TRadiatorInfo &Some(TRadiatorList &list, std::mt19937 &rng)
{
    return *list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng)];
}

// The edits mix small moves with changes to the whole room, and they pile up. A NaN position, for
// instance, survives the nudges and goes only when "move far" sets a new one or the radiator is
// deleted.
const TallyEdit TallyEdits[] = {
    {"nudge", [](TRadiatorList &l, int &, double &, double &, std::mt19937 &g) { Some(l, g).PosX += 0.1; }},
    {"move far",
     [](TRadiatorList &l, int &, double &len, double &w, std::mt19937 &g) {
         TRadiatorInfo &r = Some(l, g);
         r.PosX = Uniform(g, 0, len);
         r.PosY = Uniform(g, 0, w);
     }},
    {"aim",
     [](TRadiatorList &l, int &, double &, double &, std::mt19937 &g) { Some(l, g).Alpha = Uniform(g, -Pi, Pi); }},
    {"tilt and height",
     [](TRadiatorList &l, int &, double &, double &, std::mt19937 &g) {
         TRadiatorInfo &r = Some(l, g);
         r.Beta = Uniform(g, 5, 90) * Deg;
         r.RHeight = Uniform(g, 2, 14);
     }},
    {"out of the room",
     [](TRadiatorList &l, int &, double &len, double &, std::mt19937 &g) { Some(l, g).PosX = len + 40; }},
    {"no model", [](TRadiatorList &l, int &, double &, double &, std::mt19937 &g) { Some(l, g).RType = 7; }},
    {"model again", [](TRadiatorList &l, int &, double &, double &, std::mt19937 &g) { Some(l, g).RType = 2; }},
    {"not a number", [](TRadiatorList &l, int &, double &, double &,
                        std::mt19937 &g) { Some(l, g).PosY = std::numeric_limits<double>::quiet_NaN(); }},
    {"two at once",
     [](TRadiatorList &l, int &, double &, double &, std::mt19937 &g) {
         // The two draws are separate, so they usually touch two radiators but may both hit the
         // same one.
         Some(l, g).PosY += 0.3;
         Some(l, g).RHeight += 0.5;
     }},
    {"every one",
     [](TRadiatorList &l, int &, double &, double &, std::mt19937 &) {
         // Moves the whole list at once, so that no radiator is left as the tally last saw it.
         for (auto &r : l)
             r->PosX += 0.05;
     }},
    {"add", [](TRadiatorList &l, int &, double &len, double &w,
               std::mt19937 &g) { l.push_back(Radiator(Uniform(g, 0, len), Uniform(g, 0, w), 6, 40, 30)); }},
    {"delete", [](TRadiatorList &l, int &, double &, double &, std::mt19937 &) { l.erase(l.begin()); }},
    {"channels", [](TRadiatorList &, int &c, double &, double &, std::mt19937 &) { c = c % 32 + 1; }},
    {"room",
     [](TRadiatorList &, int &, double &len, double &w, std::mt19937 &) {
         // The length grows while the width shrinks, so both the room's area and the clipping of
         // the columns change.
         len += 1;
         w -= 0.5;
     }},
};

} // namespace

TEST(CoverageTally, EveryFigureIsTheFreshComputationsThroughAnyEdits)
{
    std::mt19937 rng(23);
    for (int room = 0; room < 4; ++room) {
        double length = Uniform(rng, 8, 30), width = Uniform(rng, 6, 20);
        // The four rooms start with 1, 8, 15 and 22 channels and with 6, 16, 26 and 36 radiators,
        // alternating between types 1 and 2.
        int channels = 1 + room * 7;
        TRadiatorList list;
        for (int i = 0; i < 6 + room * 10; ++i) {
            list.push_back(Radiator(Uniform(rng, -2, length + 2), Uniform(rng, -2, width + 2), Uniform(rng, 3, 12),
                                    Uniform(rng, 10, 90), Uniform(rng, 0, 360), 1 + i % 2));
        }
        // One tally lives through all 60 steps of a room. What it carries over from step to step
        // is the thing under test, so it must not be created inside the loop.
        CoverageTally tally;
        for (int step = 0; step < 60; ++step) {
            const TallyEdit &edit =
                TallyEdits[std::uniform_int_distribution<std::size_t>(0, std::size(TallyEdits) - 1)(rng)];
            // The last radiator is never deleted, because the other edits need one to pick. A
            // skipped step still compares the figures, now for an unchanged room.
            if (list.size() > 1 || std::string(edit.label) != "delete")
                edit.apply(list, channels, length, width, rng);
            const RoomCoverage fresh = ComputeCoverage(list, channels, length, width);
            const RoomCoverage tallied = tally.Figure(list, channels, length, width);
            // Stops at the first mismatch, since later steps build on the same tally. Exact
            // equality also rules out NaN, which is unequal to itself.
            ASSERT_EQ(tallied.CoveredArea, fresh.CoveredArea)
                << "room " << room << ", step " << step << ": " << edit.label;
            ASSERT_EQ(tallied.Percent, fresh.Percent);
            ASSERT_EQ(tallied.RoomArea, fresh.RoomArea);
        }
    }
}

TEST(CoverageTally, OneRadiatorsEditMeasuresOnlyTheColumnsItsFootprintReaches)
{
    // A hall of 20 x 20 radiators on a 4 m grid.
    TRadiatorList list;
    // The remainders vary the radiators without random numbers: heights from 4 to 10 m, beta from
    // 15 to 89 degrees and alpha below 360. Columns of the grid follow i % 20 and rows i / 20.
    for (int i = 0; i < 400; ++i)
        list.push_back(Radiator(2 + 4 * (i % 20), 2 + 4 * (i / 20), 4 + i % 7, 15 + i * 13 % 75, i * 29 % 360));
    CoverageTally tally;
    // The first figure has nothing to reuse, so its count of measured columns is the yardstick for
    // the edit below.
    tally.Figure(list, 4, 80, 80);
    const std::size_t everyColumn = tally.MeasuredColumns();
    ASSERT_GT(everyColumn, 0u);

    // Number 210 stands at (42, 42), in the middle of the hall. Its height was 4 + 210 % 7 = 4 m,
    // so this is a real change and alters the size of its footprint.
    list[210]->RHeight = 5.5;
    const RoomCoverage edited = tally.Figure(list, 4, 80, 80);
    EXPECT_EQ(edited.CoveredArea, ComputeCoverage(list, 4, 80, 80).CoveredArea);
    EXPECT_GT(tally.MeasuredColumns(), 0u);
    // One footprint spans a small part of the 80 m hall, so measuring a quarter of the columns or
    // more would mean that the reuse had failed.
    EXPECT_LT(tally.MeasuredColumns(), everyColumn / 4);

    // Unchanged, nothing is measured and the figure stays.
    EXPECT_EQ(tally.Figure(list, 4, 80, 80).CoveredArea, edited.CoveredArea);
    EXPECT_EQ(tally.MeasuredColumns(), 0u);
}
