// The plot as a place to edit the room, driven as a user drives it: drags,
// clicks, keys and undo, in the room window.
#include "testing/PdfFormPrinter.h"
#include "testing/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <cmath>
#include <numbers>

#include "footprint/PlotFrame.h"
#include "room/CoverageView.h"
#include "room/PlotGestures.h"
#include "room/ProjectFile.h"
#include "room/SelectionRing.h"
#include "room/SuggestView.h"
#include "room/TForm1.h"
#include "room/VenueView.h"
#include "stdctrls/TPaintBox.h"
#include "tests/support/TestFiles.h"

namespace {

// Turns degrees into radians, the unit in which the radiators keep Alpha and Beta.
double Deg(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// Drives a shown TForm1 on a room that the tests also read directly. RoomState starts without
// radiators, so the five that the tests move are put there while the form is built and shown.
class PlotGesturesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>(room, prompts, printer);
        form->show();
        // A fatal failure here skips the test body, which needs a window that is really on the
        // screen: one test reads its pixels back from there.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // repaint() paints at once instead of at the next turn of the event loop, so the plot has
        // been drawn before the first gesture.
        form->PaintBox1->repaint();
    }

    TPaintBox *Plot() const { return form->PaintBox1; }
    // Worked out anew at each call from the box's present size and the room's, so that no test
    // maps a point through a stale frame.
    PlotFrame Frame() const
    {
        return ComputePlotFrame(Plot()->width(), Plot()->height(), room.RoomLength, room.RoomWidth, RoomLayout);
    }
    // The pixel of a point in metres; between pixels the exact place.
    QPoint At(double x, double y) const { return {MapX(Frame(), x), MapY(Frame(), y)}; }
    // Takes an index from 0 and reads the radiator's present place, so after a drag it gives the
    // new pixel. The undo and redo test relies on this when it drags radiator 3 and then aims it
    // from where it landed.
    QPoint Marker(int index) const
    {
        const TRadiatorInfo &r = *room.RadiatorList[std::size_t(index)];
        return At(r.PosX, r.PosY);
    }

    // Sends press, moves and release to the plot itself, the way one gesture of a hand arrives.
    // The pointer ends exactly on the pixel given, also where that lies outside the room.
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(Plot(), button, modifiers, from);
        // Through a middle point, as a hand moves.
        QTest::mouseMove(Plot(), (from + to) / 2);
        QTest::mouseMove(Plot(), to);
        // QTest::mouseMove takes neither a button nor modifiers, so the last move is sent once
        // more by hand, with the held button and the modifiers that tell an aim or a free drag
        // from a plain one.
        QMouseEvent move(QEvent::MouseMove, to, Plot()->mapToGlobal(to), Qt::NoButton, button, modifiers);
        QApplication::sendEvent(Plot(), &move);
        QTest::mouseRelease(Plot(), button, modifiers, to);
    }

    // Goes to the plot, which handles arrows, Escape and Delete; the tests send the undo and redo
    // shortcuts to the form instead.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Plot(), Qt::Key(key), modifiers);
    }

    // Stands before the printer, whose initializer asks it for a path. It deletes its files when
    // the test ends.
    QTemporaryDir dir;
    RoomState room;
    ScriptedPrompts prompts;
    PdfFormPrinter printer{dir.filePath("print.pdf")};
    // Declared last and so destroyed first, while the room, the prompts and the printer handed to
    // it still exist.
    std::unique_ptr<TForm1> form;
};

