/*
 * Checks what the fields and grids accept and when they correct it. Typed keys go to whatever
 * widget has the focus, so the order of clicks, tabs and keys also exercises focus changes and the
 * opening of cell editors. Corrections come at different moments: the delay when its field is
 * left, the master-to-slave length and the first grid's lengths while they are typed. Column 1 of
 * a grid takes lengths through an editor that opens in the cell; column 2 can be selected but not
 * edited.
 */
#include "WindowFixture.h"

#include <functional>

namespace {

TEST_F(DelaymateWindow, SecondPointIsRefused)
{
    Open();
    // Only the second point is dropped; the 1 after it still arrives.
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("3.5.1"));
    EXPECT_EQ(form->Edit_CableDelayPerMeter->text(), QStringLiteral("3.51"));
    // The whole text counts: a selected "." cannot be replaced by another.
    form->Edit_CableDelayPerMeter->selectAll();
    Type(QStringLiteral("."));
    EXPECT_EQ(form->Edit_CableDelayPerMeter->text(), QStringLiteral("3.51"));
}

TEST_F(DelaymateWindow, LeavingTheDelayField)
{
    const struct {
        const char *typed;
        const char *field;
        const char *label;
    } cases[] = {
        {"25", "10", "Max Cable Length:247(M)"},   {"2", "3.5", "Max Cable Length:707(M)"},
        {".", "3.5", "Max Cable Length:707(M)"},   {"4", "4", "Max Cable Length:618(M)"},
        {"7.5", "7.5", "Max Cable Length:330(M)"}, {"0", "3.5", "Max Cable Length:707(M)"},
    };
    // On leaving, the delay is held between 3.5 and 10, and 0 or a lone point counts as too low.
    // The maximum fits 2475 / delay with the fraction dropped: 2475 / 10 = 247.5 shows 247, and
    // 2475 / 4 = 618.75 shows 618.
    Open();
    for (const auto &c : cases) {
        form->Edit_CableDelayPerMeter->clear();
        TypeInto(form->Edit_CableDelayPerMeter, QString::fromLatin1(c.typed));
        PressTab();
        EXPECT_EQ(form->Edit_CableDelayPerMeter->text(), QString::fromLatin1(c.field)) << c.typed;
        EXPECT_EQ(form->Label_MaxLength->text(), QString::fromLatin1(c.label)) << c.typed;
        // The label's width has to follow its text after each change.
        EXPECT_EQ(form->Label_MaxLength->width(), form->Label_MaxLength->sizeHint().width());
    }
}

TEST_F(DelaymateWindow, LeavingTheDelayFieldEmptyChangesNothing)
{
    Open();
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("5"));
    PressTab();
    ASSERT_EQ(form->Label_MaxLength->text(), QStringLiteral("Max Cable Length:495(M)"));
    form->Edit_CableDelayPerMeter->clear();
    // The Tab above moved the focus on, so the field must take it again before it can be left
    // empty.
    form->Edit_CableDelayPerMeter->setFocus(Qt::MouseFocusReason);
    PressTab();
    EXPECT_EQ(form->Edit_CableDelayPerMeter->text(), QString());
    EXPECT_EQ(form->Label_MaxLength->text(), QStringLiteral("Max Cable Length:495(M)"));
}

TEST_F(DelaymateWindow, MasterToSlaveBound)
{
    Open();
    SelectMode(1);
    TLabeledEdit *field = form->LabeledEdit_CableLengthFromMasterToSlave;
    TypeInto(field, QStringLiteral("100"));
    EXPECT_EQ(field->text(), QStringLiteral("100"));
    // The digit makes 1001, which is above the bound of 1000 and is replaced at once, without
    // leaving the field.
    Type(QStringLiteral("1"));
    EXPECT_EQ(field->text(), QStringLiteral("1000")) << "corrected as soon as the last digit arrives";
    field->clear();
    Type(QStringLiteral("999.9"));
    EXPECT_EQ(field->text(), QStringLiteral("999.9"));
    field->clear();
    EXPECT_EQ(field->text(), QString()) << "no lower bound; empty stays empty";
}

TEST_F(DelaymateWindow, FirstGridClampsOnKeyRelease)
{
    Open();
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("10"));
    TypeIntoCell(form->StringGrid1, 3, QStringLiteral("30"));
    EXPECT_EQ(form->StringGrid1->Cells(1, 3), QStringLiteral("30"));
    // The editor now holds 300, above the 247 that a delay of 10 allows, so the check on key
    // release cuts it. The 30 before was under the limit and stayed.
    Type(QStringLiteral("0"));
    EXPECT_EQ(form->StringGrid1->Cells(1, 3), QStringLiteral("247"));
    PressTab();
    EXPECT_EQ(form->StringGrid1->Cells(1, 3), QStringLiteral("247")) << "the clamped text is what the cell keeps";

    // The other grids accept lengths above the maximum.
    TypeIntoCell(form->StringGrid2, 3, QStringLiteral("300"));
    PressTab();
    EXPECT_EQ(form->StringGrid2->Cells(1, 3), QStringLiteral("300"));
}

