/*
 * Exercises a numeric spin box through its setters, typed keys, arrow keys, buttons and the wheel,
 * and checks the text, the value read and the change notifications. Characters that cannot form a
 * number are refused with a beep, while a number outside the range stays until the focus moves to
 * another widget. One fixture records each change with its text and swaps the static beep hook for
 * a counter; tables of cases build on it. The other puts two boxes in a scroll area, where a wheel
 * turn may either step or scroll.
 */
#include "stdctrls/TRxSpinEdit.h"
#include "tests/support/WheelRoll.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

// Reaches the spin buttons' places, which only the style knows.
class ProbeSpinEdit : public TRxSpinEdit
{
public:
    using TRxSpinEdit::TRxSpinEdit;

    // The style places the buttons from an option filled with the box's present state, and
    // initStyleOption is reached here through the subclass. The result is in the box's own
    // coordinates, as mouseClick expects.
    QPoint ButtonCentre(QStyle::SubControl button) const
    {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_SpinBox, &option, button, this).center();
    }
};

// One set of box properties, applied by Configure. The minimum may exceed the maximum, which one
// case uses on purpose.
struct Range {
    TRxSpinEdit::TValueType type;
    int decimal;
    double min;
    double max;
    double increment;
};

// The boxes of the windows: height 0..25 step 0.5 with one decimal, channels
// 1..32, the horizontal angle -180..180 step 5.
constexpr Range Height{TRxSpinEdit::vtFloat, 1, 0, 25, 0.5};
constexpr Range Channels{TRxSpinEdit::vtInteger, 0, 1, 32, 1};
constexpr Range Angle{TRxSpinEdit::vtInteger, 0, -180, 180, 5};

// Counts the beeps of refused keys instead of sounding them.
int beeps = 0;
// Takes no argument that could carry a counter, so the count is a global, which SetUp zeroes for
// each test.
void CountBeep()
{
    ++beeps;
}

class SpinEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        beeps = 0;
        // The hook is static and so shared by all boxes; the former one is kept for TearDown to
        // put back.
        previousBeep = TRxSpinEdit::SetBeep(&CountBeep);
        window.resize(200, 100);
        edit = new ProbeSpinEdit(&window);
        edit->setGeometry(8, 8, 80, 24);
        other = new QLineEdit(&window);
        other->setGeometry(8, 50, 80, 24);
        // The text is copied while the signal is handled, so seen holds each state on the way and
        // not just the last.
        QObject::connect(edit, &TRxSpinEdit::OnChange, [this] {
            ++changes;
            seen.push_back(edit->text());
        });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The value comes after the limits, so that it is judged by the new range and not the former
    // one. The record is cleared last, because the setters themselves can fire changes.
    void Configure(const Range &range, double value)
    {
        edit->SetValueType(range.type);
        edit->SetDecimal(range.decimal);
        edit->SetMinValue(range.min);
        edit->SetMaxValue(range.max);
        edit->SetIncrement(range.increment);
        edit->SetValue(value);
        changes = 0;
        seen.clear();
    }

    // Clears the box and types as a user would.
    void Type(const QString &keys)
    {
        edit->setFocus();
        edit->selectAll();
        // Clearing is a change of its own, so seen starts with an empty text unless the box was
        // empty before.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, keys);
    }

    // Moves the focus within the same window, which is what makes the box limit its value;
    // switching to another window does not.
    void Leave() { other->setFocus(); }

    void TearDown() override { TRxSpinEdit::SetBeep(previousBeep); }

    TRxSpinEdit::BeepFunction previousBeep = nullptr;

    // The record of changes outlives the window, whose closing moves the focus.
    int changes = 0;
    QStringList seen;
    QWidget window;
    ProbeSpinEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

struct ShowCase {
    const char *name;
    Range range;
    double value;
    const char *text;
};

// Test lists and failures show the case by its label.
void PrintTo(const ShowCase &c, std::ostream *os)
{
    *os << c.name;
}

class SpinEditShow : public SpinEditTest, public ::testing::WithParamInterface<ShowCase>
{
};

