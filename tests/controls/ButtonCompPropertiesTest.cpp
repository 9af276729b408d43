/*
 * Checks the property setters of TButtonComp and how they act on one another, by setting values
 * and reading them back through the getters. The button keeps two looks, up (1) and down (2); the
 * caption, the font colour and the auto-sized picture follow the look that IsDown selects, and
 * SameSetup ties the two together. The later tests drive the button from outside, with accelerator
 * keys, feedback values and paints, and watch the click count, the down state and the cached face.
 * Several tests build on the state left by their earlier steps, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

#include "controls/TButtonComp.h"
#include "tests/controls/ControlsTestSupport.h"

using namespace testing_controls;

namespace {

TBitmap Picture(int w, int h, QRgb color = qRgb(10, 20, 30))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return TBitmap(image);
}

} // namespace

TEST(ButtonCompProperties, NewButton)
{
    TButtonComp b;
    EXPECT_EQ(b.size(), QSize(80, 40));
    EXPECT_FALSE(b.IsDown());
    EXPECT_FALSE(b.SameSetup());
    EXPECT_TRUE(b.Bitmap1().Empty());
    EXPECT_TRUE(b.Bitmap2().Empty());
    EXPECT_FALSE(b.BitmapTransParent());
    EXPECT_EQ(b.BitmapHAlign(), THAlign::haCenter);
    EXPECT_EQ(b.BitmapVAlign(), TVAlign::vaBottom);
    EXPECT_EQ(b.BitmapLeft(), 0);
    EXPECT_EQ(b.BitmapTop(), 0);
    EXPECT_TRUE(b.BitmapAutoSize());
    EXPECT_EQ(b.BitmapWidth(), 0);
    EXPECT_EQ(b.BitmapHeight(), 0);
    EXPECT_EQ(b.BackColor1(), RGBColor(225, 225, 225));
    EXPECT_EQ(b.BackColor2(), RGBColor(225, 225, 225));
    EXPECT_EQ(b.BorderContrast(), 75);
    EXPECT_EQ(b.BorderStyle(), TButtonBorderStyle::bsShaded);
    EXPECT_EQ(b.BorderWidth1(), 6);
    EXPECT_EQ(b.BorderWidth2(), 3);
    EXPECT_EQ(b.BorderScale(), 0.0f);
    EXPECT_EQ(b.Text1(), QStringLiteral("按钮"));
    EXPECT_EQ(b.Text2(), QStringLiteral("按钮"));
    EXPECT_EQ(b.TextColor1(), clBlue);
    EXPECT_EQ(b.TextColor2(), clBlue);
    EXPECT_EQ(b.TextHorz(), THAlign::haCenter);
    EXPECT_EQ(b.TextVert(), TVAlign::vaCenter);
    EXPECT_EQ(b.Group(), 0);
    EXPECT_FALSE(b.Lock());
    EXPECT_EQ(b.Shape(), TButtonShape::shRectangle);
    EXPECT_EQ(b.XCorner(), 30);
    EXPECT_EQ(b.YCorner(), 30);
    EXPECT_EQ(b.FrameWidth(), 1);
    EXPECT_EQ(b.FrameColor(), clBlack);
    EXPECT_FALSE(b.TransParent());
    EXPECT_FALSE(b.Cancel);
    EXPECT_EQ(b.TabOrder, -1);
    EXPECT_TRUE(b.TabStop);
    EXPECT_TRUE(b.FaceDirty());
    EXPECT_TRUE(b.SubPageLink.isEmpty());
    EXPECT_EQ(b.DeviceNumber, 0);
    EXPECT_FALSE(b.DeviceOption);
    EXPECT_EQ(b.Caption(), QStringLiteral("按钮"));
    EXPECT_EQ(b.FontColor(), clBlue);
    EXPECT_EQ(b.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(b.font().pointSize(), 9);
    // CanSetFocus holds although Qt's own focus policy is NoFocus, so the two must not be taken
    // for one setting.
    EXPECT_TRUE(b.CanSetFocus());
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(b.autoFillBackground());
}

// The up width is first clamped to 0 to 50, and the down width is then half of the clamped value,
// rounded up: 7 gives (7 + 1) / 2 = 4, while 60 becomes 50 and so gives 25, not 30. Rounding up
// keeps a width of 1 from falling to 0 in the down state.
TEST(ButtonCompProperties, BorderWidthsClampAndDeriveTheDownWidth)
{
    struct Case {
        int set, width1, width2;
    };
    for (const Case &c : {Case{7, 7, 4}, Case{10, 10, 5}, Case{60, 50, 25}, Case{-3, 0, 0}, Case{1, 1, 1},
                          Case{0, 0, 0}, Case{50, 50, 25}}) {
        TButtonComp b;
        b.SetBorderWidth1(c.set);
        EXPECT_EQ(b.BorderWidth1(), c.width1) << c.set;
        EXPECT_EQ(b.BorderWidth2(), c.width2) << c.set;
    }
}

TEST(ButtonCompProperties, ClampedSetters)
{
    TButtonComp b;
    // Width and height differ from each other and from the default 80 by 40, so a corner limit
    // taken from the wrong side or from the old size shows up: 500 must end at 105 for X and at
    // 233 for Y.
    b.resize(105, 233);
    struct Case {
        const char *name;
        int set;
        std::function<void(int)> apply;
        std::function<int()> read;
        int expected;
    };
    const Case cases[] = {
        {"XCorner above the width", 500, [&](int v) { b.SetXCorner(v); }, [&] { return b.XCorner(); }, 105},
        {"XCorner negative", -4, [&](int v) { b.SetXCorner(v); }, [&] { return b.XCorner(); }, 0},
        {"YCorner above the height", 500, [&](int v) { b.SetYCorner(v); }, [&] { return b.YCorner(); }, 233},
        {"contrast above 100", 130, [&](int v) { b.SetBorderContrast(v); }, [&] { return b.BorderContrast(); }, 100},
        {"contrast negative", -1, [&](int v) { b.SetBorderContrast(v); }, [&] { return b.BorderContrast(); }, 0},
        {"frame above 20", 21, [&](int v) { b.SetFrameWidth(v); }, [&] { return b.FrameWidth(); }, 20},
        {"frame negative", -2, [&](int v) { b.SetFrameWidth(v); }, [&] { return b.FrameWidth(); }, 0},
        {"group above 255", 300, [&](int v) { b.SetGroup(v); }, [&] { return b.Group(); }, 255},
        {"group negative", -5, [&](int v) { b.SetGroup(v); }, [&] { return b.Group(); }, 0},
    };
    // The cases share one button, so a negative case starts from the maximum left by the case
    // before it; the contrast goes from 100 to 0, which proves that the setter wrote the 0.
    for (const Case &c : cases) {
        c.apply(c.set);
        EXPECT_EQ(c.read(), c.expected) << c.name;
    }
}

TEST(ButtonCompProperties, BorderScaleLimits)
{
    struct Case {
        float set, expected;
    };
    // Not-a-number is neither below 0 nor above 10, so a plain pair of range tests would let it
    // through; it has to come out as 0, while infinity is cut to 10 like other large values.
    for (const Case &c :
         {Case{12, 10}, Case{-1, 0}, Case{0.5f, 0.5f}, Case{10, 10}, Case{std::numeric_limits<float>::quiet_NaN(), 0},
          Case{std::numeric_limits<float>::infinity(), 10}}) {
        TButtonComp b;
        b.SetBorderScale(c.set);
        EXPECT_EQ(b.BorderScale(), c.expected) << c.set;
    }
}

TEST(ButtonCompProperties, LockAndGroupExcludeEachOther)
{
    TButtonComp b;
    b.SetGroup(5);
    b.SetLock(true);
    EXPECT_TRUE(b.Lock());
    EXPECT_EQ(b.Group(), 0);

    // The link is filled while the button is locked, to show that a non-zero group clears it
    // together with the lock.
    b.SubPageLink = QStringLiteral("Page 2");
    b.SetGroup(5);
    EXPECT_FALSE(b.Lock());
    EXPECT_EQ(b.Group(), 5);
    EXPECT_TRUE(b.SubPageLink.isEmpty());

    // Group 0 and Lock false leave the other alone.
    b.SetLock(true);
    b.SetGroup(0);
    EXPECT_TRUE(b.Lock());
    b.SetGroup(3);
    b.SetLock(false);
    EXPECT_EQ(b.Group(), 3);
}

TEST(ButtonCompProperties, SameSetupCopiesTheUpLookDown)
{
    TButtonComp b;
    b.SetBackColor1(clRed);
    b.SetText1(QStringLiteral("Up"));
    b.SetTextColor1(clGreen);
    b.SetBitmap1(Picture(4, 3));
    b.SetBackColor2(clLime);
    b.SetText2(QStringLiteral("Down"));
    b.SetSameSetup(false);
    EXPECT_EQ(b.BackColor2(), clLime) << "false copies nothing";

    // Turning the flag on copies in one direction, from up to down, so the lime background and the
    // text "Down" set before are lost.
    b.SetSameSetup(true);
    EXPECT_EQ(b.BackColor2(), clRed);
    EXPECT_EQ(b.Text2(), QStringLiteral("Up"));
    EXPECT_EQ(b.TextColor2(), clGreen);
    EXPECT_EQ(b.Bitmap2(), b.Bitmap1());

    // From now on a state setter sets both states.
    b.SetTextFor(false, QStringLiteral("Both"));
    EXPECT_EQ(b.Text1(), QStringLiteral("Both"));
    EXPECT_EQ(b.Text2(), QStringLiteral("Both"));
    b.SetBitmap2(Picture(2, 2));
    EXPECT_EQ(b.Bitmap1().Width(), 2);
}

TEST(ButtonCompProperties, SameSetupOnADownButtonTakesCaptionAndFontColour)
{
    TButtonComp b;
    b.SetText1(QStringLiteral("Go"));
    b.SetTextColor1(clRed);
    b.SetIsDown(true);
    // The button is down, so its caption and font colour come from the down look. Copying the up
    // look over that one has to refresh both, otherwise the button would go on showing the former
    // down text.
    b.SetSameSetup(true);
    EXPECT_EQ(b.Caption(), QStringLiteral("Go"));
    EXPECT_EQ(b.FontColor(), clRed);
}

TEST(ButtonCompProperties, StateFollowsIsDown)
{
    TButtonComp b;
    b.SetText1(QStringLiteral("Up"));
    b.SetText2(QStringLiteral("Down"));
    b.SetTextColor1(clRed);
    b.SetTextColor2(clGreen);
    b.SetIsDown(true);
    EXPECT_TRUE(b.IsDown());
    EXPECT_EQ(b.Caption(), QStringLiteral("Down"));
    EXPECT_EQ(b.FontColor(), clGreen);
    EXPECT_TRUE(b.FaceDirty());
    b.SetIsDown(false);
    EXPECT_EQ(b.Caption(), QStringLiteral("Up"));
    EXPECT_EQ(b.FontColor(), clRed);
    // The texts themselves are untouched by the switch.
    EXPECT_EQ(b.Text1(), QStringLiteral("Up"));
    EXPECT_EQ(b.Text2(), QStringLiteral("Down"));
}

TEST(ButtonCompProperties, FontColourRecoloursTheCurrentState)
{
    TButtonComp b;
    b.SetFontColor(clRed);
    EXPECT_EQ(b.TextColor1(), clRed);
    EXPECT_EQ(b.TextColor2(), clBlue);
    b.SetIsDown(true);
    b.SetFontColor(clMaroon);
    EXPECT_EQ(b.TextColor2(), clMaroon);
    EXPECT_EQ(b.TextColor1(), clRed);

    TButtonComp same;
    same.SetSameSetup(true);
    same.SetFontColor(clGreen);
    EXPECT_EQ(same.TextColor1(), clGreen);
    EXPECT_EQ(same.TextColor2(), clGreen);

    // A font change without a colour change still hands the colour to the state.
    TButtonComp sized;
    sized.SetTextColor1(clRed); // the property setter leaves the font colour
    EXPECT_EQ(sized.FontColor(), clBlue);
    QFont bigger = sized.font();
    bigger.setPointSize(14);
    // The new font differs just in size, yet the blue font colour overwrites the red set as the up
    // text colour. Code that wants a lasting text colour has to set it after the font, or use
    // SetFontColor.
    sized.setFont(bigger);
    EXPECT_EQ(sized.TextColor1(), clBlue);
}

TEST(ButtonCompProperties, CaptionChangeSetsTheCurrentText)
{
    TButtonComp b;
    b.SetCaption(QStringLiteral("New"));
    EXPECT_EQ(b.Text1(), QStringLiteral("New"));
    EXPECT_EQ(b.Text2(), QStringLiteral("按钮"));
    b.SetSameSetup(true);
    b.SetCaption(QStringLiteral("Both"));
    EXPECT_EQ(b.Text1(), QStringLiteral("Both"));
    EXPECT_EQ(b.Text2(), QStringLiteral("Both"));
    // The text property leaves the caption alone.
    b.SetText1(QStringLiteral("Quiet"));
    EXPECT_EQ(b.Caption(), QStringLiteral("Both"));
}

TEST(ButtonCompProperties, BitmapSizing)
{
    TButtonComp b;
    b.SetBitmap2(Picture(7, 5));
    EXPECT_EQ(b.BitmapWidth(), 7) << "Bitmap1 empty: Bitmap2's size is stored";
    b.SetBitmap1(Picture(12, 9));
    EXPECT_EQ(b.BitmapWidth(), 12);
    EXPECT_EQ(b.BitmapHeight(), 9);
    b.SetIsDown(true);
    EXPECT_EQ(b.BitmapWidth(), 7) << "while auto-sizing, the current state's picture";
    b.SetBitmap2(Picture(3, 3));
    b.SetIsDown(false);
    EXPECT_EQ(b.BitmapWidth(), 12) << "Bitmap1 is looked at first";

    b.SetBitmapWidth(0);
    b.SetBitmapHeight(-4);
    EXPECT_TRUE(b.BitmapAutoSize()) << "values of 0 and below are ignored";
    // A width above 0 switches auto size off and is kept; the height is not touched and stays at
    // the 9 taken from Bitmap1.
    b.SetBitmapWidth(20);
    EXPECT_FALSE(b.BitmapAutoSize());
    EXPECT_EQ(b.BitmapWidth(), 20);
    EXPECT_EQ(b.BitmapHeight(), 9);
    b.SetBitmapAutoSize(true);
    EXPECT_EQ(b.BitmapWidth(), 12);
    b.SetBitmapAutoSize(false);
    EXPECT_EQ(b.BitmapWidth(), 12) << "auto size re-stores the size whatever the new value";
}

TEST(ButtonCompProperties, BitmapPositionRules)
{
    TButtonComp b;
    b.SetBitmap1(Picture(10, 8));
    // The offset may be negative, but 2 pixels of the picture must remain: for a width of 10 the
    // lowest left is 2 - 10 = -8, and for a height of 8 the lowest top is 2 - 8 = -6. Setting an
    // offset also turns the alignment to custom, since a named alignment would no longer describe
    // the position.
    b.SetBitmapLeft(-20);
    EXPECT_EQ(b.BitmapLeft(), -8) << "raised to 2 - width";
    EXPECT_EQ(b.BitmapHAlign(), THAlign::haCustom);
    b.SetBitmapTop(-20);
    EXPECT_EQ(b.BitmapTop(), -6);
    EXPECT_EQ(b.BitmapVAlign(), TVAlign::vaCustom);
    // A named alignment drops the custom offset, so left returns from -8 to 0; the top offset is
    // independent and stays.
    b.SetBitmapHAlign(THAlign::haRight);
    EXPECT_EQ(b.BitmapLeft(), 0);
    b.SetBitmapVAlign(TVAlign::vaCustom);
    EXPECT_EQ(b.BitmapTop(), -6) << "custom keeps the offset";
    // Setting the value held changes nothing, not even the alignment.
    b.SetBitmapLeft(0);
    EXPECT_EQ(b.BitmapHAlign(), THAlign::haRight);
}

TEST(ButtonCompProperties, AcceleratorClicksAfterAnAcceptedPress)
{
    FakeClock clock;
    TButtonComp b;
    int clicks = 0;
    QObject::connect(&b, &TPanelGraphicControl::OnClick, [&] { ++clicks; });
    b.SetCaption(QStringLiteral("&Go"));
    clock.Advance(1000);
    Press(b);
    Release(b);
    EXPECT_EQ(clicks, 1);
    // The marked letter is matched without regard to case, and the return value tells whether the
    // button took the key. The 'o' is in the caption but not marked, so it is refused and the
    // count stays at 2.
    EXPECT_TRUE(b.CMDialogChar(u'g'));
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(b.CMDialogChar(u'o'));
    b.setEnabled(false);
    EXPECT_FALSE(b.CMDialogChar(u'G'));
    EXPECT_EQ(clicks, 2);
    b.setEnabled(true);
    b.SetCaption(QStringLiteral("R&&D"));
    EXPECT_FALSE(b.CMDialogChar(u'D')) << "a doubled ampersand is no accelerator";
}

TEST(ButtonCompProperties, SharedAcceleratorGoesToTheFirstButtonInTheParentsOrder)
{
    FakeClock clock;
    QWidget window;
    window.resize(300, 100);
    // The panel is created before the window's own buttons and so is the window's first child. A
    // search that went down into a child as soon as it met one would reach "&Go" first; the
    // expected order shows that it does not.
    auto *inner = new QWidget(&window);
    inner->setGeometry(0, 50, 300, 50);
    // Caption, parent; created in this order.
    struct Made {
        const char *caption;
        QWidget *parent;
    };
    const Made made[] = {{"&Go", inner}, {"&Get", &window}, {"&Give", &window}, {"&Hold", &window}};
    QList<TButtonComp *> buttons;
    QList<int> clicks(4, 0);
    for (int i = 0; i < 4; ++i) {
        auto *b = new TButtonComp(made[i].parent);
        b->SetCaption(QString::fromUtf8(made[i].caption));
        b->move(80 * i, 0);
        QObject::connect(b, &TPanelGraphicControl::OnClick, [&clicks, i] { ++clicks[i]; });
        buttons.append(b);
    }
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    clock.Advance(1000);
    // One accepted press is enough for the other buttons too: the three that share G answer below
    // without having been pressed themselves.
    Press(*buttons[3]);
    Release(*buttons[3]); // accelerators work only after an accepted press
    ASSERT_EQ(clicks[3], 1);

    // "G" is shared: the window's own children come before the inner panel's.
    QTest::keyClick(&window, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(clicks, QList<int>({0, 1, 0, 1}));
    buttons[1]->setEnabled(false);
    QTest::keyClick(&window, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(clicks, QList<int>({0, 1, 1, 1})) << "a disabled button passes the key on";
    buttons[2]->hide();
    QTest::keyClick(&window, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(clicks, QList<int>({1, 1, 1, 1})) << "then the inner panel's button takes it";
    QTest::keyClick(&window, Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(clicks, QList<int>({1, 1, 1, 2})) << "a key of one button only";
}

TEST(ButtonCompProperties, ApplyFeedbackSetsTheDownState)
{
    TButtonComp b;
    EXPECT_FALSE(b.ApplyFeedback(0, 0, 1)) << "address 0 answers to nothing";
    // The arguments act as kind, address and value. A foreign address returns false and a matching
    // one true, but just kind 0 turns the value into the down state, so a true result does not
    // mean that something changed.
    b.FeedbackAddress = 77;
    EXPECT_FALSE(b.ApplyFeedback(0, 78, 1));
    EXPECT_FALSE(b.IsDown());
    EXPECT_TRUE(b.ApplyFeedback(0, 77, 1));
    EXPECT_TRUE(b.IsDown());
    EXPECT_TRUE(b.ApplyFeedback(1, 77, 0)) << "other kinds answer without a change";
    EXPECT_TRUE(b.IsDown());
    EXPECT_TRUE(b.ApplyFeedback(0, 77, 0));
    EXPECT_FALSE(b.IsDown());
}

TEST(ButtonCompProperties, FaceIsRebuiltOnlyWhenDirty)
{
    SystemScope system(osWinxp);
    TButtonComp b;
    b.grab();
    EXPECT_FALSE(b.FaceDirty());
    // Qt gives an image a new cache key when its content is altered, so an equal key after the
    // second grab proves that the face was not drawn again.
    const qint64 cached = b.Face().cacheKey();
    b.grab();
    EXPECT_EQ(b.Face().cacheKey(), cached) << "an ordinary repaint draws the cached face";

    b.SetShape(TButtonShape::shRectangle);
    EXPECT_FALSE(b.FaceDirty()) << "the shape held: no effect";
    b.SetShape(TButtonShape::shOval);
    EXPECT_TRUE(b.FaceDirty());
    b.grab();
    b.setEnabled(false);
    EXPECT_TRUE(b.FaceDirty());
    b.grab();
    b.SetGroup(2);
    b.SetLock(true);
    EXPECT_FALSE(b.FaceDirty()) << "Group and Lock do not repaint";
    b.resize(90, 40);
    b.grab();
    EXPECT_EQ(b.Face().size(), QSize(90, 40));
}

// Under osUnknown the face is not kept: after a paint it is still null and still marked dirty, so
// code that reads Face() cannot count on a picture being there.
TEST(ButtonCompProperties, BelowCodeFiveEveryPaintRebuilds)
{
    SystemScope system(osUnknown);
    TButtonComp b;
    b.grab();
    EXPECT_TRUE(b.FaceDirty());
    EXPECT_TRUE(b.Face().isNull());
}