TEST_F(PlotGesturesTest, DraggingAMarkerMovesItsRadiatorInOneUndoStep)
{
    // 19 pixels a metre: the pointer lands between tenths.
    Drag(Marker(0), At(5, 12) + QPoint(1, -9));
    // The one pixel to the right is 1/19 = 0.053 m, so x is 5.053 and rounds to 5.1. Nine pixels
    // up are 0.474 m, since y grows upwards in the room, so y is 12.474 and rounds to 12.5.
    const TRadiatorInfo &r = *room.RadiatorList[0];
    EXPECT_DOUBLE_EQ(r.PosX, 5.1);
    EXPECT_DOUBLE_EQ(r.PosY, 12.5);
    EXPECT_EQ(r.PosX * 10, std::round(r.PosX * 10)) << "to the nearest 0.1 m";
    EXPECT_EQ(r.RHeight, 6);
    EXPECT_FALSE(room.ParamsSaved);
    EXPECT_EQ(form->Model().UndoStack().count(), 1);
    EXPECT_EQ(form->Gestures->Selected(), 0);

    // r was bound before the undo, so the reads below hold only as long as a move and its undo
    // change the radiator in place and do not replace the object.
    form->Model().UndoStack().undo();
    EXPECT_EQ(r.PosX, 0);
    EXPECT_EQ(r.PosY, 10);
    // Undoing back to the state that counts as saved also takes back the unsaved mark.
    EXPECT_TRUE(room.ParamsSaved);
}

TEST_F(PlotGesturesTest, ShiftTakesThePointerAsItIsAndTheRoomLimitsHold)
{
    Drag(Marker(1), At(7, 3) + QPoint(3, 2), Qt::LeftButton, Qt::ShiftModifier);
    const PlotFrame frame = Frame();
    const QPoint to = At(7, 3) + QPoint(3, 2);
    // The expected place comes from the same frame by the inverse mapping, with no rounding to
    // tenths in between.
    EXPECT_DOUBLE_EQ(room.RadiatorList[1]->PosX, PlotMetresX(frame, to.x()));
    EXPECT_DOUBLE_EQ(room.RadiatorList[1]->PosY, PlotMetresY(frame, to.y()));

    // Past the room's corner: held at the walls.
    Drag(Marker(2), At(45, -3));
    // The room is 40 by 30 m, so x = 45 is cut to 40 and y = -3 to 0, each coordinate by itself.
    EXPECT_EQ(room.RadiatorList[2]->PosX, 40);
    EXPECT_EQ(room.RadiatorList[2]->PosY, 0);
}

TEST_F(PlotGesturesTest, OverlappingMarkersGiveTheHighestNumber)
{
    // Written straight into the room, past the model and its undo stack, so the plot has to be
    // repainted by hand.
    room.RadiatorList[3]->PosY = 10; // on top of radiator 1
    form->PaintBox1->repaint();
    Drag(At(0, 10), At(10, 20));
    // Indexes 3 and 0 share the pixel; the higher one takes the drag and the other stays at the
    // wall.
    EXPECT_EQ(room.RadiatorList[3]->PosX, 10);
    EXPECT_EQ(room.RadiatorList[0]->PosX, 0);
}

TEST_F(PlotGesturesTest, ClickSelectsEscAndTheFloorClear)
{
    QSignalSpy changed(form->Gestures, &PlotGestures::SelectionChanged);
    QTest::mouseClick(Plot(), Qt::LeftButton, {}, Marker(2));
    EXPECT_EQ(form->Gestures->Selected(), 2);
    EXPECT_EQ(room.RadiatorList[2]->PosY, 14) << "a click moves nothing";
    EXPECT_EQ(form->Model().UndoStack().count(), 0);
    // The ring shows on the window's plot.
    const QImage shown = Plot()->grab().toImage();
    // Kept for the last check, which looks at the same pixel again once nothing is selected.
    const QPoint c = Marker(2);
    EXPECT_EQ(shown.pixelColor(c + QPoint(0, -SelectionRingRadius)), QColor(Qt::black));

    Key(Qt::Key_Escape);
    EXPECT_EQ(form->Gestures->Selected(), -1);
    QTest::mouseClick(Plot(), Qt::LeftButton, {}, Marker(4));
    EXPECT_EQ(form->Gestures->Selected(), 4);
    QTest::mouseClick(Plot(), Qt::LeftButton, {}, At(20, 20));
    EXPECT_EQ(form->Gestures->Selected(), -1);
    // One signal for each change: marker 3 selected, Escape, marker 5 selected, and the click on
    // the bare floor.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_NE(Plot()->grab().toImage().pixelColor(c + QPoint(0, -SelectionRingRadius)), QColor(Qt::black));
}

