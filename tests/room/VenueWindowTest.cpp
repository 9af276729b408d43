// The venue in the room window: drawing on the plot with clicks and keys,
// editing and removing what was drawn, undo, the imports with their bad
// rows, the Seats figure, the tips and the seat list, the report's pages,
// and a room without a venue painted exactly as before.

#include <gtest/gtest.h>

#include "tests/support/RoomWindowFixture.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "floorplan/DxfReader.h"
#include "floorplan/FloorPlan.h"
#include "footprint/CoverageOverlay.h"
#include "footprint/PlotFrame.h"
#include "reception/ReceptionRoom.h"
#include "reception/SeatVerdict.h"
#include "room/DelaysView.h"
#include "room/PlanReport.h"
#include "room/ProjectFile.h"
#include "room/ReceptionInput.h"
#include "room/SeatList.h"
#include "room/VenueDialog.h"
#include "room/VenueLayer.h"
#include "room/VenueLayerShadows.h"
#include "room/VenueTools.h"
#include "room/VenueView.h"
#include "stdctrls/TPaintBox.h"

namespace {

// Two radiators on the long wall of a 30 x 20 m hall, aimed into it.
RoomState Hall()
{
    RoomState room;
    room.RoomLength = 30;
    room.RoomWidth = 20;
    room.RoomHeight = 8;
    room.Channels = 16;
    for (double x : {8.0, 22.0}) {
        auto radiator = std::make_unique<TRadiatorInfo>();
        radiator->RType = 0;
        radiator->RHeight = 6;
        radiator->PosX = x;
        radiator->PosY = 0.1;
        radiator->Alpha = M_PI / 2;
        radiator->Beta = M_PI / 4;
        room.RadiatorList.push_back(std::move(radiator));
    }
    return room;
}

// Seats in rows over the hall's front, some beyond the footprints' reach.
Venue HallSeats()
{
    Venue venue;
    venue.Areas.push_back({"Stalls", {{0.5, 0.5}, {29.5, 0.5}, {29.5, 14.5}, {0.5, 14.5}}});
    venue.Areas.push_back({"Back", {{0.5, 14.5}, {29.5, 14.5}, {29.5, 19.5}, {0.5, 19.5}}});
    for (int r = 0; r < 19; r += 2)
        for (int s = 0; s < 28; s += 3)
            venue.Seats.push_back({1.0 + s, 1.0 + r, std::to_string(r + 1) + "-" + std::to_string(s + 1), {}});
    return venue;
}

class VenueWindow : public RoomWindowFixture
{
protected:
    TPaintBox *Plot() const { return form->PaintBox1; }
    VenueTools &Tools() const { return *form->Venues->Tools; }
    PlotFrame Frame() const
    {
        return ComputePlotFrame(Plot()->width(), Plot()->height(), room.RoomLength, room.RoomWidth, RoomLayout);
    }
    QPoint Pixel(double x, double y) const { return {MapX(Frame(), x), MapY(Frame(), y)}; }
    void Click(double x, double y, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(Plot(), button, mods, Pixel(x, y));
    }
    void Key(Qt::Key key) { QTest::keyClick(Plot(), key); }
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(Plot(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), Plot()->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(Plot(), &move);
        QTest::mouseRelease(Plot(), Qt::LeftButton, {}, to);
    }
    const Venue &TheVenue() const { return *room.Venue; }
    QImage PlotImage() const
    {
        Plot()->repaint();
        return Plot()->grab().toImage();
    }
};

// One script of clicks and keys per case: what the plot holds afterwards.
TEST_F(VenueWindow, DrawingAPolygonWithClicksAndKeys)
{
    const struct Case {
        const char *name;
        VenueTool tool;
        std::vector<std::pair<double, double>> clicks; // metres
        std::vector<Qt::Key> keys;                     // after the clicks
        bool doubleClickLast;                          // the last click is a double-click
        std::size_t corners;                           // of the shape made; 0: none made
        std::size_t draftLeft;                         // corners still being drawn
    } cases[] = {
        {"Enter closes",
         VenueTool::Area,
         {{2.04, 2.02}, {10.06, 2}, {10, 6.97}, {2, 7}},
         {Qt::Key_Return},
         false,
         4,
         0},
        {"Backspace takes the last corner back",
         VenueTool::Area,
         {{2, 2}, {10, 2}, {10, 7}, {2, 7}},
         {Qt::Key_Backspace, Qt::Key_Enter},
         false,
         3,
         0},
        {"Esc cancels", VenueTool::Obstacle, {{2, 2}, {10, 2}, {10, 7}}, {Qt::Key_Escape}, false, 0, 0},
        {"two corners do not close", VenueTool::Area, {{2, 2}, {10, 2}}, {Qt::Key_Return}, false, 0, 2},
        {"a double-click closes", VenueTool::Outline, {{0, 0}, {30, 0}, {30, 20}, {0, 18}}, {}, true, 4, 0},
        {"Backspace past the first corner",
         VenueTool::Area,
         {{2, 2}},
         {Qt::Key_Backspace, Qt::Key_Backspace},
         false,
         0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form->Model().ReplaceAll(Hall());
        Tools().SetTool(c.tool);
        for (std::size_t i = 0; i < c.clicks.size(); ++i) {
            const auto [x, y] = c.clicks[i];
            if (c.doubleClickLast && i + 1 == c.clicks.size()) {
                Click(x, y);
                QTest::mouseDClick(Plot(), Qt::LeftButton, {}, Pixel(x, y));
            } else {
                Click(x, y);
            }
        }
        for (Qt::Key key : c.keys)
            Key(key);
        EXPECT_EQ(Tools().Draft().size(), c.draftLeft);
        if (c.corners == 0) {
            EXPECT_FALSE(room.Venue.has_value()) << "nothing drawn, no section";
            EXPECT_EQ(form->Model().UndoStack().count(), 0);
            continue;
        }
        ASSERT_TRUE(room.Venue.has_value());
        const VenuePolygon &made = c.tool == VenueTool::Outline ? TheVenue().Outline
                                   : c.tool == VenueTool::Area  ? TheVenue().Areas.at(0).Corners
                                                                : TheVenue().Obstacles.at(0).Corners;
        ASSERT_EQ(made.size(), c.corners);
        for (std::size_t i = 0; i < made.size(); ++i) {
            // Snapped to the tenth nearest to where the pointer was.
            EXPECT_NEAR(made[i].X, std::round(c.clicks[i].first * 10) / 10, 1e-9) << i;
            EXPECT_NEAR(made[i].Y, std::round(c.clicks[i].second * 10) / 10, 1e-9) << i;
            EXPECT_EQ(made[i].X * 10, std::round(made[i].X * 10)) << "on the 0.1 m grid";
        }
        // One step, and undo takes the section away again.
        EXPECT_EQ(form->Model().UndoStack().count(), 1);
        form->Model().UndoStack().undo();
        EXPECT_FALSE(room.Venue.has_value());
        form->Model().UndoStack().redo();
        EXPECT_EQ(room.Venue.has_value(), true);
    }
    // Esc with nothing drawn leaves the tool: the plot's gestures are back.
    Tools().SetTool(VenueTool::Area);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Tools().Tool(), VenueTool::None);
}

TEST_F(VenueWindow, ShiftPlacesTheCornerExactlyAndObstaclesTakeTheTypedHeights)
{
    form->Model().ReplaceAll(Hall());
    Tools().SetTool(VenueTool::Obstacle);
    Tools().ObstacleBottom = 0.5;
    Tools().ObstacleTop = 3;
    const PlotFrame frame = Frame();
    const QPoint odd = Pixel(5, 5) + QPoint(1, 0); // a third of a metre's pixels off the tenth grid
    QTest::mouseClick(Plot(), Qt::LeftButton, Qt::ShiftModifier, odd);
    Click(8, 5);
    Click(8, 8);
    Key(Qt::Key_Return);
    ASSERT_TRUE(room.Venue && TheVenue().Obstacles.size() == 1);
    const Obstacle &o = TheVenue().Obstacles[0];
    EXPECT_DOUBLE_EQ(o.Corners[0].X, double(odd.x() - frame.OriginX) / frame.PixelsPerMetre);
    EXPECT_DOUBLE_EQ(o.Bottom, 0.5);
    EXPECT_DOUBLE_EQ(o.Top, 3);
}

// Snapping: a line end of the floor plan within reach wins over the grid.
TEST(VenueSnap, LineEndsThenTheTenthGrid)
{
    const std::vector<QPointF> ends = {{3.333, 4.444}, {10.01, 10.02}};
    const struct {
        double x, y;
        bool exact;
        double wantX, wantY;
    } cases[] = {
        {3.35, 4.43, false, 3.333, 4.444}, // near an end
        {3.35, 4.43, true, 3.333, 4.444},  // exact still takes the end
        {3.6, 4.9, false, 3.6, 4.9},       // beyond reach: the grid
        {3.64, 4.86, true, 3.64, 4.86},    // beyond reach, exact: as it stands
        {10.2, 10.2, false, 10.01, 10.02}, // the nearer of two candidates
        {-0.04, -0.06, false, -0.0, -0.1}, // rounding below zero
    };
    for (const auto &c : cases) {
        const VenuePoint p = SnapVenuePoint(c.x, c.y, c.exact, ends, 0.3);
        EXPECT_NEAR(p.X, c.wantX, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(p.Y, c.wantY, 1e-12) << c.x << "," << c.y;
    }
}

// Moving and removing corners, shapes and seats on the plot; each one step.
TEST_F(VenueWindow, EditMovesAndRemovesCornersShapesAndSeats)
{
    RoomState hall = Hall();
    Venue venue;
    venue.Areas.push_back({"Stalls", {{2, 2}, {10, 2}, {10, 8}, {2, 8}}});
    venue.Obstacles.push_back({{{14, 6}, {15, 6}, {15, 7}, {14, 7}}, 0, 8});
    venue.Seats.push_back({20, 10, "A1", {}});
    hall.Venue = venue;
    form->Model().ReplaceAll(std::move(hall));
    Tools().SetTool(VenueTool::Edit);
    QUndoStack &undo = form->Model().UndoStack();

    Drag(Pixel(10, 8), Pixel(12, 9)); // a corner
    EXPECT_EQ(TheVenue().Areas[0].Corners[2], (VenuePoint{12, 9}));
    EXPECT_EQ(undo.count(), 1) << "one drag, one step";

    Drag(Pixel(14.5, 6.5), Pixel(16.5, 8.5)); // the obstacle by its inside
    EXPECT_EQ(TheVenue().Obstacles[0].Corners[0], (VenuePoint{16, 8}));
    EXPECT_EQ(undo.count(), 2);

    Drag(Pixel(20, 10), Pixel(21, 12)); // the seat
    EXPECT_EQ(TheVenue().Seats[0].X, 21);
    EXPECT_EQ(TheVenue().Seats[0].Y, 12);

    Click(12, 9, {}, Qt::RightButton); // a corner goes, three stay
    EXPECT_EQ(TheVenue().Areas[0].Corners.size(), 3u);
    Click(12, 9, {}, Qt::RightButton); // nothing there any more
    EXPECT_EQ(TheVenue().Areas[0].Corners.size(), 3u);
    Click(2, 2, {}, Qt::RightButton); // a triangle's corner takes the area
    EXPECT_TRUE(TheVenue().Areas.empty());

    Click(16.5, 8.5); // select the obstacle, Delete removes it
    Key(Qt::Key_Delete);
    EXPECT_TRUE(TheVenue().Obstacles.empty());
    EXPECT_EQ(TheVenue().Seats.size(), 1u);
    EXPECT_EQ(room.RadiatorList.size(), 2u) << "Delete took no radiator";

    while (undo.canUndo())
        undo.undo();
    EXPECT_EQ(TheVenue(), venue) << "undo gives every part back";
}

TEST_F(VenueWindow, SeatsToolPlacesMovesAndDeletesSeats)
{
    form->Model().ReplaceAll(Hall());
    Tools().SetTool(VenueTool::Seats);
    Click(5.02, 5.04);
    Click(6, 5);
    ASSERT_TRUE(room.Venue);
    ASSERT_EQ(TheVenue().Seats.size(), 2u);
    EXPECT_EQ(TheVenue().Seats[0], (VenueSeat{5, 5, "1", {}}));
    EXPECT_EQ(TheVenue().Seats[1].Label, "2");
    Drag(Pixel(6, 5), Pixel(7, 6));
    EXPECT_EQ(TheVenue().Seats[1].X, 7);
    Click(7, 6, {}, Qt::RightButton);
    ASSERT_EQ(TheVenue().Seats.size(), 1u);
    EXPECT_EQ(TheVenue().Seats[0].Label, "1");
    EXPECT_EQ(form->Model().UndoStack().count(), 4);
    // A click on the floor with the tool off leaves the venue alone.
    Tools().SetTool(VenueTool::None);
    Click(12, 12);
    EXPECT_EQ(TheVenue().Seats.size(), 1u);
}

// The imports keep nothing of a file with a bad row and name its lines.
TEST_F(VenueWindow, CsvImportRefusesBadRowsByLineNumber)
{
    form->Model().ReplaceAll(Hall());
    form->Venues->Button_VenueClick();
    VenueDialog *dialog = form->Venues->Dialog();
    ASSERT_NE(dialog, nullptr);
    const struct {
        const char *name;
        QByteArray text;
        std::vector<int> badLines; // empty: imported
        std::size_t seats;
    } cases[] = {
        {"a bad x and a missing y", "x,y,label\n1,2,A\nbad,3,B\n4\n5,6,C\n", {3, 4}, 0},
        {"good, decimal commas quoted", "x,y,label,facing\n\"1,5\",2,A,90\n3.25,4,\"B, left\",\n", {}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("seats.csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        const std::optional<Venue> before = room.Venue;
        const std::size_t asked = prompts.asked.size();
        const bool ok = dialog->ImportSeatsCsvFile(path);
        EXPECT_EQ(ok, c.badLines.empty());
        if (!c.badLines.empty()) {
            EXPECT_EQ(room.Venue, before) << "nothing half-imported";
            ASSERT_EQ(prompts.asked.size(), asked + 1);
            for (int line : c.badLines)
                EXPECT_TRUE(prompts.asked.back().text.contains(QStringLiteral("Line %1:").arg(line)))
                    << prompts.asked.back().text.toStdString();
            EXPECT_FALSE(prompts.asked.back().text.contains(QStringLiteral("Line 2:")));
            continue;
        }
        ASSERT_TRUE(room.Venue);
        ASSERT_EQ(TheVenue().Seats.size(), c.seats);
        EXPECT_DOUBLE_EQ(TheVenue().Seats[0].X, 1.5);
        EXPECT_EQ(TheVenue().Seats[0].FacingDeg, std::optional<double>(90));
        EXPECT_EQ(TheVenue().Seats[1].Label, "B, left");
        EXPECT_FALSE(TheVenue().Seats[1].FacingDeg.has_value());
        form->Model().UndoStack().undo();
        EXPECT_FALSE(room.Venue.has_value()) << "one step";
    }
    // Rows need an area; with one chosen they fill it.
    EXPECT_FALSE(dialog->GenerateRows(-1, SeatRows{}));
    RoomState hall = Hall();
    hall.Venue = Venue{};
    hall.Venue->Areas.push_back({"Front", {{0, 0}, {4, 0}, {4, 2}, {0, 2}}});
    form->Model().ReplaceAll(std::move(hall));
    ASSERT_TRUE(dialog->GenerateRows(0, SeatRows{1, 1, 0, {}}));
    EXPECT_EQ(TheVenue().Seats.size(), 8u);
    EXPECT_EQ(TheVenue().Seats[0].Label.rfind("Front ", 0), 0u) << "labels name the area";
}

// The figure against its seats' verdicts counted here, and the figure only
// once the room has seats.
TEST_F(VenueWindow, SeatsFigureTipsAndSeatList)
{
    form->Model().ReplaceAll(Hall());
    PlotImage();
    EXPECT_FALSE(form->Venues->Label_Seats->isVisible());

    RoomState hall = Hall();
    hall.Venue = HallSeats();
    form->Model().ReplaceAll(std::move(hall));
    PlotImage();
    SeatVerdicts reference(MakeRoomReception(room), *room.Venue);
    reference.Compute();
    const std::vector<SeatVerdict> &v = reference.Verdicts();
    std::size_t received = 0, weakest = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        received += v[i].Received;
        if (v[i].Margin < v[weakest].Margin)
            weakest = i;
    }
    ASSERT_GT(received, 0u);
    ASSERT_LT(received, v.size()) << "the hall must have failing seats to show";
    char expected[200];
    std::snprintf(expected, sizeof expected, "Seats: %zu of %zu receive every carrier (%.2f %%), weakest %s ", received,
                  v.size(), 100.0 * double(received) / double(v.size()), room.Venue->Seats[weakest].Label.c_str());
    EXPECT_TRUE(form->Venues->Label_Seats->isVisible());
    const QString figure = form->Venues->Label_Seats->text();
    EXPECT_TRUE(figure.startsWith(QString::fromUtf8(expected))) << figure.toStdString();
    if (v[weakest].Reached()) {
        char margin[32];
        std::snprintf(margin, sizeof margin, "%.1f dB", std::fabs(v[weakest].Margin));
        EXPECT_TRUE(figure.endsWith(QString::fromUtf8(margin))) << figure.toStdString();
        EXPECT_EQ(figure.contains(QChar(0x2212)), v[weakest].Margin < -0.05) << "a true minus sign";
    }

    // Hovering a seat tells its verdict; a radiator keeps its own tip.
    const std::size_t failing =
        std::size_t(std::find_if(v.begin(), v.end(), [](auto &s) { return !s.Received; }) - v.begin());
    const VenueSeat &seat = room.Venue->Seats[failing];
    QHelpEvent help(QEvent::ToolTip, Pixel(seat.X, seat.Y), Plot()->mapToGlobal(Pixel(seat.X, seat.Y)));
    QApplication::sendEvent(Plot(), &help);
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Seat %1 ").arg(QString::fromStdString(seat.Label))))
        << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains(v[failing].Reached() ? QStringLiteral("not received on every carrier")
                                                               : QStringLiteral("no radiator reaches it")));

    // The dots: plain, then by verdict once asked for.
    form->Venues->Button_VenueClick();
    VenueDialog *dialog = form->Venues->Dialog();
    const auto dotShares = [&] {
        const QImage plot = PlotImage();
        std::array<double, 3> hits{}; // plain, received, failed as they should
        for (std::size_t i = 0; i < v.size(); ++i) {
            const QPoint at = Pixel(room.Venue->Seats[i].X, room.Venue->Seats[i].Y) - QPoint(1, 1);
            const QColor c = plot.pixelColor(at);
            hits[0] += c == SeatPlainColour();
            hits[v[i].Received ? 1 : 2] += c == (v[i].Received ? SeatReceivedColour() : SeatFailedColour());
        }
        return std::array<double, 3>{hits[0] / double(v.size()), hits[1] / double(received),
                                     hits[2] / double(v.size() - received)};
    };
    const auto plain = dotShares();
    EXPECT_GT(plain[0], 0.8);
    EXPECT_LT(plain[1], 0.2);
    dialog->Check_Verdicts->setChecked(true);
    const auto coloured = dotShares();
    EXPECT_LT(coloured[0], 0.2);
    EXPECT_GT(coloured[1], 0.8);
    EXPECT_GT(coloured[2], 0.8);

    // The list: weakest first, a click selects the seat on the plot.
    SeatListModel *list = dialog->SeatModel;
    ASSERT_EQ(list->rowCount(), int(v.size()));
    for (int row = 1; row < list->rowCount(); ++row)
        EXPECT_LE(v[std::size_t(list->SeatOfRow(row - 1))].Margin, v[std::size_t(list->SeatOfRow(row))].Margin);
    const int row = 5;
    const QModelIndex index = list->index(row, 0);
    dialog->View_Seats->scrollTo(index);
    QTest::mouseClick(dialog->View_Seats->viewport(), Qt::LeftButton, {},
                      dialog->View_Seats->visualRect(index).center());
    EXPECT_EQ(Tools().SelectedSeat(), list->SeatOfRow(row));
}

// No venue: the plot is what it was, and so it is once the venue is undone.
TEST_F(VenueWindow, WithoutAVenueThePlotIsPaintedAsBefore)
{
    form->Model().ReplaceAll(Hall());
    const QImage before = PlotImage();
    RoomState empty = Hall();
    empty.Venue = Venue{}; // a section with nothing in it draws nothing
    form->Model().ReplaceAll(std::move(empty));
    EXPECT_EQ(PlotImage(), before);
    form->Model().SetVenue(HallSeats(), QStringLiteral("seats"));
    EXPECT_NE(PlotImage(), before);
    form->Model().UndoStack().undo();
    EXPECT_EQ(PlotImage(), before);
    EXPECT_FALSE(form->Venues->Label_Seats->isVisible());
}

// The report of a room with seats: the plot's pages as before, then the
// seats by area and every seat not received, weakest first.
TEST(VenueReport, SeatPagesListEverySeatNotReceived)
{
    RoomState room = Hall();
    PlanReportInfo info;
    info.Date = QDate(2026, 1, 2);
    std::vector<PlanReportText> plain;
    QString error;
    ASSERT_FALSE(RenderPlanReport(room, info, &error, &plain).isEmpty());
    for (const PlanReportText &t : plain)
        EXPECT_FALSE(t.Text.contains(QStringLiteral("Seats"))) << "no seat page without seats";
    const int plainPages =
        std::max_element(plain.begin(), plain.end(), [](auto &a, auto &b) { return a.Page < b.Page; })->Page;
    EXPECT_EQ(plainPages, PlanReportPages(room.RadiatorList.size(), info.Page));

    room.Venue = HallSeats();
    std::vector<PlanReportText> texts;
    ASSERT_FALSE(RenderPlanReport(room, info, &error, &texts).isEmpty());
    SeatVerdicts reference(MakeRoomReception(room), *room.Venue);
    reference.Compute();
    const std::vector<SeatVerdict> &v = reference.Verdicts();
    int seatPage = 0;
    for (const PlanReportText &t : texts)
        if (t.Text.startsWith(QStringLiteral("Seats \u2014")))
            seatPage = seatPage ? seatPage : t.Page;
    ASSERT_EQ(seatPage, plainPages + 1);
    // The listed seat labels, in order, are the failing seats by margin.
    std::vector<QString> listed;
    for (const PlanReportText &t : texts)
        if (t.Page >= seatPage && t.Box.left() < 40)
            for (const VenueSeat &s : room.Venue->Seats)
                if (t.Text == QString::fromStdString(s.Label))
                    listed.push_back(t.Text);
    std::vector<std::size_t> failing;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (!v[i].Received)
            failing.push_back(i);
    std::stable_sort(failing.begin(), failing.end(), [&v](auto a, auto b) { return v[a].Margin < v[b].Margin; });
    ASSERT_EQ(listed.size(), failing.size());
    for (std::size_t k = 0; k < failing.size(); ++k)
        EXPECT_EQ(listed[k], QString::fromStdString(room.Venue->Seats[failing[k]].Label)) << k;
    // Each area's row: seats inside it and the received share.
    for (const AudienceArea &area : room.Venue->Areas) {
        std::size_t seats = 0, got = 0;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (PolygonContains(area.Corners, room.Venue->Seats[i].X, room.Venue->Seats[i].Y)) {
                ++seats;
                got += v[i].Received;
            }
        const auto name = std::find_if(texts.begin(), texts.end(), [&](const PlanReportText &t) {
            return t.Page == seatPage && t.Text == QString::fromStdString(area.Name);
        });
        ASSERT_NE(name, texts.end()) << area.Name;
        const QString share = QString::number(100.0 * double(got) / double(seats), 'f', 2);
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [&](const PlanReportText &t) {
                                    return t.Page == seatPage &&
                                           std::fabs(t.Box.center().y() - name->Box.center().y()) < 1 &&
                                           t.Text == share;
                                }))
            << area.Name << " " << share.toStdString();
    }
    // The title block counts the seat pages too.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const PlanReportText &t) {
        return t.Page == 1 && t.Text == QStringLiteral("1 of %1").arg(seatPage);
    }));
}