TEST_P(SpinEditShow, SetValueShowsTheValueLimitedAndFormatted)
{
    const ShowCase &c = GetParam();
    Configure(c.range, 0);
    // A copy is passed, so that the check below can tell whether SetValue wrote back into its
    // argument. NaN is left out there, as it never equals itself.
    double source = c.value;
    edit->SetValue(source);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
    if (!std::isnan(c.value)) {
        EXPECT_EQ(source, c.value); // the caller's value is its own
    }
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Halves go to the even neighbour: 2.5 shows 2 and 3.5 shows 4. A result that rounds to zero loses
// its minus, so -0.04 shows 0.0. With the limits 5 and 2 the lower one has the last word, and 10
// shows 5.
INSTANTIATE_TEST_SUITE_P(
    Table, SpinEditShow,
    ::testing::Values(
        ShowCase{"RealShowsItsDecimals", Height, 6, "6.0"}, ShowCase{"RealRoundsToItsDecimals", Height, 5.24, "5.2"},
        ShowCase{"RealAboveRange", Height, 40, "25.0"}, ShowCase{"RealBelowRange", Height, -5, "0.0"},
        ShowCase{"TwoDecimals", Range{TRxSpinEdit::vtFloat, 2, 0, 200, 0.5}, 12.5, "12.50"},
        ShowCase{"IntegerHalfToEven", Angle, 2.5, "2"}, ShowCase{"IntegerHalfToEvenUp", Angle, 3.5, "4"},
        ShowCase{"IntegerNegative", Angle, -45.2, "-45"}, ShowCase{"IntegerNoNegativeZero", Angle, -0.4, "0"},
        ShowCase{"RealNoNegativeZero", Range{TRxSpinEdit::vtFloat, 1, -10, 10, 1}, -0.04, "0.0"},
        ShowCase{"IntegerAboveRange", Channels, 40, "32"}, ShowCase{"NaNShowsMinimum", Channels, NaN, "1"},
        ShowCase{"InfinityShowsMaximum", Height, Inf, "25.0"},
        ShowCase{"EmptyRangeKeepsLowerLimit", Range{TRxSpinEdit::vtInteger, 0, 5, 2, 1}, 10, "5"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SpinEditTest, SetValueFiresOnlyWhenTheTextChanges)
{
    Configure(Height, 6);
    edit->SetValue(7);
    edit->SetValue(7);
    edit->SetValue(7.01); // shows 7.0 as before
    // Of the three calls only the first changed the text, 6.0 to 7.0; a change is judged by what
    // is shown, not by the number passed.
    EXPECT_EQ(changes, 1);
    edit->SetValue(30);
    edit->SetValue(40); // both show the maximum
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(seen, QStringList({"7.0", "25.0"}));
}

TEST_F(SpinEditTest, ChangingTheFormatReshowsTheValue)
{
    Configure(Height, 6);
    edit->SetDecimal(2);
    EXPECT_EQ(edit->text(), "6.00");
    // A lower maximum acts at once on the value held: 6 becomes 4, still with two decimals.
    edit->SetMaxValue(4);
    EXPECT_EQ(edit->text(), "4.00");
    // An integer box shows no decimals although Decimal was set to 2. Each of the three setters
    // changed the text once.
    edit->SetValueType(TRxSpinEdit::vtInteger);
    EXPECT_EQ(edit->text(), "4");
    EXPECT_EQ(changes, 3);
}

// One typed sequence and its outcome before the focus leaves, so text and value may lie outside
// the range.
struct TypeCase {
    const char *name;
    Range range;
    const char *keys;
    const char *text; // what the box shows after typing
    double value;     // what it reads meanwhile
    int beeps;        // one per refused character
};

// Test lists and failures show the case by its label.
void PrintTo(const TypeCase &c, std::ostream *os)
{
    *os << c.name;
}

class SpinEditTyping : public SpinEditTest, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(SpinEditTyping, AcceptsOnlyWhatCanFormANumberAndBeepsAtTheRest)
{
    const TypeCase &c = GetParam();
    // Each case starts from the minimum with the counters cleared; Type then empties the box, so
    // nothing of the start value mixes with the keys.
    Configure(c.range, c.range.min);
    Type(QString::fromLatin1(c.keys));
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
    EXPECT_DOUBLE_EQ(edit->Value(), c.value);
    EXPECT_EQ(beeps, c.beeps);
}

// Refused characters drop out and the rest closes up: of the five in the BlanksAndSignsRefused row
// the blank, the plus and the e beep, which leaves 13 and three beeps. Text without a digit reads
// as the minimum, 0 for the height but -180 for the angle.
INSTANTIATE_TEST_SUITE_P(Table, SpinEditTyping,
                         ::testing::Values(TypeCase{"Real", Height, "12.5", "12.5", 12.5, 0},
                                           TypeCase{"DecimalComma", Height, "12,5", "12.5", 12.5, 0},
                                           TypeCase{"CommaAfterAPointRefused", Height, "1.2,3", "1.23", 1.23, 1},
                                           TypeCase{"LeadingComma", Height, ",5", ".5", 0.5, 0},
                                           TypeCase{"LettersRefused", Height, "1a2b", "12", 12, 2},
                                           TypeCase{"OnePointOnly", Height, "1.2.3", "1.23", 1.23, 1},
                                           TypeCase{"IntegerRefusesPoint", Channels, "1.5", "15", 15, 1},
                                           TypeCase{"IntegerRefusesComma", Channels, "2,5", "25", 25, 1},
                                           TypeCase{"MinusOnlyLeading", Angle, "4-5", "45", 45, 1},
                                           TypeCase{"NegativeAngle", Angle, "-45", "-45", -45, 0},
                                           // Out of range while typing; the box limits it on leaving.
                                           TypeCase{"MinusBelowZeroMinimum", Height, "-5", "-5", -5, 0},
                                           TypeCase{"AboveRangeWhileTyping", Channels, "40", "40", 40, 0},
                                           TypeCase{"BlanksAndSignsRefused", Height, " +1e3", "13", 13, 3},
                                           TypeCase{"LonePointReadsMinimum", Height, ".", ".", 0, 0},
                                           TypeCase{"LoneMinusReadsMinimum", Angle, "-", "-", -180, 0},
                                           TypeCase{"TrailingPoint", Height, "5.", "5.", 5, 0},
                                           TypeCase{"LeadingPoint", Height, ".5", ".5", 0.5, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SpinEditTest, KeysThatAreNoCharactersNeverBeep)
{
    Configure(Height, 6);
    edit->setFocus();
    // Moving, deleting, stepping, selecting and shortcuts: none is a refusal.
    // Backspace at the start and Delete at the end change nothing either.
    for (auto key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_Backspace, Qt::Key_End, Qt::Key_Delete,
                     Qt::Key_Backspace, Qt::Key_Up, Qt::Key_Down, Qt::Key_Shift, Qt::Key_Escape})
        QTest::keyClick(edit, key);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(beeps, 0);
    // Typing over a selection of the same digit replaces it: accepted.
    edit->SetValue(5);
    edit->selectAll();
    QTest::keyClicks(edit, "5");
    EXPECT_EQ(beeps, 0);
    // A refused letter shows that the counter is connected, so the zeros above mean something.
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(beeps, 1);
}

TEST_F(SpinEditTest, EveryTypedCharacterFiresAChange)
{
    Configure(Height, 6);
    Type("12.5");
    // The clearing, then one change per accepted character.
    EXPECT_EQ(seen, QStringList({"", "1", "12", "12.", "12.5"}));
    Type("x");
    // The five entries from before and the clearing make six; the refused x adds none.
    EXPECT_EQ(seen.size(), 6) << "a refused character changes nothing";
}

TEST_F(SpinEditTest, EmptyTextReadsAsMinimumAndShowsItOnLeaving)
{
    // The minimum is 2 and not 0, so that reading an empty box as its minimum cannot be mistaken
    // for reading it as zero.
    Configure(Range{TRxSpinEdit::vtFloat, 1, 2, 200, 0.5}, 40);
    Type("");
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(edit->Value(), 2);
    Leave();
    EXPECT_EQ(edit->text(), "2.0");
    EXPECT_EQ(edit->Value(), 2);
}

// One typed sequence and what the box makes of it once the focus has moved on.
struct LeaveCase {
    const char *name;
    Range range;
    const char *keys;
    const char *shown; // after leaving the box
};

// Test lists and failures show the case by its label.
void PrintTo(const LeaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class SpinEditLeaving : public SpinEditTest, public ::testing::WithParamInterface<LeaveCase>
{
};

TEST_P(SpinEditLeaving, LeavingBringsTheValueIntoTheRange)
{
    const LeaveCase &c = GetParam();
    Configure(c.range, c.range.min);
    Type(QString::fromLatin1(c.keys));
    // Taken after typing, so the comparison below sees only what leaving the box adds.
    const int typed = changes;
    Leave();
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
    // Keys that already equal the expected text mean leaving had nothing to correct, so no change
    // may fire; otherwise there is exactly one.
    const bool corrected = QString::fromLatin1(c.keys) != QString::fromLatin1(c.shown);
    EXPECT_EQ(changes, typed + (corrected ? 1 : 0));
}

// Leaving limits the value but does not reformat it: 5.25 keeps its second decimal in a box that
// shows one. The minimum of 2 turns a typed 1 into 2.0.
INSTANTIATE_TEST_SUITE_P(
    Table, SpinEditLeaving,
    ::testing::Values(LeaveCase{"AboveMaximum", Channels, "40", "32"}, LeaveCase{"BelowMinimum", Height, "-5", "0.0"},
                      LeaveCase{"RoomLengthOfOne", Range{TRxSpinEdit::vtFloat, 1, 2, 200, 0.5}, "1", "2.0"},
                      LeaveCase{"InRangeStaysAsTyped", Height, "5.25", "5.25"},
                      LeaveCase{"ManyDigitsBecomeMaximum", Channels, "99999999999999999999999999", "32"},
                      LeaveCase{"LoneMinusBecomesMinimum", Angle, "-", "-180"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SpinEditTest, DigitsBeyondADoubleReadAsTheirSide)
{
    Configure(Angle, 0);
    // 400 nines exceed the largest double, about 1.8e308, so the value reads as minus infinity,
    // and leaving the box brings that to the minimum.
    Type("-" + QString(400, '9'));
    EXPECT_EQ(edit->Value(), -Inf);
    Leave();
    EXPECT_EQ(edit->text(), "-180");

    Configure(Height, 6);
    // Over 400 places after the point is below the smallest double, about 4.9e-324, so it reads as
    // 0.
    Type("0." + QString(400, '0') + "1");
    EXPECT_EQ(edit->Value(), 0);
}

TEST_F(SpinEditTest, AnotherWindowInFrontKeepsTheTypedText)
{
    Configure(Channels, 1);
    Type("40");
    const int typed = changes;
    // Showing and activating a second window takes the keyboard away without moving the focus
    // inside the first one. The typed 40 has to survive that, although the maximum is 32.
    QWidget dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(edit->text(), "40");
    EXPECT_EQ(changes, typed);

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(edit->hasFocus());
    // Only now does the focus go to another widget of the same window, and the limit applies.
    Leave();
    EXPECT_EQ(edit->text(), "32");
}

TEST_F(SpinEditTest, LocaleSeparatorIsTypedAsPoint)
{
    // German writes the decimal separator as a comma. The box takes a comma or a point from the
    // keyboard and shows a point in either case, for set values as well.
    edit->setLocale(QLocale(QLocale::German, QLocale::Germany));
    Configure(Height, 0);
    Type("1,5");
    EXPECT_EQ(edit->text(), "1.5");
    EXPECT_DOUBLE_EQ(edit->Value(), 1.5);
    Type("2.5");
    EXPECT_EQ(edit->text(), "2.5");
    edit->SetValue(3.5);
    EXPECT_EQ(edit->text(), "3.5");
}

TEST_F(SpinEditTest, ArrowKeysStepWithinTheRange)
{
    Configure(Height, 24);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "24.5");
    QTest::keyClick(edit, Qt::Key_Up);
    // From 24.5 the first press reaches 25.0 and the second stays there, so three presses give two
    // changes.
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "25.0");
    EXPECT_EQ(changes, 2) << "a step at the limit changes nothing";
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "24.5");

    Configure(Angle, -175);
    edit->setFocus();
    // The first press goes from -175 to -180 and the second is held at the minimum, so one step up
    // is back at -175.
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "-180");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->AsInteger(), -175);
}

TEST_F(SpinEditTest, SteppingFromATypedValueOutsideTheRangeLimitsItFirst)
{
    Configure(Channels, 1);
    Type("40");
    QTest::keyClick(edit, Qt::Key_Up);
    // 40 is brought to the maximum of 32 before the step; going up stays there, while going down
    // below gives 31 and not 39.
    EXPECT_EQ(edit->text(), "32");
    Type("40");
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "31");
    Type("");
    // An empty box reads as 1, the minimum, so one step up gives 2.
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "2") << "an empty box steps from the minimum";
}

