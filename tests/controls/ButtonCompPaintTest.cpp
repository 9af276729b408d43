/*
 * Paints buttons into images and compares single pixels, colour counts and bounding boxes with
 * expected values, many of them computed with the same colour helpers the tests include.
 * SystemScope chooses the reported system code: with osWinxp and osWin2k the painted face is kept
 * and read through Face(), while with osUnknown it is painted anew, so those tests read the
 * grabbed image. The tests grab a button before they read its face or its text and picture
 * rectangles, so the values belong to the latest settings. The step count and the placement of
 * text and picture are also tested as plain functions, without a widget.
 */
#include <gtest/gtest.h>

#include <limits>

#include "controls/ButtonFace.h"
#include "controls/Overlays.h"
#include "controls/TButtonComp.h"
#include "tests/controls/ControlsTestSupport.h"

using namespace testing_controls;

namespace {

constexpr QRgb CappedBlue = 0xFF0000FBu; // clBlue with its channel capped at 251

// The face colour of a button with default settings, so it marks the interior in the tests below.
const TColorParts Grey{225, 225, 225};

// Ring i of a bevel bw wide, from the edge colour toward the background.
TColorParts Ring(const TColorParts &edge, const TColorParts &base, int i, int bw)
{
    // i runs from 0 beside the frame to bw - 1 beside the interior. The frame takes pixel 0, so
    // with a frame of 1 ring i lies at coordinate 1 + i from the left or top.
    return BlendColor(edge, base, i, bw);
}

// The Calculate button of the delay calculator, on a parent of the window's colour.
TButtonComp *CalculateButton(QWidget &parent)
{
    // The parent owns the button. The first colour and text belong to the up state and the second
    // to the down state; both texts are equal, so a difference in the text's position comes from
    // the state alone.
    auto *b = new TButtonComp(&parent);
    b->setGeometry(10, 10, 105, 233);
    b->SetShape(TButtonShape::shRoundRect);
    b->SetXCorner(30);
    b->SetYCorner(30);
    b->SetBorderWidth1(10);
    b->SetBackColor1(clBtnFace);
    b->SetBackColor2(clLime);
    b->SetFrameColor(clBackground);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(19);
    b->setFont(font);
    b->SetText1(QStringLiteral("Calculate\rDelay\rSwitch"));
    b->SetText2(QStringLiteral("Calculate\rDelay\rSwitch"));
    return b;
}

// Columns 0 to 4 are red and 5 to 9 white. The bottom-left pixel is therefore red, which decides
// the colour left out when the picture is made see-through.
TBitmap HalfRedHalfWhite()
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    }
    return TBitmap(image);
}

} // namespace

// The expected values for a rounded rectangle follow the larger corner: corners 10 and 50 give 50.
// Size limits it, as corners of 30 on a 20 by 20 button give 18, and the result stays at 2 for a
// corner of 1. The 50 by 50 oval gives half its size, 25, while the 105 by 233 oval and rectangle
// both give 80.
TEST(GradientSteps, Cases)
{
    struct Case {
        int w, h;
        TButtonShape shape;
        int xc, yc, steps;
    };
    for (const Case &c :
         {Case{105, 233, TButtonShape::shRoundRect, 30, 30, 30}, Case{20, 20, TButtonShape::shRoundRect, 30, 30, 18},
          Case{105, 233, TButtonShape::shRectangle, 30, 30, 80}, Case{105, 233, TButtonShape::shOval, 30, 30, 80},
          Case{50, 50, TButtonShape::shOval, 0, 0, 25}, Case{105, 233, TButtonShape::shRoundRect, 0, 1, 2},
          Case{105, 233, TButtonShape::shRoundRect, 10, 50, 50}}) {
        EXPECT_EQ(GradientSteps(c.w, c.h, c.shape, c.xc, c.yc), c.steps) << c.w << "x" << c.h;
    }
}

