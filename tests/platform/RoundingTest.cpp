#include <gtest/gtest.h>

#include <limits>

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

TEST(RoundToPixel, NeverOverflowsOnHostileReals)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    EXPECT_EQ(RoundToPixel(std::numeric_limits<long double>::quiet_NaN()), 0);
    EXPECT_EQ(RoundToPixel(inf), PixelLimit);
    EXPECT_EQ(RoundToPixel(-inf), -PixelLimit);
    EXPECT_EQ(RoundToPixel(1e308L), PixelLimit);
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
