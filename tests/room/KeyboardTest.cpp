// The room window driven from the keyboard alone: Tab through the design's
// controls and then the added ones, mnemonics, the plot's keys, and Ctrl+S.
#include "testing/FailingDisk.h"
#include "testing/PdfFormPrinter.h"
#include "testing/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/TColor.h"
#include "room/CablingDialog.h"
#include "room/CablingRow.h"
#include "room/CoverageView.h"
#include "room/DelaysView.h"
#include "room/PlanUnderlay.h"
#include "room/PlotGestures.h"
#include "room/ReceptionView.h"
#include "room/SuggestDialog.h"
#include "room/SuggestView.h"
#include "room/TForm1.h"
#include "room/VenueDialog.h"
#include "room/VenueView.h"
#include "stdctrls/TPaintBox.h"
#include "stdctrls/TRxSpinEdit.h"
#include "tests/support/RoomWindowFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using Asked = ScriptedPrompts::Asked;

double Degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

class Keyboard : public RoomWindowFixture
{
protected:
    void SetUp() override
    {
        RoomWindowFixture::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // The control of the window that holds the focus (a box's inner field
    // counts as the box).
    QWidget *Focused(const std::vector<QWidget *> &controls) const
    {
        QWidget *focus = QApplication::focusWidget();
        for (QWidget *c : controls)
            if (focus == c || (focus && c->isAncestorOf(focus)))
                return c;
        return focus;
    }

    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form.get(), Qt::Key(key), modifiers);
    }

    std::vector<QWidget *> DesignOrder() const
    {
        return {form->RxSpinEdit_Channels, form->RxSpinEdit_Length, form->RxSpinEdit_Width, form->RxSpinEdit_Height,
                form->Button_Setup,        form->Button_Open,       form->Button_Save,      form->Button_Print,
                form->Button_SaveAs,       form->Button_Close};
    }
};

// Tab runs through the design's controls in the design's order, then the
// added ones, then into the plot, where it steps through the radiators, and
// past the last radiator back to the first control.
TEST_F(Keyboard, TabKeepsTheDesignsOrderThenReachesEveryAddedControlAndThePlot)
{
    std::vector<QWidget *> expected = DesignOrder();
    for (QWidget *added : form->AddedTabOrder())
        expected.push_back(added);
    ASSERT_EQ(expected.back(), form->PaintBox1);
    std::vector<QWidget *> all = expected;

    form->RxSpinEdit_Channels->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 1; i < expected.size(); ++i) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(Focused(all), expected[i]) << "step " << i;
    }
    // In the plot, Tab selects radiator after radiator.
    for (int r = 0; r < 5; ++r) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(Focused(all), form->PaintBox1);
        EXPECT_EQ(form->Gestures->Selected(), r);
    }
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(all), form->RxSpinEdit_Channels) << "past the last radiator the focus goes on";
    EXPECT_EQ(form->Gestures->Selected(), -1);

    // Backwards: Shift+Tab from the first control reaches the plot, then the
    // radiators from the last; Ctrl+Shift+Tab leaves the plot at once.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(all), form->PaintBox1);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form->Gestures->Selected(), 4);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form->Gestures->Selected(), 3);
    Press(Qt::Key_Backtab, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Focused(all), expected[expected.size() - 2]) << "the control before the plot";
    EXPECT_EQ(form->Gestures->Selected(), -1);
}