TEST(ButtonLook, NewButtonIsAGreyRectangleWithTopAndBottomBevels)
{
    SystemScope system(osWinxp);
    TButtonComp b;
    b.grab();
    // Held by value because it is compared again at the end of the test, after the button has
    // switched to a code where it keeps no face.
    const QImage face = b.Face();
    ASSERT_EQ(face.size(), QSize(80, 40));
    for (QPoint p : {QPoint(0, 0), QPoint(79, 39), QPoint(0, 20), QPoint(79, 20), QPoint(40, 0), QPoint(40, 39)})
        EXPECT_EQ(face.pixel(p), qRgb(0, 0, 0)) << "frame at " << p.x() << "," << p.y();
    const TColorParts light = EdgeColor(Grey, true, 75);
    const TColorParts dark = EdgeColor(Grey, false, 75);
    // Six rings at the top take rows 1 to 6 and six at the bottom rows 38 down to 33. Columns 1
    // and 78 lie right beside the frame, so the bevels must run the full inner width.
    for (int i = 0; i < 6; ++i) {
        for (int x : {1, 40, 78}) {
            EXPECT_EQ(face.pixel(x, 1 + i), Rgb(Ring(light, Grey, i, 6))) << "top ring " << i << " at " << x;
            EXPECT_EQ(face.pixel(x, 38 - i), Rgb(Ring(dark, Grey, i, 6))) << "bottom ring " << i << " at " << x;
        }
    }
    EXPECT_EQ(face.pixel(1, 1), qRgb(245, 245, 245));
    EXPECT_EQ(face.pixel(1, 38), qRgb(78, 78, 78));
    // No side bevels: the interior reaches the frame on the left and right.
    for (int y : {7, 20, 32}) {
        EXPECT_EQ(face.pixel(1, y), qRgb(225, 225, 225)) << y;
        EXPECT_EQ(face.pixel(78, y), qRgb(225, 225, 225)) << y;
    }
    // Centred blue text.
    const QRect text = BoxOf(face, CappedBlue);
    ASSERT_FALSE(text.isEmpty());
    // A box centred in 80 columns has left + right = 79, so a difference of 3 means at most 1.5
    // pixels off centre. The slack is there because the inked glyphs need not fill the text
    // rectangle, whose exact place is checked below.
    EXPECT_LE(std::abs(text.left() + text.right() - 79), 3);
    EXPECT_LE(std::abs(text.top() + text.bottom() - 39), 5);
    EXPECT_EQ(b.TextRect().Left, (80 - b.TextRect().Width()) / 2);
    EXPECT_EQ(b.TextRect().Top, (40 - b.TextRect().Height()) / 2);

    // Below code 5 the same look is drawn, only not kept.
    SetReportedOSVersion(osUnknown);
    b.SetText1(b.Text1());
    const QImage grabbed = GrabArgb(b);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(grabbed.pixel(x, y), face.pixel(x, y)) << x << "," << y;
    }
}

// Row 116 and column 52 are the middle lines of the 105 by 233 button. The samples lie there so
// that the rounded corners, 30 across, do not disturb the straight rings.
TEST(ButtonLook, CalculateButtonUpAndHeldDown)
{
    FakeClock clock;
    QWidget parent;
    parent.resize(125, 253);
    TButtonComp *b = CalculateButton(parent);
    const TColorParts face = SplitRGB(ColorToRGB(clBtnFace));
    const TColorParts lime{0, 251, 0};

    const QImage up = GrabArgb(*b);
    EXPECT_EQ(qAlpha(up.pixel(0, 0)), 0) << "outside the rounded corner the parent shows";
    EXPECT_EQ(up.pixel(0, 116), Rgb(clBackground)) << "frame";
    // Code 0: every ring is its dark colour all around, easing into the face colour.
    const TColorParts darkUp = EdgeColor(face, false, 75);
    // The rings fill columns 1 to 10 on the left and 103 down to 94 on the right, so the interior
    // begins at 11 and ends at 93.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(up.pixel(1 + i, 116), Rgb(Ring(darkUp, face, i, 10))) << "left ring " << i;
        EXPECT_EQ(up.pixel(103 - i, 116), Rgb(Ring(darkUp, face, i, 10))) << "right ring " << i;
        EXPECT_EQ(up.pixel(52, 1 + i), Rgb(Ring(darkUp, face, i, 10))) << "top ring " << i;
    }
    EXPECT_EQ(up.pixel(11, 116), Rgb(face));
    EXPECT_EQ(up.pixel(93, 116), Rgb(face));
    const QRect textUp = BoxOf(up, CappedBlue);
    ASSERT_FALSE(textUp.isEmpty());

    Press(*b);
    ASSERT_TRUE(b->IsDown());
    const QImage down = GrabArgb(*b);
    const TColorParts lightDown = EdgeColor(lime, true, 75);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(down.pixel(1 + i, 116), Rgb(Ring(lightDown, lime, i, 5))) << "down ring " << i;
    EXPECT_EQ(down.pixel(6, 116), Rgb(lime)) << "the down border is 5 pixels";
    EXPECT_EQ(down.pixel(52, 20), Rgb(lime));
    // Both states have the same text and font, so the box may only move, not change size. A side
    // shift would need side bevels from a border scale, as the text layout cases show.
    EXPECT_EQ(BoxOf(down, CappedBlue), textUp.translated(0, 2)) << "text 2 pixels lower, not further right";

    Release(*b);
    EXPECT_FALSE(b->IsDown());
    const QImage again = GrabArgb(*b);
    EXPECT_EQ(again.pixel(11, 116), Rgb(face));
    // Column 10 holds ring 9 of 10 again, so the release brought back the wide border and not just
    // the colour.
    EXPECT_EQ(again.pixel(10, 116), Rgb(Ring(darkUp, face, 9, 10)));
}

