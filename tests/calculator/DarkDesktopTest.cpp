#include "tests/support/DarkDesktop.h"
#include "tests/calculator/WindowFixture.h"
#include "tests/support/DarkBevelStyle.h"

#include "platform/SuitePalette.h"
#include "platform/TColor.h"

#include <QLabel>

namespace {

// Whether the edit's grab has a pixel of exactly this colour.
bool Shows(QWidget *widget, const QColor &colour)
{
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// The delay field keeps its black digits on white, and the labels their
// white on the blue desktop colour, whatever the desktop's theme.
TEST_F(DelaymateWindow, DelayFieldStaysBlackOnWhiteOnADarkDesktop)
{
    ApplicationPaletteScope desktop(DarkDesktop());
    // Without the suite's palette the desktop's dark field shows: the
    // fixture is dark enough to matter.
    Open();
    ASSERT_TRUE(Shows(form->Edit_CableDelayPerMeter, DarkDesktop().color(QPalette::Base)));
    form.reset();

    ApplySuitePalette();
    Open();
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("5.6"));

    QWidget *field = form->Edit_CableDelayPerMeter;
    const QImage image = field->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() - 6, image.height() / 2), ToQColor(clWindow)) << "the field is not white";
    EXPECT_LT(LightnessRange(*field).first, 80) << "no dark digits";
    EXPECT_FALSE(Shows(field, DarkDesktop().color(QPalette::Base))) << "the desktop's dark field shows through";

    EXPECT_TRUE(Shows(form->Label_CableDelayPerMeter, ToQColor(clWhite))) << "the label's white text is missing";
}

// A forced style that paints its own dark field panels: the suite's look
// puts a style in that draws its palette, and the digits read black on white.
TEST_F(DelaymateWindow, DelayFieldStaysBlackOnWhiteUnderADarkStyle)
{
    ApplicationPaletteScope desktop(DarkDesktop());
    ApplicationStyleScope forced(new DarkBevelStyle);
    ASSERT_TRUE(ApplySuiteLook());
    Open();
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("5.6"));
    ExpectDarkTextOnLight(*form->Edit_CableDelayPerMeter, "delay field");
    EXPECT_FALSE(Shows(form->Edit_CableDelayPerMeter, DarkBevelStyle::Face())) << "the style's dark panel shows";
}

} // namespace
