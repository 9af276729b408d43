/*
 * Checks the rounding of long double values to whole numbers with halves going to the even
 * neighbour, its clamped conversions to pixels and int, and the colour codes. The rounding is held
 * against a small table first and then against std::nearbyint, which follows the same rule in the
 * default rounding mode.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/Rounding.h"
#include "platform/TColor.h"

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    struct Case {
        long double in, out;
    };
    for (auto c : {Case{0.5L, 0}, Case{1.5L, 2}, Case{2.5L, 2}, Case{-0.5L, 0}, Case{-1.5L, -2}, Case{-2.5L, -2},
                   Case{2.4999L, 2}, Case{2.5001L, 3}, Case{706.857L, 707}, Case{0, 0}}) {
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << double(c.in);
    }
}

TEST(RoundHalfEven, AgreesWithTheLibrarysNearbyintEverywhere)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    // From this power of two up to its double, neighbouring values lie 0.5 apart, so this is the
    // last range that still has halves; beyond it each value is whole.
    const long double big = std::ldexp(1.0L, std::numeric_limits<long double>::digits - 2);
    std::vector<long double> values = {
        0.0L,    -0.0L,    0.3L,        -0.3L, 0.5L,    -0.5L, 1e-300L, -1e-4000L, big - 0.5L, big,
        big + 1, -big - 1, 2 * big - 1, 1e30L, -1e300L, inf,   -inf,    12345.5L,  -98765.5L,  0.49999999999999997L};
    // The fixed seed gives the same values on each run.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const long double scale = std::ldexp(1.0L, int(rng() % 80) - 10);
        const long double v = (long double)(rng() % 2000001) / 2 - 500000; // many halves
        values.push_back(v * scale / 1024);
        // One step towards zero from a half must not count as a half: just below 3.5 the result is
        // 3, not 4.
        values.push_back(std::nextafter(v, 0.0L));
    }
    for (const long double v : values) {
        const long double expected = std::nearbyint(v), got = RoundHalfEven(v);
        EXPECT_EQ(got, expected) << double(v);
        // The comparison above treats -0 and 0 as equal, so the sign is checked separately; -0.3
        // has to give -0.
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << double(v);
    }
    // NaN differs even from itself, so it cannot go through the loop.
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<long double>::quiet_NaN())));
}

TEST(RoundToPixel, NeverOverflowsOnHostileReals)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    EXPECT_EQ(RoundToPixel(std::numeric_limits<long double>::quiet_NaN()), 0);
    EXPECT_EQ(RoundToPixel(inf), PixelLimit);
    EXPECT_EQ(RoundToPixel(-inf), -PixelLimit);
    EXPECT_EQ(RoundToPixel(1e308L), PixelLimit);
    // An ordinary half still goes to the even neighbour, 330 and not 331.
    EXPECT_EQ(RoundToPixel(330.5L), 330);
    EXPECT_EQ(RoundToIntSaturated(1e300L), std::numeric_limits<int>::max());
    EXPECT_EQ(RoundToIntSaturated(-1e300L), std::numeric_limits<int>::min());
}

TEST(TColor, SystemCodesResolveThroughTheTable)
{
    EXPECT_EQ(ColorToRGB(clRed), RGBColor(255, 0, 0));
    EXPECT_EQ(ColorToRGB(clBlue), RGBColor(0, 0, 255));
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_FALSE(IsSystemColor(clWhite));
    EXPECT_EQ(clBtnFace, TColor(0xFF00000F));
    EXPECT_EQ(ToQColor(clWindowText), QColor(0, 0, 0));
    EXPECT_EQ(ColorToRGB(TColor(0xFF0000FE)), clBlack); // unknown index
    EXPECT_EQ(FromQColor(QColor(1, 2, 3)), RGBColor(1, 2, 3));
}