// Each added control answers its own Alt+letter, and no letter is taken
// twice or is the first letter of a design's button.
TEST_F(Keyboard, EveryAddedControlHasItsOwnMnemonic)
{
    bool floorPlanAsked = false, titleBlockAsked = false, cablingOpened = false, suggestOpened = false,
         exportsOffered = false;
    form->PlanLayer->RunDialog = [&](FloorPlanDialog &) { floorPlanAsked = true; };
    form->Coverage->AskReportFields = [&](ReportFields &) {
        titleBlockAsked = true;
        return false; // cancels the report
    };
    const auto closeCabling = [&] {
        if (auto *dialog = qobject_cast<CablingDialog *>(QApplication::activeModalWidget())) {
            cablingOpened = true;
            dialog->reject();
        }
        if (auto *dialog = qobject_cast<SuggestDialog *>(QApplication::activeModalWidget())) {
            suggestOpened = true;
            dialog->reject();
        }
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            exportsOffered = menu->actions().size() >= 4;
            menu->close();
        }
    };
    const bool delaysBefore = form->Delays->CheckBox_Delays->isChecked();
    const bool coverageBefore = form->Coverage->CheckBox_Coverage->isChecked();
    const bool receptionBefore = form->Reception->CheckBox_Reception->isChecked();

    const struct {
        QAbstractButton *control;
        Qt::Key letter;
        std::function<bool()> done;
    } cases[] = {
        {form->Delays->CheckBox_Delays, Qt::Key_D,
         [&] { return form->Delays->CheckBox_Delays->isChecked() != delaysBefore; }},
        {form->Delays->Button_Cabling, Qt::Key_B, [&] { return cablingOpened; }},
        {form->PlanLayer->Button_FloorPlan, Qt::Key_F, [&] { return floorPlanAsked; }},
        {form->Coverage->CheckBox_Coverage, Qt::Key_V,
         [&] { return form->Coverage->CheckBox_Coverage->isChecked() != coverageBefore; }},
        {form->Reception->CheckBox_Reception, Qt::Key_E,
         [&] { return form->Reception->CheckBox_Reception->isChecked() != receptionBefore; }},
        {form->Coverage->Button_Report, Qt::Key_R, [&] { return titleBlockAsked; }},
        {form->Venues->Button_Venue, Qt::Key_N,
         [&] { return form->Venues->Dialog() && form->Venues->Dialog()->isVisible(); }},
        {form->Suggest->Button_Suggest, Qt::Key_G, [&] { return suggestOpened; }},
        {form->Button_Export, Qt::Key_X, [&] { return exportsOffered; }},
    };
    QString letters;
    for (QPushButton *design : {form->Button_Setup, form->Button_Open, form->Button_Save, form->Button_Print,
                                form->Button_SaveAs, form->Button_Close})
        letters += design->text().left(1).toUpper();
    for (const auto &c : cases) {
        const QString text = c.control->text();
        SCOPED_TRACE(text.toStdString());
        const QKeySequence mnemonic = QKeySequence::mnemonic(text);
        ASSERT_EQ(mnemonic, QKeySequence(Qt::ALT | c.letter));
        const QString letter = QKeySequence(c.letter).toString();
        EXPECT_FALSE(letters.contains(letter)) << "taken already: " << letters.toStdString();
        letters += letter;

        // The Venue dialog stays open and active: the next letter is the window's.
        if (form->Venues->Dialog() && form->Venues->Dialog()->isVisible()) {
            form->Venues->Dialog()->hide();
            form->activateWindow();
            QTest::qWait(20);
        }
        form->RxSpinEdit_Channels->setFocus(Qt::TabFocusReason);
        // The click comes a moment after the key: a watch closes the dialog once it is up.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, closeCabling);
        watch.start();
        Press(c.letter, Qt::AltModifier);
        // QTRY_* would fail without telling GoogleTest.
        QElapsedTimer waited;
        waited.start();
        while (!c.done() && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_TRUE(c.done());
        QTest::qWait(20); // the window active again, as QTRY_* leaves it
    }
    EXPECT_EQ(prompts.Count(Asked::SaveFile), 0) << "the cancelled title block cancels the report";
}

