/*
 * Drives the window as a user would and checks the settings that a click on Calculate puts in
 * column 2 of the grids. A typical test opens a window, fills column 1 and the delay field,
 * clicks, then reads the results through Setting and the warnings through prompts.asked. The
 * expected numbers follow one rule: the gap to the longest cable path in use, times the delay per
 * meter, divided by 25 and rounded. Order matters, because leaving the delay field may change its
 * value, so some tests type the delay last.
 */
#include "WindowFixture.h"
#include "testing/ScriptedPrompts.h"

namespace {

const QString DelayWarning = QStringLiteral("Please input cable signal delay per meter.");
const QString MasterToSlaveWarning =
    QStringLiteral("Please input cable length from master transmitter to slave transmitter.");

// Grids 1 and 2 share one longest cable, here 100. Length 60 gives 40 * 5 / 25 = 8, 37.5 gives
// 62.5 * 5 / 25 = 12.5, and 80 in the second grid gives 4. The longest gets 0, and a row without a
// length gets an empty setting.
TEST_F(DelaymateWindow, OneTransmitterWorkedCase)
{
    Open();
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("5"));
    TypeIntoCell(form->StringGrid1, 1, QStringLiteral("100"));
    TypeIntoCell(form->StringGrid1, 2, QStringLiteral("60"));
    TypeIntoCell(form->StringGrid1, 3, QStringLiteral("37.5"));
    TypeIntoCell(form->StringGrid2, 1, QStringLiteral("80"));
    ClickCalculate();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(Setting(1, 1), QStringLiteral("0"));
    EXPECT_EQ(Setting(1, 2), QStringLiteral("8"));
    EXPECT_EQ(Setting(1, 3), QStringLiteral("12")); // 12.5 halves to even
    EXPECT_EQ(Setting(1, 4), QString());
    EXPECT_EQ(Setting(2, 1), QStringLiteral("4"));

    // 32.5 gives 13.5, which rounds to 14. The open editor's text is the cell's text.
    form->StringGrid1->SetCells(1, 3, QString());
    TypeIntoCell(form->StringGrid1, 3, QStringLiteral("32.5"));
    ClickCalculate();
    EXPECT_EQ(Setting(1, 3), QStringLiteral("14"));
    EXPECT_EQ(form->StringGrid1->Cells(1, 3), QStringLiteral("32.5"));
}

// A slave path is the master-to-slave cable plus 25 / delay plus the row's own length. Row 2 makes
// 50 + 5 + 70 = 125, the longest, so the master's 100 gets 25 * 5 / 25 = 5, and the slave's 30, a
// path of 85, gets 40 * 5 / 25 = 8.
TEST_F(DelaymateWindow, TwoTransmittersWorkedCase)
{
    Open();
    SelectMode(1);
    // StringGrid1 is not in use and keeps whatever it shows.
    form->StringGrid1->SetCells(1, 1, QStringLiteral("900"));
    form->StringGrid1->SetCells(2, 1, QStringLiteral("7"));
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("5"));
    TypeInto(form->LabeledEdit_CableLengthFromMasterToSlave, QStringLiteral("50"));
    TypeIntoCell(form->StringGrid2, 1, QStringLiteral("100"));
    TypeIntoCell(form->StringGrid5, 1, QStringLiteral("30"));
    TypeIntoCell(form->StringGrid5, 2, QStringLiteral("70"));
    ClickCalculate();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(Setting(2, 1), QStringLiteral("5"));
    EXPECT_EQ(Setting(5, 1), QStringLiteral("8"));
    EXPECT_EQ(Setting(5, 2), QStringLiteral("0"));
    // An unused grid is neither read nor written: the 900 did not become the longest path, and the
    // 7 stands.
    EXPECT_EQ(Setting(1, 1), QStringLiteral("7"));
}

TEST_F(DelaymateWindow, TwoTransmittersWithoutSlaveRadiators)
{
    Open();
    SelectMode(1);
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("5"));
    TypeInto(form->LabeledEdit_CableLengthFromMasterToSlave, QStringLiteral("200"));
    TypeIntoCell(form->StringGrid3, 6, QStringLiteral("100"));
    // The link to the slave counts even when no slave length is given: 200 + 25 / 5 = 205, and
    // (205 - 100) * 5 / 25 = 21.
    ClickCalculate();
    EXPECT_EQ(Setting(3, 6), QStringLiteral("21"));
}

TEST_F(DelaymateWindow, LongCablesHaveNoLimit)
{
    Open();
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("10"));
    TypeIntoCell(form->StringGrid4, 1, QStringLiteral("1000"));
    TypeIntoCell(form->StringGrid4, 2, QStringLiteral("1"));
    ClickCalculate();
    EXPECT_EQ(Setting(4, 1), QStringLiteral("0"));
    // 999 * 10 / 25 = 399.6, rounded to 400.
    EXPECT_EQ(Setting(4, 2), QStringLiteral("400"));
}

TEST_F(DelaymateWindow, DelayTypedAndNotLeftIsUsedAsTyped)
{
    Open();
    // 25 would become 10 on leaving; the button takes no focus, so 25 is used.
    TypeIntoCell(form->StringGrid2, 1, QStringLiteral("100"));
    TypeIntoCell(form->StringGrid2, 2, QStringLiteral("99"));
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("25"));
    ClickCalculate();
    EXPECT_EQ(form->Edit_CableDelayPerMeter->text(), QStringLiteral("25"));
    EXPECT_TRUE(form->Edit_CableDelayPerMeter->hasFocus());
    // (100 - 99) * 25 / 25 = 1. With the corrected delay of 10 it would be 0.4, which rounds to 0.
    EXPECT_EQ(Setting(2, 2), QStringLiteral("1"));
}

