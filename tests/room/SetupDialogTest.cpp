/*
 * Drives the radiator setup dialog with simulated clicks and keys, and checks its widgets, the
 * radiator records behind them and the plot it changes. A fixture holds the room, its model and a
 * plot panel; edits go from a row's box into the record, and the model's signals then repaint the
 * plot, at once for Add and Delete and after a short delay for typing. Tests prepare the room
 * first and call Open afterwards, which also zeroes the paint count. Later tests cover long lists
 * with recycled rows, rooms of impossible size, undo, and opening the dialog from the real main
 * window.
 */
#include "footprint/PlotFrame.h"
#include "room/TForm2.h"
#include "testing/PdfFormPrinter.h"
#include "testing/ScriptedPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/support/BoldInk.h"
#include "tests/support/PaintCounter.h"

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>

#include "footprint/PlotDrawing.h"
#include "footprint/RadiatorColors.h"
#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "platform/TColor.h"
#include "platform/WindowBitmap.h"
#include "room/TForm1.h"
#include "room/TFrame3.h"
#include "stdctrls/TPaintBox.h"
#include "stdctrls/TRxSpinEdit.h"

namespace {

constexpr double Pi = std::numbers::pi;

// Records hold angles in radians while the boxes show degrees; Deg(30) is about 0.5236.
double Deg(double degrees)
{
    return degrees * Pi / 180;
}

// Takes the angles in degrees, horizontal before vertical, in the order of the record's fields.
// The dialog shows them the other way round, vertical first.
std::unique_ptr<TRadiatorInfo> MakeRadiator(std::int32_t rType, double height, double x, double y, double alphaDegrees,
                                            double betaDegrees)
{
    auto info = std::make_unique<TRadiatorInfo>();
    *info = {rType, height, x, y, Deg(alphaDegrees), Deg(betaDegrees)};
    return info;
}

// Takes the radiator's number, counted from 1. The colours repeat after ten, so 11 looks like 1.
QColor Colour(int number)
{
    return ToQColor(RadiatorColor(number));
}

// The dialog beside a stand-in for the main window: a white panel with the
// room's plot, which keeps the image of its last paint.
class SetupDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The room is filled before the model is made on it, and both exist before the plot, whose
        // paint handler reads the room.
        room = MakeStartupRoomState();
        // The model as the main window keeps it: the plot follows its notifications.
        model = std::make_unique<RoomModel>(room);
        // A typed change does not paint here; it waits for RepaintWanted below, so a burst of
        // keystrokes costs one paint. The check of plot covers signals sent before the panel
        // exists.
        QObject::connect(model.get(), &RoomModel::Changed, [this](const RoomChange &change) {
            if (!change.Typed && plot)
                plot->repaint();
        });
        QObject::connect(model.get(), &RoomModel::RepaintWanted, [this] {
            if (plot)
                plot->repaint();
        });
        main = std::make_unique<QWidget>();
        main->resize(1016, 741);
        QPalette white = main->palette();
        white.setColor(QPalette::Window, Qt::white);
        main->setPalette(white);
        // The main widget is the parent and deletes the plot, so the fixture keeps a plain
        // pointer.
        plot = new TPaintBox(main.get());
        plot->setGeometry(8, 56, 1001, 677);
        // Reads the room at the time of painting, so changes made directly in the room show after
        // the next repaint.
        plot->OnPaint = [this](QImage &image) {
            const PlotFrame frame =
                ComputePlotFrame(image.width(), image.height(), room.RoomLength, room.RoomWidth, RoomLayout);
            PaintPlot(image, frame, GridOutline{GridOutline::Room, room.RoomLength, room.RoomWidth}, main->font(),
                      room.RadiatorList, room.Channels);
            // A copy of its own, so that the tests can read pixels after the handler has returned.
            painted = image.copy();
        };
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }

    // The counter is declared after the main widget and so is destroyed before the plot it
    // filters. The filter comes off first, and the dialog goes while its parent and the model
    // still exist.
    void TearDown() override
    {
        if (plot)
            plot->removeEventFilter(&counter);
        dialog.reset();
    }

    // Opens the dialog on the room as it stands and starts counting the plot's paints.
    void Open()
    {
        // On a repeated call the new dialog is built before the assignment destroys the old one.
        dialog = std::make_unique<TForm2>(*model, prompts, printer, main.get());
        dialog->show();
        // Simulated typing relies on keyboard focus, which needs the window to be active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // Gives paints caused by showing the dialog time to finish, so they are not counted.
        // Installing the filter again on the same plot does not count paints twice, since Qt keeps
        // one entry per filter object.
        QTest::qWait(20);
        plot->installEventFilter(&counter);
        counter.paints = 0;
    }

    // Writes the list directly, past the model: no signal and no undo step. The dialog learns of
    // it when the next Open builds its rows.
    void SetRadiators(int count)
    {
        room.RadiatorList.clear();
        for (int i = 0; i < count; ++i)
            room.RadiatorList.push_back(MakeDefaultRadiator(i));
    }

    // Only rows in or next to the view exist as widgets; reaching another one
    // is a failure of the test that asks for it.
    TFrame3 &Row(int number)
    {
        // Tests count radiators from 1 as the user sees them, the dialog from 0. The exception
        // makes GoogleTest fail the test, where a null pointer would end the whole run.
        TFrame3 *row = dialog->FrameAt(number - 1);
        if (!row)
            throw std::out_of_range("row " + std::to_string(number) + " has no widgets");
        return *row;
    }
    QRadioButton &Radio(int number)
    {
        QRadioButton *radio = dialog->RadioButtonAt(number - 1);
        if (!radio)
            throw std::out_of_range("radio button " + std::to_string(number) + " has no widget");
        return *radio;
    }

    // Replaces the box's content, since the text is selected first. The keys arrive one by one, so
    // typing "12" passes through the value 1, and the box keeps the focus afterwards.
    void Type(QWidget *edit, const QString &text)
    {
        edit->setFocus(Qt::TabFocusReason);
        if (auto *spin = qobject_cast<TRxSpinEdit *>(edit))
            spin->selectAll();
        QTest::keyClicks(edit, text);
    }

    // The row's rectangle lies wholly inside the scroll box's visible part.
    bool InView(int number)
    {
        // A row without widgets is out of view by definition; asking Row for it would throw.
        if (!dialog->FrameAt(number - 1))
            return false;
        QWidget *viewport = dialog->ScrollBox1->viewport();
        const QRect row(Row(number).mapTo(viewport, QPoint(0, 0)), Row(number).size());
        return viewport->rect().contains(row);
    }

    // Paint-box pixel of the marker dot of a radiator at (x, y) metres in the
    // 40 x 30 m room: 19 pixels a metre from (40, 637). Left of the centre and
    // a little above it: clear of the number at its lower right, of the grid
    // lines and of the room's outline.
    static QPoint DotLeft(double x, double y) { return {40 + int(19 * x) - 3, 637 - int(19 * y) - 2}; }

    // Reads the picture of the last paint, so an edit shows up here only after a repaint.
    // DotLeft(0, 10), for instance, is pixel (37, 445).
    QColor PaintedAt(QPoint p) const { return painted.pixelColor(p); }

    // The order of the members matters: the model refers to the room, the printer takes its path
    // from the directory, and the dialog, which uses nearly all of them, comes last and is
    // destroyed first.
    RoomState room;
    std::unique_ptr<RoomModel> model;
    std::unique_ptr<QWidget> main;
    TPaintBox *plot = nullptr;
    QImage painted;
    PaintCounter counter;
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    PdfFormPrinter printer{dir.filePath("setup.pdf")};
    std::unique_ptr<TForm2> dialog;
};

const QColor White(255, 255, 255);

} // namespace

