#include <gtest/gtest.h>

#include "controls/TButtonComp.h"
#include "tests/controls/ControlsTestSupport.h"

using namespace testing_controls;

namespace {

// Buttons on one parent, with their clicks and presses counted.
class ButtonMouse : public ::testing::Test
{
protected:
    TButtonComp *Add(QWidget *parent)
    {
        auto *b = new TButtonComp(parent);
        QObject::connect(b, &TPanelGraphicControl::OnClick, [this, b] { Clicks[b]++; });
        QObject::connect(b, &TPanelGraphicControl::OnMouseDown,
                         [this, b](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Downs[b]++; });
        QObject::connect(b, &TPanelGraphicControl::OnMouseUp,
                         [this, b](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Ups[b]++; });
        return b;
    }
    void Wait(std::uint32_t ms) { Clock.Advance(ms); }

    FakeClock Clock;
    QWidget Parent;
    QMap<TButtonComp *, int> Clicks;
    QMap<TButtonComp *, int> Downs;
    QMap<TButtonComp *, int> Ups;
};

} // namespace

TEST_F(ButtonMouse, MomentaryIsDownWhileHeldAndClicksOnRelease)
{
    TButtonComp *b = Add(&Parent);
    bool downDuringClick = false;
    QObject::connect(b, &TPanelGraphicControl::OnClick, [&] { downDuringClick = b->IsDown(); });
    Press(*b);
    EXPECT_TRUE(b->IsDown());
    EXPECT_TRUE(TButtonComp::ClickAccepted());
    EXPECT_EQ(TButtonComp::LastMouseDownTick(), FakeNow);
    EXPECT_EQ(Downs[b], 1);
    Release(*b);
    EXPECT_FALSE(b->IsDown());
    EXPECT_EQ(Clicks[b], 1);
    EXPECT_EQ(Ups[b], 1);
    EXPECT_TRUE(downDuringClick) << "the click runs before the release handling";
}

TEST_F(ButtonMouse, SecondPressWithinTheGateDoesNothing)
{
    for (bool sameButton : {true, false}) {
        TButtonComp *first = Add(&Parent);
        TButtonComp *second = sameButton ? first : Add(&Parent);
        Wait(1000);
        Press(*first);
        Release(*first);
        Wait(50);
        Press(*second);
        EXPECT_FALSE(second->IsDown()) << sameButton;
        EXPECT_FALSE(TButtonComp::ClickAccepted());
        Release(*second);
        EXPECT_EQ(Clicks[first] + (sameButton ? 0 : Clicks[second]), 1) << sameButton;
        EXPECT_EQ(Downs[first] + (sameButton ? 0 : Downs[second]), 1) << "no OnMouseDown for the ignored press";
        EXPECT_FALSE(second->IsDown());
    }
}

TEST_F(ButtonMouse, GateBoundaryIsOneHundredMilliseconds)
{
    TButtonComp *b = Add(&Parent);
    Press(*b);
    Release(*b);
    Wait(99);
    Press(*b);
    Release(*b);
    EXPECT_EQ(Clicks[b], 1);
    // The ignored press did not move the gate: 100 ms after the accepted one works.
    Wait(1);
    Press(*b);
    Release(*b);
    EXPECT_EQ(Clicks[b], 2);
}

TEST_F(ButtonMouse, ReleaseOutsideTheButtonDoesNotClick)
{
    TButtonComp *b = Add(&Parent);
    Press(*b);
    Release(*b, Qt::LeftButton, QPoint(200, 5));
    EXPECT_FALSE(b->IsDown());
    EXPECT_EQ(Clicks[b], 0);
}

TEST_F(ButtonMouse, QuickSecondPressArrivesAsAPress)
{
    TButtonComp *b = Add(&Parent);
    Press(*b);
    Release(*b);
    Wait(300);
    SendMouse(*b, QEvent::MouseButtonDblClick, {5, 5});
    EXPECT_TRUE(b->IsDown());
    Release(*b);
    EXPECT_EQ(Clicks[b], 2);
}

TEST_F(ButtonMouse, RightButtonPassesTheGateButDoesNotPress)
{
    TButtonComp *b = Add(&Parent);
    Press(*b, Qt::RightButton);
    EXPECT_FALSE(b->IsDown());
    EXPECT_EQ(Downs[b], 1);
    Release(*b, Qt::RightButton);
    EXPECT_EQ(Clicks[b], 0);
    Wait(10);
    Press(*b);
    EXPECT_FALSE(b->IsDown()) << "the right press started the gate";
}

TEST_F(ButtonMouse, LatchingToggles)
{
    TButtonComp *b = Add(&Parent);
    b->SetLock(true);
    Press(*b);
    Release(*b);
    EXPECT_TRUE(b->IsDown());
    Wait(200);
    Press(*b);
    Release(*b);
    EXPECT_FALSE(b->IsDown());
    EXPECT_EQ(Clicks[b], 2);
}

TEST_F(ButtonMouse, RadioGroupKeepsOneDownPerParent)
{
    TButtonComp *a = Add(&Parent);
    TButtonComp *b = Add(&Parent);
    QWidget otherParent;
    TButtonComp *elsewhere = Add(&otherParent);
    TButtonComp *otherGroup = Add(&Parent);
    for (TButtonComp *x : {a, b, elsewhere})
        x->SetGroup(3);
    otherGroup->SetGroup(4);
    a->SetIsDown(true);
    elsewhere->SetIsDown(true);
    otherGroup->SetIsDown(true);

    Press(*b);
    Release(*b);
    EXPECT_TRUE(b->IsDown());
    EXPECT_FALSE(a->IsDown());
    EXPECT_TRUE(elsewhere->IsDown()) << "another parent is not affected";
    EXPECT_TRUE(otherGroup->IsDown()) << "another group is not affected";

    Wait(200);
    Press(*b);
    Release(*b);
    EXPECT_TRUE(b->IsDown()) << "pressing the down one again keeps it down";
    EXPECT_FALSE(a->IsDown());
}

TEST_F(ButtonMouse, InertButtonsIgnoreTheMouse)
{
    TButtonComp *b = Add(&Parent);
    TButtonComp *sibling = Add(&Parent);
    sibling->SetGroup(1);
    b->SetGroup(1);
    sibling->SetIsDown(true);
    b->Inert = true;
    Press(*b);
    Release(*b);
    EXPECT_FALSE(b->IsDown());
    EXPECT_EQ(Clicks[b], 0);
    EXPECT_EQ(Downs[b], 1) << "the base still reports the press";
    // An inert button going down sends no group broadcast.
    b->SetIsDown(true);
    EXPECT_TRUE(sibling->IsDown());
}

TEST_F(ButtonMouse, PressTakesTheFocusMarkFromSiblings)
{
    TButtonComp *a = Add(&Parent);
    TButtonComp *b = Add(&Parent);
    Press(*a);
    Release(*a);
    EXPECT_TRUE(a->IsFocused());
    Wait(200);
    Press(*b);
    Release(*b);
    EXPECT_TRUE(b->IsFocused());
    EXPECT_FALSE(a->IsFocused());
}