// The reception page draws the venue over its map as the plot page does:
// the pillar whose shadow the map shows, and the seats by verdict.
TEST(VenueReport, ReceptionPageDrawsTheVenueOverTheMap)
{
    RoomState room = Hall();
    room.Venue = HallSeats();
    PlanReportInfo info;
    info.Date = QDate(2026, 1, 2);
    info.Reception = true;
    // Pixels of one colour on the plot page (0) and the reception page (1).
    auto count = [&](QRgb colour) {
        QString error;
        const QByteArray pdf = RenderPlanReport(room, info, &error);
        EXPECT_FALSE(pdf.isEmpty()) << error.toStdString();
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        std::array<int, 2> found{};
        for (int page = 0; page < 2 && page < document.pageCount(); ++page) {
            const QImage image = document.render(page, QSize(1400, 990));
            for (int j = 0; j < image.height(); ++j)
                for (int i = 0; i < image.width(); ++i)
                    found[std::size_t(page)] += (image.pixel(i, j) | 0xFF000000u) == colour;
        }
        return found;
    };
    const std::array<int, 2> seatsWithoutPillar = count(SeatReceivedColour().rgb()),
                             greyWithoutPillar = count(ObstacleFillColour().rgb());
    room.Venue->Obstacles.push_back({{{12, 4}, {14, 4}, {14, 6}, {12, 6}}, 0, 12});
    const std::array<int, 2> grey = count(ObstacleFillColour().rgb());
    for (int page = 0; page < 2; ++page) {
        EXPECT_GT(seatsWithoutPillar[std::size_t(page)], 20) << "received seats on page " << page + 1;
        EXPECT_GT(grey[std::size_t(page)] - greyWithoutPillar[std::size_t(page)], 200) << "pillar on page " << page + 1;
    }
}