// Mode 1 keeps the gradient in 32 bits and mode 0 in 16 bits. The 16-bit image rounds each colour
// to 5, 6 and 5 bits, so the expected colours must go through the same rounding before they can
// match.
TEST(ButtonLook, GradientRingsOnCodesFiveToSeven)
{
    for (std::uint8_t mode : {std::uint8_t(0), std::uint8_t(1)}) {
        SystemScope system(osWin2k, mode);
        QWidget parent;
        TButtonComp *b = CalculateButton(parent);
        b->grab();
        const QImage &face = b->Face();
        ASSERT_FALSE(face.isNull());
        EXPECT_EQ(GradientImage().format(), mode == 1 ? QImage::Format_RGB32 : QImage::Format_RGB16);
        EXPECT_EQ(GradientImage().size(), QSize(105, 233));

        const TColorParts base = SplitRGB(ColorToRGB(clBtnFace));
        // The two ends of the gradient are the light and the dark colour of ring 0. The 30 in the
        // blends below is the step count for this size and these corners, the first case of the
        // GradientSteps test.
        const TColorParts cA = Ring(EdgeColor(base, true, 75), base, 0, 10);
        const TColorParts cB = Ring(EdgeColor(base, false, 75), base, 0, 10);
        const auto stored = [mode](QRgb c) { return mode == 1 ? c : Through565(c); };
        // Light on the top-left, dark on the bottom-right of the outer ring.
        EXPECT_EQ(face.pixel(1, 116), stored(Rgb(BlendColor(cA, cB, 0, 30)))) << int(mode);
        EXPECT_EQ(face.pixel(52, 1), stored(Rgb(BlendColor(cA, cB, 0, 30)))) << int(mode);
        EXPECT_EQ(face.pixel(103, 116), stored(Rgb(cB))) << int(mode);
        EXPECT_EQ(face.pixel(52, 231), stored(Rgb(cB))) << int(mode);
    }
}

TEST(ButtonLook, TransParentShowsOnlyFramePictureAndText)
{
    SystemScope system(osWinxp);
    TButtonComp b;
    b.SetTransParent(true);
    b.SetBitmap1(HalfRedHalfWhite());
    const QImage image = GrabArgb(b);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(40, 1)), 0) << "no bevel ring";
    EXPECT_EQ(qAlpha(image.pixel(20, 38)), 0);
    EXPECT_EQ(qAlpha(image.pixel(3, 20)), 0) << "no interior";
    EXPECT_GT(CountColor(image, CappedBlue), 0) << "the text";
    // The picture sits 1 pixel (the frame) above the bottom: no bevel inset.
    EXPECT_EQ(b.PictureRect(), (TRect{35, 29, 45, 39}));
    // Column 36 is the picture's second column, in the red half, and 255 comes out as the capped
    // 251.
    EXPECT_EQ(image.pixel(36, 35), qRgb(251, 0, 0));
}

TEST(ButtonLook, PictureKeepsNoSeeThroughWhite)
{
    SystemScope system(osWinxp);
    TButtonComp b;
    b.SetBitmap1(HalfRedHalfWhite());
    b.SetText1(QString());
    b.grab();
    // Bottom-centred, inset by the frame and min(5, BorderWidth1).
    EXPECT_EQ(b.PictureRect(), (TRect{35, 24, 45, 34}));
    // Columns 42 and 36 are the picture's columns 7 and 1, so the first samples the white half and
    // the second the red half.
    EXPECT_EQ(b.Face().pixel(42, 30), qRgb(251, 251, 251));
    EXPECT_EQ(b.Face().pixel(36, 30), qRgb(251, 0, 0));

    // A see-through picture leaves out the colour of its bottom-left pixel.
    b.SetBitmapTransParent(true);
    b.grab();
    // Red is the colour of the bottom-left pixel, so the grey interior shows there while white
    // stays.
    EXPECT_EQ(b.Face().pixel(36, 30), qRgb(225, 225, 225));
    EXPECT_EQ(b.Face().pixel(42, 30), qRgb(251, 251, 251));
}