// With the plot focused and a radiator selected, keys move, turn, tilt and
// delete it, each press one undo step.
TEST_F(Keyboard, ThePlotsKeysMoveAimAndDeleteTheSelectedRadiator)
{
    form->PaintBox1->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab); // radiator 2
    ASSERT_EQ(form->Gestures->Selected(), 1);
    const TRadiatorInfo &r = *room.RadiatorList[1];
    const double x = r.PosX, y = r.PosY;
    ASSERT_EQ(Degrees(r.Alpha), 0);
    ASSERT_NEAR(Degrees(r.Beta), 30, 1e-9);

    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        double alpha, beta;
    } cases[] = {
        {Qt::Key_BracketLeft, Qt::NoModifier, 1, 30},
        {Qt::Key_BraceLeft, Qt::ShiftModifier, 16, 30},
        {Qt::Key_BracketRight, Qt::NoModifier, 15, 30},
        {Qt::Key_Right, Qt::ControlModifier, 14, 30},
        {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 29, 30},
        {Qt::Key_Up, Qt::ControlModifier, 29, 29},
        {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, 29, 39},
    };
    int steps = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        Press(c.key, c.modifiers);
        EXPECT_NEAR(Degrees(r.Alpha), c.alpha, 1e-9);
        EXPECT_NEAR(Degrees(r.Beta), c.beta, 1e-9);
        EXPECT_EQ(r.PosX, x) << "aiming moves nothing";
        EXPECT_EQ(r.PosY, y);
        EXPECT_EQ(form->Model().UndoStack().count(), ++steps);
    }
    Press(Qt::Key_Right); // plain arrows still move
    EXPECT_DOUBLE_EQ(r.PosX, x + 0.1);
    Press(Qt::Key_Delete);
    EXPECT_EQ(room.RadiatorList.size(), 4u);
    EXPECT_EQ(form->Gestures->Selected(), -1);
}

TEST(PlotKeys, TurnAndTiltStayInSetupsRanges)
{
    const double rad = std::numbers::pi / 180;
    const struct {
        double alpha, turn, expected;
    } turns[] = {{179, 1, 180}, {180, 1, -179}, {-180, -1, 179}, {-170, -15, 175}, {0, -15, -15}, {540, 1, -179}};
    for (const auto &t : turns) {
        TRadiatorInfo r;
        r.Alpha = t.alpha * rad;
        EXPECT_NEAR(TurnedRadiator(r, t.turn).Alpha / rad, t.expected, 1e-9) << t.alpha << " + " << t.turn;
    }
    const struct {
        double beta, tilt, expected;
    } tilts[] = {{89, 10, 90}, {90, 1, 90}, {1, -10, 0}, {0, -1, 0}, {120, 1, 120}, {120, -1, 90}, {-5, 1, 0}};
    for (const auto &t : tilts) {
        TRadiatorInfo r;
        r.Beta = t.beta * rad;
        EXPECT_NEAR(TiltedRadiator(r, t.tilt).Beta / rad, t.expected, 1e-9) << t.beta << " + " << t.tilt;
    }
    const struct {
        int selected, count;
        bool forward;
        int expected;
    } steps[] = {{-1, 5, true, 0}, {-1, 5, false, 4}, {4, 5, true, -1}, {0, 5, false, -1},
                 {2, 5, true, 3},  {-1, 0, true, -1}, {7, 5, true, 0}};
    for (const auto &s : steps)
        EXPECT_EQ(SteppedSelection(s.selected, s.count, s.forward), s.expected)
            << s.selected << " of " << s.count << (s.forward ? " forward" : " back");
}