// The per-area figures against seats and verdicts made by hand.
TEST(VenueReport, AreaTableCountsSeatsInsideEachArea)
{
    Venue venue;
    venue.Areas.push_back({"Left", {{0, 0}, {5, 0}, {5, 5}, {0, 5}}});
    venue.Areas.push_back({"Right", {{4, 0}, {10, 0}, {10, 5}, {4, 5}}}); // overlaps Left over 4..5
    venue.Seats = {{1, 1, "a", {}}, {4.5, 1, "b", {}}, {7, 1, "c", {}}, {20, 20, "outside", {}}};
    std::vector<SeatVerdict> v(4);
    v[0].Received = true, v[0].Margin = 3, v[0].StrongestRadiator = 1;
    v[1].Received = false, v[1].Margin = -1, v[1].StrongestRadiator = 1;
    v[2].Received = false; // nothing reaches it
    v[3].Received = true, v[3].Margin = 5, v[3].StrongestRadiator = 2;
    const std::vector<AreaSeatFigures> table = AreaSeatTable(venue, v);
    const struct {
        const char *area;
        std::size_t seats, received, reached;
        double min, mean;
    } want[] = {
        {"Left", 2, 1, 2, -1, 1},
        {"Right", 2, 0, 1, -1, -1},
        {"Audience", 3, 1, 2, -1, 1},
        {"All seats", 4, 2, 3, -1, 7.0 / 3},
    };
    ASSERT_EQ(table.size(), std::size(want));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(want[i].area);
        EXPECT_EQ(table[i].Area, QString::fromLatin1(want[i].area));
        EXPECT_EQ(table[i].Seats, want[i].seats);
        EXPECT_EQ(table[i].Received, want[i].received);
        EXPECT_EQ(table[i].Reached, want[i].reached);
        EXPECT_DOUBLE_EQ(table[i].MinMargin, want[i].min);
        EXPECT_DOUBLE_EQ(table[i].MeanMargin, want[i].mean);
    }
}

