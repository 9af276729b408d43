#include "testing/ScriptedPrompts.h"
#include <gtest/gtest.h>

#include "tests/support/DarkBevelStyle.h"
#include "tests/support/DarkDesktop.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <utility>

#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "platform/SuitePalette.h"
#include "platform/TColor.h"
#include "single/TForm1.h"
#include "stdctrls/TRxSpinEdit.h"

namespace {

// The window as the program shows it on a dark desktop: dark texts on the
// button face, white fields, light buttons.
TEST(BeamspotOnADarkDesktop, KeepsDarkTextsOnLightControls)
{
    ApplicationPaletteScope desktop(DarkDesktop());
    ScriptedPrompts prompts;
    NoFormPrinter printer;
    {
        // Without the suite's palette the desktop's light texts show: the
        // fixture is dark enough to matter.
        TForm1 plain(prompts, printer);
        plain.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
        ASSERT_GT(LightnessRange(*plain.Label4).first, 150) << "the dark desktop did not reach the label";
    }

    ApplySuitePalette();
    TForm1 form(prompts, printer);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const struct {
        const char *name;
        QWidget *widget;
    } texts[] = {{"Channels label", form.Label4},
                 {"Height label", form.Label1},
                 {"Channels box", form.RxSpinEdit_Channels},
                 {"Height box", form.RxSpinEdit_Height},
                 {"Print button", form.Button_Print}};
    for (const auto &t : texts)
        ExpectDarkTextOnLight(*t.widget, t.name);
    const QImage label = form.Label4->grab().toImage();
    EXPECT_EQ(label.pixelColor(label.width() - 1, label.height() - 1), ToQColor(clBtnFace));
    const QImage box = form.RxSpinEdit_Height->grab().toImage();
    EXPECT_EQ(box.pixelColor(box.width() / 2, box.height() - 4), ToQColor(clWindow)) << "the field is not white";
}

// A forced style that paints its own dark bevels: the suite's look puts a
// style in that draws its palette, and every text reads dark on light.
TEST(BeamspotUnderADarkStyle, KeepsDarkTextsOnLightControls)
{
    ApplicationPaletteScope desktop(DarkDesktop());
    ApplicationStyleScope forced(new DarkBevelStyle);
    ASSERT_TRUE(ApplySuiteLook());
    ScriptedPrompts prompts;
    NoFormPrinter printer;
    TForm1 form(prompts, printer);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const auto &[name, widget] : {std::pair<const char *, QWidget *>{"Print button", form.Button_Print},
                                       {"Height box", form.RxSpinEdit_Height}})
        ExpectDarkTextOnLight(*widget, name);
}

} // namespace