// The focused plot shows a frame in the highlight colour; printed and
// unfocused plots have none.
TEST_F(Keyboard, TheFocusedPlotShowsItsFrameOnTheWindowOnly)
{
    const QColor frame = ToQColor(clHighlight);
    form->RxSpinEdit_Channels->setFocus(Qt::TabFocusReason);
    form->PaintBox1->repaint();
    EXPECT_NE(form->PaintBox1->grab().toImage().pixelColor(1, 1), frame);
    form->PaintBox1->setFocus(Qt::TabFocusReason);
    const QImage focused = form->PaintBox1->grab().toImage();
    EXPECT_EQ(focused.pixelColor(1, 1), frame);
    EXPECT_EQ(focused.pixelColor(focused.width() - 2, focused.height() / 2), frame);

    prompts.fileNames.push_back(dir.filePath("plot.bmp"));
    QTest::mouseClick(form->Button_SaveAs, Qt::LeftButton); // takes no focus from the plot
    const QImage saved(dir.filePath("plot.bmp"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_NE(saved.pixelColor(form->PaintBox1->mapTo(form.get(), QPoint(1, 1))), frame);
}

// The Cabling dialog: Tab runs through the header's boxes, the rows top to
// bottom and then the buttons, as they stand on the screen.
TEST_F(Keyboard, TheCablingDialogTabsThroughBoxesRowsThenButtons)
{
    CablingDialog dialog(form->Model(), form->Delays->Cache(), form.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_EQ(dialog.RowCount(), 5);
    std::vector<QWidget *> expected{dialog.RxSpinEdit_Delay, dialog.RxSpinEdit_TransmitterX,
                                    dialog.RxSpinEdit_TransmitterY, dialog.RxSpinEdit_Limit};
    for (int i = 0; i < 5; ++i) {
        expected.push_back(dialog.RowAt(i)->Edit_Cable);
        expected.push_back(dialog.RowAt(i)->Edit_Switch);
    }
    for (QWidget *button : {dialog.Button_ByCable, dialog.Button_Best, dialog.Button_Close})
        expected.push_back(button);
    expected.push_back(dialog.RxSpinEdit_Delay); // round again
    dialog.RxSpinEdit_Delay->setFocus(Qt::TabFocusReason);
    // The dialog's own focus, whichever window the platform keeps active.
    const auto focused = [&] {
        QWidget *focus = dialog.focusWidget();
        for (QWidget *c : expected)
            if (focus == c || (focus && c->isAncestorOf(focus)))
                return c;
        return focus;
    };
    for (std::size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focused(), expected[i]) << "step " << i;
    }
}

// Ctrl+S writes to the project's own file without a dialog; Ctrl+Shift+S and
// the Save button ask.
TEST_F(Keyboard, CtrlSSavesInPlaceAndCtrlShiftSAsks)
{
    // No file yet: Ctrl+S asks for one, as Save does.
    const QString path = dir.filePath("hall.ini");
    prompts.fileNames.push_back(path);
    Press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompts.Count(Asked::SaveFile), 1);
    ASSERT_EQ(form->ProjectFileName(), path);

    form->RxSpinEdit_Width->setFocus();
    form->RxSpinEdit_Width->selectAll();
    QTest::keyClicks(form->RxSpinEdit_Width, "12");
    ASSERT_FALSE(room.ParamsSaved);
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts.Count(Asked::SaveFile), 1) << "no dialog for a project with a file";
    EXPECT_EQ(prompts.Count(Asked::Question), 0) << "and no replace question";
    EXPECT_TRUE(room.ParamsSaved);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("RoomWidth=12\n")) << saved.constData();
    file.close();

    // A failed write says why, keeps the file and leaves the room unsaved.
    QTest::keyClicks(form->RxSpinEdit_Width, "3");
    {
        FailingDisk disk(FailingDisk::Step::Open, EACCES);
        Press(Qt::Key_S, Qt::ControlModifier);
    }
    ASSERT_EQ(prompts.Count(Asked::Error), 1);
    EXPECT_EQ(prompts.asked.back().text, "Cannot save \"" + path + "\": Permission denied");
    EXPECT_FALSE(room.ParamsSaved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);

    // Ctrl+Shift+S and the button show the dialog, proposing the file.
    Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(prompts.Count(Asked::SaveFile), 2);
    EXPECT_EQ(prompts.asked.back().options.fileName, path);
    QTest::mouseClick(form->Button_Save, Qt::LeftButton);
    EXPECT_EQ(prompts.Count(Asked::SaveFile), 3);
    EXPECT_FALSE(room.ParamsSaved) << "both cancelled";
}

// A project opened from a file saves back to it with Ctrl+S.
TEST_F(Keyboard, CtrlSWritesToTheFileOpened)
{
    const QString path = WriteTestFile(dir, "room.ini", "; kept\n[Room]\nRoomLength=20\nRoomWidth=10\n");
    prompts.fileNames.push_back(path);
    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(room.RoomLength, 20);
    form->RxSpinEdit_Length->setFocus();
    form->RxSpinEdit_Length->selectAll();
    QTest::keyClicks(form->RxSpinEdit_Length, "25");
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts.Count(Asked::SaveFile), 0);
    EXPECT_TRUE(room.ParamsSaved);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.startsWith("; kept\n[Room]\nRoomLength=25\n")) << content.constData();
}

} // namespace
