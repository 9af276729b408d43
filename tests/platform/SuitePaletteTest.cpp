#include "platform/SuitePalette.h"

#include "platform/TColor.h"
#include "tests/support/DarkDesktop.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class SuitePaletteTest : public ::testing::Test
{
protected:
    ApplicationPaletteScope desktop{DarkDesktop()};
};

TEST_F(SuitePaletteTest, SetsEveryRoleFromTheColourTable)
{
    const QPalette palette = SuitePalette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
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
    EXPECT_EQ(label->grab().toImage().pixelColor(99, 15), ToQColor(clBtnFace));

    // A white field with black digits.
    const QImage field = edit->grab().toImage();
    EXPECT_EQ(field.pixelColor(field.width() - 6, field.height() / 2), ToQColor(clWindow));
    EXPECT_LT(LightnessRange(*edit).first, 80) << "edit text is not dark";

    const auto [buttonDark, buttonLight] = LightnessRange(*button);
    EXPECT_LT(buttonDark, 80) << "button text is not dark";
    EXPECT_GT(buttonLight, 180) << "button face is dark";
}

} // namespace