TEST(ButtonLook, StretchedPictureFollowsEveryChangeOfPictureOrSize)
{
    // The stretched picture is kept between paints; it must never outlive
    // the picture or the size it was made for.
    SystemScope system(osUnknown); // every paint rebuilds the face
    TButtonComp b;
    b.SetText1(QString());
    const auto filled = [](QRgb color) {
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(color);
        return TBitmap(image);
    };
    const auto centre = [&b] {
        const QImage shown = GrabArgb(b);
        // Taken after the grab, so that the rectangle belongs to the picture just painted.
        const TRect r = b.PictureRect();
        // Forces the alpha to opaque so that the value can be compared with qRgb, which always
        // gives alpha 255.
        return shown.pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2) | 0xFF000000u;
    };
    // The channels used here are 200, under the cap of 251, so the colours come through unchanged.
    b.SetBitmap1(filled(qRgb(200, 0, 0)));
    EXPECT_EQ(centre(), qRgb(200, 0, 0));
    EXPECT_EQ(centre(), qRgb(200, 0, 0)) << "a repaint";
    b.SetBitmap1(filled(qRgb(0, 0, 200)));
    EXPECT_EQ(centre(), qRgb(0, 0, 200)) << "another picture of the same size";
    b.SetBitmapWidth(4);
    // The picture has one colour, so this pixel cannot show the new size; the width of the
    // rectangle does that.
    EXPECT_EQ(centre(), qRgb(0, 0, 200));
    EXPECT_EQ(b.PictureRect().Width(), 4) << "stretched to the new size";
    b.SetIsDown(true);
    // The size and the first picture are left alone, so a stretched picture kept for the up state
    // must neither be shown here nor be lost when the button comes up again.
    b.SetBitmap2(filled(qRgb(0, 200, 0)));
    EXPECT_EQ(centre(), qRgb(0, 200, 0)) << "each state its own picture";
    b.SetIsDown(false);
    EXPECT_EQ(centre(), qRgb(0, 0, 200));
}

TEST(ButtonLook, PicturePlacement)
{
    TPictureInput in;
    in.Width = 80;
    in.Height = 40;
    in.PictureWidth = 10;
    in.PictureHeight = 8;
    struct Case {
        THAlign h;
        TVAlign v;
        int left, top;
        TRect expected;
    };
    // A shaded button insets the picture by 6 on each side, so the inside runs from 6 to 74 and
    // from 6 to 34. Right gives 74 - 10 = 64 and centre (40 - 8) / 2 = 16. Custom offsets count
    // from the inset: -2 puts the top at 4 and the bottom at 12, and the top is then cut to 6. An
    // offset of 70 puts the left at 76, past the inside, which leaves an empty width and not a
    // negative one.
    for (const Case &c : {Case{THAlign::haLeft, TVAlign::vaTop, 0, 0, {6, 6, 16, 14}},
                          Case{THAlign::haRight, TVAlign::vaCenter, 0, 0, {64, 16, 74, 24}},
                          Case{THAlign::haCustom, TVAlign::vaCustom, 3, -2, {9, 6, 19, 12}},
                          // A picture larger than the inside is limited to it.
                          Case{THAlign::haCustom, TVAlign::vaBottom, 70, 0, {76, 26, 76, 34}}}) {
        in.HAlign = c.h;
        in.VAlign = c.v;
        in.Left = c.left;
        in.Top = c.top;
        EXPECT_EQ(PlacePicture(in), c.expected) << int(c.h) << "," << int(c.v);
    }
    // The offset of 70 from the last case is still set; left alignment must ignore it.
    in.BorderStyle = TButtonBorderStyle::bs2D;
    in.HAlign = THAlign::haLeft;
    in.VAlign = TVAlign::vaTop;
    EXPECT_EQ(PlacePicture(in), (TRect{1, 1, 11, 9})) << "a flat button insets by the frame only";
}

