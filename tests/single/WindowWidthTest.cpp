#include "testing/PdfFormPrinter.h"
#include "testing/ScriptedPrompts.h"
#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "single/TForm1.h"

namespace {

// Close follows the right edge: however narrow the window is made, it
// stays right of Save to bmp; at the design's width nothing moves.
TEST(SingleWindowWidth, CloseNeverCoversSaveToBmp)
{
    ScriptedPrompts prompts;
    PdfFormPrinter printer{QString()};
    TForm1 form(prompts, printer);
    form.show(); // a hidden window hears of its size only when shown
    const QRect closeAtDesign = form.Button_Close->geometry();
    for (const int width : {form.width(), 800, 700, 400, 100}) {
        SCOPED_TRACE(width);
        form.resize(width, form.height());
        EXPECT_GT(form.Button_Close->x(), form.Button_Save->geometry().right());
        EXPECT_LE(form.Button_Close->geometry().right(), form.width());
    }
    form.resize(TForm1::DesignClientWidth, form.height());
    EXPECT_EQ(form.Button_Close->geometry(), closeAtDesign);
}

} // namespace