TEST_F(SetupDialog, LaysOutHeaderRowsAndButtons)
{
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Setup");
    // The height is the header's 33, the row area's 194 and the button bar's 41. The row area is
    // five rows of 38 plus 4.
    EXPECT_EQ(dialog->size(), QSize(635, 268));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()); // fixed border
    EXPECT_EQ(dialog->font().family(), "Tahoma");
    EXPECT_EQ(dialog->font().pixelSize(), 12);
    EXPECT_TRUE(dialog->font().bold());

    EXPECT_EQ(dialog->Panel_Top->geometry(), QRect(0, 0, 635, 33));
    EXPECT_EQ(dialog->ScrollBox1->geometry(), QRect(0, 33, 635, 194));
    EXPECT_EQ(dialog->ScrollBox1->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(dialog->Panel_Bottom->geometry(), QRect(0, 227, 635, 41));

    struct Heading {
        QLabel *label;
        const char *text;
        int left, width, pixelSize;
    };
    // The last two headings have a smaller font, 11 pixels instead of 12.
    for (const Heading &h : {Heading{dialog->Label_Model, "Radiator Model", 48, 121, 12},
                             Heading{dialog->Label_Height, "Height\n[m]", 176, 80, 12},
                             Heading{dialog->Label_X, "X Position\n[m]", 264, 80, 12},
                             Heading{dialog->Label_Y, "Y Position\n[m]", 352, 80, 12},
                             Heading{dialog->Label_Beta, "Vertical angle\n[degrees]", 440, 80, 11},
                             Heading{dialog->Label_Alpha, "Horizontal angle\n[degrees]", 520, 97, 11}}) {
        EXPECT_EQ(h.label->text(), h.text);
        EXPECT_EQ(h.label->parentWidget(), dialog->Panel_Top) << h.text;
        EXPECT_EQ(h.label->x(), h.left) << h.text;
        EXPECT_EQ(h.label->width(), h.width) << h.text;
        EXPECT_EQ(h.label->alignment(), Qt::AlignCenter) << h.text;
        EXPECT_EQ(h.label->font().pixelSize(), h.pixelSize) << h.text;
        EXPECT_TRUE(h.label->font().bold()) << h.text;
    }

    struct Button {
        QPushButton *button;
        const char *text;
        QRect place;
    };
    for (const Button &b :
         {Button{dialog->Button_Add, "Add", {16, 8, 75, 25}}, Button{dialog->Button_Delete, "Delete", {112, 8, 75, 25}},
          Button{dialog->Button_Print, "Print", {248, 8, 75, 25}},
          Button{dialog->Button_SaveAs, "Save to bmp", {345, 8, 104, 25}},
          Button{dialog->Button_Close, "Close", {540, 8, 75, 25}}}) {
        EXPECT_EQ(b.button->text(), b.text);
        EXPECT_EQ(b.button->parentWidget(), dialog->Panel_Bottom) << b.text;
        EXPECT_EQ(b.button->geometry(), b.place) << b.text;
    }

    // The rows and their numbers, one under the other.
    for (int n = 1; n <= 5; ++n) {
        // Row n starts at (n - 1) * 38, so row 5 is at 152. The number's button is placed beside
        // it in the same coordinates, 10 lower, not inside the row.
        EXPECT_EQ(Row(n).geometry(), QRect(8, (n - 1) * 38, 604, 38)) << n;
        EXPECT_EQ(Radio(n).geometry(), QRect(8, (n - 1) * 38 + 10, 36, 17)) << n;
        EXPECT_EQ(Row(n).font().pixelSize(), 13);
        EXPECT_TRUE(Row(n).font().bold());
    }
    TFrame3 &row = Row(1);
    // These places are relative to the row, which itself starts at X 8. The height box thus spans
    // 184 to 249 in the dialog, centred under its heading at 176 to 256.
    EXPECT_EQ(row.ComboBox_Type->geometry(), QRect(40, 8, 121, 24));
    EXPECT_EQ(row.RxSpinEdit_Height->geometry(), QRect(176, 8, 65, 24));
    EXPECT_EQ(row.RxSpinEdit_X->geometry(), QRect(264, 8, 65, 24));
    EXPECT_EQ(row.RxSpinEdit_Y->geometry(), QRect(352, 8, 65, 24));
    EXPECT_EQ(row.RxSpinEdit_b->geometry(), QRect(440, 8, 65, 24));
    EXPECT_EQ(row.RxSpinEdit_a->geometry(), QRect(528, 8, 65, 24));
}

TEST_F(SetupDialog, RowBoxesTakeTheirUpperLimitsFromTheRoom)
{
    // Three different sizes, none of them the start-up room's, so that a box that took its limit
    // from the wrong dimension would show.
    room.RoomLength = 25;
    room.RoomWidth = 15;
    room.RoomHeight = 4;
    Open();
    const TFrame3 &row = Row(3);
    EXPECT_FALSE(row.ComboBox_Type->isEditable());
    ASSERT_EQ(row.ComboBox_Type->count(), 1);
    EXPECT_EQ(row.ComboBox_Type->itemText(0), "Orvane QB25");

    struct Box {
        const TRxSpinEdit *edit;
        const char *name;
        TRxSpinEdit::TValueType type;
        int decimals;
        double min, max, step;
    };
    // X is limited by the length, Y by the width and the height by the room's height. The angle
    // limits do not depend on the room and step in whole degrees.
    for (const Box &b : {Box{row.RxSpinEdit_Height, "height", TRxSpinEdit::vtFloat, 1, 0, 4, 0.1},
                         Box{row.RxSpinEdit_X, "X", TRxSpinEdit::vtFloat, 1, 0, 25, 0.5},
                         Box{row.RxSpinEdit_Y, "Y", TRxSpinEdit::vtFloat, 1, 0, 15, 0.5},
                         Box{row.RxSpinEdit_b, "vertical", TRxSpinEdit::vtInteger, 0, 0, 90, 1},
                         Box{row.RxSpinEdit_a, "horizontal", TRxSpinEdit::vtInteger, 0, -180, 180, 5}}) {
        EXPECT_EQ(b.edit->ValueType(), b.type) << b.name;
        EXPECT_EQ(b.edit->Decimal(), b.decimals) << b.name;
        EXPECT_EQ(b.edit->MinValue(), b.min) << b.name;
        EXPECT_EQ(b.edit->MaxValue(), b.max) << b.name;
        EXPECT_EQ(b.edit->Increment(), b.step) << b.name;
    }
    // A default radiator, 6 m high, in this 4 m high room shows the limit and
    // keeps its own height.
    EXPECT_EQ(row.RxSpinEdit_Height->text(), "4.0");
    EXPECT_EQ(row.Radiator()->RHeight, 6);
}

TEST_F(SetupDialog, ShowsTheFiveStartUpRadiators)
{
    Open();
    ASSERT_EQ(dialog->RowCount(), 5);
    // Index 5 is one past the last row; the answer is null, not an error.
    EXPECT_EQ(dialog->FrameAt(5), nullptr);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const TFrame3 &row = Row(n);
        // The row points at the room's own record, not at a copy, so its edits land in the room
        // without a transfer on closing.
        EXPECT_EQ(row.Radiator(), room.RadiatorList[std::size_t(n - 1)].get());
        EXPECT_EQ(row.ComboBox_Type->currentText(), "Orvane QB25");
        EXPECT_EQ(row.RxSpinEdit_Height->text(), "6.0");
        EXPECT_EQ(row.RxSpinEdit_X->text(), "0.0");
        // The start-up radiators stand at Y 10, 12, 14, 16 and 18.
        EXPECT_EQ(row.RxSpinEdit_Y->text(), QString::number(8 + 2 * n) + ".0");
        EXPECT_EQ(row.RxSpinEdit_b->text(), "30");
        EXPECT_EQ(row.RxSpinEdit_a->text(), "0");
        // Filling the boxes must not look like typing, or opening the dialog would schedule a
        // repaint.
        EXPECT_FALSE(row.Timer_Refresh->isActive());
        EXPECT_EQ(Radio(n).text(), QString::number(n));
        EXPECT_FALSE(Radio(n).isChecked());
        EXPECT_EQ(Radio(n).parentWidget(), dialog->ScrollBox1->widget());
    }
    // Showing the rows is no edit.
    EXPECT_TRUE(room.ParamsSaved);
    for (const auto &radiator : room.RadiatorList)
        EXPECT_EQ(radiator->Beta, Deg(30));
}

TEST_F(SetupDialog, RowAreaGrowsUpToTwelveRowsThenScrolls)
{
    struct Case {
        int rows, scrollHeight;
    };
    // Height is 38 per row plus 4: one row gives 42, twelve give 460. From there on it stays, and
    // the remaining rows are reached by scrolling.
    for (const Case c :
         {Case{0, 4}, Case{1, 42}, Case{5, 194}, Case{11, 422}, Case{12, 460}, Case{13, 460}, Case{40, 460}}) {
        SCOPED_TRACE(c.rows);
        SetRadiators(c.rows);
        Open();
        EXPECT_EQ(dialog->ScrollBox1->height(), c.scrollHeight);
        // 33 for the header and 41 for the button bar are added to the row area.
        EXPECT_EQ(dialog->size(), QSize(635, c.scrollHeight + 33 + 41));
        EXPECT_EQ(dialog->Panel_Bottom->y(), 33 + c.scrollHeight);
        QScrollBar *bar = dialog->ScrollBox1->verticalScrollBar();
        EXPECT_EQ(bar->maximum() > 0, c.rows > 12);
        EXPECT_EQ(dialog->ScrollBox1->horizontalScrollBar()->maximum(), 0);
        // With no rows there is nothing to look for in the view, and Row would throw.
        if (c.rows == 0)
            continue;
        EXPECT_TRUE(InView(1));
        // The last row is reached by scrolling down, and then fits the view.
        EXPECT_EQ(InView(c.rows), c.rows <= 12);
        // The bar's maximum is the position where the last row ends at the lower edge.
        bar->setValue(bar->maximum());
        EXPECT_TRUE(InView(c.rows));
    }
}