TEST(ButtonLook, DisabledTextIsDrawnTwice)
{
    SystemScope system(osWinxp);
    TButtonComp b;
    b.SetText1(QStringLiteral("Off"));
    b.setEnabled(false);
    b.grab();
    const QImage &face = b.Face();
    const QRgb silver = qRgb(192, 192, 192);
    const QRgb dark = qRgb(96, 96, 96);
    EXPECT_EQ(CountColor(face, CappedBlue), 0);
    EXPECT_GT(CountColor(face, dark), 0);
    EXPECT_GT(CountColor(face, silver), 0);
    // Silver lies one pixel right and down of the dark text, wherever the dark text does not cover it.
    for (int y = 0; y + 1 < 40; ++y) {
        for (int x = 0; x + 1 < 80; ++x) {
            if (face.pixel(x, y) == dark) {
                const QRgb below = face.pixel(x + 1, y + 1);
                EXPECT_TRUE(below == silver || below == dark) << x << "," << y;
            }
        }
    }
    // Only the bottom-right corner is compared. There the silver reaches past the dark text and
    // cannot be covered, while at the top and left dark pixels may hide it.
    EXPECT_EQ(BoxOf(face, silver).bottomRight(), BoxOf(face, dark).bottomRight() + QPoint(1, 1));
}

TEST(ButtonLook, TextLayout)
{
    TTextInput in;
    in.Width = 80;
    in.Height = 40;
    struct Case {
        THAlign h;
        TVAlign v;
        bool down, same;
        TButtonShape shape;
        float scale;
        TRect rect;
    };
    // Shaded, frame 1, BorderWidth1 6: the text inset is 1 + 1 + 5 = 7.
    for (const Case &c :
         {Case{THAlign::haLeft, TVAlign::vaTop, false, false, TButtonShape::shRectangle, 0, {7, 7, 27, 17}},
          Case{THAlign::haCustom, TVAlign::vaCustom, false, false, TButtonShape::shRectangle, 0, {7, 7, 27, 17}},
          Case{THAlign::haCenter, TVAlign::vaCenter, false, false, TButtonShape::shRectangle, 0, {30, 15, 50, 25}},
          Case{THAlign::haRight, TVAlign::vaBottom, false, false, TButtonShape::shRectangle, 0, {52, 22, 72, 32}},
          Case{THAlign::haCenter, TVAlign::vaCenter, true, false, TButtonShape::shRectangle, 0, {30, 17, 50, 27}},
          Case{THAlign::haCenter, TVAlign::vaCenter, true, false, TButtonShape::shRectangle, 0.5f, {32, 17, 52, 27}},
          Case{THAlign::haCenter, TVAlign::vaCenter, true, true, TButtonShape::shRectangle, 0.5f, {30, 15, 50, 25}},
          Case{THAlign::haCenter, TVAlign::vaCenter, true, true, TButtonShape::shOval, 0, {30, 17, 50, 27}}}) {
        // The text is 20 by 10. Left and top start at 7, but right and bottom end one pixel
        // further in, at 72 and 32. Centred gives (80 - 20) / 2 = 30 and (40 - 10) / 2 = 15. A
        // down button moves the text 2 down, and with a border scale of 0.5 also 2 to the right.
        // SameSetup cancels the shift for that rectangle, but the oval still moves 2 down.
        in.Horz = c.h;
        in.Vert = c.v;
        in.IsDown = c.down;
        in.SameSetup = c.same;
        in.Shape = c.shape;
        in.BorderScale = c.scale;
        const TTextLayout layout = LayoutText(in, 20, 10);
        EXPECT_EQ(layout.TextRect, c.rect) << int(c.h) << "," << int(c.v) << " down " << c.down;
        EXPECT_EQ(layout.ClipRect, c.rect) << "a small text is not clipped";
    }
}

