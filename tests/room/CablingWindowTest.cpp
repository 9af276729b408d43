// The room window's cabling, driven as a planner drives it: the Cabling
// dialog and its rows, By cable and Best, undo in the dialog, the transmitter
// dragged on the plot, and the Delays switch with its hatch and figure.
#include "testing/PdfFormPrinter.h"
#include "testing/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <numbers>

#include "cabling/BestSettings.h"
#include "footprint/PlotFrame.h"
#include "footprint/RadiatorColors.h"
#include "platform/UserSettings.h"
#include "room/CablingDialog.h"
#include "room/CablingInput.h"
#include "room/CablingRow.h"
#include "room/CoverageView.h"
#include "room/DelayHatch.h"
#include "room/DelaysView.h"
#include "room/ProjectFile.h"
#include "room/TForm1.h"
#include "room/TransmitterDrag.h"
#include "room/TransmitterSymbol.h"
#include "stdctrls/TPaintBox.h"
#include "stdctrls/TRxSpinEdit.h"
#include "tests/support/DelayAtPoint.h"
#include "tests/support/OverlappingRoom.h"
#include "tests/support/RoomWindowFixture.h"
#include "tests/support/TestFiles.h"

namespace {

// Angles are kept in radians; the tests write them in degrees times this.
constexpr double Deg = std::numbers::pi / 180;

// The transmitter in a corner.
CablingPlan PlanFor(const RoomState &room, double limit = 50)
{
    CablingPlan plan;
    plan.TransmitterX = 2;
    plan.TransmitterY = 3;
    plan.MaxDelayDifference = limit;
    // One empty entry for each radiator, so that tests can set Radiators[n] directly. The delay
    // per metre keeps its default.
    plan.Radiators.resize(room.RadiatorList.size());
    return plan;
}

// Sends mouse and key events to the real widgets and then looks at the room, the undo stack and
// the plot's pixels.
class CablingWindow : public RoomWindowFixture
{
protected:
    RoomModel &Model() { return form->Model(); }
    TPaintBox *Plot() { return form->PaintBox1; }
    // One fixed format, so that two grabs can be compared as whole images and a pixel with an
    // opaque qRgb value.
    QImage Grab() { return Plot()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Worked out anew on each call, so that it follows the room and the size the plot has at that
    // moment.
    PlotFrame Frame()
    {
        return ComputePlotFrame(Plot()->width(), Plot()->height(), room.RoomLength, room.RoomWidth, RoomLayout);
    }
    // From metres in the room to a pixel of the plot. The result is a whole pixel, so a place read
    // back from it can be off by part of one.
    QPoint At(double x, double y) { return {MapX(Frame(), x), MapY(Frame(), y)}; }

    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(Plot(), Qt::LeftButton, modifiers, from);
        QTest::mouseMove(Plot(), (from + to) / 2);
        // QTest::mouseMove takes no modifiers, so the last move is built by hand to carry Shift.
        // In a move the held button belongs in the set of buttons, while the button that caused
        // the event is none.
        QMouseEvent move(QEvent::MouseMove, to, Plot()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(Plot(), &move);
        QTest::mouseRelease(Plot(), Qt::LeftButton, modifiers, to);
    }

    void Type(QWidget *box, const char *text)
    {
        // The old content is selected first, so that the first key replaces it. With an empty text
        // nothing is typed: the content stays, selected, and the caller must delete it.
        box->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->selectAll();
        else if (auto *spin = qobject_cast<TRxSpinEdit *>(box))
            spin->selectAll();
        QTest::keyClicks(box, text);
    }

    void Show(QDialog &dialog)
    {
        dialog.show();
        // Focus and shortcuts need an active window, so keys sent earlier could go astray.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Aimed at the left end of the check box, where QTest would otherwise click its middle.
    void SwitchDelays() { QTest::mouseClick(form->Delays->CheckBox_Delays, Qt::LeftButton, {}, QPoint(6, 7)); }
};

// Counts exact matches, so a pixel blended with its neighbours is left out. The colour must be
// opaque, as pixels of an RGB32 image read with full alpha.
int CountColour(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace

TEST(CablingModel, SetCablingIsOneUndoStepThatAddsAndTakesTheSection)
{
    RoomState state = OverlappingRoom();
    // The model edits this very state, so the effect of a step or an undo is read from it
    // directly.
    RoomModel model(state);
    CablingPlan plan = PlanFor(state);
    plan.Radiators.clear(); // the model sizes the entries to the radiators
    model.SetCabling(plan);
    ASSERT_TRUE(state.Cabling);
    EXPECT_EQ(state.Cabling->Radiators.size(), 4u);
    EXPECT_FALSE(model.IsSaved());
    // The same plan again is no step at all.
    model.SetCabling(*state.Cabling);
    EXPECT_EQ(model.UndoStack().count(), 1);

    // A run of edits with one key is one step; undo goes back to no section.
    const int key = model.NewMergeKey();
    // The three edits share the key and merge: the count goes from 1 to 2, not to 4. One undo
    // skips 4 and 3 and returns to the 2 from before the run.
    for (double x : {3.0, 4.0, 5.0}) {
        CablingPlan moved = *state.Cabling;
        moved.TransmitterX = x;
        model.SetCabling(moved, key, true);
    }
    EXPECT_EQ(model.UndoStack().count(), 2);
    EXPECT_EQ(state.Cabling->TransmitterX, 5);
    model.UndoStack().undo();
    EXPECT_EQ(state.Cabling->TransmitterX, 2);
    model.UndoStack().undo();
    EXPECT_FALSE(state.Cabling.has_value());
    // Undone to the start, the room counts as saved again, so nobody is asked to save a project
    // that has not changed.
    EXPECT_TRUE(model.IsSaved());
    model.UndoStack().redo();
    model.UndoStack().redo();
    ASSERT_TRUE(state.Cabling);
    EXPECT_EQ(state.Cabling->TransmitterX, 5);

    // The entries still follow their radiators through Delete and its undo.
    CablingPlan typed = *state.Cabling;
    typed.Radiators[2].CableLength = 17;
    model.SetCabling(typed);
    // Radiator 3 has the typed length. With radiator 2 gone it moves from entry 2 to entry 1, and
    // undo must bring it back to entry 2.
    model.DeleteRadiator(1);
    EXPECT_EQ(state.Cabling->Radiators[1].CableLength, 17);
    model.UndoStack().undo();
    EXPECT_EQ(state.Cabling->Radiators[2].CableLength, 17);
}

TEST(CablingModel, TransmitterMovesInTenthsWithinTheRoom)
{
    RoomState state = OverlappingRoom();
    const CablingPlan plan = PlanFor(state);
    // Without exact, 4.04 and 7.96 round to the tenths 4.0 and 8.0. The room is 30 x 20, and exact
    // or not, the result is held within it: 31.2 becomes 30 and 25 becomes 20. A coordinate that
    // is not a number keeps its old value, here 2, while the other one still moves to 5.
    struct Case {
        double x, y;
        bool exact;
        double wantX, wantY;
    } cases[] = {
        {4.04, 7.96, false, 4.0, 8.0}, {4.04, 7.96, true, 4.04, 7.96},  {-3, 25, false, 0, 20},
        {31.2, -0.01, true, 30, 0},    {12.35, 0.05, false, 12.4, 0.1}, {NAN, 5, false, 2, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << (c.exact ? " exact" : ""));
        const CablingPlan moved = MovedTransmitter(plan, c.x, c.y, state, c.exact);
        EXPECT_DOUBLE_EQ(moved.TransmitterX, c.wantX);
        EXPECT_DOUBLE_EQ(moved.TransmitterY, c.wantY);
    }
}

TEST(CablingRowText, CablesAndSwitchesAsTyped)
{
    // Point and comma both serve as the decimal mark. No length at all, a lone point and 0 mean
    // that no cable was typed, so the estimate applies.
    EXPECT_EQ(ParseCableText("12.5"), 12.5);
    EXPECT_EQ(ParseCableText("12,5"), 12.5);
    EXPECT_EQ(ParseCableText(""), std::nullopt);
    EXPECT_EQ(ParseCableText("0"), std::nullopt);
    EXPECT_EQ(ParseCableText("."), std::nullopt);
    // A leading zero does not make the number octal. A setting too large for 32 bits reads as
    // none.
    EXPECT_EQ(ParseSwitchText("07"), 7);
    EXPECT_EQ(ParseSwitchText(""), std::nullopt);
    EXPECT_EQ(ParseSwitchText("99999999999"), std::nullopt);
    // The flag marks an estimate and adds the words; the length is rounded to two places either
    // way.
    EXPECT_EQ(CableText({23.456, true}), "23.46 (estimated)");
    EXPECT_EQ(CableText({23.456, false}), "23.46");
}

TEST_F(CablingWindow, OpeningAndClosingTheDialogChangesNothing)
{
    const QString file = WriteTestFile(dir, "room.Ini", QByteArray());
    Use(OverlappingRoom());
    ASSERT_TRUE(WriteProjectFile(file, room, nullptr));
    // The bytes to compare with after the dialog has been open. A [Cabling] section added merely
    // by looking would show up in the second write.
    const QByteArray before = ReadTestFile(file);
    {
        // The dialog lives in a block of its own, so that whatever it does while closing and being
        // destroyed is done before the checks below.
        CablingDialog dialog(Model(), form->Delays->Cache(), form.get());
        Show(dialog);
        ASSERT_EQ(dialog.RowCount(), 4);
        // A room without cabling shows the defaults the first edit starts from.
        EXPECT_EQ(dialog.RxSpinEdit_Delay->Value(), 5);
        EXPECT_EQ(dialog.RxSpinEdit_Limit->Value(), 50);
        QTest::mouseClick(dialog.Button_Close, Qt::LeftButton);
    }
    EXPECT_FALSE(room.Cabling.has_value());
    EXPECT_EQ(Model().UndoStack().count(), 0);
    EXPECT_TRUE(Model().IsSaved());
    ASSERT_TRUE(WriteProjectFile(file, room, nullptr));
    EXPECT_EQ(ReadTestFile(file), before);
}

TEST_F(CablingWindow, RowsShowNumbersEstimatesAndTypedLengths)
{
    Use(OverlappingRoom());
    CablingDialog dialog(Model(), form->Delays->Cache(), form.get());
    Show(dialog);
    // The room has no cabling yet, so this is the plan the dialog falls back on, and the estimated
    // cables are worked out from it.
    const CablingPlan shown = PlanShown(room);
    const std::vector<CableLength> cables = RadiatorCables(room, shown);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        CablingRow *row = dialog.RowAt(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Label_Number->text(), QString::number(i + 1));
        EXPECT_EQ(row->Label_Number->palette().color(QPalette::WindowText), ToQColor(RadiatorColor(i + 1)));
        EXPECT_TRUE(row->Edit_Cable->text().isEmpty());
        // The estimate is a placeholder and the text stays empty, so an estimate cannot be taken
        // for a length somebody typed.
        EXPECT_EQ(row->Edit_Cable->placeholderText(), CableText(cables[std::size_t(i)]));
        EXPECT_TRUE(row->Edit_Cable->placeholderText().endsWith("(estimated)"));
    }

    // Typing a length: one undo step for the run, the estimate mark gone,
    // the section made by this first edit.
    Type(dialog.RowAt(1)->Edit_Cable, "99.5");
    ASSERT_TRUE(room.Cabling);
    EXPECT_EQ(room.Cabling->Radiators[1].CableLength, 99.5);
    EXPECT_TRUE(dialog.RowAt(1)->Edit_Cable->placeholderText().isEmpty());
    // Four keys, 9, 9, the point and 5, make one step.
    EXPECT_EQ(Model().UndoStack().count(), 1);
    // The longest cable now: the rule's setting for it is 00.
    EXPECT_EQ(dialog.RowAt(1)->Edit_Switch->placeholderText(), "0");

    // Ctrl+Z in the dialog undoes the run and takes the section away again.
    QTest::keyClick(dialog.RowAt(1)->Edit_Cable, Qt::Key_Z, Qt::ControlModifier);
    // The first edit created the section, so undoing it must remove the section and not just empty
    // the length.
    EXPECT_FALSE(room.Cabling.has_value());
    EXPECT_TRUE(dialog.RowAt(1)->Edit_Cable->text().isEmpty());
    EXPECT_TRUE(dialog.RowAt(1)->Edit_Cable->placeholderText().endsWith("(estimated)"));
    // Ctrl+Y is redo, and the typed length returns to both the room and the box.
    QTest::keyClick(dialog.RowAt(1)->Edit_Cable, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(room.Cabling);
    EXPECT_EQ(dialog.RowAt(1)->Edit_Cable->text(), "99.5");
    // Sent to the dialog itself this time: undo and redo must work wherever the focus is.
    // Ctrl+Shift+Z is the second way to redo, so the pair leaves things as they were.
    QTest::keyClick(&dialog, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&dialog, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(room.Cabling->Radiators[1].CableLength, 99.5);

    // Another box is another step; the header's boxes too.
    Type(dialog.RowAt(2)->Edit_Switch, "12");
    Type(dialog.RxSpinEdit_TransmitterX, "7.5");
    EXPECT_EQ(room.Cabling->Radiators[2].Switch, 12);
    EXPECT_EQ(room.Cabling->TransmitterX, 7.5);
    // The three steps are the cable of row 2, the switch of row 3 and the transmitter's X.
    EXPECT_EQ(Model().UndoStack().count(), 3);
    // Enter ends the typing and presses no button.
    QTest::keyClick(dialog.RowAt(2)->Edit_Switch, Qt::Key_Return);
    // Had Enter pressed By cable or Best, the first radiator would have a switch now. The dialog
    // staying open shows that Close was not pressed either.
    EXPECT_FALSE(room.Cabling->Radiators[0].Switch.has_value());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Model().UndoStack().count(), 3);
    // Emptying a box goes back to the estimate.
    Type(dialog.RowAt(1)->Edit_Cable, "");
    // Type with an empty text has only selected the length; this key deletes it.
    QTest::keyClick(dialog.RowAt(1)->Edit_Cable, Qt::Key_Backspace);
    EXPECT_FALSE(room.Cabling->Radiators[1].CableLength.has_value());
}

TEST_F(CablingWindow, ByCableAndBestSetEverySwitchAndTheFigureFollows)
{
    RoomState state = OverlappingRoom();
    state.Cabling = PlanFor(state, 10);
    // Uneven cables, so that the rule leaves the middle out of step.
    state.Cabling->Radiators[0].CableLength = 62;
    // Lengths of 62 and 5 metres on the first and the last radiator, while the two between keep
    // their estimates.
    state.Cabling->Radiators[3].CableLength = 5;
    Use(std::move(state));
    CablingDialog dialog(Model(), form->Delays->Cache(), form.get());
    Show(dialog);

    QTest::mouseClick(dialog.Button_ByCable, Qt::LeftButton);
    // Worked out apart from the dialog, so the button is checked against the calculation: each
    // switch must be the one the rule gives.
    const CablingFigures rule = ComputeCablingFigures(room, *room.Cabling, SwitchChoice::Rule);
    for (std::size_t n = 0; n < 4; ++n)
        EXPECT_EQ(room.Cabling->Radiators[n].Switch, rule.Settings[n]) << n;
    // Only the start is compared, as the label goes on with the share of the room above the limit.
    EXPECT_TRUE(dialog.Label_Figures->text().startsWith(WorstDelayText(rule.Worst.Ns)));
    EXPECT_EQ(dialog.RowAt(0)->Edit_Switch->text(), QString::number(*rule.Settings[0]));

    QTest::mouseClick(dialog.Button_Best, Qt::LeftButton);
    const CablingFigures best = ComputeCablingFigures(room, *room.Cabling, SwitchChoice::Best);
    for (std::size_t n = 0; n < 4; ++n)
        EXPECT_EQ(room.Cabling->Radiators[n].Switch, best.Settings[n]) << n;
    EXPECT_LE(best.Worst.Ns, rule.Worst.Ns + 0.5);
    // Strictly smaller, because with equal figures the checks could not show that the second
    // button did anything of its own.
    EXPECT_LT(best.Worst.Ns, rule.Worst.Ns) << "the case must tell Best from By cable";
    EXPECT_TRUE(dialog.Label_Figures->text().startsWith(WorstDelayText(best.Worst.Ns)));
    EXPECT_TRUE(dialog.Label_Figures->text().contains(
        QStringLiteral("Above 10 ns: %1 % of the room").arg(QString::number(best.SharePercent, 'f', 2))));
    // Each button is one step back.
    Model().UndoStack().undo();
    // One undo takes back the switches of all four radiators and leaves those that By cable had
    // set.
    for (std::size_t n = 0; n < 4; ++n)
        EXPECT_EQ(room.Cabling->Radiators[n].Switch, rule.Settings[n]) << n;
}

TEST_F(CablingWindow, TenThousandRowsOpenWithAFewWidgets)
{
    RoomState state;
    state.RoomLength = 200;
    state.RoomWidth = 200;
    for (int i = 0; i < MaxRoomRadiators; ++i) {
        auto r = MakeDefaultRadiator(double(i % 200));
        // i / 200 is a whole-number division on purpose: it runs from 0 to 49, which puts the
        // lines at 0 to 196 in a room 200 long.
        r->PosX = double(i / 200) * 4;
        state.RadiatorList.push_back(std::move(r));
    }
    state.Cabling = PlanFor(state);
    state.Cabling->Radiators[9999].CableLength = 321;
    Use(std::move(state));
    CablingDialog dialog(Model(), form->Delays->Cache(), form.get());
    Show(dialog);
    EXPECT_EQ(dialog.RowCount(), 10000);
    // The row widgets are a small pool that is used again for other radiators as the list scrolls;
    // 10000 rows of their own would make the dialog slow to open.
    EXPECT_LE(dialog.PooledRows(), CablingDialog::ViewRows);
    // RowAt has a widget only for a row in view and gives null for the others. Ask again after
    // scrolling: a pointer from before may by then show another radiator.
    EXPECT_EQ(dialog.RowAt(9999), nullptr);
    dialog.ScrollTo(9999);
    ASSERT_NE(dialog.RowAt(9999), nullptr);
    EXPECT_EQ(dialog.RowAt(9999)->Label_Number->text(), "10000");
    EXPECT_EQ(dialog.RowAt(9999)->Edit_Cable->text(), "321");
    EXPECT_EQ(dialog.RowAt(0), nullptr);
    EXPECT_LE(dialog.PooledRows(), CablingDialog::ViewRows);
    // Typing in a far row edits that radiator.
    Type(dialog.RowAt(9998)->Edit_Cable, "8");
    // The widget was reused for this row, so the edit must go to the radiator it shows now, not to
    // the one it showed first.
    EXPECT_EQ(room.Cabling->Radiators[9998].CableLength, 8);
    // Up and Down walk the rows, scrolling as they go.
    dialog.ScrollTo(0);
    QWidget *box = dialog.RowAt(0)->Edit_Switch;
    // Twenty steps are more than the twelve rows in view, so the list has to scroll on the way.
    // The box is taken from the focus after each key, since scrolling can hand the next row to a
    // different widget.
    for (int k = 0; k < 20; ++k) {
        QTest::keyClick(box, Qt::Key_Down);
        box = dialog.focusWidget();
    }
    ASSERT_NE(dialog.RowAt(20), nullptr);
    // From row 0, twenty steps down end at row 20, still in the column of switches.
    EXPECT_EQ(box, dialog.RowAt(20)->Edit_Switch);
    QTest::keyClicks(box, "5");
    EXPECT_EQ(room.Cabling->Radiators[20].Switch, 5);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(dialog.focusWidget(), dialog.RowAt(19)->Edit_Switch);
    EXPECT_LE(dialog.PooledRows(), CablingDialog::ViewRows);
}

// On a screen too low for the dialog (a large scale factor) fewer rows are
// in view, so that the figures and the buttons below them stay on it.
struct RowsFitCase {
    const char *name;
    // The height available for the whole dialog, with the boxes and buttons around the rows
    // included.
    int clientHeight;
    int rows;
};

class CablingRowsFit : public ::testing::TestWithParam<RowsFitCase>
{
};

TEST_P(CablingRowsFit, TheRowsInViewLeaveRoomForTheButtons)
{
    const RowsFitCase &c = GetParam();
    // Twelve rows need 82 + 12 * 24 + 83 = 453 pixels, so 452 gives 11. Eight need 357, and 23
    // more, one short of a row, still give 8. The answer stays between 1 and 12, even for a height
    // of 0.
    EXPECT_EQ(CablingRowsFitting(c.clientHeight), c.rows);
}

// The dialog is 82 pixels of boxes above its rows, 24 a row, 83 below them.
INSTANTIATE_TEST_SUITE_P(Table, CablingRowsFit,
                         ::testing::Values(RowsFitCase{"AllTwelveFit", 82 + 12 * 24 + 83, 12},
                                           RowsFitCase{"ATallScreenShowsNoMore", 5000, 12},
                                           RowsFitCase{"OnePixelShortOfTwelve", 82 + 12 * 24 + 83 - 1, 11},
                                           RowsFitCase{"EightExactly", 82 + 8 * 24 + 83, 8},
                                           RowsFitCase{"BetweenEightAndNine", 82 + 8 * 24 + 83 + 23, 8},
                                           RowsFitCase{"TooLowForOneStillShowsOne", 100, 1},
                                           RowsFitCase{"NoHeight", 0, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CablingWindow, TheTransmitterIsDrawnAndDraggedInOneStep)
{
    RoomState state = OverlappingRoom();
    state.Cabling = PlanFor(state);
    Use(std::move(state));
    // Black centre in a white diamond: the offset of 3 pixels is off the centre mark but still
    // within the symbol.
    EXPECT_EQ(Grab().pixel(At(2, 3)), qRgb(0, 0, 0)) << "the symbol's centre";
    EXPECT_EQ(Grab().pixel(At(2, 3) + QPoint(3, 0)), qRgb(255, 255, 255)) << "its white diamond";

    Drag(At(2, 3), At(6.04, 9.96));
    // The drag goes through whole pixels, so the window reads a place near 6.04 and 9.96 and not
    // exactly that. Rounding to tenths is what makes 6.0 and 10.0 come out exact.
    EXPECT_DOUBLE_EQ(room.Cabling->TransmitterX, 6.0);
    EXPECT_DOUBLE_EQ(room.Cabling->TransmitterY, 10.0);
    // One press, two moves and one release make a single undo step.
    EXPECT_EQ(Model().UndoStack().count(), 1);
    EXPECT_EQ(Grab().pixel(At(6, 10)), qRgb(0, 0, 0));
    // Shift: exact; beyond the wall: at the wall.
    Drag(At(6, 10), At(40, 10), Qt::ShiftModifier);
    // With Shift nothing is rounded, so Y depends on the pixel hit and is not checked; X is cut to
    // the wall at 30.
    EXPECT_DOUBLE_EQ(room.Cabling->TransmitterX, 30.0);
    EXPECT_EQ(Model().UndoStack().count(), 2);
    Model().UndoStack().undo();
    EXPECT_DOUBLE_EQ(room.Cabling->TransmitterX, 6.0);

    // A press beside it drags no transmitter; a radiator's marker still moves.
    Drag(At(10, 0), At(12, 0));
    // The press at (10, 0) must fall through to the radiator there.
    EXPECT_DOUBLE_EQ(room.RadiatorList[0]->PosX, 12);
    EXPECT_DOUBLE_EQ(room.Cabling->TransmitterX, 6.0);
}

TEST_F(CablingWindow, NoCablingNoTransmitterAndDelaysOffIsThePlotAsBefore)
{
    Use(OverlappingRoom());
    // The plot without cabling, the picture that the later grabs are measured against.
    const QImage plain = Grab();
    // With no cabling, Delays on draws nothing and says why.
    SwitchDelays();
    EXPECT_EQ(Grab(), plain);
    EXPECT_TRUE(form->Delays->Label_Delays->isVisible());
    EXPECT_EQ(form->Delays->Label_Delays->text(), "No cabling: set it up with Cabling...");
    SwitchDelays();

    // Cabled: Delays off shows the transmitter and nothing else new.
    RoomState cabled = OverlappingRoom();
    cabled.Cabling = PlanFor(cabled, 5);
    cabled.Cabling->TransmitterX = 29;
    cabled.Cabling->TransmitterY = 19;
    Use(std::move(cabled));
    const QImage off = Grab();
    EXPECT_EQ(CountColour(off, DelayHatchColor), 0);
    int differing = 0;
    // The square the symbol may paint in: its centre pixel and TransmitterReach pixels to each
    // side, hence twice the reach plus one.
    const QRect symbol(At(29, 19) - QPoint(TransmitterReach, TransmitterReach),
                       QSize(2 * TransmitterReach + 1, 2 * TransmitterReach + 1));
    for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x)
            if (off.pixel(x, y) != plain.pixel(x, y)) {
                ++differing;
                EXPECT_TRUE(symbol.contains(x, y)) << x << "," << y;
            }
    // Without this the loop above would also pass if no symbol were drawn at all.
    EXPECT_GT(differing, 0);

    // On: hatched floor and the figure; off again: exactly as before.
    SwitchDelays();
    const QImage on = Grab();
    // Well above a few stray pixels, so that a real area must be hatched.
    EXPECT_GT(CountColour(on, DelayHatchColor), 100);
    const CablingFigures figures = ComputeCablingFigures(room, *room.Cabling, SwitchChoice::Rule);
    EXPECT_EQ(form->Delays->Label_Delays->text(), WorstDelayText(figures.Worst.Ns));
    // The worst difference lies above the limit of 5 set for this room, so there has to be a
    // hatch.
    EXPECT_GT(figures.Worst.Ns, 5);
    SwitchDelays();
    EXPECT_EQ(Grab(), off);
    EXPECT_FALSE(form->Delays->Label_Delays->isVisible());

    // Remembered between runs.
    SwitchDelays();
    Start();
    EXPECT_TRUE(form->Delays->CheckBox_Delays->isChecked());
}

// Oblique radiators, one outside the room, at 32 channels.
RoomState ObliqueAndOutside()
{
    RoomState room;
    room.RoomLength = 20;
    room.RoomWidth = 15;
    room.Channels = 32;
    const TRadiatorInfo radiators[] = {
        {1, 5, 5, 5, 0, 60 * Deg},         {1, 5, 7, 6, 180 * Deg, 50 * Deg}, {1, 6, 6, 8, -90 * Deg, 70 * Deg},
        {1, 3, 12, 7, 45 * Deg, 45 * Deg}, {1, 6, -2, 7, 0, 30 * Deg},
    };
    // The room owns its radiators through unique_ptr, so each entry of the table is copied into an
    // object of its own.
    for (const TRadiatorInfo &r : radiators)
        room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(r));
    return room;
}

// Draws the hatch into an image and checks it pixel by pixel against the delay difference worked
// out for each point, two ways to the same answer.
TEST(DelayHatch, IsWhereTheDelayDifferenceExceedsTheLimit)
{
    struct Case {
        const char *name;
        RoomState room;
        double limit;
        std::optional<double> cable; // typed for radiator 3
    } cases[] = {
        {"walls", OverlappingRoom(), 8, 40},
        {"oblique, outside, 32 channels", ObliqueAndOutside(), 3, std::nullopt},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        RoomState &room = c.room;
        room.Cabling = PlanFor(room, c.limit);
        // An empty value leaves the third radiator on its estimated cable.
        room.Cabling->Radiators[2].CableLength = c.cable;
        DelayFigureCache cache;
        const WindowDelayFigures &f = cache.Figures(room, *room.Cabling);
        const DelayRoom delayRoom = MakeDelayRoom(room);
        QImage image(900, 620, QImage::Format_RGB32);
        // White all over, so that each pixel in the hatch colour comes from the drawing.
        image.fill(Qt::white);
        const PlotFrame frame =
            ComputePlotFrame(image.width(), image.height(), room.RoomLength, room.RoomWidth, RoomLayout);
        // The geometry is null for a room with too many overlaps, and it is dereferenced in the
        // next step.
        ASSERT_NE(cache.Geometry(room), nullptr);
        DrawDelayHatch(image, frame, *cache.Geometry(room), f.Offsets, f.Limit);
        // Every pixel on a hatch line, against the difference at its centre;
        // within 0.05 ns of the limit either answer may stand.
        int hatched = 0, wrong = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px) {
                const bool is = image.pixel(px, py) == DelayHatchColor;
                // The lines are diagonal: px + py stays the same along one of them. Each is two
                // pixels wide, the remainders 0 and 1, and the other remainders are the gap.
                if ((px + py) % DelayHatchPitch >= 2) {
                    wrong += is; // between the lines nothing is drawn
                    continue;
                }
                // Back from pixels to metres. Y is turned over, because image rows count downwards
                // while metres count upwards from the origin.
                const double x = double(px - frame.OriginX) / frame.PixelsPerMetre;
                const double y = double(frame.OriginY - py) / frame.PixelsPerMetre;
                const bool inside = x >= 0 && x <= room.RoomLength && y >= 0 && y <= room.RoomWidth;
                // NaN where fewer than two radiators cover the point.
                const double difference = inside ? DelayDifferenceAt(delayRoom, f.Offsets, x, y).value_or(NAN) : NAN;
                hatched += is;
                // A NaN difference does not stop here, as its comparison is false. Below, NaN >
                // limit is false as well, so a pixel outside the room or under fewer than two
                // radiators must be bare.
                if (std::abs(difference - f.Limit) < 0.05)
                    continue;
                wrong += is != (difference > f.Limit);
            }
        // An image with no hatch in it must not pass, whatever the count of wrong pixels says.
        EXPECT_GT(hatched, 200);
        EXPECT_EQ(wrong, 0);
    }
}

// The delay figure has a slot of its own above the coverage figure: it stays
// whole there at the longest texts, and the coverage figure is never touched.
TEST_F(CablingWindow, DelayFigureStaysWholeInItsSlot)
{
    QLabel *coverage = form->Coverage->Label_Coverage;
    QLabel *delays = form->Delays->Label_Delays;
    // Coverage is switched on first, so that its label has a text, a font and a place that could
    // be disturbed.
    QTest::mouseClick(form->Coverage->CheckBox_Coverage, Qt::LeftButton, {}, QPoint(6, 7));
    const QRect coverageWas = coverage->geometry();
    const QFont coverageFontWas = coverage->font();
    const QString coverageText = coverage->text();
    SwitchDelays();
    const QRect slot(504, 0, 285, 15);
    // Short and very long figures as well as the two messages that take the place of a figure.
    for (const char *text : {"Worst delay difference: 37.2 ns", "Worst delay difference: 123456.7 ns",
                             "Delays: too many overlaps", "No cabling: set it up with Cabling..."}) {
        SCOPED_TRACE(text);
        delays->setText(QString::fromLatin1(text));
        // The text was set past the usual update, so the layout has to be asked for by hand.
        form->Delays->LayOutFigures();
        EXPECT_EQ(delays->text(), text);
        EXPECT_TRUE(slot.contains(delays->geometry()));
        // The text must fit the label in the font chosen for it, or its end would be cut off.
        EXPECT_LE(QFontMetrics(delays->font()).horizontalAdvance(delays->text()), delays->width());
        // QFont::pixelSize gives -1 for a font set in points, so the larger of it and the size
        // QFontInfo resolves is taken. Shrinking to fit must stop at 11 pixels.
        EXPECT_GE(std::max(delays->font().pixelSize(), QFontInfo(delays->font()).pixelSize()), 11);
        EXPECT_EQ(coverage->geometry(), coverageWas);
        EXPECT_EQ(coverage->font(), coverageFontWas);
        EXPECT_EQ(coverage->text(), coverageText);
    }
    // Each control in its slot of the row: above Coverage and Save to bmp.
    EXPECT_EQ(form->Delays->Button_Cabling->geometry(), QRect(792, 0, 105, 15));
    // The slots leave gaps: the check box ends at 500, the figure runs from 504 to 789 and the
    // button starts at 792.
    EXPECT_EQ(form->Delays->CheckBox_Delays->geometry(), QRect(416, 0, 84, 15));
}

TEST_F(CablingWindow, APiledUpRoomGetsNoFiguresInsteadOfHoldingTheWindow)
{
    RoomState piled;
    // 300 equal radiators on one spot with one aim: wherever one of them reaches, all the others
    // do too, which makes 300 * 299 / 2 = 44850 overlapping pairs.
    for (int n = 0; n < 300; ++n) {
        auto r = MakeDefaultRadiator(15);
        r->PosX = 20;
        r->Beta = 90 * Deg;
        piled.RadiatorList.push_back(std::move(r));
    }
    piled.Cabling = PlanFor(piled, 1);
    Use(std::move(piled));
    SwitchDelays();
    EXPECT_EQ(form->Delays->Label_Delays->text(), "Delays: too many overlaps");
    EXPECT_EQ(CountColour(Grab(), DelayHatchColor), 0);
    // No geometry is the sign for "too many overlaps", so code that draws or computes from it must
    // test for null first.
    EXPECT_EQ(form->Delays->Cache().Geometry(room), nullptr);
    CablingDialog dialog(Model(), form->Delays->Cache(), form.get());
    EXPECT_EQ(dialog.Label_Figures->text(), "Too many overlapping radiators for the delay figures.");
    // Best has nothing to go on and changes nothing.
    QTest::mouseClick(dialog.Button_Best, Qt::LeftButton);
    // Without figures the button leaves no empty step behind that the user would have to undo.
    EXPECT_EQ(Model().UndoStack().count(), 0);
}