TEST_F(SetupDialog, RowNumbersTakeTheColoursOfTheirRadiators)
{
    // Twelve rows go past the ten colours and still fit the view, so each row has its widgets.
    SetRadiators(12);
    Open();
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(Radio(n).palette().color(QPalette::WindowText), Colour(n)) << n;
    EXPECT_EQ(Colour(11), Colour(1));
    EXPECT_EQ(Colour(10), QColor(128, 0, 128));

    // The number is drawn in that colour, not just set in the palette: its
    // strokes' cores are the colour itself, their edges blend into the face.
    for (int n : {1, 5, 10}) {
        // One plain pixel format, so that the channels can be compared directly.
        const QImage image = Radio(n).grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor c = Colour(n);
        int inColour = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                // Allows 24 of 255 in each channel, which takes in the strokes' cores but leaves
                // out most of the blended edges.
                inColour += std::abs(p.red() - c.red()) <= 24 && std::abs(p.green() - c.green()) <= 24 &&
                            std::abs(p.blue() - c.blue()) <= 24;
            }
        // A handful of pixels is enough to tell a coloured digit from one drawn in the default
        // text colour.
        EXPECT_GE(inColour, 6) << n;
    }
}

TEST_F(SetupDialog, AddAppendsTheDefaultRadiatorAndDrawsItAtOnce)
{
    Open();
    EXPECT_EQ(PaintedAt(DotLeft(0, 10)), Colour(1)); // radiator 1 at X 0, Y 10
    QTest::mouseClick(dialog->Button_Add, Qt::LeftButton);

    ASSERT_EQ(room.RadiatorList.size(), 6u);
    // Refers to the record in the list, so the row's pointer can be compared with its address
    // below.
    const TRadiatorInfo &added = *room.RadiatorList.back();
    EXPECT_EQ(added.RType, 1);
    EXPECT_EQ(added.RHeight, 6);
    EXPECT_EQ(added.PosX, 0);
    // The default place is that of start-up radiator 1. The two dots coincide, which lets the
    // colour at that pixel tell which one was drawn last.
    EXPECT_EQ(added.PosY, 10);
    EXPECT_EQ(added.Alpha, 0);
    EXPECT_DOUBLE_EQ(added.Beta, Deg(30));
    ASSERT_EQ(dialog->RowCount(), 6);
    EXPECT_EQ(Row(6).Radiator(), &added);
    EXPECT_EQ(Row(6).RxSpinEdit_Y->text(), "10.0");
    EXPECT_EQ(Radio(6).text(), "6");
    // Six rows: 38 * 6 + 4 for the row area and 74 for header and buttons, 306 in all.
    EXPECT_EQ(dialog->size(), QSize(635, 38 * 6 + 4 + 74));

    // Drawn before any timer could run: radiator 6 covers radiator 1.
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(PaintedAt(DotLeft(0, 10)), Colour(6));
    // The mend: an added radiator is unsaved work.
    EXPECT_FALSE(room.ParamsSaved);
}

TEST_F(SetupDialog, AddScrollsTheNewRowIntoView)
{
    // The three cases around the limit: 11 becomes 12 and still fits, 12 becomes 13 and starts to
    // scroll, 30 was scrolling before.
    for (int before : {11, 12, 30}) {
        SCOPED_TRACE(before);
        SetRadiators(before);
        Open();
        QTest::mouseClick(dialog->Button_Add, Qt::LeftButton);
        ASSERT_EQ(dialog->RowCount(), before + 1);
        EXPECT_TRUE(InView(before + 1));
        EXPECT_EQ(dialog->ScrollBox1->height(), 460);
    }
}

TEST_F(SetupDialog, AddInALowNarrowRoomKeepsTheRadiatorsOwnValues)
{
    // Both sizes lie below the default radiator's values, 6 m high and at Y 10.
    room.RoomHeight = 4;
    room.RoomWidth = 8;
    Open();
    QTest::mouseClick(dialog->Button_Add, Qt::LeftButton);
    EXPECT_EQ(Row(6).RxSpinEdit_Height->text(), "4.0");
    EXPECT_EQ(Row(6).RxSpinEdit_Y->text(), "8.0");
    // The boxes show the limits, 4.0 and 8.0, but only an edit of that very box may write them to
    // the record.
    EXPECT_EQ(room.RadiatorList.back()->RHeight, 6);
    EXPECT_EQ(room.RadiatorList.back()->PosY, 10);
}

TEST_F(SetupDialog, DeleteRemovesTheSelectedRadiatorAndRenumbersTheRest)
{
    Open();
    // Remembers the records by address to see which ones survive and in which order. The deleted
    // one is not looked into again.
    std::vector<TRadiatorInfo *> before;
    for (const auto &radiator : room.RadiatorList)
        before.push_back(radiator.get());
    EXPECT_EQ(PaintedAt(DotLeft(0, 12)), Colour(2));
    EXPECT_EQ(PaintedAt(DotLeft(0, 14)), Colour(3));

    // Selects 2, then 4, then 2 again, so the deletion also proves that the last click counts.
    QTest::mouseClick(&Radio(2), Qt::LeftButton);
    ASSERT_TRUE(Radio(2).isChecked());
    QTest::mouseClick(&Radio(4), Qt::LeftButton); // one group: 2 is no longer selected
    EXPECT_FALSE(Radio(2).isChecked());
    QTest::mouseClick(&Radio(2), Qt::LeftButton);
    QTest::mouseClick(dialog->Button_Delete, Qt::LeftButton);

    ASSERT_EQ(room.RadiatorList.size(), 4u);
    const std::vector<TRadiatorInfo *> expected{before[0], before[2], before[3], before[4]};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(room.RadiatorList[std::size_t(n - 1)].get(), expected[std::size_t(n - 1)]);
        EXPECT_EQ(Row(n).Radiator(), expected[std::size_t(n - 1)]);
        EXPECT_EQ(Radio(n).text(), QString::number(n));
        EXPECT_EQ(Radio(n).palette().color(QPalette::WindowText), Colour(n));
        // After a deletion nothing is selected, so a second click on Delete cannot remove the
        // radiator that moved up.
        EXPECT_FALSE(Radio(n).isChecked());
    }
    EXPECT_EQ(Row(2).RxSpinEdit_Y->text(), "14.0");
    EXPECT_EQ(dialog->RowCount(), 4);
    EXPECT_EQ(dialog->RadioButtonAt(4), nullptr);
    EXPECT_EQ(dialog->size(), QSize(635, 38 * 4 + 4 + 74));

    // Repainted at once: Y 12 is empty, the former 3 at Y 14 is now number 2.
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(PaintedAt(DotLeft(0, 12)), White);
    EXPECT_EQ(PaintedAt(DotLeft(0, 14)), Colour(2));
    // The former number 5 at Y 18 has taken the colour of number 4 as well.
    EXPECT_EQ(PaintedAt(DotLeft(0, 18)), Colour(4));
    EXPECT_FALSE(room.ParamsSaved); // the mend: a deleted radiator is unsaved work
}

