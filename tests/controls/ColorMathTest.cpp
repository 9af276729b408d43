#include <gtest/gtest.h>

#include "controls/ColorMath.h"

TEST(AvoidKeyColor, CapsEveryChannelAt251)
{
    EXPECT_EQ(AvoidKeyColor(clWhite), RGBColor(251, 251, 251));
    EXPECT_EQ(AvoidKeyColor(RGBColor(255, 10, 252)), RGBColor(251, 10, 251));
    EXPECT_EQ(AvoidKeyColor(RGBColor(251, 0, 250)), RGBColor(251, 0, 250));
    // System colours take their current RGB first.
    EXPECT_EQ(AvoidKeyColor(clBtnHighlight), RGBColor(251, 251, 251));
    EXPECT_EQ(AvoidKeyColor(clBtnFace), ColorToRGB(clBtnFace));
}

TEST(ShiftColor, ClampsAndOptionallyAvoidsTheKey)
{
    EXPECT_EQ(ShiftColor(RGBColor(100, 5, 200), 10, false), RGBColor(90, 0, 190));
    EXPECT_EQ(ShiftColor(RGBColor(100, 250, 200), -10, false), RGBColor(110, 255, 210));
    EXPECT_EQ(ShiftColor(RGBColor(100, 250, 200), -10, true), RGBColor(110, 251, 210));
    EXPECT_EQ(ShiftColor(clWhite, 0, true), RGBColor(251, 251, 251));
    EXPECT_EQ(ShiftColor(clBtnFace, 0, false), ColorToRGB(clBtnFace));
}

TEST(SplitRGB, TakesTheBytesAsHeld)
{
    EXPECT_EQ(SplitRGB(RGBColor(1, 2, 3)), (TColorParts{1, 2, 3}));
    // A system colour is not resolved.
    EXPECT_EQ(SplitRGB(clBtnFace), (TColorParts{15, 0, 0}));
}

TEST(EdgeColor, ContrastCases)
{
    const TColorParts grey{225, 225, 225};
    struct Case {
        TColorParts base;
        int contrast;
        bool lighten;
        TColorParts expected;
    };
    for (const Case &c :
         {Case{grey, 75, true, {246, 246, 246}}, Case{grey, 75, false, {77, 77, 77}}, Case{grey, 0, true, grey},
          Case{grey, 0, false, grey}, Case{grey, 100, true, {251, 251, 251}}, Case{grey, 100, false, {0, 0, 0}},
          // Dark channels darken more, bright ones lighten more than the percentage.
          Case{{20, 128, 240}, 50, true, {86, 189, 247}}, Case{{20, 128, 240}, 50, false, {6, 64, 171}}}) {
        EXPECT_EQ(EdgeColor(c.base, c.lighten, c.contrast), c.expected)
            << c.base.R << "," << c.base.G << "," << c.base.B << " at " << c.contrast
            << (c.lighten ? " light" : " dark");
    }
}

TEST(BlendColor, EasesFromAToB)
{
    const TColorParts a{0, 100, 251};
    const TColorParts b{200, 100, 0};
    EXPECT_EQ(BlendColor(a, b, 0, 0), b);
    EXPECT_EQ(BlendColor(a, b, 3, -1), b);
    // Step 0: f is about 0.9989, all but a.
    EXPECT_EQ(BlendColor(a, b, 0, 10), (TColorParts{1, 100, 250}));
    // Near the end f is about 0.004: all but b.
    const TColorParts last = BlendColor(a, b, 999, 1000);
    EXPECT_EQ(last, (TColorParts{200, 100, 1}));
    const TColorParts mid = BlendColor(a, b, 5, 10);
    EXPECT_GT(mid.R, 1);
    EXPECT_LT(mid.R, 200);
    // Past the curve's end (x between about 1.02 and 2.12) the power has no
    // real value; the blend then gives b instead of failing.
    EXPECT_EQ(BlendColor(a, b, 15, 10), b);
}
