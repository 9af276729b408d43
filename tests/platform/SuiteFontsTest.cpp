/*
 * Checks which family DrawableFont hands back for a font and a scale. Each row asks for a family
 * at 13 pixels: MS Sans Serif is expected back only at scale 1.0, Tahoma at the larger scales, and
 * the pixel size and bold flag must survive the swap. LoadSuiteFonts runs before the first font
 * lookup in the test.
 */
#include "platform/SuiteFonts.h"

#include <QFontInfo>
#include <gtest/gtest.h>

#include <string>

namespace {

struct FontCase {
    const char *name;
    const char *family;
    int pixels;
    qreal scale;
    const char *drawnWith;
};

class ScaledFont : public testing::TestWithParam<FontCase>
{
};

TEST_P(ScaledFont, BitmapFaceOnlyAtItsOwnSizes)
{
    LoadSuiteFonts();
    // QFontInfo names the face really matched, not the one asked for, so a substituted family
    // shows up here and the case is skipped instead of failing.
    if (QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family() != QStringLiteral("MS Sans Serif"))
        GTEST_SKIP() << "the MS Sans Serif of fonts-wine is not installed";
    const FontCase &c = GetParam();
    QFont font{QString::fromLatin1(c.family)};
    font.setPixelSize(c.pixels);
    font.setBold(true);
    const QFont drawn = DrawableFont(font, c.scale);
    EXPECT_EQ(QFontInfo(drawn).family(), QString::fromLatin1(c.drawnWith));
    // Everything else stays: the layout's size and weight.
    EXPECT_EQ(drawn.pixelSize(), c.pixels);
    EXPECT_TRUE(drawn.bold());
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaledFont,
                         testing::Values(FontCase{"BitmapAtItsSize", "MS Sans Serif", 13, 1.0, "MS Sans Serif"},
                                         FontCase{"BitmapDoubled", "MS Sans Serif", 13, 2.0, "Tahoma"},
                                         FontCase{"BitmapOneAndAHalf", "MS Sans Serif", 13, 1.5, "Tahoma"},
                                         FontCase{"BitmapSlightlyLarger", "MS Sans Serif", 13, 1.25, "Tahoma"},
                                         FontCase{"ScalableDoubled", "Tahoma", 13, 2.0, "Tahoma"},
                                         FontCase{"ScalableAtItsSize", "Tahoma", 13, 1.0, "Tahoma"}),
                         [](const testing::TestParamInfo<FontCase> &info) { return std::string(info.param.name); });

} // namespace