TEST(ButtonLook, LargeTextIsClippedInsideTheFrame)
{
    TTextInput in;
    in.Width = 80;
    in.Height = 40;
    in.FrameWidth = 3;
    const TTextLayout layout = LayoutText(in, 200, 100);
    // One pixel inside the frame on the left and top, two on the right and bottom; the bevel does not count.
    EXPECT_EQ(layout.ClipRect, (TRect{4, 4, 75, 35}));
    // The text rectangle keeps its full size and stays centred, so it starts at (80 - 200) / 2 =
    // -60 and (40 - 100) / 2 = -30. Only the clip limits what is seen.
    EXPECT_EQ(layout.TextRect, (TRect{-60, -30, 140, 70}));
    in.IsDown = true;
    // The clip moves down 2 pixels along with the text.
    EXPECT_EQ(LayoutText(in, 200, 100).ClipRect, (TRect{4, 6, 75, 37}));
    // With a frame of 3 the limits would cross: the left is 3 + 1 = 4 and the right 5 - 3 - 2 = 0.
    // The clip must then become empty and not inverted.
    in.Width = 5;
    in.Height = 5;
    const TRect tiny = LayoutText(in, 200, 100).ClipRect;
    EXPECT_GE(tiny.Right, tiny.Left);
    EXPECT_GE(tiny.Bottom, tiny.Top);

    SystemScope system(osWinxp);
    TButtonComp b;
    b.SetFrameWidth(3);
    b.SetTextColor1(clRed);
    b.SetFontColor(clRed);
    QFont big(QStringLiteral("Tahoma"));
    big.setPixelSize(40);
    big.setBold(true);
    b.setFont(big);
    b.SetText1(QStringLiteral("WMWMWMWM\rMWMWMWMW\rWMWMWMWM"));
    b.grab();
    EXPECT_EQ(b.TextClipRect(), (TRect{4, 4, 75, 35}));
    const QRect red = BoxOf(b.Face(), qRgb(251, 0, 0));
    ASSERT_FALSE(red.isEmpty());
    EXPECT_GE(red.left(), 4);
    EXPECT_GE(red.top(), 4);
    // The right and bottom of the clip are exclusive, so 75 and 35 allow ink up to column 74 and
    // row 34.
    EXPECT_LE(red.right(), 74);
    EXPECT_LE(red.bottom(), 34);
    // The text covers the bevel rows, which lie inside the clip.
    EXPECT_LT(red.top(), 3 + 6);
}

// The scale is the ratio of side bevels to top and bottom bevels. The larger pair keeps the full
// BorderWidth1 and the other is reduced, so neither grows beyond 6.
TEST(ButtonLook, RectangleBevelsFollowTheBorderScale)
{
    SystemScope system(osWinxp);
    const TColorParts light = EdgeColor(Grey, true, 75);
    const TColorParts dark = EdgeColor(Grey, false, 75);
    {
        // Scale 2: left and right bevels 6 thick, top and bottom round(6 / 2) = 3.
        TButtonComp b;
        b.SetText1(QString());
        b.SetBorderScale(2);
        b.grab();
        const QImage &face = b.Face();
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(face.pixel(1 + i, 20), Rgb(Ring(light, Grey, i, 6))) << "left " << i;
            EXPECT_EQ(face.pixel(78 - i, 20), Rgb(Ring(dark, Grey, i, 6))) << "right " << i;
        }
        EXPECT_EQ(face.pixel(7, 20), qRgb(225, 225, 225));
        // Three rows of bevel are rows 1 to 3 at the top and 36 to 38 at the bottom, so rows 4 and
        // 35 are the first interior ones.
        EXPECT_NE(face.pixel(40, 3), qRgb(225, 225, 225));
        EXPECT_EQ(face.pixel(40, 4), qRgb(225, 225, 225));
        EXPECT_EQ(face.pixel(40, 35), qRgb(225, 225, 225));
        EXPECT_NE(face.pixel(40, 36), qRgb(225, 225, 225));
    }
    {
        // Scale 0.5: top and bottom 6 thick, left and right round(6 * 0.5) = 3.
        TButtonComp b;
        b.SetText1(QString());
        b.SetBorderScale(0.5f);
        b.grab();
        const QImage &face = b.Face();
        // Here the sides are the thin pair: columns 1 to 3 and 76 to 78.
        EXPECT_NE(face.pixel(3, 20), qRgb(225, 225, 225));
        EXPECT_EQ(face.pixel(4, 20), qRgb(225, 225, 225));
        EXPECT_EQ(face.pixel(75, 20), qRgb(225, 225, 225));
        EXPECT_NE(face.pixel(76, 20), qRgb(225, 225, 225));
        // Row 6 holds ring 5 of 6, so the top bevel still eases over the full width.
        EXPECT_EQ(face.pixel(40, 6), Rgb(Ring(light, Grey, 5, 6)));
        EXPECT_EQ(face.pixel(40, 7), qRgb(225, 225, 225));
    }
}