// What lies under the pointer, and the edits made of it, on a fixed frame.
TEST(VenueEdits, HitsMovesAndRemovals)
{
    const PlotFrame frame{40, 440, 20}; // 20 px a metre
    Venue venue;
    venue.Outline = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    venue.Areas.push_back({"A", {{2, 2}, {8, 2}, {8, 8}, {2, 8}}});
    venue.Obstacles.push_back({{{4, 4}, {5, 4}, {5, 5}}, 0, 5});
    venue.Seats.push_back({10, 10, "s", {}});
    const auto px = [&](double x, double y) { return QPoint(MapX(frame, x), MapY(frame, y)); };
    const struct {
        QPoint at;
        VenueHit want;
    } hits[] = {
        {px(4, 4) + QPoint(2, 1), {VenueHit::Obstacle, 0, 0}}, // the obstacle's corner over the area's inside
        {px(8, 8), {VenueHit::Area, 0, 2}},
        {px(20, 0), {VenueHit::Outline, -1, 1}},
        {px(10, 10) + QPoint(3, 0), {VenueHit::Seat, 0, -1}},
        {px(4.8, 4.2), {VenueHit::Obstacle, 0, -1}},
        {px(6, 6), {VenueHit::Area, 0, -1}},
        {px(15, 15), {}},
    };
    for (const auto &h : hits)
        EXPECT_EQ(VenueHitAt(venue, frame, h.at), h.want) << h.at.x() << "," << h.at.y();

    const Venue moved = MovedVenuePart(venue, {VenueHit::Area, 0, -1}, 1, -1);
    EXPECT_EQ(moved.Areas[0].Corners[0], (VenuePoint{3, 1}));
    EXPECT_EQ(moved.Obstacles, venue.Obstacles) << "only the part hit";
    EXPECT_EQ(MovedVenueCorner(venue, {VenueHit::Outline, -1, 2}, {25, 25}).Outline[2], (VenuePoint{25, 25}));
    // A corner of a triangle takes the shape; the outline goes back to the rectangle only whole.
    EXPECT_TRUE(RemovedVenuePart(venue, {VenueHit::Obstacle, 0, 1}).Obstacles.empty());
    EXPECT_EQ(RemovedVenuePart(venue, {VenueHit::Outline, -1, 1}).Outline.size(), 3u);
    EXPECT_TRUE(RemovedVenuePart(venue, {VenueHit::Outline, -1, -1}).Outline.empty());
    EXPECT_TRUE(RemovedVenuePart(venue, {VenueHit::Seat, 0, -1}).Seats.empty());
    // A hit that names nothing (undone meanwhile) changes nothing.
    EXPECT_EQ(RemovedVenuePart(venue, {VenueHit::Area, 7, -1}), venue);
    EXPECT_EQ(MovedVenuePart(venue, {VenueHit::Seat, 3, -1}, 1, 1), venue);
}

} // namespace

