/*
 * Measures, by counting dark pixels, whether the synthetic bold style makes bold text visibly
 * heavier while leaving regular text alone. Each test installs the style through
 * ScopedSyntheticBold and draws the same sample in the faces of one table.
 */
#include <gtest/gtest.h>

#include "tests/support/BoldInk.h"

namespace {

struct Face {
    const char *family;
    int pixels;
};

QFont FontOf(const Face &face, bool bold)
{
    QFont font(QString::fromLatin1(face.family));
    font.setPixelSize(face.pixels);
    font.setBold(bold);
    return font;
}

// The windows' faces: MS Sans Serif has only bitmap strikes, Tahoma Bold keeps
// one-pixel stems at these sizes.
const Face WindowFaces[] = {{"MS Sans Serif", 13}, {"Tahoma", 13}, {"Tahoma", 12}};
const QString Sample = QStringLiteral("Radiator Model Height [m]");
constexpr int Flags = Qt::AlignLeft | Qt::AlignTop;

TEST(SyntheticBold, BoldTextsCarryClearlyMoreInkThanRegularOnes)
{
    ScopedSyntheticBold style;
    for (const Face &face : WindowFaces) {
        SCOPED_TRACE(QStringLiteral("%1 %2 px").arg(QString::fromLatin1(face.family)).arg(face.pixels).toStdString());
        const int regular = DarkPixels(UnclippedText(Sample, FontOf(face, false), Flags));
        const int bold = DarkPixels(UnclippedText(Sample, FontOf(face, true), Flags));
        // With no regular ink at all, the comparison below would hold even for two empty images.
        ASSERT_GT(regular, 0);
        // Whole-number form of "at least a quarter more": for 400 regular pixels, 500 bold ones
        // pass and 499 fail, as 1996 is below 2000.
        EXPECT_GE(bold * 4, regular * 5) << "regular " << regular << ", bold " << bold;
    }
}

TEST(SyntheticBold, RegularTextsDrawAsTheBaseStyleDrawsThem)
{
    // These must be drawn before the style is installed below, or the test would compare the style
    // with itself.
    std::vector<QImage> plain;
    for (const Face &face : WindowFaces)
        plain.push_back(UnclippedText(Sample, FontOf(face, false), Flags));
    ScopedSyntheticBold style;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(WindowFaces[i].family);
        EXPECT_EQ(UnclippedText(Sample, FontOf(WindowFaces[i], false), Flags), plain[i]);
    }
}

TEST(SyntheticBold, InstallingTwiceKeepsOneLayer)
{
    ScopedSyntheticBold style;
    QStyle *first = QApplication::style();
    UseSyntheticBold();
    EXPECT_EQ(QApplication::style(), first);
    EXPECT_NE(dynamic_cast<SyntheticBoldStyle *>(first), nullptr);
}

} // namespace
