// Polygons of the venue: areas, inside tests and flaws, also on polygons
// drawn wrong.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "reception/Venue.h"
#include "tests/support/CaseName.h"

namespace {

// A polygon with its expected area and flaw. An area of NAN means that PolygonArea must return NaN
// too.
struct AreaCase {
    const char *name;
    VenuePolygon polygon;
    double area;
    PolygonFlaw flaw;
};

class PolygonCases : public testing::TestWithParam<AreaCase>
{
};

TEST_P(PolygonCases, AreaAndFlaw)
{
    const AreaCase &c = GetParam();
    // NaN compares unequal to everything, itself included, so EXPECT_NEAR could not pass for it.
    if (std::isnan(c.area))
        EXPECT_TRUE(std::isnan(PolygonArea(c.polygon))) << c.name;
    else
        EXPECT_NEAR(PolygonArea(c.polygon), c.area, 1e-9) << c.name;
    EXPECT_EQ(PolygonFlawOf(c.polygon), c.flaw) << c.name;
    // The text is empty for None and for no other flaw listed here.
    EXPECT_EQ(PolygonFlawText(c.flaw).empty(), c.flaw == PolygonFlaw::None) << c.name;
}

// The area is signed while it is summed, so parts drawn in opposite directions cancel. The even
// bowtie comes to 0 and counts as Degenerate although its sides cross; the uneven one keeps (16 -
// 8) / 2 = 4 and is SelfIntersecting. Degenerate also covers a repeated corner, even where the
// area is 6.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PolygonCases,
    testing::Values(
        AreaCase{"rectangle", {{0, 0}, {30, 0}, {30, 20}, {0, 20}}, 600, PolygonFlaw::None},
        AreaCase{"clockwise", {{0, 0}, {0, 20}, {30, 20}, {30, 0}}, 600, PolygonFlaw::None},
        // A hall with the stage cut out of one end: 30 x 20 less 6 x 8.
        AreaCase{"notched",
                 {{0, 0}, {30, 0}, {30, 6}, {24, 6}, {24, 14}, {30, 14}, {30, 20}, {0, 20}},
                 552,
                 PolygonFlaw::None},
        AreaCase{"far from the origin",
                 {{1e6, 1e6}, {1e6 + 3, 1e6}, {1e6 + 3, 1e6 + 2}, {1e6, 1e6 + 2}},
                 6,
                 PolygonFlaw::None},
        AreaCase{"bowtie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 0, PolygonFlaw::Degenerate},
        AreaCase{"uneven bowtie", {{0, 0}, {4, 2}, {4, 0}, {0, 4}}, 4, PolygonFlaw::SelfIntersecting},
        AreaCase{"figure crossing", {{0, 0}, {10, 0}, {10, 10}, {5, -5}, {0, 10}}, 25, PolygonFlaw::SelfIntersecting},
        AreaCase{"folding back", {{0, 0}, {10, 0}, {5, 0}, {5, 5}}, 12.5, PolygonFlaw::SelfIntersecting},
        AreaCase{"touching itself", {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, 50, PolygonFlaw::SelfIntersecting},
        AreaCase{"on a line", {{0, 0}, {1, 1}, {2, 2}}, 0, PolygonFlaw::Degenerate},
        AreaCase{"repeated corner", {{0, 0}, {4, 0}, {4, 0}, {4, 3}}, 6, PolygonFlaw::Degenerate},
        AreaCase{"two corners", {{0, 0}, {4, 0}}, 0, PolygonFlaw::TooFewCorners},
        AreaCase{"empty", {}, 0, PolygonFlaw::TooFewCorners},
        AreaCase{"not a number", {{0, 0}, {4, NAN}, {4, 3}}, NAN, PolygonFlaw::NotFinite}),
    NameOfCase());

TEST(Venue, InsideAgreesWithTheAreaOnRandomPolygons)
{
    // A star-shaped polygon's area from its corners, and the share of random
    // points inside it of its box: the same figure two ways.
    std::mt19937 rng(37);
    // The generator has a fixed seed, so a failure repeats on the next run.
    std::uniform_real_distribution<double> u(0, 1);
    for (int shape = 0; shape < 5; ++shape) {
        VenuePolygon p;
        const int corners = 5 + 7 * shape;
        // The corners go once round (15, 10) at rising angles, at 2 to 10 from it, so the sides
        // cannot cross however the radii fall. The shapes have 5, 12, 19, 26 and 33 corners.
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * std::numbers::pi * i / corners, r = 2 + 8 * u(rng);
            p.push_back({15 + r * std::cos(a), 10 + r * std::sin(a)});
        }
        ASSERT_EQ(PolygonFlawOf(p), PolygonFlaw::None);
        const VenueBox box = PolygonBox(p);
        const int samples = 400000;
        int inside = 0;
        for (int s = 0; s < samples; ++s)
            inside +=
                PolygonContains(p, box.XLo + u(rng) * (box.XHi - box.XLo), box.YLo + u(rng) * (box.YHi - box.YLo));
        const double estimate = double(inside) / samples * (box.XHi - box.XLo) * (box.YHi - box.YLo);
        // With 400000 points and half of them inside, the standard error is about 0.16 % of the
        // area, so 1 % leaves ample room for chance.
        EXPECT_NEAR(estimate, PolygonArea(p), 0.01 * PolygonArea(p)) << "shape " << shape;
    }
}

TEST(Venue, StrictInsideLeavesTheRim)
{
    const VenuePolygon square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    struct Point {
        double x, y;
        bool strictly;
    };
    // Points on a side or a corner are not strictly inside, while one a millionth in from the side
    // already is.
    for (const Point p : {Point{1, 1, true}, Point{0, 1, false}, Point{2, 2, false}, Point{1, 0, false},
                          Point{3, 1, false}, Point{1e-6, 1, true}})
        EXPECT_EQ(PolygonContainsStrictly(square, p.x, p.y), p.strictly) << p.x << ", " << p.y;
    EXPECT_TRUE(PolygonContains(square, 1, 1));
    EXPECT_FALSE(PolygonContains(square, 3, 1));
    // Two corners enclose nothing, so even the middle of the line between them is outside.
    EXPECT_FALSE(PolygonContains({{0, 0}, {1, 1}}, 0.5, 0.5));
}

TEST(Venue, FloorIsTheOutlineOnceItHasOne)
{
    Venue venue;
    EXPECT_DOUBLE_EQ(PolygonArea(VenueFloor(venue, 30, 20)), 600);
    // An outline of two corners is not used yet: the floor stays the 30 x 20 rectangle. The third
    // corner makes it a triangle of 10 x 5 / 2 = 25.
    venue.Outline = {{0, 0}, {10, 0}};
    EXPECT_DOUBLE_EQ(PolygonArea(VenueFloor(venue, 30, 20)), 600);
    venue.Outline = {{0, 0}, {10, 0}, {10, 5}};
    EXPECT_DOUBLE_EQ(PolygonArea(VenueFloor(venue, 30, 20)), 25);
}

} // namespace