TEST(ButtonLook, ThreeDAndFlatBorders)
{
    SystemScope system(osWinxp);
    TButtonComp b;
    b.SetText1(QString());
    b.SetBorderStyle(TButtonBorderStyle::bs3D);
    b.grab();
    const TColorParts a0 = Ring(EdgeColor(Grey, true, 75), Grey, 0, 6);
    const TColorParts b0 = Ring(EdgeColor(Grey, false, 75), Grey, 0, 6);
    // A shaded bevel would change colour from row to row; this style uses the colour of ring 0 for
    // all six. Rows 1 to 6 mirror to 38 to 33.
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(b.Face().pixel(40, row), Rgb(a0)) << "one ring covers the whole bevel, row " << row;
        EXPECT_EQ(b.Face().pixel(40, 39 - row), Rgb(b0)) << row;
    }
    b.SetBorderStyle(TButtonBorderStyle::bs2D);
    b.grab();
    // Without a bevel the interior starts directly beside the frame, which is still drawn.
    EXPECT_EQ(b.Face().pixel(40, 1), qRgb(225, 225, 225));
    EXPECT_EQ(b.Face().pixel(40, 38), qRgb(225, 225, 225));
    EXPECT_EQ(b.Face().pixel(0, 0), qRgb(0, 0, 0));
}