TEST_F(PlotGesturesTest, TheRingStaysOffBitmapsAndPrints)
{
    QTest::mouseClick(Plot(), Qt::LeftButton, {}, Marker(0));
    // In the form's coordinates, because the saved picture and the form's own grab below both
    // cover the whole window and not just the plot.
    const QPoint ringPixel = Marker(0) + QPoint(0, -SelectionRingRadius) + Plot()->mapTo(form.get(), QPoint(0, 0));
    // Queued before the click, as the save asks for its file name while the click is being
    // handled.
    prompts.fileNames.push_back(dir.filePath("plot.bmp"));
    QTest::mouseClick(form->Button_SaveAs, Qt::LeftButton);
    const QImage saved(dir.filePath("plot.bmp"));
    // Has to be fatal: pixelColor on a null image gives an invalid colour, which is not black, and
    // the next check would pass without any picture.
    ASSERT_FALSE(saved.isNull());
    EXPECT_NE(saved.pixelColor(ringPixel), QColor(Qt::black));
    // Still selected, and shown again in the window.
    EXPECT_EQ(form->Gestures->Selected(), 0);
    EXPECT_EQ(form->grab().toImage().pixelColor(ringPixel), QColor(Qt::black));
}

TEST_F(PlotGesturesTest, KeysMoveAndDeleteTheSelectedRadiator)
{
    QTest::mouseClick(Plot(), Qt::LeftButton, {}, Marker(1));
    ASSERT_EQ(form->Gestures->Selected(), 1);
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        double x, y;
    };
    // The rows build on one another from the start at (0, 12). A plain arrow moves 0.1 m and one
    // with Shift 1 m.
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, 0.1, 12},     {Qt::Key_Right, Qt::NoModifier, 0.2, 12},
        {Qt::Key_Up, Qt::NoModifier, 0.2, 12.1},      {Qt::Key_Right, Qt::ShiftModifier, 1.2, 12.1},
        {Qt::Key_Down, Qt::ShiftModifier, 1.2, 11.1}, {Qt::Key_Left, Qt::ShiftModifier, 0.2, 11.1},
        {Qt::Key_Left, Qt::ShiftModifier, 0, 11.1}, // the wall holds it
    };
    for (const Case &c : cases) {
        Key(c.key, c.modifiers);
        // Compared exactly, which holds because a step ends on a rounded tenth: 1.2 - 1 in doubles
        // is 0.19999999999999996, not 0.2. The last row would reach -0.8 and stops at 0.
        EXPECT_EQ(room.RadiatorList[1]->PosX, c.x) << c.key;
        EXPECT_EQ(room.RadiatorList[1]->PosY, c.y) << c.key;
    }
    Key(Qt::Key_Delete);
    ASSERT_EQ(room.RadiatorList.size(), 4u);
    // The next radiator, at y = 14, has moved up into the freed index, and the selection is
    // dropped rather than passed on to it.
    EXPECT_EQ(room.RadiatorList[1]->PosY, 14);
    EXPECT_EQ(form->Gestures->Selected(), -1);
    // Undo brings it back at its number, as it was.
    form->Model().UndoStack().undo();
    ASSERT_EQ(room.RadiatorList.size(), 5u);
    EXPECT_EQ(room.RadiatorList[1]->PosX, 0);
    EXPECT_EQ(room.RadiatorList[1]->PosY, 11.1);
}