namespace {

// One radiator on the wall x = 0 at y = 10, a pillar [5, 6] x [9.5, 10.5]
// reaching above it: behind the pillar its shadow is the wedge the pillar's
// near face spans seen from the radiator's foot, |y - 10| < x / 10.
RoomState PillarRoom(bool withPillar)
{
    RoomState room;
    room.RoomLength = 20;
    room.RoomWidth = 20;
    room.RoomHeight = 8;
    room.Channels = 4;
    auto radiator = std::make_unique<TRadiatorInfo>();
    radiator->RType = 0;
    radiator->RHeight = 6;
    radiator->PosX = 0;
    radiator->PosY = 10;
    radiator->Alpha = 0;
    radiator->Beta = M_PI / 6;
    room.RadiatorList.push_back(std::move(radiator));
    if (withPillar) {
        room.Venue = Venue{};
        room.Venue->Obstacles.push_back({{{5, 9.5}, {6, 9.5}, {6, 10.5}, {5, 10.5}}, 0, 12});
    }
    return room;
}

} // namespace

TEST(VenueShadows, OnePillarsShadowIsItsWedge)
{
    const RoomState room = PillarRoom(true);
    const ShadowFloor shadow(room);
    const ReceptionRadiator r = MakeRoomReception(room).Radiators.at(0);
    int shadowed = 0, lit = 0;
    for (double x = 0.25; x < 20; x += 0.5)
        for (double y = 0.3; y < 20; y += 0.4) {
            const bool inFootprint = RelativeIrradiance(r, x, y) >= 1;
            const bool inPillar = x > 5 && x < 6 && y > 9.5 && y < 10.5;
            const bool behind = x > 5 && std::fabs(y - 10) < x / 10 && !inPillar;
            if (std::fabs(std::fabs(y - 10) - x / 10) < 1e-9)
                continue; // the wedge's rim
            if (inPillar)
                continue; // floor under the pillar: no seat stands there
            EXPECT_EQ(shadow.Shadowed(x, y), inFootprint && behind) << x << "," << y;
            (inFootprint && behind ? shadowed : lit) += inFootprint;
        }
    EXPECT_GT(shadowed, 10) << "the footprint reaches past the pillar";
    EXPECT_GT(lit, 100);

    // On the plot: the shadow's pixels take the tint; without the pillar the
    // image stays as it was, byte for byte.
    const PlotFrame frame{40, 440, 20};
    QImage image(500, 480, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    const QImage white = image;
    DrawShadowTint(image, frame, ShadowFloor(PillarRoom(false)), 20, 20, false);
    EXPECT_EQ(image, white);
    DrawShadowTint(image, frame, shadow, 20, 20, false);
    const QPoint inShadow(MapX(frame, 12), MapY(frame, 10.3)), beside(MapX(frame, 12), MapY(frame, 12));
    ASSERT_TRUE(RelativeIrradiance(r, 12, 10.3) >= 1 && RelativeIrradiance(r, 12, 12) >= 1);
    EXPECT_EQ(image.pixel(inShadow), UncoveredTint);
    EXPECT_EQ(image.pixel(beside), 0xFFFFFFFFu);
}

// Corners snap to a plan's straight line ends, not to a circle's start point.
TEST(VenueSnap, PlanLineEndsAreTheEndsOfStraightLines)
{
    const QByteArray dxf = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n6\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                           "0\nLINE\n8\n0\n10\n1\n20\n2\n30\n0\n11\n4\n21\n2.5\n31\n0\n"
                           "0\nCIRCLE\n8\n0\n10\n10\n20\n10\n30\n0\n40\n1\n0\nENDSEC\n0\nEOF\n";
    DxfReadResult read = ReadDxf(dxf, DxfLimits{});
    ASSERT_TRUE(read.Drawing) << read.Error.toStdString();
    const std::unique_ptr<FloorPlan> plan = FloorPlan::FromDxf(std::move(read.Drawing));
    RoomState room = Hall();
    room.Plan = FloorPlanSettings{};
    std::vector<QPointF> ends = PlanLineEnds(*plan, room);
    ASSERT_EQ(ends.size(), 2u);
    std::sort(ends.begin(), ends.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
    EXPECT_NEAR(ends[0].x(), 1, 1e-9); // metres: the drawing states its unit
    EXPECT_NEAR(ends[0].y(), 2, 1e-9);
    EXPECT_NEAR(ends[1].x(), 4, 1e-9);
    EXPECT_NEAR(ends[1].y(), 2.5, 1e-9);
}

// The dialog's tool buttons choose the plot's tool; Ctrl+Z there undoes the
// venue's edit; closing it gives the plot back to the radiators.
TEST_F(VenueWindow, DialogToolsUndoAndClose)
{
    form->Model().ReplaceAll(Hall());
    form->Venues->Button_VenueClick();
    VenueDialog *dialog = form->Venues->Dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->Tools->button(int(VenueTool::Seats))->click();
    EXPECT_EQ(Tools().Tool(), VenueTool::Seats);
    Click(3, 3);
    ASSERT_TRUE(room.Venue && TheVenue().Seats.size() == 1);
    dialog->activateWindow();
    QTest::keyClick(dialog, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(room.Venue.has_value()) << "undone from the dialog";
    EXPECT_TRUE(dialog->Tools->button(int(VenueTool::Seats))->isChecked());
    dialog->close();
    EXPECT_EQ(Tools().Tool(), VenueTool::None);
    EXPECT_TRUE(dialog->Tools->button(int(VenueTool::None))->isChecked());
}

// Saved over another project, the venue section holds the room's venue
// only; keys of the room's own that its writer leaves out stay as typed.
TEST(VenueSave, OverAnotherProjectKeepsNoneOfItsVenue)
{
    const QByteArray other = "[Room]\r\nRoomLength=30\r\nRoomWidth=20\r\nRadiatorCnt=0\r\n[Venue]\r\nSeatCnt=3\r\n"
                             "Seat1X=1\r\nSeat1Y=1\r\nSeat1Label=1\r\nSeat2X=2\r\nSeat2Y=2\r\nSeat3X=3\r\nSeat3Y=3\r\n"
                             "Seat3Facing=90\r\nAreaCnt=1\r\nArea1Name=Theirs\r\nArea1Cnt=3\r\nArea1X1=0\r\n"
                             "Area1Y1=0\r\nArea1X2=1\r\nArea1Y2=0\r\nArea1X3=1\r\nArea1Y3=1\r\nReceiverTilt=30\r\n";
    const struct {
        const char *name;
        std::optional<Venue> venue;
        std::vector<const char *> gone, kept;
    } cases[] = {
        {"one seat",
         Venue{{}, {}, {}, {{1, 1, "1", {}}}},
         {"Seat2X", "Seat3Facing", "Area1Name", "Area1X3"},
         {"Seat1Label=1", "ReceiverTilt=45", "SeatCnt=1", "AreaCnt=0"}},
        {"no venue", std::nullopt, {"[Venue]", "SeatCnt", "ReceiverTilt"}, {"RoomLength=30"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RoomState room;
        room.RoomLength = 30;
        room.RoomWidth = 20;
        room.Venue = c.venue;
        TIniFile ini = TIniFile::FromBytes(other);
        ASSERT_TRUE(WriteProject(ini, room, QString()));
        const QByteArray bytes = ini.ToBytes();
        for (const char *key : c.gone)
            EXPECT_FALSE(bytes.contains(key)) << key;
        for (const char *key : c.kept)
            EXPECT_TRUE(bytes.contains(key)) << key;
        RoomState back;
        ASSERT_EQ(ReadProject(TIniFile::FromBytes(bytes), back), ProjectReadResult::Ok);
        EXPECT_EQ(back.Venue, room.Venue);
    }
}

// On the window, the shadow shows as uncovered floor under the tint and
// under the delay hatch alike; with both off the floor stays plain.
TEST_F(VenueWindow, ShadowsShowWithTheTintAndTheHatch)
{
    form->Model().ReplaceAll(PillarRoom(true));
    const struct {
        bool coverage, delays;
        bool tinted;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const auto &c : cases) {
        form->Coverage->CheckBox_Coverage->setChecked(c.coverage);
        form->Delays->CheckBox_Delays->setChecked(c.delays);
        const QImage plot = PlotImage();
        EXPECT_EQ(plot.pixel(Pixel(12.5, 10.3)) == UncoveredTint, c.tinted) << c.coverage << c.delays;
        EXPECT_NE(plot.pixel(Pixel(12.5, 12.3)), UncoveredTint) << "beside the shadow, lit";
    }
}

// A drag step judges only the seats the radiator lights again: after each
// edit the window's verdicts are those worked out afresh.
TEST_F(VenueWindow, VerdictsAfterARadiatorsEditAreThoseFromScratch)
{
    RoomState hall = Hall();
    hall.Venue = HallSeats();
    hall.Venue->Obstacles.push_back({{{10, 6}, {10.6, 6}, {10.6, 6.6}, {10, 6.6}}, 0, 9});
    form->Model().ReplaceAll(std::move(hall));
    ASSERT_TRUE(form->Venues->Verdicts().has_value());
    const struct {
        int index;
        double x, y, alphaDeg, betaDeg;
    } edits[] = {{0, 8, 3, 90, 45}, {0, 12, 3, 60, 45}, {1, 22, 0.1, 120, 30}, {0, 8, 0.1, 90, 45}, {1, 5, 5, 0, 60}};
    for (const auto &e : edits) {
        TRadiatorInfo next = form->Model().At(e.index);
        next.PosX = e.x;
        next.PosY = e.y;
        next.Alpha = e.alphaDeg * M_PI / 180;
        next.Beta = e.betaDeg * M_PI / 180;
        form->Model().EditRadiator(e.index, next, 7); // one drag
        const auto &kept = form->Venues->Verdicts();
        const auto fresh = ComputeSeatVerdicts(room);
        ASSERT_TRUE(kept && fresh);
        ASSERT_EQ(kept->size(), fresh->size());
        for (std::size_t i = 0; i < fresh->size(); ++i) {
            SCOPED_TRACE(i);
            const SeatVerdict &a = (*kept)[i], &b = (*fresh)[i];
            EXPECT_EQ(a.Reached(), b.Reached());
            if (!b.Reached())
                continue;
            EXPECT_NEAR(a.Margin, b.Margin, 1e-6);
            if (std::fabs(b.Margin) > 1e-6) {
                EXPECT_EQ(a.Received, b.Received);
            }
            EXPECT_EQ(a.StrongestRadiator, b.StrongestRadiator);
        }
    }
}

// The report of a room without a venue, and of one whose venue holds
// nothing to draw or judge, page for page and pixel for pixel alike.
TEST(VenueReport, WithoutAVenueThePagesAreAsBefore)
{
    const auto pages = [](const RoomState &room) {
        PlanReportInfo info;
        info.Date = QDate(2026, 1, 2);
        QString error;
        QByteArray pdf = RenderPlanReport(room, info, &error);
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        std::vector<QImage> images;
        for (int p = 0; p < document.pageCount(); ++p)
            images.push_back(document.render(p, QSize(842, 595)));
        return images;
    };
    const RoomState plain = Hall();
    const std::vector<QImage> before = pages(plain);
    ASSERT_EQ(before.size(), std::size_t(PlanReportPages(plain.RadiatorList.size())));
    RoomState empty = Hall();
    empty.Venue = Venue{};
    empty.Venue->ReceiverTiltDeg = 30;
    const std::vector<QImage> after = pages(empty);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t p = 0; p < before.size(); ++p)
        EXPECT_TRUE(after[p] == before[p]) << "page " << p + 1;
    // And a venue that draws shows on the plot's page.
    RoomState drawn = Hall();
    drawn.Venue = Venue{};
    drawn.Venue->Obstacles.push_back({{{10, 6}, {12, 6}, {12, 8}, {10, 8}}, 0, 9});
    EXPECT_FALSE(pages(drawn).front() == before.front());
}

// A polygon that crosses itself is drawn as typed and flagged by its dashed
// crimson edge; a sound one is not; neither stops the painter.
TEST(VenuePaint, FlawedPolygonsAreFlagged)
{
    const auto crimson = [](const Venue &venue) {
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintVenue(painter, VenueCanvas{QPointF(20, 380), 30, 1}, venue, nullptr, QFont());
        painter.end();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 80 && c.blue() > 40 && c.blue() < 140;
            }
        return n;
    };
    const struct {
        const char *name;
        VenuePolygon corners;
        bool flagged;
    } cases[] = {
        {"square", {{1, 1}, {5, 1}, {5, 5}, {1, 5}}, false},
        {"bow tie", {{1, 1}, {5, 5}, {5, 1}, {1, 5}}, true},
        {"on one line", {{1, 1}, {3, 3}, {5, 5}}, true},
        {"not a number", {{1, 1}, {NAN, 2}, {5, 5}, {1, 5}}, true},
    };
    for (const auto &c : cases) {
        Venue asArea, asObstacle;
        asArea.Areas.push_back({"A", c.corners});
        asObstacle.Obstacles.push_back({c.corners, 0, 3});
        EXPECT_EQ(crimson(asArea) > 0, c.flagged) << c.name;
        EXPECT_EQ(crimson(asObstacle) > 0, c.flagged) << c.name;
    }
}