TEST_F(SetupDialog, DeleteWithoutSelectionDoesNothing)
{
    Open();
    // The address of the row's widget; were the rows rebuilt, it would probably differ.
    const TFrame3 *firstRow = &Row(1);
    QTest::mouseClick(dialog->Button_Delete, Qt::LeftButton);
    EXPECT_EQ(room.RadiatorList.size(), 5u);
    EXPECT_EQ(&Row(1), firstRow); // not even rebuilt
    EXPECT_EQ(counter.paints, 0);
    EXPECT_TRUE(room.ParamsSaved);
    // No message is shown either.
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(SetupDialog, EveryRadiatorCanBeDeletedTheLastOneToo)
{
    Open();
    // Deletes from the end, so the number to click equals the number of rows left.
    for (int left = 5; left > 0; --left) {
        SCOPED_TRACE(left);
        QTest::mouseClick(&Radio(left), Qt::LeftButton);
        QTest::mouseClick(dialog->Button_Delete, Qt::LeftButton);
        EXPECT_EQ(int(room.RadiatorList.size()), left - 1);
        EXPECT_EQ(dialog->RowCount(), left - 1);
        EXPECT_EQ(dialog->FrameAt(left - 1), nullptr);
    }
    // One paint for each of the five deletions.
    EXPECT_EQ(counter.paints, 5);
    // An empty row area keeps its 4 pixels, and with 74 for the two bars the dialog is 78 high.
    EXPECT_EQ(dialog->ScrollBox1->height(), 4);
    EXPECT_EQ(dialog->size(), QSize(635, 78));
    EXPECT_EQ(PaintedAt(DotLeft(0, 10)), White);
    // And the room can be filled again.
    QTest::mouseClick(dialog->Button_Add, Qt::LeftButton);
    // The first row after an empty list is numbered from 1 again.
    EXPECT_EQ(room.RadiatorList.size(), 1u);
    EXPECT_EQ(Radio(1).text(), "1");
}

TEST_F(SetupDialog, HeightAboveTheRoomIsStoredAndShownAsTheRoomsHeight)
{
    Open();
    // The upper limit applies while typing: the start-up room is 10 m high, so "1" is accepted and
    // "12" turns into 10 at once, in the box and in the record.
    Type(Row(2).RxSpinEdit_Height, "12");
    const TRadiatorInfo &r = *room.RadiatorList[1];
    EXPECT_EQ(r.RHeight, 10);
    EXPECT_EQ(Row(2).RxSpinEdit_Height->text(), "10.0");
    EXPECT_FALSE(room.ParamsSaved);
    // X and Y are limited by the room's length and width the same way.
    Type(Row(2).RxSpinEdit_X, "55");
    Type(Row(2).RxSpinEdit_Y, "31");
    EXPECT_EQ(r.PosX, 40);
    EXPECT_EQ(r.PosY, 30);
    EXPECT_EQ(Row(2).RxSpinEdit_X->text(), "40.0");
    EXPECT_EQ(Row(2).RxSpinEdit_Y->text(), "30.0");
}

TEST_F(SetupDialog, NegativeXIsKeptUntilTheBoxIsLeft)
{
    Open();
    TFrame3 &row = Row(1);
    // The lower limit is treated differently from the upper one: a value below 0 stays as typed,
    // in the record too, while the box has the focus.
    Type(row.RxSpinEdit_X, "-5");
    EXPECT_EQ(room.RadiatorList[0]->PosX, -5);
    EXPECT_EQ(row.RxSpinEdit_X->text(), "-5");
    // Moving the focus ends the edit; this is when the value is brought up to 0 and the text gets
    // its decimal.
    row.RxSpinEdit_Y->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(row.RxSpinEdit_X->text(), "0.0");
    EXPECT_EQ(room.RadiatorList[0]->PosX, 0);
}

TEST_F(SetupDialog, RecordAboveTheRoomKeepsItsOwnValuesWhileOtherBoxesAreEdited)
{
    // Put into the list before Open, and past the model, as each of height, X and Y lies above the
    // 40 x 30 x 10 m room.
    room.RadiatorList[0] = MakeRadiator(1, 12, 45, 31, 0, 30); // as a project file may hold it
    Open();
    TFrame3 &row = Row(1);
    EXPECT_EQ(row.RxSpinEdit_Height->text(), "10.0");
    EXPECT_EQ(row.RxSpinEdit_X->text(), "40.0");
    EXPECT_EQ(row.RxSpinEdit_Y->text(), "30.0");
    // Each box that shows its limit in place of the value says so.
    for (const TRxSpinEdit *box : {row.RxSpinEdit_Height, row.RxSpinEdit_X, row.RxSpinEdit_Y}) {
        EXPECT_TRUE(box->MarksHeldValue());
        EXPECT_FALSE(box->toolTip().isEmpty());
    }
    EXPECT_EQ(row.RxSpinEdit_X->toolTip(), "Holds 45");
    // The horizontal angle 0 fits its box, so it has no mark.
    EXPECT_FALSE(row.RxSpinEdit_a->MarksHeldValue());
    const TRadiatorInfo &r = *room.RadiatorList[0];
    // The picture kept so far dates from before the record was replaced. Position (45, 31) lies
    // outside the room's outline but still inside the plot's image.
    plot->repaint();
    EXPECT_EQ(PaintedAt(DotLeft(45, 31)), Colour(1)); // drawn where it is

    // Editing another row, or another box of its own row, leaves it where it is.
    Type(Row(2).RxSpinEdit_a, "10");
    // An edit in the same row is the hard case: writing back the whole row would store the limits
    // 10, 40 and 30 over the record's 12, 45 and 31.
    Type(row.RxSpinEdit_a, "180");
    EXPECT_EQ(r.RHeight, 12);
    EXPECT_EQ(r.PosX, 45);
    EXPECT_EQ(r.PosY, 31);
    EXPECT_DOUBLE_EQ(r.Alpha, Deg(180));

    // The box edited takes its value, within the room.
    Type(row.RxSpinEdit_X, "50");
    // The edited box stores its limit, since 50 is above the length of 40; Y still holds 31 and
    // keeps its mark.
    EXPECT_EQ(r.PosX, 40);
    EXPECT_EQ(r.PosY, 31);
    EXPECT_EQ(row.RxSpinEdit_X->text(), "40.0");
    EXPECT_FALSE(row.RxSpinEdit_X->MarksHeldValue());
    EXPECT_TRUE(row.RxSpinEdit_Y->MarksHeldValue());
    // Typing paints late, so the count starts again and the test waits for the row's timer before
    // it looks at the picture.
    counter.paints = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 1000));
    EXPECT_EQ(PaintedAt(DotLeft(40, 31)), Colour(1));
    EXPECT_NE(PaintedAt(DotLeft(45, 31)), Colour(1));
}

TEST_F(SetupDialog, AnEditChangesOnlyTheFieldOfItsBox)
{
    // Values that the boxes cannot show exactly: 12.6 reads 13, 29.4 reads 29 and 3.14159 reads
    // 3.1. Reading them back from the text would lose digits.
    room.RadiatorList[0] = MakeRadiator(1, 5.25, 3.14159, 7.77, 12.6, 29.4);
    Open();
    TFrame3 &row = Row(1);
    EXPECT_EQ(row.RxSpinEdit_a->text(), "13");
    EXPECT_EQ(row.RxSpinEdit_b->text(), "29");
    EXPECT_EQ(row.RxSpinEdit_X->text(), "3.1");

    Type(row.RxSpinEdit_Y, "8");
    const TRadiatorInfo &r = *room.RadiatorList[0];
    EXPECT_EQ(r.RType, 1);
    EXPECT_EQ(r.RHeight, 5.25); // exact, though the box shows one decimal
    EXPECT_DOUBLE_EQ(r.Alpha, Deg(12.6));
    EXPECT_DOUBLE_EQ(r.Beta, Deg(29.4));
    // Compared exactly, as the record's X must be untouched and not merely close.
    EXPECT_EQ(r.PosX, 3.14159);
    EXPECT_EQ(r.PosY, 8);
    EXPECT_FALSE(room.ParamsSaved);
}

TEST_F(SetupDialog, AnglesOutsideTheBoxShowAsTheSameDirection)
{
    struct Case {
        double degrees;
        const char *shown;
    };
    // Whole turns are added or taken off until the angle fits: 270 - 360 is -90, 540 - 360 is 180
    // and 725 - 720 is 5. -180 is within the box's range already and keeps its sign.
    for (const Case c : {Case{270, "-90"}, Case{-270, "90"}, Case{540, "180"}, Case{725, "5"}, Case{-180, "-180"}}) {
        SCOPED_TRACE(c.degrees);
        room = MakeStartupRoomState();
        room.RadiatorList[0]->Alpha = Deg(c.degrees);
        Open();
        TFrame3 &row = Row(1);
        EXPECT_EQ(row.RxSpinEdit_a->text(), c.shown);
        EXPECT_FALSE(row.RxSpinEdit_a->MarksHeldValue());
        // A click up and down in another box leaves the direction as it was.
        row.RxSpinEdit_Height->setFocus(Qt::TabFocusReason);
        row.RxSpinEdit_Height->stepBy(1);
        row.RxSpinEdit_Height->stepBy(-1);
        // Compared exactly: neither showing the angle as another number nor the edit of the height
        // may rewrite it.
        EXPECT_EQ(room.RadiatorList[0]->Alpha, Deg(c.degrees));
        EXPECT_EQ(room.RadiatorList[0]->RHeight, 6);
    }
}