TEST_F(DelaymateWindow, FirstGridKeepsLengthsWhileTheDelayIsEmptyOrZero)
{
    Open();
    // An empty delay gives no maximum to clamp to, so 300 stays and no warning appears while
    // typing.
    TypeIntoCell(form->StringGrid1, 1, QStringLiteral("300"));
    EXPECT_EQ(form->StringGrid1->Cells(1, 1), QStringLiteral("300"));
    EXPECT_TRUE(prompts.asked.empty());
    PressTab();
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("0"));
    TypeIntoCell(form->StringGrid1, 2, QStringLiteral("300"));
    EXPECT_EQ(form->StringGrid1->Cells(1, 2), QStringLiteral("300"));
}

TEST_F(DelaymateWindow, LettersMinusAndSpacesAreRefusedEverywhere)
{
    Open();
    // The slave area is hidden with one transmitter, so its field and grids could not take the
    // focus.
    SelectMode(1);
    const QString typed = QStringLiteral("a-1 b2+c");
    TypeInto(form->Edit_CableDelayPerMeter, typed);
    EXPECT_EQ(form->Edit_CableDelayPerMeter->text(), QStringLiteral("12"));
    // A control character such as Ctrl+V is refused as well; backspace passes.
    QTest::keyClick(form->Edit_CableDelayPerMeter, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Edit_CableDelayPerMeter->text(), QStringLiteral("12"));
    QTest::keyClick(form->Edit_CableDelayPerMeter, Qt::Key_Backspace);
    EXPECT_EQ(form->Edit_CableDelayPerMeter->text(), QStringLiteral("1"));

    TypeInto(form->LabeledEdit_CableLengthFromMasterToSlave, typed);
    EXPECT_EQ(form->LabeledEdit_CableLengthFromMasterToSlave->text(), QStringLiteral("12"));
    for (int g = 2; g <= 8; ++g) {
        TStringGrid *grid = form->CableGrid(g - 1);
        // Keys are judged one at a time: the first part leaves 12, then .5 passes, and the last 5
        // arrives without its point, giving 12.55.
        TypeIntoCell(grid, 4, typed + QStringLiteral(".5.5"));
        EXPECT_EQ(grid->Cells(1, 4), QStringLiteral("12.55")) << "StringGrid" << g;
        PressTab();
    }
}

TEST_F(DelaymateWindow, SwitchColumnSelectableButNotEditable)
{
    Open();
    TStringGrid *grid = form->StringGrid3;
    ClickCell(grid, 2, 5);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(form->CurrentCol, 2);
    EXPECT_EQ(form->CurrentRow, 5);
    EXPECT_FALSE(grid->Editing());
    // With a Switch cell selected, a digit, F2 and a double click are tried in turn as ways into
    // an editor; none may open one.
    Type(QStringLiteral("7"));
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(5, 2)).center());
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(grid->Cells(2, 5).isEmpty());
    EXPECT_EQ(grid->Col(), 2) << "typing never jumps to another cell";

    // Back in the length column editing is on again.
    ClickCell(grid, 1, 5);
    EXPECT_TRUE(grid->Editing());
    EXPECT_EQ(form->CurrentCol, 1);
    Type(QStringLiteral("7"));
    EXPECT_EQ(grid->Cells(1, 5), QStringLiteral("7"));
}

