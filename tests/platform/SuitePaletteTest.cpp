/*
 * Checks the suite's own palette and its guard against styles that ignore it, with a dark desktop
 * palette as the hostile starting point in the palette tests. The first test compares SuitePalette
 * with the colour table; the others apply it to the application, build real widgets and judge the
 * pixels they draw. LightnessRange gives the darkest and lightest values of a drawn widget, so
 * readable text means a low first value and a light face means a high second one.
 */
#include "platform/SuitePalette.h"

#include "platform/TColor.h"
#include "tests/support/DarkBevelStyle.h"
#include "tests/support/DarkDesktop.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace {

class SuitePaletteTest : public ::testing::Test
{
protected:
    // A member rather than a local, so the dark palette is set up before each test body and lasts
    // until the fixture is destroyed.
    ApplicationPaletteScope desktop{DarkDesktop()};
};

TEST_F(SuitePaletteTest, SetsEveryRoleFromTheColourTable)
{
    const QPalette palette = SuitePalette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            // NoRole has a number below NColorRoles but stands for no colour, so the loop over the
            // numbers has to step past it.
            if (role == QPalette::NoRole)
                continue;
            EXPECT_TRUE(palette.isBrushSet(group, QPalette::ColorRole(role))) << "group " << group << " role " << role;
        }
    // Nothing of another palette shows through when the two are combined.
    EXPECT_EQ(palette.resolve(DarkDesktop()), palette);

    struct {
        QPalette::ColorRole role;
        TColor colour;
    } const table[] = {
        {QPalette::Window, clBtnFace},      {QPalette::WindowText, clWindowText},
        {QPalette::Base, clWindow},         {QPalette::Text, clWindowText},
        {QPalette::Button, clBtnFace},      {QPalette::ButtonText, clBtnText},
        {QPalette::Highlight, clHighlight}, {QPalette::HighlightedText, clHighlightText},
        {QPalette::Dark, clBtnShadow},      {QPalette::Light, clBtnHighlight},
        {QPalette::ToolTipBase, clInfoBk},
    };
    for (const auto &row : table)
        EXPECT_EQ(palette.color(QPalette::Active, row.role), ToQColor(row.colour)) << "role " << row.role;
    // Disabled text is the one place checked here where the group changes the colour: grey instead
    // of clWindowText.
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::WindowText), ToQColor(clGrayText));
}

// As the windows build themselves: their own face colour on top of the
// application's palette, labels, an edit and a button.
TEST_F(SuitePaletteTest, WindowsStayLightOnADarkDesktop)
{
    ApplySuitePalette();

    QWidget window;
    QPalette face = window.palette();
    face.setColor(QPalette::Window, ToQColor(clBtnFace));
    // The window's palette now holds one colour of its own; the roles it does not set still have
    // to come from the application's palette.
    window.setPalette(face);
    window.setAutoFillBackground(true);
    window.resize(300, 120);
    auto *label = new QLabel("Channels", &window);
    label->setGeometry(8, 4, 100, 16);
    auto *edit = new QLineEdit("12.5", &window);
    edit->setGeometry(8, 24, 81, 24);
    auto *button = new QPushButton("Print", &window);
    button->setGeometry(120, 20, 75, 25);
    window.show();

    // Black text on the button face, not light grey.
    const auto [labelDark, labelLight] = LightnessRange(*label);
    EXPECT_LT(labelDark, 80) << "label text is not dark";
    // The label is 100 x 16, so (99, 15) is its bottom right corner, well past the end of the
    // short text; it shows the background alone.
    EXPECT_EQ(label->grab().toImage().pixelColor(99, 15), ToQColor(clBtnFace));

    // A white field with black digits.
    const QImage field = edit->grab().toImage();
    // In the 81 x 24 edit this is (75, 12): inside the frame on the right, and clear of the four
    // characters drawn from the left.
    EXPECT_EQ(field.pixelColor(field.width() - 6, field.height() / 2), ToQColor(clWindow));
    EXPECT_LT(LightnessRange(*edit).first, 80) << "edit text is not dark";

    const auto [buttonDark, buttonLight] = LightnessRange(*button);
    EXPECT_LT(buttonDark, 80) << "button text is not dark";
    // Dark text alone would also pass on a dark face, so the lightest pixel is checked as well.
    EXPECT_GT(buttonLight, 180) << "button face is dark";
}

} // namespace

namespace {

// Which styles keep the suite's texts readable, and what the suite does with
// one that does not.
TEST(SuiteStyle, AStyleWithItsOwnDarkFacesIsReplacedByOneThatDrawsThePalette)
{
    const QPalette palette = SuitePalette();
    const struct {
        const char *name;
        QStyle *style;
        // The expected answer of StyleKeepsContrast for this style with the suite's palette.
        bool keeps;
    } styles[] = {
        {"Fusion", QStyleFactory::create(QStringLiteral("Fusion")), true},
        {"Windows", QStyleFactory::create(QStringLiteral("Windows")), true},
        {"dark bevels", new DarkBevelStyle, false},
    };
    for (const auto &s : styles) {
        // QStyleFactory::create returns null for a style it does not know, and the next line
        // dereferences the pointer.
        ASSERT_NE(s.style, nullptr) << s.name;
        EXPECT_EQ(StyleKeepsContrast(*s.style, palette), s.keeps) << s.name;
        // None of these styles is handed to the application, so the loop still owns each one and
        // frees it.
        delete s.style;
    }

    {
        // The inner block ends this scope before the dark style is installed below. ApplySuiteLook
        // returns false here because it had no style to replace.
        ApplicationStyleScope forced(QStyleFactory::create(QStringLiteral("Windows")));
        EXPECT_FALSE(ApplySuiteLook()) << "a style that draws the palette stays";
        EXPECT_EQ(QApplication::style()->name(), QStringLiteral("windows"));
    }

    ApplicationStyleScope forced(new DarkBevelStyle);
    {
        // The palette alone leaves black texts on the style's dark faces.
        ApplySuitePalette();
        QPushButton probe("Print");
        probe.resize(75, 25);
        probe.show();
        // A precondition for the rest: if even the lightest pixel were not below 100, the style
        // would not be a bad one and its replacement would prove nothing.
        ASSERT_LT(LightnessRange(probe).second, 100) << "the style did not paint its faces dark";
    }
    // True reports that the style was replaced; the checks below then use the application's new
    // style and widgets created after the change.
    EXPECT_TRUE(ApplySuiteLook());
    EXPECT_TRUE(StyleKeepsContrast(*QApplication::style(), QApplication::palette()));
    EXPECT_EQ(QApplication::palette().color(QPalette::Button), ToQColor(clBtnFace)) << "the palette stays the suite's";
    QWidget window;
    window.resize(200, 80);
    auto *button = new QPushButton("Print", &window);
    button->setGeometry(8, 8, 75, 25);
    auto *edit = new QLineEdit("12.5", &window);
    edit->setGeometry(8, 40, 81, 24);
    window.show();
    ExpectDarkTextOnLight(*button, "button");
    ExpectDarkTextOnLight(*edit, "field");
}

} // namespace