TEST_F(SetupDialog, ModelWithoutAnEntryShowsNoneAndKeepsIt)
{
    // The list offers one model, stored as 1. The numbers below, above and negative have no entry
    // in it.
    for (int rType : {0, 2, -7}) {
        SCOPED_TRACE(rType);
        room = MakeStartupRoomState();
        room.RadiatorList[0]->RType = rType;
        Open();
        TFrame3 &row = Row(1);
        EXPECT_EQ(row.ComboBox_Type->currentIndex(), -1);
        EXPECT_EQ(row.ComboBox_Type->currentText(), "");
        EXPECT_EQ(room.RadiatorList[0]->RType, rType);
        // An edit elsewhere in the row must not replace the unknown model with the list's first
        // entry.
        Type(row.RxSpinEdit_Height, "7");
        EXPECT_EQ(room.RadiatorList[0]->RType, rType);
        EXPECT_EQ(room.RadiatorList[0]->RHeight, 7);
        // Picking the model from the list stores it.
        row.ComboBox_Type->setFocus(Qt::TabFocusReason);
        // With nothing selected, the Down key moves to the first entry, which is a choice by the
        // user and is stored.
        QTest::keyClick(row.ComboBox_Type, Qt::Key_Down);
        EXPECT_EQ(row.ComboBox_Type->currentText(), "Orvane QB25");
        EXPECT_EQ(room.RadiatorList[0]->RType, 1);
    }
}

TEST_F(SetupDialog, ABurstOfRowEditsGivesOneRepaintWithTheLastValues)
{
    Open();
    TFrame3 &row = Row(1);
    QElapsedTimer clock;
    clock.start();
    Type(row.RxSpinEdit_X, "5");
    QTest::qWait(80);
    Type(row.RxSpinEdit_Y, "20");
    QTest::qWait(40);
    Type(row.RxSpinEdit_X, "8");
    // The first edit starts a 200 ms timer. The two waits take 120 ms, and if typing used up the
    // rest the paint could come before the checks below.
    ASSERT_LT(clock.elapsed(), 180) << "the machine is too slow for this burst";
    // A running timer is not restarted by a later edit, and edits never draw.
    EXPECT_LE(row.Timer_Refresh->remainingTime(), 200 - 100);
    EXPECT_EQ(counter.paints, 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 1000));
    // Longer than another run of the timer, so a second paint would have shown up by now.
    QTest::qWait(300);
    EXPECT_EQ(counter.paints, 1);
    EXPECT_FALSE(row.Timer_Refresh->isActive());
    // The one paint has the last X, 8, not the 5 typed first, and the old place is empty.
    EXPECT_EQ(PaintedAt(DotLeft(8, 20)), Colour(1));
    EXPECT_EQ(PaintedAt(DotLeft(0, 10)), White);
}

TEST_F(SetupDialog, KeyboardMovesThroughARowFromLeftToRight)
{
    Open();
    TFrame3 &row = Row(2);
    row.ComboBox_Type->setFocus(Qt::TabFocusReason);
    // The order on screen: the vertical angle comes before the horizontal one.
    for (QWidget *next : std::initializer_list<QWidget *>{row.RxSpinEdit_Height, row.RxSpinEdit_X, row.RxSpinEdit_Y,
                                                          row.RxSpinEdit_b, row.RxSpinEdit_a}) {
        // The key goes to whichever widget has the focus, so one wrong step makes the following
        // checks fail too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }
}

TEST_F(SetupDialog, ReturnInABoxPressesNoButton)
{
    Open();
    Type(Row(1).RxSpinEdit_Height, "7");
    // In a dialog, Return may press the default button. Here that would show as a sixth radiator
    // or as a closed dialog.
    QTest::keyClick(Row(1).RxSpinEdit_Height, Qt::Key_Return);
    EXPECT_EQ(room.RadiatorList.size(), 5u);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(room.RadiatorList[0]->RHeight, 7);
}

TEST_F(SetupDialog, PrintsPortraitFittedToThePage)
{
    Open();
    QTest::mouseClick(dialog->Button_Print, Qt::LeftButton);
    EXPECT_EQ(printer.pages, 1);
    EXPECT_EQ(printer.lastSettings.orientation, PrintOrientation::Portrait);
    EXPECT_EQ(printer.lastSettings.scale, PrintScale::FitToPage);
    EXPECT_TRUE(QFile::exists(dir.filePath("setup.pdf")));
    // With a working printer no file name is asked for.
    EXPECT_TRUE(prompts.asked.empty());
    // Printing changes nothing in the room, so it leaves no unsaved work.
    EXPECT_TRUE(room.ParamsSaved);
}

TEST_F(SetupDialog, PrintWithoutAPrinterOffersAPdfFile)
{
    NoFormPrinter none;
    // A form of its own instead of Open, because the fixture's dialog is built with the working
    // printer.
    TForm2 form(*model, prompts, none, main.get());
    form.show();
    // Given without an extension; the file is looked for as setup.pdf below, so the suffix has to
    // be added on the way.
    prompts.fileNames.push_back(dir.filePath("setup"));
    QTest::mouseClick(form.Button_Print, Qt::LeftButton);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked.front().options.title, SaveAsPdfTitle());
    QFile file(dir.filePath("setup.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // 595 points are 210 mm, the short side of A4; as the first size in the box it is the width.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595")) << "portrait A4, as the dialog prints";
}

TEST_F(SetupDialog, SaveToBmpWritesTheWholeClientArea)
{
    Open();
    prompts.fileNames.push_back(dir.filePath("setup")); // typed without extension
    QTest::mouseClick(dialog->Button_SaveAs, Qt::LeftButton);
    ASSERT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 1);
    // Besides the name, the dialog's request has to offer both formats and ask before overwriting.
    const FileDialogOptions &asked = prompts.asked.front().options;
    EXPECT_EQ(asked.filter, "Bitmap|*.bmp|PNG image|*.png");
    EXPECT_EQ(asked.defaultSuffix, "bmp");
    EXPECT_TRUE(asked.confirmOverwrite);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 0);

    QFile file(dir.filePath("setup.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The two letters that open a BMP file, so the content has the format and not just the name.
    EXPECT_EQ(file.read(2), "BM");
    // Converted to RGB32, so that the comparison below is about the colours and not about how the
    // file stores them.
    const QImage saved = QImage(dir.filePath("setup.bmp")).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(saved.size(), QSize(635, 268));
    // Header, rows and buttons, as the dialog shows them.
    EXPECT_EQ(saved, GrabClientArea(dialog.get()));
    EXPECT_EQ(counter.paints, 0); // the dialog's save leaves the plot alone
}

TEST_F(SetupDialog, CancelledSaveWritesNothing)
{
    Open();
    QTest::mouseClick(dialog->Button_SaveAs, Qt::LeftButton); // empty script: cancelled
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 1);
    // The temporary directory is empty at the start, so a file of whatever name would be noticed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(SetupDialog, CloseEndsTheDialogAndLeavesTheEditsInTheRecords)
{
    Open();
    // The edit leaves the row's timer running when the dialog closes.
    Type(Row(3).RxSpinEdit_b, "45");
    QTest::mouseClick(dialog->Button_Close, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_DOUBLE_EQ(room.RadiatorList[2]->Beta, Deg(45));
    EXPECT_TRUE(prompts.asked.empty());
    // A row's pending repaint ends with its row.
    dialog.reset();
    // Longer than the 200 ms delay: a repaint that outlived the row would arrive within this time.
    QTest::qWait(300);
    EXPECT_EQ(counter.paints, 0);
}

TEST(SetupFromMainWindow, ShowsTheDialogModallyAndDestroysItWhenItCloses)
{
    RoomState room;
    ScriptedPrompts prompts;
    PdfFormPrinter printer{QString()};
    TForm1 form(room, prompts, printer);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(50);
    PaintCounter counter;
    form.PaintBox1->installEventFilter(&counter);

    bool seen = false;
    int paintsAfterAdd = 0;
    // Queued before the click, because the click does not return while the modal dialog is open.
    // The dialog's own event loop then runs this function.
    QTimer::singleShot(0, &form, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<TForm2 *>(modal);
        if (!dialog) {
            // Some other modal window would keep the click from returning, so it is closed and the
            // test fails on seen instead of hanging.
            if (modal)
                modal->close();
            return;
        }
        seen = true;
        EXPECT_EQ(dialog->parentWidget(), &form);
        EXPECT_EQ(dialog->RowCount(), 5);
        QTest::mouseClick(dialog->Button_Add, Qt::LeftButton);
        // Taken while the dialog is still open, so that paints caused by its closing do not count.
        paintsAfterAdd = counter.paints; // the plot behind follows at once
        QTest::mouseClick(dialog->Button_Close, Qt::LeftButton);
    });
    // Returns after the dialog has closed, so the checks below see the final state.
    QTest::mouseClick(form.Button_Setup, Qt::LeftButton);

    ASSERT_TRUE(seen) << "Setup showed no modal setup dialog";
    EXPECT_GE(paintsAfterAdd, 1);
    EXPECT_TRUE(form.findChildren<TForm2 *>().isEmpty()); // destroyed when it closed
    EXPECT_EQ(room.RadiatorList.size(), 6u);
    // The added radiator is unsaved work, so closing asks.
    prompts.answers.push_back(PromptAnswer::Cancel);
    // Cancel keeps the window open. The refused close and the single question show that the added
    // radiator counts as unsaved.
    EXPECT_FALSE(form.close());
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Question), 1);
    // The counter is declared after the form and is destroyed before it, so the filter is taken
    // off by hand.
    form.PaintBox1->removeEventFilter(&counter);
}