TEST_F(SpinEditTest, SpinButtonsStep)
{
    Configure(Height, 6);
    // The clicks go 6.0, 6.5, 6.0, 5.5, which makes the three changes counted at the end.
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->ButtonCentre(QStyle::SC_SpinBoxUp));
    EXPECT_EQ(edit->text(), "6.5");
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->ButtonCentre(QStyle::SC_SpinBoxDown));
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->ButtonCentre(QStyle::SC_SpinBoxDown));
    EXPECT_EQ(edit->text(), "5.5");
    EXPECT_EQ(changes, 3);
}

TEST_F(SpinEditTest, AsIntegerRoundsHalfToEven)
{
    // One decimal lets the box hold 2.5 exactly, so the rounding happens in AsInteger and not in
    // the display.
    Configure(Range{TRxSpinEdit::vtFloat, 1, 0, 100, 1}, 2.5);
    EXPECT_EQ(edit->AsInteger(), 2);
    edit->SetValue(3.5);
    EXPECT_EQ(edit->AsInteger(), 4);
}

// A box inside a scroll area, as the rows of the setup list are, with a
// second box to hold the focus.
class SpinEditWheel : public ::testing::Test
{
protected:
    // The content is 2000 high in an area of 300, so there is room to scroll. The area takes over
    // the content, and with it both boxes. The focus ends on the second box, which leaves the
    // first as the unfocused one.
    void SetUp() override
    {
        auto *content = new QWidget;
        content->resize(300, 2000);
        box = TRxSpinEdit::Create(content, {8, 100, 80, 24}, TRxSpinEdit::vtFloat, 1, 0, 25, 0.5);
        box->SetValue(6);
        focused = TRxSpinEdit::Create(content, {8, 140, 80, 24}, TRxSpinEdit::vtInteger, 0, 0, 90, 1);
        focused->SetValue(30);
        area.setWidget(content);
        area.resize(320, 300);
        area.show();
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
        focused->setFocus();
        ASSERT_TRUE(focused->hasFocus());
    }

