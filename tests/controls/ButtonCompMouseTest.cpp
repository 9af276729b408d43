/*
 * Sends presses and releases to buttons and checks the down state, the click counts and which
 * presses get through. Each button made by the fixture reports its signals into counters kept per
 * button, and a fake clock supplies the tick, so a test chooses the time between two presses. The
 * last accepted press is shared between buttons, so a test has to move the clock 100 ms on before
 * another press can count, even on a different button. The tick arithmetic is also tested on a
 * bare gate without widgets.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "controls/TButtonComp.h"
#include "tests/controls/ControlsTestSupport.h"

using namespace testing_controls;

namespace {

// Buttons on one parent, with their clicks and presses counted.
class ButtonMouse : public ::testing::Test
{
protected:
    // The parent deletes the button, as Qt does with child widgets, so a test never frees it, and
    // buttons from an earlier loop round stay alive beside the new ones.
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
    // Reading a missing key with [] inserts 0, so a button that never clicked compares equal to 0
    // without any setup.
    QMap<TButtonComp *, int> Clicks;
    QMap<TButtonComp *, int> Downs;
    QMap<TButtonComp *, int> Ups;
};

} // namespace

TEST_F(ButtonMouse, MomentaryIsDownWhileHeldAndClicksOnRelease)
{
    TButtonComp *b = Add(&Parent);
    bool downDuringClick = false;
    // A second listener samples the state while the signal is being sent; after Release returns it
    // would be too late, as the button is up again by then.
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
    // The second round presses two different buttons, which shows that the gate is common to them
    // and not kept per button.
    for (bool sameButton : {true, false}) {
        TButtonComp *first = Add(&Parent);
        TButtonComp *second = sameButton ? first : Add(&Parent);
        // Moves past the gate started by the previous round; otherwise the first press of this
        // round could be refused.
        Wait(1000);
        Press(*first);
        Release(*first);
        Wait(50);
        Press(*second);
        EXPECT_FALSE(second->IsDown()) << sameButton;
        EXPECT_FALSE(TButtonComp::ClickAccepted());
        Release(*second);
        // When both pointers name one button its counter is taken once, since adding it twice
        // would give 2 for a single click.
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

// The gate alone, from the start of a program: which presses at which ticks
// are accepted. The tick wraps at 2^32.
struct GateCase {
    // Becomes the last part of the test name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char *Label;
    std::vector<std::pair<std::uint32_t, bool>> Presses; // tick, accepted
};

class PressGate : public ::testing::TestWithParam<GateCase>
{
};

// Each case starts with a new gate that has accepted nothing, so its first press passes at any
// tick, even at 30, which is less than 100 ms after tick 0. The presses run in order and each
// answer depends on the ones before it.
TEST_P(PressGate, RefusesOnlyWithinTheGapAfterTheLastAcceptedPress)
{
    TPressGate gate(TButtonComp::PressGateMs);
    for (const auto &[tick, accepted] : GetParam().Presses) {
        SCOPED_TRACE(::testing::Message() << "press at tick " << tick);
        EXPECT_EQ(gate.Accept(tick), accepted);
        if (accepted) {
            EXPECT_EQ(gate.LastAccepted(), tick);
        }
    }
}

constexpr std::uint32_t Half = 0x80000000u; // 2^31 ms: 24.9 days
constexpr std::uint32_t Last = 0xFFFFFFFFu; // the tick before the wrap

// The gap has to be an unsigned difference. In AcrossTheWrap the first press is at 2^32 - 50, so
// tick 10 is 60 ms later and tick 49 is 99 ms later, both refused, while tick 50 is exactly 100 ms
// later and passes. In LongGapsAreAccepted the step from 5 to Half + 5 is 2^31, which a signed
// difference would read as negative.
INSTANTIATE_TEST_SUITE_P(
    Ticks, PressGate,
    ::testing::Values(
        GateCase{"FirstPressAtZero", {{0, true}, {99, false}, {100, true}}},
        GateCase{"FirstPressWithinTheGapOfTickZero", {{30, true}, {129, false}, {130, true}}},
        GateCase{"FirstPressPastHalfTheRange", {{Half + 1, true}, {Half + 2, false}, {Half + 101, true}}},
        GateCase{"AroundHalfTheRange", {{Half - 10, true}, {Half + 5, false}, {Half + 89, false}, {Half + 90, true}}},
        GateCase{"FirstPressAtTheLastTick", {{Last, true}, {Last, false}, {98, false}, {99, true}}},
        GateCase{"AcrossTheWrap", {{Last - 49, true}, {10, false}, {49, false}, {50, true}, {149, false}, {150, true}}},
        GateCase{"RefusedPressesDoNotMoveTheGate", {{1000, true}, {1050, false}, {1099, false}, {1100, true}}},
        GateCase{"LongGapsAreAccepted",
                 {{5, true}, {Half + 5, true}, {Half + 6, false}, {Last, true}, {98, false}, {100, true}}}),
    [](const ::testing::TestParamInfo<GateCase> &info) { return std::string(info.param.Label); });

TEST_F(ButtonMouse, PressesWorkMoreThanHalfTheTickRangeAfterTheLastOne)
{
    // Uptime beyond 24.9 days: the next press comes 2^31 ms and more after the
    // last accepted one, on either side of the wrap.
    TButtonComp *b = Add(&Parent);
    // The last gap is 201 ms short of a full turn of the tick, so the next press carries a tick
    // 201 lower than the previous one and must still count as later.
    for (std::uint32_t gap : {Half, Half + 5, Last - 200}) {
        Wait(1000);
        Press(*b);
        Release(*b);
        const int before = Clicks[b];
        Wait(gap);
        Press(*b);
        EXPECT_TRUE(TButtonComp::ClickAccepted()) << gap;
        Release(*b);
        EXPECT_EQ(Clicks[b], before + 1) << gap;
        // Shows that the press after the long gap restarted the gate: 50 ms later is too early
        // again.
        Wait(50);
        Press(*b);
        Release(*b);
        EXPECT_EQ(Clicks[b], before + 1) << "still gated after " << gap;
    }
}

TEST_F(ButtonMouse, ReleaseOutsideTheButtonDoesNotClick)
{
    TButtonComp *b = Add(&Parent);
    Press(*b);
    // The default button is 80 by 40, so x = 200 is well outside. The release still lets the
    // button up but sends no click.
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
    // Qt delivers the second press of a fast pair as a double-click event in place of a press.
    // Without handling for it, every second quick click would be lost.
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
    // 10 ms is inside the gate, so the left press is refused although the right press never put
    // the button down.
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
    // The second press has to clear the 100 ms gate, or the button would stay down for the wrong
    // reason.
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
    // Three buttons are down at once before the press: they differ in parent or group, so none of
    // them may raise another.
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
    // In a group a click on the down button does not toggle it, unlike the latching button above.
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
    // The sibling is down beforehand so that a group message from the inert button would show up
    // as the sibling going up.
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