namespace {

// Which row and which of its controls a widget is, as "3:Y" or "3:radio";
// "-" for a widget of no row.
std::string RowControl(const TForm2 &dialog, const QWidget *w)
{
    for (int i = 0; i < dialog.RowCount(); ++i) {
        const TFrame3 *row = dialog.FrameAt(i);
        // Rows far from the view have no widgets and cannot hold the focus.
        if (!row)
            continue;
        const std::string n = std::to_string(i + 1) + ":";
        // The radio button is compared by itself because it sits beside the row and is not one of
        // its children.
        if (w == dialog.RadioButtonAt(i))
            return n + "radio";
        struct Named {
            const QWidget *control;
            const char *name;
        };
        // The focus may be on a part inside a control, such as the text field of a spin box, so
        // descendants count as the control.
        for (const Named c : {Named{row->ComboBox_Type, "model"}, Named{row->RxSpinEdit_Height, "height"},
                              Named{row->RxSpinEdit_X, "X"}, Named{row->RxSpinEdit_Y, "Y"},
                              Named{row->RxSpinEdit_b, "vertical"}, Named{row->RxSpinEdit_a, "horizontal"}})
            if (w == c.control || (w && c.control->isAncestorOf(w)))
                return n + c.name;
    }
    return "-";
}

} // namespace

// A long list has widgets only for the rows around the view, bound to the
// records that scroll into it.
TEST_F(SetupDialog, LongListBindsOnlyTheRowsInView)
{
    SetRadiators(3000);
    // The values repeat every 30 rows, far more than are bound at a time, so a row showing a
    // neighbour's record is noticed.
    for (std::size_t i = 0; i < room.RadiatorList.size(); ++i)
        room.RadiatorList[i]->PosY = double(i % 30); // each row shows its own Y
    Open();
    QScrollBar *bar = dialog->ScrollBox1->verticalScrollBar();
    EXPECT_EQ(dialog->ScrollBox1->height(), 460);
    // The rows' full height less the visible part: 114000 - 460 is 113540.
    EXPECT_EQ(bar->maximum(), 38 * 3000 - 460);
    // The number of row widgets is bounded by the pool, whatever the length of the list.
    EXPECT_LE(dialog->PooledRows(), TForm2::PoolRows);
    EXPECT_LE(TForm2::PoolRows, 20);

    struct Case {
        const char *label;
        int scrollTo, firstInView, lastInView;
    };
    // First and last row wholly in view. At 460, row 13 (456 to 494) is cut at the top and row 24
    // ends at 912, before the view's end at 920, so 14 to 24 remain. The bottom starts at 113540
    // and row 2989 at 113544.
    for (const Case c : {Case{"top", 0, 1, 12}, Case{"a page down", 460, 14, 24}, Case{"half a row", 460 + 19, 14, 24},
                         Case{"middle", 38 * 1500, 1501, 1512}, Case{"bottom", 38 * 3000 - 460, 2989, 3000},
                         Case{"back to the top", 0, 1, 12}}) {
        SCOPED_TRACE(c.label);
        bar->setValue(c.scrollTo);
        EXPECT_LE(dialog->PooledRows(), TForm2::PoolRows);
        for (int n = c.firstInView; n <= c.lastInView; ++n) {
            SCOPED_TRACE(n);
            ASSERT_TRUE(InView(n));
            TFrame3 &row = Row(n);
            EXPECT_TRUE(row.isVisible());
            // Places are given in the scrolled content, not in the view, so they depend on the
            // row's number alone.
            EXPECT_EQ(row.geometry(), QRect(8, (n - 1) * 38, 604, 38));
            EXPECT_EQ(row.Radiator(), room.RadiatorList[std::size_t(n - 1)].get());
            EXPECT_EQ(row.RxSpinEdit_Y->text(), QString::number((n - 1) % 30) + ".0");
            EXPECT_EQ(Radio(n).text(), QString::number(n));
            EXPECT_EQ(Radio(n).y(), (n - 1) * 38 + 10);
            EXPECT_TRUE(Radio(n).isVisible());
            EXPECT_EQ(Radio(n).palette().color(QPalette::WindowText), Colour(n));
        }
        // Rows well away from the view have no widgets.
        EXPECT_FALSE(InView(c.firstInView == 1 ? 100 : 1));
        // Five rows past the view are beyond the spare ones that are kept bound. At the bottom,
        // the index lies past the end of the list.
        EXPECT_EQ(dialog->FrameAt(c.lastInView + 5), nullptr);
    }
    // Scrolling showed rows; it edited nothing.
    EXPECT_TRUE(room.ParamsSaved);
    EXPECT_EQ(counter.paints, 0);
}

TEST_F(SetupDialog, SelectionFollowsItsRadiatorNotTheRecycledButton)
{
    SetRadiators(40);
    Open();
    QScrollBar *bar = dialog->ScrollBox1->verticalScrollBar();
    QTest::mouseClick(&Radio(2), Qt::LeftButton);
    ASSERT_EQ(dialog->SelectedIndex(), 1);
    // Kept to see whether scrolling away and back hands row 2 the same widget again.
    QRadioButton *button = &Radio(2);

    // Far enough that the button of row 2 is needed for another number.
    bar->setValue(bar->maximum());
    for (int n = 27; n <= 40; ++n)
        EXPECT_FALSE(Radio(n).isChecked()) << n; // the button of 2 now shows another number, unselected
    bar->setValue(0);
    EXPECT_TRUE(Radio(2).isChecked());
    EXPECT_EQ(&Radio(2), button);

    // Delete removes the selected radiator even while its row is out of view.
    TRadiatorInfo *second = room.RadiatorList[1].get();
    // Number 3 has to move up into the place of number 2. The deleted record's address is
    // compared, not followed.
    TRadiatorInfo *third = room.RadiatorList[2].get();
    bar->setValue(bar->maximum());
    QTest::mouseClick(dialog->Button_Delete, Qt::LeftButton);
    ASSERT_EQ(room.RadiatorList.size(), 39u);
    EXPECT_NE(room.RadiatorList[1].get(), second);
    EXPECT_EQ(room.RadiatorList[1].get(), third);
    // -1 stands for no selection, and scrolling back must not revive the old one.
    EXPECT_EQ(dialog->SelectedIndex(), -1);
    bar->setValue(0);
    for (int n = 1; n <= 12; ++n)
        EXPECT_FALSE(Radio(n).isChecked()) << n;
}