TEST_F(PlotGesturesTest, ARightDragAimsTheSelectedRadiatorInWholeDegrees)
{
    QTest::mouseClick(Plot(), Qt::LeftButton, {}, Marker(0));
    Drag(At(0, 10), At(10, 13) + QPoint(2, 0), Qt::RightButton);
    // The pointer is 10 + 2/19 = 10.105 m across and 3 m up from the radiator, which is 16.5
    // degrees and rounds to 17.
    const double expected = std::round(std::atan2(3.0, 10 + 2.0 / 19) * 180 / std::numbers::pi);
    EXPECT_DOUBLE_EQ(room.RadiatorList[0]->Alpha, Deg(expected));
    EXPECT_EQ(room.RadiatorList[0]->PosX, 0) << "aiming moves nothing";
    // Alt with the left button aims too; one drag, one step.
    Drag(At(0, 10), At(0, 0), Qt::LeftButton, Qt::AltModifier);
    // From (0, 10) to (0, 0) points straight down the plot, hence -90.
    EXPECT_DOUBLE_EQ(room.RadiatorList[0]->Alpha, Deg(-90));
    // The click that selected the radiator adds no step, so the two aims are the whole stack.
    EXPECT_EQ(form->Model().UndoStack().count(), 2);
}

TEST(RadiatorTip, TellsNumberModelHeightPlaceAndAngles)
{
    // Alpha stands before Beta in the struct, but the tip names Beta, the vertical angle, first.
    // The number is shown as passed, so it counts from 1, unlike the indexes that Gestures uses.
    const TRadiatorInfo r{1, 6, 2.5, 10, Deg(-45), Deg(30)};
    EXPECT_EQ(RadiatorTip(r, 3), QStringLiteral("Radiator 3: Orvane QB25\nHeight 6.00 m, X 2.50 m, Y 10.00 m\n"
                                                "Vertical angle 30\u00b0, horizontal angle -45\u00b0"));
}

TEST(PlotGeometry, PixelsAndMetresRoundTrip)
{
    const PlotFrame frame{40, 637, 19};
    RoomState room = MakeStartupRoomState();
    for (double x : {0.0, 3.7, 40.0})
        for (double y : {0.0, 12.3, 30.0}) {
            const QPoint p(MapX(frame, x), MapY(frame, y));
            // Mapping to a pixel rounds to a whole one, so the way back may be off by half a
            // pixel, 0.5/19 = 0.026 m.
            EXPECT_NEAR(PlotMetresX(frame, p.x()), x, 0.5 / 19);
            EXPECT_NEAR(PlotMetresY(frame, p.y()), y, 0.5 / 19);
        }
    EXPECT_EQ(RadiatorAtPixel(room, frame, {MapX(frame, 0), MapY(frame, 14)}), 2);
    // Five pixels off on both axes, 7.07 in a straight line, still hits, while seven on one axis
    // misses below: the area that catches the pointer is no circle.
    EXPECT_EQ(RadiatorAtPixel(room, frame, {MapX(frame, 0) + 5, MapY(frame, 14) - 5}), 2);
    EXPECT_EQ(RadiatorAtPixel(room, frame, {MapX(frame, 0) + 7, MapY(frame, 14)}), -1);
    EXPECT_EQ(RadiatorAtPixel(room, frame, {MapX(frame, 20), MapY(frame, 20)}), -1);
}