TEST_F(DelaymateWindow, DelayOfZeroWithOneTransmitterGivesZeros)
{
    Open();
    // Typed and not left: leaving would raise it to 3.5.
    TypeIntoCell(form->StringGrid1, 1, QStringLiteral("100"));
    TypeIntoCell(form->StringGrid3, 4, QStringLiteral("20"));
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("0"));
    // With one transmitter the delay is only a factor, so 0 turns the gaps into 0 and needs no
    // warning. With two, 25 / delay is needed and 0 is refused.
    ClickCalculate();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(Setting(1, 1), QStringLiteral("0"));
    EXPECT_EQ(Setting(3, 4), QStringLiteral("0"));
}

TEST_F(DelaymateWindow, AllRowsEmptyClearsTheSettings)
{
    Open();
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("5"));
    // The 9s stand for old settings. The window opens with one transmitter, where only grids 1 to
    // 4 are in use, so a run clears those and leaves 5 to 8 alone.
    for (int g = 1; g <= 8; ++g)
        form->CableGrid(g - 1)->SetCells(2, 3, QStringLiteral("9"));
    ClickCalculate();
    EXPECT_TRUE(prompts.asked.empty());
    for (int g = 1; g <= 4; ++g)
        EXPECT_EQ(Setting(g, 3), QString()) << "grid in use " << g;
    for (int g = 5; g <= 8; ++g)
        EXPECT_EQ(Setting(g, 3), QStringLiteral("9")) << "grid not in use " << g;
}

TEST_F(DelaymateWindow, MissingInputsWarnAndChangeNothing)
{
    const struct {
        const char *name;
        int mode;
        const char *delay;
        const char *masterToSlave;
        QString warning;
        bool focusOnDelay;
    } cases[] = {
        {"empty delay", 0, "", "", DelayWarning, true},
        {"empty delay, two transmitters", 1, "", "50", DelayWarning, true},
        {"empty master-to-slave", 1, "5", "", MasterToSlaveWarning, false},
        // 25 / d would be undefined: refused as an empty delay field is.
        {"delay reads 0, two transmitters", 1, "0", "50", DelayWarning, true},
        {"lone point, two transmitters", 1, ".", "50", DelayWarning, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.asked.clear();
        Open();
        SelectMode(c.mode);
        TypeIntoCell(form->StringGrid2, 1, QStringLiteral("100"));
        form->StringGrid2->SetCells(2, 1, QStringLiteral("old"));
        if (c.mode == 1)
            TypeInto(form->LabeledEdit_CableLengthFromMasterToSlave, QString::fromLatin1(c.masterToSlave));
        // The delay last, so that leaving the field does not correct it.
        TypeInto(form->Edit_CableDelayPerMeter, QString::fromLatin1(c.delay));
        // Moves the focus away so that the check below proves the click put it on the missing
        // field. With 0 or a lone point it must stay, since leaving the field would turn the delay
        // into 3.5 and no warning would come.
        if (!c.focusOnDelay || form->Edit_CableDelayPerMeter->text().isEmpty())
            form->StringGrid2->setFocus(Qt::MouseFocusReason);
        ClickCalculate();
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].kind, ScriptedPrompts::Asked::Warning);
        EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("Message"));
        EXPECT_EQ(prompts.asked[0].text, c.warning);
        EXPECT_EQ(Setting(2, 1), QStringLiteral("old"));
        QWidget *expectedFocus = c.focusOnDelay ? static_cast<QWidget *>(form->Edit_CableDelayPerMeter)
                                                : form->LabeledEdit_CableLengthFromMasterToSlave;
        EXPECT_EQ(QApplication::focusWidget(), expectedFocus);
    }
}

TEST_F(DelaymateWindow, NoModeSelectedDoesNothing)
{
    Open();
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("5"));
    form->StringGrid2->SetCells(1, 1, QStringLiteral("100"));
    form->RadioGroup_Transmitter->SetItemIndex(-1);
    ClickCalculate();
    EXPECT_TRUE(prompts.asked.empty());
    // With one transmitter chosen, the lone 100 would be the longest and get 0; the empty cell
    // shows that nothing was computed.
    EXPECT_EQ(Setting(2, 1), QString());
}

TEST_F(DelaymateWindow, ButtonPressGate)
{
    Open();
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("5"));
    TypeIntoCell(form->StringGrid1, 1, QStringLiteral("100"));
    TypeIntoCell(form->StringGrid1, 2, QStringLiteral("50"));

    // Press and release compute; the button shows its down state only while held.
    TestTick() += 1000;
    QTest::mousePress(form->Button_Calculate, Qt::LeftButton);
    EXPECT_TRUE(form->Button_Calculate->IsDown());
    EXPECT_EQ(Setting(1, 2), QString()) << "the press alone computes nothing";
    QTest::mouseRelease(form->Button_Calculate, Qt::LeftButton);
    EXPECT_FALSE(form->Button_Calculate->IsDown());
    EXPECT_EQ(Setting(1, 2), QStringLiteral("10"));

    // A second click 50 ms later is ignored.
    form->StringGrid1->SetCells(2, 2, QStringLiteral("cleared"));
    TestTick() += 50;
    QTest::mouseClick(form->Button_Calculate, Qt::LeftButton);
    EXPECT_EQ(Setting(1, 2), QStringLiteral("cleared"));

    // After 100 ms it works again.
    TestTick() += 150;
    QTest::mouseClick(form->Button_Calculate, Qt::LeftButton);
    EXPECT_EQ(Setting(1, 2), QStringLiteral("10"));
}

} // namespace