TEST_F(SetupDialog, DeleteInALongListRenumbersTheRowsInPlace)
{
    SetRadiators(30);
    // Each radiator's Y equals its index, so a row shows which record it is bound to.
    for (std::size_t i = 0; i < room.RadiatorList.size(); ++i)
        room.RadiatorList[i]->PosY = double(i);
    Open();
    QScrollBar *bar = dialog->ScrollBox1->verticalScrollBar();
    // The position is 38 * 30 - 460 = 680, with row 18 cut at the upper edge.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(InView(30));
    std::vector<const TFrame3 *> rowsBefore; // rows 18 to 24 keep their widgets and records
    for (int n = 18; n <= 24; ++n)
        rowsBefore.push_back(&Row(n));
    QTest::mouseClick(&Radio(25), Qt::LeftButton);
    QTest::mouseClick(dialog->Button_Delete, Qt::LeftButton);

    ASSERT_EQ(dialog->RowCount(), 29);
    EXPECT_LE(dialog->PooledRows(), TForm2::PoolRows);
    // The rows before the deleted one keep their widgets, so the list is not rebuilt as a whole.
    for (int n = 18; n <= 24; ++n)
        EXPECT_EQ(&Row(n), rowsBefore[std::size_t(n - 18)]) << n;
    // The maximum falls from 680 to 642. The view moves up with it, which brings the whole of row
    // 18 (from 646) into sight.
    EXPECT_EQ(bar->maximum(), 38 * 29 - 460);
    EXPECT_TRUE(InView(29));
    for (int n = 18; n <= 29; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(InView(n));
        // Row 24 still shows 23, while row 25 now shows 25, the Y of the former number 26.
        const double y = n < 25 ? n - 1 : n; // the rows after the deleted one moved up
        EXPECT_EQ(Row(n).RxSpinEdit_Y->text(), QString::number(y) + ".0");
        EXPECT_EQ(Row(n).Radiator(), room.RadiatorList[std::size_t(n - 1)].get());
        EXPECT_EQ(Row(n).geometry().top(), (n - 1) * 38);
        EXPECT_EQ(Radio(n).text(), QString::number(n));
        EXPECT_EQ(Radio(n).palette().color(QPalette::WindowText), Colour(n));
    }
    EXPECT_EQ(dialog->FrameAt(29), nullptr);
    // Edits of a reused row reach its new record.
    Type(Row(25).RxSpinEdit_Height, "7");
    EXPECT_EQ(room.RadiatorList[24]->RHeight, 7);
    // The Y proves that the edit reached the radiator that moved up.
    EXPECT_EQ(room.RadiatorList[24]->PosY, 25);
}

TEST_F(SetupDialog, ABoxScrolledAwayIsLeftBeforeItsRowShowsAnotherRadiator)
{
    SetRadiators(60);
    Open();
    // Copies of the values, not pointers, so that later changes to the records can be told.
    std::vector<TRadiatorInfo> before;
    for (const auto &radiator : room.RadiatorList)
        before.push_back(*radiator);
    // Leaves an unfinished edit: -5 is kept only while the box has the focus.
    Type(Row(1).RxSpinEdit_X, "-5");
    ASSERT_EQ(room.RadiatorList[0]->PosX, -5);

    QScrollBar *bar = dialog->ScrollBox1->verticalScrollBar();
    // The row's widgets are about to serve another radiator. If the edit ended after the
    // rebinding, the corrected value would go into that record.
    bar->setValue(bar->maximum());
    // Leaving the box brought its value into range, in its own record.
    EXPECT_EQ(room.RadiatorList[0]->PosX, 0);
    // Starts at 1 because record 0 is the one that was edited.
    for (std::size_t i = 1; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(room.RadiatorList[i]->PosX, before[i].PosX);
        EXPECT_EQ(room.RadiatorList[i]->PosY, before[i].PosY);
        EXPECT_EQ(room.RadiatorList[i]->RHeight, before[i].RHeight);
    }
    // The last twelve rows, which are wholly in view at the bottom; none may show the abandoned
    // -5.
    for (int n = 49; n <= 60; ++n)
        EXPECT_EQ(Row(n).RxSpinEdit_X->text(), "0.0") << n;
}

TEST_F(SetupDialog, KeyboardMovesOnToTheNextRowAndScrollsItIntoView)
{
    SetRadiators(30);
    Open();
    // Row 12 is the last that fits the view, so moving on soon needs rows that have to be scrolled
    // in.
    Row(11).ComboBox_Type->setFocus(Qt::TabFocusReason);
    // The numbers' radio buttons form one group, which Qt lets the keyboard
    // enter only once; the boxes follow row after row.
    std::vector<std::string> order;
    // 24 steps through boxes, plus one for a stop at the group of radio buttons. From row 11's
    // model box they are 5 steps to the end of the row, 18 through rows 12 to 14 and one to row
    // 15's model box.
    for (int press = 0; press < 4 * 6 + 1; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const std::string reached = RowControl(*dialog, QApplication::focusWidget());
        if (reached.find(":radio") == std::string::npos)
            order.push_back(reached);
    }
    std::vector<std::string> expected;
    for (int n = 11; n <= 15; ++n)
        for (const char *control : {"model", "height", "X", "Y", "vertical", "horizontal"})
            expected.push_back(std::to_string(n) + ":" + control);
    expected.erase(expected.begin()); // the tabs start from row 11's model box
    // Cut to the steps actually taken, as the stop at the radio group may or may not use up a
    // press.
    expected.resize(order.size());
    // Without this, a focus that got stuck on the radio buttons would leave two short lists that
    // agree.
    EXPECT_GE(order.size(), 4u * 6);
    EXPECT_EQ(order, expected);
    // Each row the keyboard reached was brought into view.
    EXPECT_TRUE(InView(15));
}

TEST_F(SetupDialog, EveryRowNumberReadsWhole)
{
    // A room as long as the number asks for is not needed: the place depends on the number only.
    Open();
    const QStyle *style = Radio(1).style();
    // The part of the button taken by its circle and the gap after it; the digits have what is
    // left.
    const int indicator =
        style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    struct Case {
        int number;
        bool asDesigned;
    };
    // Up to two digits the number keeps its designed place and font. From 100 on, it may move left
    // or shrink, as long as it fits.
    for (const Case c :
         {Case{1, true}, Case{9, true}, Case{10, true}, Case{99, true}, Case{100, false}, Case{888, false},
          Case{1000, false}, Case{10000, false}, Case{99999, false}, Case{100000, false}}) {
        SCOPED_TRACE(c.number);
        // The place is computed from the number alone, so 100000 can be tried without a list that
        // long.
        const RowNumberPlace place = PlaceRowNumber(c.number, dialog->font(), style);
        if (c.asDesigned) {
            EXPECT_EQ(place.Left, 8);
            EXPECT_EQ(place.Width, 36);
            EXPECT_EQ(place.Font, dialog->font());
        }
        EXPECT_LE(indicator + QFontMetrics(place.Font).horizontalAdvance(QString::number(c.number)), place.Width);
        EXPECT_GE(place.Left, 0);
        // The row starts at 8 and its model box 40 further on, so 48 is the limit.
        EXPECT_LE(place.Left + place.Width, 8 + 40); // clear of the model box
        // A lower bound on the font, so that fitting the number does not make it unreadable.
        EXPECT_GE(place.Font.pixelSize(), 7);
        EXPECT_TRUE(place.Font.bold());
    }
}

TEST_F(SetupDialog, TheLastOfTenThousandRowsShowsItsWholeNumber)
{
    SetRadiators(10000);
    Open();
    QScrollBar *bar = dialog->ScrollBox1->verticalScrollBar();
    bar->setValue(bar->maximum());
    // Numbers of four and five digits, all within the last rows in view.
    for (int n : {9989, 9999, 10000}) {
        SCOPED_TRACE(n);
        QRadioButton &radio = Radio(n);
        EXPECT_EQ(radio.text(), QString::number(n));
        const QStyle *style = radio.style();
        // The same sum as in the test of PlaceRowNumber, but measured on the real button.
        const int textRoom = radio.width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
                             style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
        EXPECT_LE(QFontMetrics(radio.font()).horizontalAdvance(radio.text()), textRoom);
        // QRect's right() is the last pixel inside, x + width - 1, hence the 1 taken off on the
        // other side.
        EXPECT_LE(radio.geometry().right(), Row(n).geometry().left() + Row(n).ComboBox_Type->x() - 1);
        EXPECT_EQ(radio.y(), (n - 1) * 38 + 10);
    }
    // A full room takes no more: a project names at most 10,000 radiators.
    EXPECT_FALSE(dialog->Button_Add->isEnabled());
    // click() on a disabled button does nothing, so the list stays at its limit.
    dialog->Button_Add->click();
    EXPECT_EQ(room.RadiatorList.size(), 10000u);
    EXPECT_EQ(counter.paints, 0);
    // One less, and Add reaches the end at once, with the last number.
    dialog->ScrollBox1->verticalScrollBar()->setValue(0);
    Radio(1).click();
    QTest::mouseClick(dialog->Button_Delete, Qt::LeftButton);
    ASSERT_TRUE(dialog->Button_Add->isEnabled());
    QTest::mouseClick(dialog->Button_Add, Qt::LeftButton);
    EXPECT_TRUE(InView(10000));
    EXPECT_EQ(Radio(10000).text(), "10000");
    EXPECT_FALSE(dialog->Button_Add->isEnabled());
}