// Tab and Shift+Tab from an open editor on a length cell leave the grid for
// the neighbour in the window's tab order; the Switch column stays untouched.
TEST_F(DelaymateWindow, TabFromAnOpenEditorLeavesTheGrid)
{
    struct Case {
        int mode;
        int grid;
        bool backwards;
        const char *next; // object name, or the radio item's text
    };
    const Case cases[] = {
        {0, 2, false, "StringGrid3"},
        {0, 2, true, "StringGrid1"},
        {0, 1, true, "One Transmitter"},          // the selected item stands for the group
        {0, 4, false, "Edit_CableDelayPerMeter"}, // the slave area is hidden: round to the first
        {1, 4, false, "LabeledEdit_CableLengthFromMasterToSlave"},
        {1, 5, true, "LabeledEdit_CableLengthFromMasterToSlave"},
        {1, 7, false, "StringGrid8"},
        {1, 8, true, "StringGrid7"},
    };
    Open();
    // The check below knows the focused field by its object name, so these two edits get theirs
    // here.
    form->Edit_CableDelayPerMeter->setObjectName(QStringLiteral("Edit_CableDelayPerMeter"));
    form->LabeledEdit_CableLengthFromMasterToSlave->setObjectName(
        QStringLiteral("LabeledEdit_CableLengthFromMasterToSlave"));
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "StringGrid" << c.grid << (c.backwards ? " Shift+Tab" : " Tab"));
        SelectMode(c.mode);
        // Takes a new row for each case, 1 to 8 here, so that the 12 does not meet a length left
        // by an earlier case on the same grid.
        row = row % 10 + 1;
        TStringGrid *grid = form->CableGrid(c.grid - 1);
        TypeIntoCell(grid, row, QStringLiteral("12"));
        ASSERT_NE(grid->InplaceEditor(), nullptr);
        // The key goes straight to the open editor. Qt reports Shift+Tab as Key_Backtab, hence the
        // different key for going backwards.
        QTest::keyClick(grid->InplaceEditor(), c.backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        c.backwards ? Qt::ShiftModifier : Qt::NoModifier);

        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // A radio item is recognised by its text, any other control by its object name.
        auto *radio = qobject_cast<QRadioButton *>(focus);
        EXPECT_EQ(radio ? radio->text() : focus->objectName(), QString::fromLatin1(c.next));
        EXPECT_EQ(grid->InplaceEditor(), nullptr);
        EXPECT_EQ(grid->Col(), 1);
        EXPECT_EQ(grid->Row(), row);
        EXPECT_EQ(grid->Cells(1, row), QStringLiteral("12")) << "the typed length is kept";
        // Digits typed now belong to the new control, never to a Switch cell.
        Type(QStringLiteral("7"));
        for (int r = 1; r <= 10; ++r)
            EXPECT_TRUE(grid->Cells(2, r).isEmpty()) << "Switch row " << r;
        EXPECT_EQ(grid->Cells(1, row), QStringLiteral("12"));
        if (auto *edit = qobject_cast<QLineEdit *>(focus)) {
            EXPECT_TRUE(edit->text().endsWith(QLatin1Char('7')));
        }
        if (auto *next = qobject_cast<TStringGrid *>(focus)) {
            ASSERT_NE(next->InplaceEditor(), nullptr);
            EXPECT_EQ(next->EditorCol(), 1);
            // A grid reached by Tab opens its editor on a length cell, so the 7 landed there; it
            // is removed so that no stray length stays behind.
            next->InplaceEditor()->clear();
        }
        // Both edits start the next case empty; leaving an empty delay field corrects nothing.
        form->Edit_CableDelayPerMeter->clear();
        form->LabeledEdit_CableLengthFromMasterToSlave->clear();
    }
}

// No key or click opens an editor in the Switch column, wherever it comes from.
TEST_F(DelaymateWindow, SwitchColumnNeverOpensAnEditor)
{
    Open();
    TStringGrid *grid = form->StringGrid2;
    // Viewport position of row 4 in the Switch column. Note that item takes the row first, while
    // ClickCell takes the column first.
    const QPoint switchCell = grid->visualItemRect(grid->item(4, 2)).center();
    // Each path has to end on that Switch cell with no editor open. The lambdas capture by
    // reference and run in the loop below, while grid and switchCell still exist.
    const struct {
        const char *path;
        std::function<void()> act;
    } paths[] = {
        {"Return in the editor, then Right",
         [&] {
             TypeIntoCell(grid, 4, QStringLiteral("3"));
             QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
             QCoreApplication::processEvents(); // the editor closes on a queued call
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
         }},
        {"click from an open editor",
         [&] {
             TypeIntoCell(grid, 4, QStringLiteral("3"));
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, switchCell);
         }},
        {"double click", [&] { QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, switchCell); }},
        {"F2 after a click",
         [&] {
             ClickCell(grid, 2, 4);
             QTest::keyClick(grid, Qt::Key_F2);
         }},
        {"Tab away and Shift+Tab back",
         [&] {
             ClickCell(grid, 2, 4);
             QTest::keyClick(grid, Qt::Key_Tab);
             // A failed ASSERT here returns from the lambda only; the loop's own checks still run.
             ASSERT_EQ(QApplication::focusWidget(), form->StringGrid3);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
             ASSERT_EQ(QApplication::focusWidget(), grid);
         }},
    };
    for (const auto &p : paths) {
        SCOPED_TRACE(p.path);
        // Starts each path from a length cell, so that the path itself must bring the selection to
        // column 2, row 4.
        ClickCell(grid, 1, 1);
        p.act();
        ASSERT_EQ(grid->Col(), 2);
        ASSERT_EQ(grid->Row(), 4);
        Type(QStringLiteral("9"));
        EXPECT_EQ(grid->InplaceEditor(), nullptr);
        for (int r = 1; r <= 10; ++r)
            EXPECT_TRUE(grid->Cells(2, r).isEmpty()) << "row " << r;
    }
}

TEST_F(DelaymateWindow, SelectionIsRecordedWhicheverGridReports)
{
    Open();
    // CurrentRow and CurrentCol belong to the form, not to a grid, and follow the selection at
    // each move: row 9 here, then 8 after Up.
    ClickCell(form->StringGrid4, 1, 9);
    EXPECT_EQ(form->CurrentRow, 9);
    // Moving with the cursor keys reports too.
    QTest::keyClick(form->StringGrid4, Qt::Key_Up);
    EXPECT_EQ(form->CurrentRow, 8);
    QTest::keyClick(form->StringGrid4, Qt::Key_Left);
    EXPECT_EQ(form->CurrentCol, 1) << "the fixed column cannot be reached";
    QTest::keyClick(form->StringGrid4, Qt::Key_Right);
    EXPECT_EQ(form->CurrentCol, 2);
}

} // namespace