// The whole path a planner takes: three drags, an aim, a Delete, undo all,
// redo two, save, reopen; then undo back to the saved room needs no question.
TEST_F(PlotGesturesTest, UndoRedoSaveAndReopenHoldTheRedoneRoom)
{
    Drag(Marker(0), At(10, 5));
    Drag(Marker(1), At(20, 6));
    Drag(Marker(2), At(30, 7));
    // The drag before left radiator 3 selected at (30, 7), so this right drag starts on its new
    // place and aims it straight up.
    Drag(Marker(2), At(30, 12), Qt::RightButton);
    QTest::mouseClick(Plot(), Qt::LeftButton, {}, Marker(4));
    Key(Qt::Key_Delete);
    QUndoStack &stack = form->Model().UndoStack();
    // Three drags, one aim and one Delete; the click that chose radiator 5 is not among them.
    ASSERT_EQ(stack.count(), 5);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stack.index(), 0);
    EXPECT_TRUE(room.ParamsSaved);
    // Both redo shortcuts are tried, one step each, which brings back the first two drags.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(stack.index(), 2);

    const QString file = dir.filePath("hall.ini");
    prompts.fileNames.push_back(file);
    ASSERT_TRUE(form->Button_SaveClick());
    EXPECT_TRUE(room.ParamsSaved);
    RoomState reopened;
    ASSERT_EQ(ReadProjectFile(file, reopened), ProjectReadResult::Ok);
    // Five again, since the Delete was not redone before the save.
    ASSERT_EQ(reopened.RadiatorList.size(), 5u);
    EXPECT_EQ(reopened.RadiatorList[0]->PosX, 10);
    EXPECT_EQ(reopened.RadiatorList[0]->PosY, 5);
    EXPECT_EQ(reopened.RadiatorList[1]->PosX, 20);
    EXPECT_EQ(reopened.RadiatorList[2]->PosX, 0) << "the third drag was not redone";

    // Away from the saved room and back: Close asks nothing.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(room.ParamsSaved);
    QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(room.ParamsSaved);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Question), 0);
}

// The paint events' areas, as the box receives them.
class PaintAreas : public QObject
{
public:
    // A filter on the box sees its paint events before the box does.
    explicit PaintAreas(QWidget *box) { box->installEventFilter(this); }
    std::vector<QRect> areas;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            areas.push_back(static_cast<QPaintEvent *>(event)->rect());
        // Lets the event through, so the box still paints itself.
        return false;
    }
};

// What the window shows of the plot: its backing store, not a fresh paint.
QImage OnScreen(QWidget *window, TPaintBox *box)
{
    // grabWindow counts its offset from the window's corner, not from the box's.
    const QPoint at = box->mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), box->width(), box->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST_F(PlotGesturesTest, ADragRepaintsAroundTheRadiatorAndTheWindowShowsTheWholePlot)
{
    PaintAreas painted(Plot());
    const QRect box = Plot()->rect();
    // The buttons over the plot's corner are no part of the plot's paint.
    form->Venues->Button_Venue->hide();
    form->Suggest->Button_Suggest->hide();
    form->Button_Export->hide();
    // Across other radiators' outlines, selected, and with the tint on and
    // off: what stays on the screen is what a whole paint draws.
    QTest::mousePress(Plot(), Qt::LeftButton, {}, Marker(1));
    for (const QPoint to : {At(9, 9), At(12, 11), At(14, 10), At(20, 15)}) {
        QTest::mouseMove(Plot(), to);
        QMouseEvent move(QEvent::MouseMove, to, Plot()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(Plot(), &move);
        ASSERT_FALSE(painted.areas.empty());
        // Copied before the grab below, which paints the whole box and puts that area at the end
        // of the list. A later move that painted nothing would find that area here and fail.
        const QRect last = painted.areas.back();
        EXPECT_LT(last.width() * last.height(), box.width() * box.height() / 2) << "a part of the box";
        EXPECT_EQ(OnScreen(form.get(), Plot()), Plot()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
    QTest::mouseRelease(Plot(), Qt::LeftButton, {}, At(20, 15));
    EXPECT_EQ(room.RadiatorList[1]->PosX, 20);
    EXPECT_EQ(OnScreen(form.get(), Plot()), Plot()->grab().toImage().convertToFormat(QImage::Format_RGB32));

    // Under the tint, the tint follows every radiator: the whole box.
    form->Coverage->CheckBox_Coverage->setChecked(true);
    // The radiator is still selected from the drag, so the key moves it.
    Key(Qt::Key_Left);
    EXPECT_EQ(painted.areas.back(), box);
    EXPECT_EQ(OnScreen(form.get(), Plot()), Plot()->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

} // namespace