    static void Roll(QWidget *over, int notches) { RollWheel(over, notches); }

    QScrollArea area;
    TRxSpinEdit *box = nullptr;
    TRxSpinEdit *focused = nullptr;
};

TEST_F(SpinEditWheel, WithoutTheFocusTheWheelScrollsTheAreaAndLeavesTheValue)
{
    // Starts away from the top, so that scrolling is possible in either direction.
    area.verticalScrollBar()->setValue(50);
    const QPoint where = box->mapTo(&area, QPoint(0, 0));
    Roll(box, -1); // towards the user: scrolls down
    EXPECT_EQ(box->text(), "6.0");
    EXPECT_FALSE(box->hasFocus()) << "the wheel must not take the focus";
    EXPECT_TRUE(focused->hasFocus());
    // The wheel turn that the box leaves alone reaches the area, which scrolls down and so moves
    // the box on the screen.
    EXPECT_GT(area.verticalScrollBar()->value(), 50);
    EXPECT_NE(box->mapTo(&area, QPoint(0, 0)), where);
    Roll(focused, 0); // a zero roll changes nothing either way
    EXPECT_EQ(focused->text(), "30");
}

TEST_F(SpinEditWheel, WithTheFocusTheWheelStepsTheValueAndTheAreaStays)
{
    area.verticalScrollBar()->setValue(50);
    // One notch up takes 30 to 31 and two down give 29. The scroll bar has to stay at 50, or the
    // same turn would have been used twice.
    Roll(focused, 1);
    EXPECT_EQ(focused->text(), "31");
    Roll(focused, -2);
    EXPECT_EQ(focused->text(), "29");
    EXPECT_EQ(area.verticalScrollBar()->value(), 50);

    // Moving the focus moves the wheel's effect with it: this box goes from 6.0 to 6.5 and the
    // other keeps its 29.
    box->setFocus();
    Roll(box, 1);
    EXPECT_EQ(box->text(), "6.5");
    EXPECT_EQ(focused->text(), "29");
}

} // namespace
