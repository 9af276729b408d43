// Switches that By cable or Best chose for other cables are marked, in the
// Cabling dialog and at the window's delay figure, and chosen again on demand.
// And the window's figures, in a frame that shows only part of the window,
// are never cut.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <numbers>

#include "platform/ScrollingHost.h"
#include "room/CablingDialog.h"
#include "room/CablingInput.h"
#include "room/CablingRow.h"
#include "room/CoverageView.h"
#include "room/DelayFigureCache.h"
#include "room/DelaysView.h"
#include "room/TForm1.h"
#include "stdctrls/TPaintBox.h"
#include "tests/support/OverlappingRoom.h"
#include "tests/support/RoomWindowFixture.h"

namespace {

constexpr double Deg = std::numbers::pi / 180;

// The four overlapping radiators; radiator 1's cable typed as 42 m, the others estimated.
RoomState CabledRoom()
{
    RoomState room = OverlappingRoom();
    CablingPlan plan;
    plan.TransmitterX = 2;
    plan.TransmitterY = 3;
    plan.Radiators.resize(4);
    plan.Radiators[0].CableLength = 42;
    room.Cabling = plan;
    return room;
}

std::vector<std::optional<std::int32_t>> SwitchesOf(const RoomState &room)
{
    std::vector<std::optional<std::int32_t>> switches;
    for (const CablingEntry &entry : room.Cabling->Radiators)
        switches.push_back(entry.Switch);
    return switches;
}

std::vector<std::optional<std::int32_t>> AsSwitches(const RuleSettings &settings)
{
    std::vector<std::optional<std::int32_t>> switches;
    for (const auto &s : settings)
        switches.push_back(s ? std::optional<std::int32_t>(std::int32_t(*s)) : std::nullopt);
    return switches;
}

// What makes the basis of recorded switches stale, and what ends it.
TEST(SwitchBasis, StaleOnlyWhileTheChosenSwitchesMeetOtherCables)
{
    using Rule = SwitchBasis::Rule;
    const struct {
        const char *name;
        std::function<void(RoomState &)> change;
        Rule expected;
    } cases[] = {
        {"nothing changed", [](RoomState &) {}, Rule::None},
        {"a typed cable", [](RoomState &r) { r.Cabling->Radiators[0].CableLength = 95; }, Rule::Best},
        {"a cable typed empty (estimated)", [](RoomState &r) { r.Cabling->Radiators[0].CableLength.reset(); },
         Rule::Best},
        {"an estimate moved with its radiator", [](RoomState &r) { r.RadiatorList[2]->PosX = 25; }, Rule::Best},
        {"the transmitter moved", [](RoomState &r) { r.Cabling->TransmitterX = 28; }, Rule::Best},
        {"the delay per metre", [](RoomState &r) { r.Cabling->DelayPerMeter = 4; }, Rule::Best},
        {"the limit only", [](RoomState &r) { r.Cabling->MaxDelayDifference = 80; }, Rule::None},
        {"a radiator aimed, cables as before", [](RoomState &r) { r.RadiatorList[1]->Beta = 45 * Deg; }, Rule::None},
        {"a switch typed, cable changed too",
         [](RoomState &r) {
             r.Cabling->Radiators[0].CableLength = 95;
             r.Cabling->Radiators[1].Switch = 7;
         },
         Rule::None},
        {"the cabling taken away", [](RoomState &r) { r.Cabling.reset(); }, Rule::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RoomState room = CabledRoom();
        for (std::size_t n = 0; n < 4; ++n)
            room.Cabling->Radiators[n].Switch = std::int32_t(n);
        SwitchBasis basis;
        EXPECT_EQ(basis.StaleRule(room), Rule::None) << "nothing recorded";
        basis.Record(Rule::Best, room);
        c.change(room);
        EXPECT_EQ(basis.StaleRule(room), c.expected);
    }
    // By cable is remembered as such.
    RoomState room = CabledRoom();
    SwitchBasis basis;
    basis.Record(Rule::ByCable, room);
    room.Cabling->Radiators[0].CableLength = 95;
    EXPECT_EQ(basis.StaleRule(room), Rule::ByCable);
}

class StaleSwitches : public RoomWindowFixture
{
protected:
    void ShowDelays()
    {
        form->Delays->CheckBox_Delays->setChecked(true);
        form->PaintBox1->repaint();
    }
    RuleSettings BestNow() { return *form->Delays->Cache().Best(room, *room.Cabling); }
};

// After Best, a cable changed from 42 to 95 m: the dialog and the window's
// figure say the switches were chosen for other cables, and Best again
// chooses them for the cables as they are, one undo step.
TEST_F(StaleSwitches, BestThenAnotherCableIsMarkedAndChosenAgain)
{
    Use(CabledRoom());
    ShowDelays();
    CablingDialog dialog(form->Model(), form->Delays->Cache(), form.get(), &form->Delays->Choice());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.Button_Again->isVisible()) << "nothing chosen yet";
    const QRect besideBest = dialog.Button_Again->geometry();
    for (QWidget *other : {static_cast<QWidget *>(dialog.Button_Best), static_cast<QWidget *>(dialog.Button_Close),
                           static_cast<QWidget *>(dialog.Button_ByCable), static_cast<QWidget *>(dialog.Label_Figures)})
        EXPECT_FALSE(besideBest.intersects(other->geometry()));

    QTest::mouseClick(dialog.Button_Best, Qt::LeftButton);
    const auto chosen = SwitchesOf(room);
    ASSERT_EQ(chosen, AsSwitches(BestNow()));
    EXPECT_FALSE(dialog.Button_Again->isVisible());
    form->PaintBox1->repaint();
    EXPECT_FALSE(form->Delays->Label_Delays->text().contains("old switches"));

    CablingRow *row = dialog.RowAt(0);
    ASSERT_NE(row, nullptr);
    row->Edit_Cable->setFocus();
    row->Edit_Cable->selectAll();
    QTest::keyClicks(row->Edit_Cable, "95");
    ASSERT_EQ(room.Cabling->Radiators[0].CableLength, 95);
    dialog.UpdateFigures();
    EXPECT_EQ(SwitchesOf(room), chosen) << "the fixed switches stay until asked";
    const auto forNewCables = AsSwitches(BestNow());
    ASSERT_NE(forNewCables, chosen) << "the case must need other settings";

    EXPECT_TRUE(dialog.Button_Again->isVisible());
    EXPECT_EQ(dialog.Button_Again->text(), "Best &again");
    EXPECT_TRUE(dialog.Label_Figures->text().contains("switches for other cables"))
        << dialog.Label_Figures->text().toStdString();
    form->PaintBox1->repaint();
    const QLabel *figure = form->Delays->Label_Delays;
    EXPECT_TRUE(figure->text().contains("old switches")) << figure->text().toStdString();
    EXPECT_TRUE(figure->toolTip().contains("other cable lengths"));

    const int steps = form->Model().UndoStack().count();
    QTest::mouseClick(dialog.Button_Again, Qt::LeftButton);
    EXPECT_EQ(SwitchesOf(room), forNewCables);
    EXPECT_EQ(form->Model().UndoStack().count(), steps + 1);
    EXPECT_FALSE(dialog.Button_Again->isVisible());
    form->PaintBox1->repaint();
    EXPECT_FALSE(figure->text().contains("old switches"));

    // Undo brings the old switches back, and with them the mark.
    form->Model().UndoStack().undo();
    EXPECT_EQ(SwitchesOf(room), chosen);
    dialog.UpdateFigures(); // as its timer does
    EXPECT_TRUE(dialog.Button_Again->isVisible());
}

// The window's figure offers the same: its link chooses again.
TEST_F(StaleSwitches, TheFiguresLinkChoosesAgainByTheSameRule)
{
    Use(CabledRoom());
    ShowDelays();
    {
        CablingDialog dialog(form->Model(), form->Delays->Cache(), form.get(), &form->Delays->Choice());
        QTest::mouseClick(dialog.Button_ByCable, Qt::LeftButton);
    }
    CablingPlan plan = *room.Cabling;
    plan.Radiators[0].CableLength = 95;
    form->Model().SetCabling(plan);
    form->PaintBox1->repaint();
    QLabel *figure = form->Delays->Label_Delays;
    ASSERT_TRUE(figure->text().contains("<a href")) << figure->text().toStdString();
    emit figure->linkActivated(QStringLiteral("again"));
    const RuleSettings rule =
        OneTransmitterSettings(room.Cabling->DelayPerMeter, CableMetres(RadiatorCables(room, *room.Cabling)));
    EXPECT_EQ(SwitchesOf(room), AsSwitches(rule));
    form->PaintBox1->repaint();
    EXPECT_FALSE(figure->text().contains("old switches"));
    EXPECT_EQ(figure->textFormat(), Qt::PlainText);
}

// Another room opened with the same switches and other cables carries no
// mark: the choice belonged to the room it was made in.
TEST_F(StaleSwitches, OpeningAnotherRoomForgetsTheChoice)
{
    Use(CabledRoom());
    ShowDelays();
    {
        CablingDialog dialog(form->Model(), form->Delays->Cache(), form.get(), &form->Delays->Choice());
        QTest::mouseClick(dialog.Button_ByCable, Qt::LeftButton);
    }
    RoomState other = CabledRoom();
    CablingPlan plan = *room.Cabling;
    plan.Radiators.at(0).CableLength = 95;
    other.Cabling = std::move(plan);
    ASSERT_EQ(form->Delays->Choice().StaleRule(other), SwitchBasis::Rule::ByCable) << "the case must need the reset";
    Use(std::move(other));
    EXPECT_EQ(form->Delays->Choice().StaleRule(room), SwitchBasis::Rule::None);
    EXPECT_FALSE(form->Delays->Label_Delays->text().contains("old switches"));
}

// In a frame narrower than the window (a large scale on a small screen), a
// figure runs past the frame's edge: it shows only what fits there, ends in
// an ellipsis, and the tooltip holds it whole; scrolled into view, it is
// whole again.
TEST_F(StaleSwitches, FiguresInAPartlyShownWindowElideWithTheWholeTextInTheTooltip)
{
    Use(CabledRoom());
    ShowDelays();
    form->Coverage->CheckBox_Coverage->setChecked(true);
    ScrollingHost host(*form);
    host.resize(640, 500);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    form->PaintBox1->repaint();
    for (QLabel *figure : {form->Delays->Label_Delays, form->Coverage->Label_Coverage}) {
        const int inView = WidthInView(form.get(), figure->geometry());
        ASSERT_GT(inView, 0);
        ASSERT_LT(inView, figure->width());
        SCOPED_TRACE(figure->toolTip().toStdString());
        EXPECT_LE(QFontMetrics(figure->font()).horizontalAdvance(figure->text()), inView);
        EXPECT_TRUE(figure->text().endsWith(QChar(0x2026))) << figure->text().toStdString();
        const QString whole = figure->toolTip().section(u'\n', 0, 0);
        EXPECT_TRUE(whole.startsWith(figure->text().chopped(1))) << whole.toStdString();
        EXPECT_TRUE(whole.endsWith("ns") || whole.contains("Covered")) << whole.toStdString();
    }
    host.horizontalScrollBar()->setValue(host.horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    for (QLabel *figure : {form->Delays->Label_Delays, form->Coverage->Label_Coverage}) {
        EXPECT_EQ(WidthInView(form.get(), figure->geometry()), figure->width());
        EXPECT_FALSE(figure->text().endsWith(QChar(0x2026))) << figure->text().toStdString();
        EXPECT_FALSE(figure->toolTip().contains('\n'));
    }
}

} // namespace
