/*
 * Checks that the main window's labels, boxes and buttons keep dark text on a light ground when
 * the application starts from a dark palette. One test first shows that the dark palette reaches
 * an untouched form, then applies the suite's palette; the other also forces a style that paints
 * dark and applies the whole suite look. Both put the suite's colours in before they build the
 * form they judge.
 */
#include "testing/ScriptedPrompts.h"
#include <gtest/gtest.h>

#include "tests/support/DarkBevelStyle.h"
#include "tests/support/DarkDesktop.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "platform/SuitePalette.h"
#include "platform/TColor.h"
#include "room/CoverageView.h"
#include "room/DelaysView.h"
#include "room/RoomState.h"
#include "room/TForm1.h"
#include "stdctrls/TRxSpinEdit.h"

namespace {

// The main window as the program shows it on a dark desktop.
TEST(RoomspanOnADarkDesktop, KeepsDarkTextsOnLightControls)
{
    // Set before the forms are built, since the first form below has to come up in the dark
    // colours.
    ApplicationPaletteScope desktop(DarkDesktop());
    RoomState room;
    ScriptedPrompts prompts;
    NoFormPrinter printer;
    {
        // Without the suite's palette the desktop's light texts show.
        TForm1 plain(room, prompts, printer);
        plain.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
        // The control for the rest of the test: without it the checks below could pass on a
        // desktop that was light all along.
        ASSERT_GT(LightnessRange(*plain.Label_Channels).first, 150) << "the dark desktop did not reach the label";
    }

    ApplySuitePalette();
    TForm1 form(room, prompts, printer);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const struct {
        const char *name;
        QWidget *widget;
    } texts[] = {{"Channels label", form.Label_Channels},
                 {"Room Length label", form.Label_Length},
                 {"Channels box", form.RxSpinEdit_Channels},
                 {"Room Height box", form.RxSpinEdit_Height},
                 {"Setup button", form.Button_Setup}};
    for (const auto &t : texts)
        ExpectDarkTextOnLight(*t.widget, t.name);
    // Samples one pixel in the middle column, four rows above the bottom edge: in a box 24 pixels
    // high that is row 20.
    const QImage box = form.RxSpinEdit_Length->grab().toImage();
    EXPECT_EQ(box.pixelColor(box.width() / 2, box.height() - 4), ToQColor(clWindow)) << "the field is not white";
}

// A forced style that paints its own dark bevels: the suite's look puts a
// style in that draws its palette, and every text reads dark on light.
TEST(RoomspanUnderADarkStyle, KeepsDarkTextsOnLightControls)
{
    ApplicationPaletteScope desktop(DarkDesktop());
    ApplicationStyleScope forced(new DarkBevelStyle);
    // Has to succeed before the form is built, or the form would be judged in the forced dark
    // style.
    ASSERT_TRUE(ApplySuiteLook());
    RoomState room;
    ScriptedPrompts prompts;
    NoFormPrinter printer;
    TForm1 form(room, prompts, printer);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const struct {
        const char *name;
        QWidget *widget;
    } texts[] = {{"Setup button", form.Button_Setup},
                 {"Save to bmp button", form.Button_SaveAs},
                 {"Channels box", form.RxSpinEdit_Channels},
                 {"Cabling button", form.Delays->Button_Cabling},
                 {"Report button", form.Coverage->Button_Report},
                 {"Coverage switch", form.Coverage->CheckBox_Coverage}};
    for (const auto &t : texts)
        ExpectDarkTextOnLight(*t.widget, t.name);
}

} // namespace