// A room read with sizes no box can hold: the row stores what its boxes show.
struct OddRoom {
    const char *label;
    // Metres; they may be zero, negative or not a number.
    double length, width, height;
};

// GoogleTest finds this overload by the argument's type and prints the label instead of the raw
// bytes.
void PrintTo(const OddRoom &room, std::ostream *os)
{
    *os << room.label;
}

// Combines the fixture with a parameter, so each odd room gets a dialog and a plot of its own.
class SetupDialogOddRoom : public SetupDialog, public ::testing::WithParamInterface<OddRoom>
{
};

TEST_P(SetupDialogOddRoom, AnEditOfOneBoxLeavesTheOthersExact)
{
    const OddRoom &r = GetParam();
    room.RoomLength = r.length;
    room.RoomWidth = r.width;
    room.RoomHeight = r.height;
    // Y is -3, below the box's minimum, so at least one box cannot show its value whatever the
    // room's size.
    room.RadiatorList[0] = MakeRadiator(1, 6, 12, -3, 0, 30);
    Open();
    TFrame3 &row = Row(1);
    // The angle's limits do not come from the room, so this edit works in each of the rooms.
    Type(row.RxSpinEdit_a, "10");
    // Leaving the box ends the edit. This is the moment at which a row that wrote back more than
    // one field would store limited values.
    row.RxSpinEdit_b->setFocus(Qt::TabFocusReason); // leave the box

    const TRadiatorInfo &stored = *room.RadiatorList[0];
    EXPECT_EQ(stored.RHeight, 6);
    EXPECT_EQ(stored.PosX, 12);
    EXPECT_EQ(stored.PosY, -3);
    EXPECT_DOUBLE_EQ(stored.Alpha, Deg(10));
    // What the boxes show is limited; a box that cannot show its value says so.
    struct Shown {
        const char *name;
        const TRxSpinEdit *box;
        double value;
    };
    for (const Shown s : {Shown{"height", row.RxSpinEdit_Height, stored.RHeight},
                          Shown{"X", row.RxSpinEdit_X, stored.PosX}, Shown{"Y", row.RxSpinEdit_Y, stored.PosY}}) {
        SCOPED_TRACE(s.name);
        // Worked out from the box's own limits, so the mark is checked without repeating here how
        // odd sizes turn into limits.
        const bool fits = s.value >= s.box->MinValue() && s.value <= s.box->MaxValue();
        EXPECT_EQ(s.box->MarksHeldValue(), !fits);
        EXPECT_GE(s.box->Value(), s.box->MinValue());
    }
}

const double NaN = std::numeric_limits<double>::quiet_NaN();

// The labels become part of the test names, which GoogleTest allows letters, digits and
// underscores for.
INSTANTIATE_TEST_SUITE_P(, SetupDialogOddRoom,
                         ::testing::Values(OddRoom{"NegativeLength", -40, 30, 10},
                                           OddRoom{"NegativeAll", -40, -30, -10}, OddRoom{"NaNLength", NaN, 30, 10},
                                           OddRoom{"NaNAll", NaN, NaN, NaN}, OddRoom{"ZeroAll", 0, 0, 0}),
                         [](const ::testing::TestParamInfo<OddRoom> &info) { return std::string(info.param.label); });

// Typing above a room that is no number stores what was typed, as the box keeps it.
TEST_F(SetupDialog, ARoomSizeThatIsNoNumberSetsNoUpperLimit)
{
    // Only the length is not a number, so X is the box affected.
    room.RoomLength = NaN;
    Open();
    // 55 is above the usual length of 40, where it would turn into 40.
    Type(Row(1).RxSpinEdit_X, "55");
    // Leaving the box is the second chance for a limit to be applied; the value must survive that
    // too.
    Row(1).RxSpinEdit_Y->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Row(1).RxSpinEdit_X->Value(), 55);
    EXPECT_EQ(room.RadiatorList[0]->PosX, 55);
}

TEST_F(SetupDialog, BoldHeadingsDrawThickAndWhole)
{
    // Set up before Open, so that the dialog is built and drawn under this style.
    ScopedSyntheticBold style;
    Open();
    ExpectBoldLabelsThickAndWhole(dialog.get());
}

// Undo in the dialog: a run of typing in one box is one step, the row shows
// what undo and redo made of its radiator, and the keys reach the history even
// from inside a box, whose own text undo would otherwise take them.
TEST_F(SetupDialog, UndoKeysTakeBackRowEditsAddAndDelete)
{
    Open();
    TFrame3 &row = Row(2);
    // Four keystrokes in one box make one undo step, and the edit in the second box makes another,
    // so the count is 2 and not 6.
    Type(row.RxSpinEdit_X, "12.5");
    ASSERT_EQ(room.RadiatorList[1]->PosX, 12.5);
    Type(row.RxSpinEdit_b, "45");
    EXPECT_EQ(model->UndoStack().count(), 2);

    // Sent to the box that was just edited. The first press takes back the angle, the second, from
    // the same box, the X typed before it.
    QTest::keyClick(row.RxSpinEdit_b, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(room.RadiatorList[1]->Beta, Deg(30));
    EXPECT_EQ(Row(2).RxSpinEdit_b->text(), "30");
    QTest::keyClick(row.RxSpinEdit_b, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(room.RadiatorList[1]->PosX, 0);
    EXPECT_EQ(Row(2).RxSpinEdit_X->text(), "0.0");
    // With both steps taken back the room is as it was loaded, so it no longer counts as changed.
    EXPECT_TRUE(room.ParamsSaved);
    QTest::keyClick(row.RxSpinEdit_b, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(room.RadiatorList[1]->PosX, 12.5);

    // Delete and its undo: the radiator comes back at its number, rows rebound.
    Radio(3).click();
    QTest::mouseClick(dialog->Button_Delete, Qt::LeftButton);
    ASSERT_EQ(dialog->RowCount(), 4);
    // Sent to the dialog itself this time, as the shortcut has to work without a box in focus as
    // well.
    QTest::keyClick(dialog.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(dialog->RowCount(), 5);
    // Compared with the list's present record, so the row must not hold on to the one that was
    // deleted.
    EXPECT_EQ(Row(3).Radiator(), room.RadiatorList[2].get());
    EXPECT_EQ(Row(3).RxSpinEdit_Y->text(), "14.0");
    // Add is a step of its own: one undo brings the list back to five.
    QTest::mouseClick(dialog->Button_Add, Qt::LeftButton);
    ASSERT_EQ(dialog->RowCount(), 6);
    QTest::keyClick(dialog.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(dialog->RowCount(), 5);
    EXPECT_EQ(room.RadiatorList.size(), 5u);
}

TEST(SetupFromMainWindow, OpensOnTheRadiatorSelectedOnThePlot)
{
    RoomState room;
    ScriptedPrompts prompts;
    PdfFormPrinter printer{QString()};
    TForm1 form(room, prompts, printer);
    // Five start-up radiators and forty more, so that index 30 lies well beyond the twelve rows
    // the dialog shows at first.
    RoomState many = MakeStartupRoomState();
    for (int i = 0; i < 40; ++i)
        many.RadiatorList.push_back(MakeDefaultRadiator(1 + i * 0.5));
    // The others stand by the wall at X 0. Moved to X 20, this one is alone under the click.
    many.RadiatorList[30]->PosX = 20;
    form.Model().ReplaceAll(std::move(many));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The same frame as the plot uses for a 40 x 30 m room, so metres turn into the pixel where
    // the dot is drawn.
    const PlotFrame frame = ComputePlotFrame(form.PaintBox1->width(), form.PaintBox1->height(), 40, 30, RoomLayout);
    const TRadiatorInfo &r = *room.RadiatorList[30];
    // Selects the radiator on the plot before the dialog is opened.
    QTest::mouseClick(form.PaintBox1, Qt::LeftButton, {}, QPoint(MapX(frame, r.PosX), MapY(frame, r.PosY)));

    bool seen = false;
    // Queued first, since the click on Setup below returns only after the dialog has closed.
    QTimer::singleShot(0, &form, [&] {
        auto *dialog = qobject_cast<TForm2 *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        EXPECT_EQ(dialog->SelectedIndex(), 30);
        // Index 30 has widgets only if the dialog scrolled to it on opening.
        ASSERT_NE(dialog->RadioButtonAt(30), nullptr) << "its row is in view";
        EXPECT_TRUE(dialog->RadioButtonAt(30)->isChecked());
        // Closing ends the dialog's event loop and lets the click on Setup return.
        dialog->close();
    });
    QTest::mouseClick(form.Button_Setup, Qt::LeftButton);
    EXPECT_TRUE(seen);
}