TEST(ButtonLook, OvalIsSeeThroughOutsideItsShape)
{
    SystemScope system(osUnknown);
    TButtonComp b;
    b.SetShape(TButtonShape::shOval);
    b.SetText1(QString());
    const QImage image = GrabArgb(b);
    for (QPoint corner : {QPoint(0, 0), QPoint(79, 0), QPoint(0, 39), QPoint(79, 39)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
    // The oval touches the edges of the button at the middle of each side, so the frame is found
    // there although the corners are see-through.
    EXPECT_EQ(image.pixel(0, 20), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(40, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(40, 20), qRgb(225, 225, 225));
}

TEST(ButtonLook, Overlays)
{
    SystemScope system(osWinxp, 1);
    QWidget parent;
    auto *b = new TButtonComp(&parent);
    b->move(30, 20);
    b->SetText1(QString());
    b->ControlNumber = 42;
    b->FeedbackAddress = 7;
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(qRgb(0, 255, 0));
    // The button gets a plain pointer to this local list, which in turn points to the page, so
    // both must live through every grab.
    TLinkedPages pages{{&page, 100}};
    b->LinkedPages = &pages;
    // Baseline for the counts below. Painted face colours are capped at 251, so pure white can
    // only come from an overlay.
    EXPECT_EQ(CountColor(GrabArgb(*b), qRgb(255, 255, 255)), 0);

    b->SetShowNumbers(true);
    const QImage numbers = GrabArgb(*b);
    const QRect right(50, 20, 28, 18);
    const QRect left(2, 20, 28, 18);
    EXPECT_GT(CountColor(numbers, qRgb(255, 255, 255), right), 0) << "number cell on white";
    EXPECT_GT(CountColor(numbers, qRgb(0, 0, 255), right), 0) << "number in blue";
    EXPECT_GT(CountColor(numbers, qRgb(0, 0, 255), left), 0) << "feedback address in mode 1";
    // The cell was measured inside the button. The page has the coordinates of the parent, so the
    // cell is moved by the button's position, 30 and 20.
    EXPECT_GT(CountColor(page, qRgb(255, 255, 255), right.translated(30, 20)), 0) << "repeated on the linked page";
    EXPECT_EQ(CountColor(page, qRgb(255, 255, 255), QRect(0, 0, 30, 100)), 0);

    // The numbers are switched off first so that the pixels checked next can only come from the
    // lock mark.
    b->SetShowNumbers(false);
    b->PositionLocked = true;
    b->ShowLockMark = true;
    const QImage locked = GrabArgb(*b);
    EXPECT_EQ(locked.pixel(37, 25), qRgb(0, 0, 0)) << "padlock body";
    EXPECT_EQ(locked.pixel(35, 25), qRgb(255, 255, 255)) << "its white outline";
}

// With an offset of 100 the control number 42 appears as 142 and feedback 7 as 107. An offset of
// -40 turns 42 into 2, while a number of 0 stays 0 and does not become -40.
TEST(ButtonLook, LinkedPagesShowTheNumbersRaisedByTheirOffset)
{
    // Each page gets the numbers at the button's place, raised by its offset
    // unless the number is 0.
    struct Case {
        const char *label;
        int control;
        int feedback;
        int offset;
        int shownControl;
        int shownFeedback;
    };
    const Case cases[] = {
        {"both raised", 42, 7, 100, 142, 107},
        {"zero stays zero", 0, 7, 100, 0, 107},
        {"negative offset", 42, 0, -40, 2, 0},
    };
    SystemScope system(osWinxp, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QWidget parent;
        auto *b = new TButtonComp(&parent);
        b->move(30, 20);
        b->ControlNumber = c.control;
        b->FeedbackAddress = c.feedback;
        QImage page(200, 100, QImage::Format_RGB32);
        page.fill(qRgb(0, 255, 0));
        // Copied before the grab. The painting changes only the page, and the expected image
        // starts from this clean copy.
        QImage blank = page;
        TLinkedPages pages{{&page, c.offset}};
        b->LinkedPages = &pages;
        b->SetShowNumbers(true);
        // The image is not needed; the grab makes the button paint, and that is what writes the
        // numbers onto the page.
        GrabArgb(*b);

        const auto drawn = [&blank](int control, int feedback) {
            QImage expected = blank;
            QPainter canvas(&expected);
            DrawNumberRight(canvas, 30, 20, 80, 40, control, clBlue, false);
            DrawNumberLeft(canvas, 30, 20, 80, 40, feedback, clBlue);
            return expected;
        };
        EXPECT_EQ(page, drawn(c.shownControl, c.shownFeedback));
        // When the offset changes neither number both drawings would be equal, so the
        // counter-check runs only for rows where at least one differs.
        if (c.shownControl != c.control || c.shownFeedback != c.feedback) {
            EXPECT_NE(page, drawn(c.control, c.feedback)) << "the page must not show the plain numbers";
        }
    }
}

TEST(ButtonLook, FocusFrameOnlyWhileShown)
{
    SystemScope system(osWinxp);
    QWidget parent;
    auto *b = new TButtonComp(&parent);
    b->SetText1(QString());
    b->SetFocused(true);
    // The button has the focus mark but the global switch is not yet set, so column 8 still shows
    // the plain interior.
    EXPECT_EQ(GrabArgb(*b).pixel(8, 20), qRgb(225, 225, 225));
    ShowFocusFrame = true;
    const QImage framed = GrabArgb(*b);
    // Inset BorderWidth1 + frame + 1 = 8: an outline at columns 8 and 71.
    for (QPoint p : {QPoint(8, 20), QPoint(71, 20), QPoint(40, 8), QPoint(40, 31)}) {
        const QRgb c = framed.pixel(p);
        EXPECT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << p.x() << "," << p.y();
    }
    // The next column is interior again, so the outline is one pixel thick.
    EXPECT_EQ(framed.pixel(9, 20), qRgb(225, 225, 225));
}

// Stored sizes and offsets can hold any int. Adding an inset or a width to the largest int would
// overflow, so the placement has to limit the values and end with an empty rectangle.
TEST(ButtonLook, ExtremeStoredValuesStillPaint)
{
    TPictureInput in;
    in.Width = 80;
    in.Height = 40;
    in.PictureWidth = std::numeric_limits<int>::max();
    in.PictureHeight = std::numeric_limits<int>::min();
    in.HAlign = THAlign::haCustom;
    in.VAlign = TVAlign::vaCenter;
    in.Left = std::numeric_limits<int>::max();
    const TRect r = PlacePicture(in);
    EXPECT_EQ(r.Width(), 0);
    EXPECT_EQ(r.Height(), 0);

    SystemScope system(osWinxp);
    TShadedShapeInput shape;
    shape.Width = 30;
    shape.Height = 20;
    shape.Shape = TButtonShape::shRoundRect;
    // The corners are far larger than the 30 by 20 image, and one is negative, so the shape must
    // come out square, with the frame reaching the corner pixel.
    shape.XCorner = 1 << 20;
    shape.YCorner = -(1 << 20);
    shape.OSVersion = osWinxp;
    QImage face(30, 20, QImage::Format_RGB32);
    PaintShadedShape(face, shape);
    EXPECT_EQ(face.pixel(15, 0), qRgb(0, 0, 0)) << "a negative corner draws square";
    EXPECT_EQ(face.pixel(0, 0), qRgb(0, 0, 0));
}
