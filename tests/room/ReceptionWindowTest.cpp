// The room window's reception view, driven as a planner drives it: the
// Reception switch and its map, legend and figure, the map following edits
// and drags, the pointer's tooltip, the reception dialog and its undo, the
// Cabling dialog's reception row, and the report's reception page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cmath>
#include <functional>
#include <numbers>

#include "footprint/PlotDrawing.h"
#include "footprint/PlotFrame.h"
#include "platform/UserSettings.h"
#include "reception/ReceptionField.h"
#include "room/CablingDialog.h"
#include "room/CablingInput.h"
#include "room/CoverageView.h"
#include "room/DelayFigureCache.h"
#include "room/DelaysView.h"
#include "room/PlanReport.h"
#include "room/PlotGestures.h"
#include "room/ReceptionCabling.h"
#include "room/ReceptionDialog.h"
#include "room/ReceptionInput.h"
#include "room/ReceptionLayer.h"
#include "room/ReceptionReport.h"
#include "room/ReceptionView.h"
#include "room/TForm1.h"
#include "room/TransmitterSymbol.h"
#include "stdctrls/TPaintBox.h"
#include "stdctrls/TRxSpinEdit.h"
#include "tests/support/RoomWindowFixture.h"

namespace {

constexpr double Deg = std::numbers::pi / 180;

RoomState RoomOf(double length, double width, int channels, std::initializer_list<TRadiatorInfo> radiators)
{
    RoomState room;
    room.RoomLength = length;
    room.RoomWidth = width;
    room.Channels = channels;
    for (const TRadiatorInfo &r : radiators)
        room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(r));
    return room;
}

// Two radiators 10 m apart on one wall, aimed across the room: their light
// meets between them.
RoomState TwoOnAWall(int channels = 8)
{
    return RoomOf(30, 20, channels, {{1, 6, 10, 0, 90 * Deg, 30 * Deg}, {1, 6, 20, 0, 90 * Deg, 30 * Deg}});
}

// The same, cabled, the second cable longer by half a period of the first
// carrier (3 MHz at 8 channels: 166.7 ns, 33.3 m at 5 ns/m): holes open
// where their light meets.
RoomState Mismatched()
{
    RoomState room = TwoOnAWall();
    CablingPlan plan;
    plan.DelayPerMeter = 5;
    plan.TransmitterX = 15;
    plan.TransmitterY = 0;
    plan.Radiators.resize(2);
    plan.Radiators[0].CableLength = 20;
    plan.Radiators[1].CableLength = 20 + 1000.0 / 3 / 2 / 5;
    plan.Radiators[0].Switch = 0;
    plan.Radiators[1].Switch = 0;
    room.Cabling = plan;
    return room;
}

class ReceptionWindow : public RoomWindowFixture
{
protected:
    void Load(RoomState next)
    {
        form->Model().ReplaceAll(std::move(next));
        QApplication::processEvents();
    }

    void SwitchOn()
    {
        QTest::mouseClick(form->Reception->CheckBox_Reception, Qt::LeftButton, {}, QPoint(6, 7));
        ASSERT_TRUE(form->Reception->Shown());
    }

    PlotFrame Frame() const
    {
        return ComputePlotFrame(form->PaintBox1->width(), form->PaintBox1->height(), room.RoomLength, room.RoomWidth,
                                RoomLayout);
    }

    QImage Plot()
    {
        form->Gestures->Select(-1);
        return form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QPoint At(double x, double y) const { return {MapX(Frame(), x), MapY(Frame(), y)}; }

    // The plot as it must look, made without the view: every floor pixel in
    // the colour of the class its centre has in a field made afresh, then the
    // plot and the transmitter over it, as the window draws them.
    QImage Expected()
    {
        const QSize size = form->PaintBox1->size();
        const PlotFrame frame = Frame();
        QImage image(size, QImage::Format_RGB32);
        image.fill(form->PaintBox1->Background());
        const ReceptionField field(MakeRoomReception(room));
        for (int j = 0; j < size.height(); ++j)
            for (int i = 0; i < size.width(); ++i) {
                const double x = double(i - frame.OriginX) / frame.PixelsPerMetre;
                const double y = double(frame.OriginY - j) / frame.PixelsPerMetre;
                if (x >= 0 && x <= room.RoomLength && y >= 0 && y <= room.RoomWidth)
                    image.setPixel(i, j, ReceptionClassColor(field.ClassAt(x, y)));
            }
        OutlineCache outlines;
        PaintRegion region{QRect(QPoint(0, 0), size), std::nullopt};
        PaintPlot(image, frame, GridOutline{GridOutline::Room, room.RoomLength, room.RoomWidth}, form->font(),
                  room.RadiatorList, room.Channels, outlines, region);
        if (room.Cabling)
            DrawTransmitter(image, frame, room.Cabling->TransmitterX, room.Cabling->TransmitterY);
        return image;
    }

    // Pixels that differ, the legend's corner left out.
    int Differences(const QImage &a, const QImage &b)
    {
        const QRect legend = form->Reception->Legend->isVisible() ? form->Reception->Legend->geometry() : QRect();
        int differ = 0;
        for (int j = 0; j < a.height(); ++j)
            for (int i = 0; i < a.width(); ++i)
                if (!legend.contains(i, j) && a.pixel(i, j) != b.pixel(i, j))
                    ++differ;
        return differ;
    }

    // The share of the floor received on every carrier, counted on a grid of
    // 0.1 m from a field made afresh, in percent.
    double CountedShare()
    {
        const ReceptionField field(MakeRoomReception(room));
        const double step = 0.1;
        int received = 0, all = 0;
        for (double x = step / 2; x < room.RoomLength; x += step)
            for (double y = step / 2; y < room.RoomWidth; y += step) {
                ++all;
                received += field.ClassAt(x, y) != MarginClass::NotReceived;
            }
        return 100.0 * received / all;
    }

    // The percentage the legend's figure states.
    double FigurePercent()
    {
        form->Reception->Layer().WaitForFigure();
        QApplication::processEvents();
        const QString text = form->Reception->Legend->Figure();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Received: "))) << text.toStdString();
        return text.section(u' ', 1, 1).toDouble();
    }

    QString TipAt(QPoint pixel)
    {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, pixel, form->PaintBox1->mapToGlobal(pixel));
        QApplication::sendEvent(form->PaintBox1, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

} // namespace

TEST_F(ReceptionWindow, OffAtFirstStartAndNothingOfTheWindowChanges)
{
    Load(Mismatched());
    ReceptionView &view = *form->Reception;
    EXPECT_FALSE(view.CheckBox_Reception->isChecked());
    EXPECT_FALSE(view.Legend->isVisible());
    // The check box keeps to the coverage row, clear of every other control.
    EXPECT_TRUE(QRect(0, 41, form->width(), 15).contains(view.CheckBox_Reception->geometry()));
    for (const QWidget *w : std::initializer_list<const QWidget *>{
             form->Button_Setup, form->Button_Open, form->Button_Save, form->Button_Print, form->Button_SaveAs,
             form->Button_Close, form->Panel1, form->Coverage->CheckBox_Coverage, form->Coverage->Label_Coverage,
             form->Coverage->Button_Report, form->Delays->CheckBox_Delays, form->Delays->Label_Delays})
        EXPECT_FALSE(view.CheckBox_Reception->geometry().intersects(w->geometry())) << w->metaObject()->className();

    // The plot is the plain plot, pixel for pixel.
    form->Gestures->Select(-1);
    const QSize size = form->PaintBox1->size();
    QImage plain(size, QImage::Format_RGB32);
    plain.fill(form->PaintBox1->Background());
    OutlineCache outlines;
    PaintPlot(plain, Frame(), GridOutline{GridOutline::Room, room.RoomLength, room.RoomWidth}, form->font(),
              room.RadiatorList, room.Channels, outlines, PaintRegion{QRect(QPoint(0, 0), size), std::nullopt});
    DrawTransmitter(plain, Frame(), room.Cabling->TransmitterX, room.Cabling->TransmitterY);
    EXPECT_EQ(Differences(Plot(), plain), 0);

    // On and off again, the whole window is as it was (the check box's own
    // tick drawn as before too).
    auto window = [this] { return form->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    auto changed = [](const QImage &a, const QImage &b) {
        QRect where;
        for (int j = 0; j < a.height(); ++j)
            for (int i = 0; i < a.width(); ++i)
                if (a.pixel(i, j) != b.pixel(i, j))
                    where |= QRect(i, j, 1, 1);
        return where;
    };
    // The click takes the focus from the Channels box: let it have it first.
    view.CheckBox_Reception->setFocus();
    const QImage before = window();
    SwitchOn();
    EXPECT_TRUE(changed(window(), before).intersects(form->Panel1->geometry()));
    QTest::mouseClick(view.CheckBox_Reception, Qt::LeftButton, {}, QPoint(6, 7));
    EXPECT_FALSE(view.Legend->isVisible());
    const QRect after = changed(window(), before);
    EXPECT_TRUE(after.isEmpty()) << after.x() << "," << after.y() << " " << after.width() << "x" << after.height();
}

TEST_F(ReceptionWindow, EveryFloorPixelTakesItsClassColourUnderThePlot)
{
    struct Case {
        const char *name;
        std::function<RoomState()> make;
    };
    const Case cases[] = {
        {"two in phase, no cabling", [] { return TwoOnAWall(); }},
        {"half a period apart", [] { return Mismatched(); }},
        {"32 channels, oblique and outside the room",
         [] {
             return RoomOf(25, 18, 32,
                           {{1, 7, -3, 4, 20 * Deg, 35 * Deg},
                            {1, 5, 12, 9, 135 * Deg, 50 * Deg},
                            {1, 8, 27, 20, -150 * Deg, 25 * Deg}});
         }},
    };
    SwitchOn();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.make());
        const QImage plot = Plot();
        EXPECT_EQ(Differences(plot, Expected()), 0);
        // Each of the four classes is there to be seen in a room like these.
        int found[4] = {};
        for (int j = 0; j < plot.height(); ++j)
            for (int i = 0; i < plot.width(); ++i)
                for (int k = 0; k < 4; ++k)
                    found[k] += plot.pixel(i, j) == ReceptionClassColor(MarginClass(k));
        for (int k = 0; k < 4; ++k)
            EXPECT_GT(found[k], 100) << "class " << k;
    }
}

TEST_F(ReceptionWindow, MapFollowsEveryEditAsAFreshMapWouldShowIt)
{
    Load(Mismatched());
    SwitchOn();
    struct Step {
        const char *name;
        std::function<void(RoomModel &)> edit;
        bool oneRadiator; // the map classes only what the edit can change
    };
    auto moved = [](RoomModel &m, int n, double dx, double dy) {
        TRadiatorInfo r = m.At(n);
        r.PosX += dx;
        r.PosY += dy;
        return r;
    };
    const int drag = form->Model().NewMergeKey();
    const Step steps[] = {
        {"drag step", [&](RoomModel &m) { m.EditRadiator(0, moved(m, 0, 0.7, 0.3), drag); }, true},
        {"next drag step", [&](RoomModel &m) { m.EditRadiator(0, moved(m, 0, 1.9, 2.1), drag); }, true},
        {"aim",
         [](RoomModel &m) {
             TRadiatorInfo r = m.At(1);
             r.Alpha = 120 * Deg;
             m.EditRadiator(1, r);
         },
         true},
        {"a typed cable",
         [](RoomModel &m) {
             CablingPlan plan = *m.State().Cabling;
             plan.Radiators[1].CableLength = 31;
             m.SetCabling(plan);
         },
         true},
        {"carrier frequency",
         [](RoomModel &m) {
             ReceptionSettings s;
             s.CarrierMHz[0] = 2.2;
             m.SetReception(s);
         },
         false},
        {"undo", [](RoomModel &m) { m.UndoStack().undo(); }, false},
        {"delete", [](RoomModel &m) { m.DeleteRadiator(0); }, false},
        {"add",
         [](RoomModel &m) {
             m.AddRadiator(TRadiatorInfo{1, 6, 15, 20, -90 * Deg, 40 * Deg});
         },
         false},
        {"undo all",
         [](RoomModel &m) {
             while (m.UndoStack().canUndo())
                 m.UndoStack().undo();
         },
         false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.edit(form->Model());
        QApplication::processEvents();
        EXPECT_EQ(Differences(Plot(), Expected()), 0);
        if (s.oneRadiator) {
            EXPECT_FALSE(form->Reception->Layer().LastPaintFilled());
        }
    }
}

TEST_F(ReceptionWindow, FigureIsTheNewestRoomsShareOfTheFloor)
{
    Load(TwoOnAWall());
    SwitchOn();
    const double first = FigurePercent();
    EXPECT_NEAR(first, CountedShare(), 0.3);
    EXPECT_TRUE(form->Reception->Legend->Figure().endsWith(QStringLiteral(" % on all 2 carriers")));

    // A drag of the second radiator into the corner: the figure follows.
    QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, At(20, 0));
    for (int k = 1; k <= 10; ++k)
        QTest::mouseMove(form->PaintBox1, At(20 + k, 0 + k));
    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, At(30, 10));
    ASSERT_DOUBLE_EQ(room.RadiatorList[1]->PosX, 30);
    const double after = FigurePercent();
    EXPECT_NEAR(after, CountedShare(), 0.3);
    EXPECT_GT(std::fabs(after - first), 1);

    // 32 channels: eight carriers, each its own.
    form->Model().SetDimensions({30, 20, 10, 32});
    FigurePercent();
    EXPECT_TRUE(form->Reception->Legend->Figure().endsWith(QStringLiteral(" % on all 8 carriers")));
    EXPECT_NEAR(FigurePercent(), CountedShare(), 0.3);
}

TEST_F(ReceptionWindow, PointerTellsEachCarriersMarginAndTheStrongestRadiators)
{
    Load(TwoOnAWall());
    SwitchOn();
    Plot();
    const QPoint floor = At(15, 6);
    const QString tip = TipAt(floor);
    const ReceptionField field(MakeRoomReception(room));
    const double x = PlotMetresX(Frame(), floor.x()), y = PlotMetresY(Frame(), floor.y());
    const PointReception p = field.At(x, y, 3);
    ASSERT_EQ(p.Margins.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const QString margin = QString::number(p.Margins[std::size_t(k)], 'f', 1).replace(u'-', QChar(0x2212));
        EXPECT_TRUE(tip.contains(QStringLiteral("Carrier %1 (%2 MHz): %3 dB")
                                     .arg(k + 1)
                                     .arg(QString::number(DefaultCarrierMHz(k + 1, 2), 'f', 2), margin)))
            << tip.toStdString();
    }
    // Halfway between the two radiators both give light: both are named.
    EXPECT_TRUE(tip.contains(QStringLiteral("Strongest radiators: ")));
    EXPECT_TRUE(tip.contains(QStringLiteral("1 (")) && tip.contains(QStringLiteral("2 (")));

    // A marker keeps its radiator's tooltip; off the floor there is none of ours.
    EXPECT_EQ(TipAt(At(10, 0)), RadiatorTip(*room.RadiatorList[0], 1));
    EXPECT_FALSE(TipAt(At(-1, 25)).contains(QStringLiteral("Carrier")));
    // Off, the floor tells nothing.
    QTest::mouseClick(form->Reception->CheckBox_Reception, Qt::LeftButton, {}, QPoint(6, 7));
    EXPECT_FALSE(TipAt(floor).contains(QStringLiteral("Carrier")));
}

TEST_F(ReceptionWindow, SwitchIsRememberedBetweenRuns)
{
    SwitchOn();
    EXPECT_TRUE(UserSettings::Value(QString::fromLatin1(ReceptionView::SettingKey), false).toBool());
    Start();
    EXPECT_TRUE(form->Reception->CheckBox_Reception->isChecked());
    Plot();
    EXPECT_TRUE(form->Reception->Legend->isVisible());
    // Alt+E, its mnemonic, switches it too, wherever the focus is.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->RxSpinEdit_Width->setFocus();
    QTest::keyClick(form->RxSpinEdit_Width, Qt::Key_E, Qt::AltModifier);
    // A mnemonic clicks the button as a press would look: after a moment.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Reception->CheckBox_Reception->isChecked(); }, 2000));
    Start();
    EXPECT_FALSE(form->Reception->CheckBox_Reception->isChecked());
}

TEST_F(ReceptionWindow, PiledUpRadiatorsGetASentenceNotAWait)
{
    RoomState piled = RoomOf(40, 30, 32, {});
    for (int n = 0; n < 10000; ++n)
        piled.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 6, 20, 15, 0, 60 * Deg}));
    Load(std::move(piled));
    SwitchOn();
    const QImage plot = Plot();
    EXPECT_EQ(form->Reception->Legend->Figure(), QStringLiteral("Reception: too many overlaps"));
    // No map: the floor far from the pile is as the plain plot leaves it.
    EXPECT_EQ(plot.pixel(At(38.3, 2.3)), form->PaintBox1->Background());
    EXPECT_EQ(TipAt(At(38.3, 2.3)), QStringLiteral("Reception: too many overlaps"));

    // Best for reception refuses at once, and changes nothing.
    CablingDialog dialog(form->Model(), form->Delays->Cache(), form.get());
    form->Reception->AttachTo(dialog, form->Delays->Cache());
    auto *row = dialog.findChild<ReceptionCablingRow *>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Label_Received->text(), QStringLiteral("Reception: too many overlaps"));
    QTest::mouseClick(row->Button_BestReception, Qt::LeftButton);
    EXPECT_EQ(row->Label_Received->text(), QStringLiteral("Too many overlapping radiators for reception figures."));
    EXPECT_FALSE(room.Cabling);
    EXPECT_EQ(form->Model().UndoStack().count(), 0);
}

TEST_F(ReceptionWindow, TheWindowsReportHasTheReceptionPageWhileItIsOn)
{
    Load(Mismatched());
    auto pages = [this](const QString &name) {
        prompts.fileNames.push_back(dir.filePath(name));
        form->Coverage->Button_ReportClick();
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QBuffer buffer;
        buffer.setData(file.readAll());
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        return document.pageCount();
    };
    EXPECT_EQ(pages(QStringLiteral("off.pdf")), PlanReportPages(2));
    SwitchOn();
    EXPECT_EQ(pages(QStringLiteral("on.pdf")), PlanReportPages(2) + 1);
}

TEST_F(ReceptionWindow, DialogEditsAreOneUndoStepEachAndOpeningChangesNothing)
{
    Load(TwoOnAWall(32));
    {
        ReceptionDialog dialog(form->Model(), form.get());
        EXPECT_EQ(dialog.CarriersShown(), 8);
        for (int k = 0; k < MaxCarriers; ++k) {
            EXPECT_TRUE(dialog.RxSpinEdit_Carrier[std::size_t(k)]->isVisibleTo(&dialog));
            EXPECT_DOUBLE_EQ(dialog.RxSpinEdit_Carrier[std::size_t(k)]->Value(),
                             std::round(DefaultCarrierMHz(k + 1, 8) * 100) / 100);
        }
        EXPECT_DOUBLE_EQ(dialog.RxSpinEdit_Ambient->Value(), 1);
    }
    EXPECT_FALSE(room.Reception);
    EXPECT_EQ(form->Model().UndoStack().count(), 0);

    struct Edit {
        const char *name;
        std::function<TRxSpinEdit *(ReceptionDialog &)> box;
        const char *typed;
        std::function<std::optional<double>(const ReceptionSettings &)> value;
        double expected;
    };
    const Edit edits[] = {
        {"first carrier", [](ReceptionDialog &d) { return d.RxSpinEdit_Carrier[0]; }, "2.75",
         [](const ReceptionSettings &s) { return s.CarrierMHz[0]; }, 2.75},
        {"last carrier", [](ReceptionDialog &d) { return d.RxSpinEdit_Carrier[7]; }, "7.5",
         [](const ReceptionSettings &s) { return s.CarrierMHz[7]; }, 7.5},
        {"ambient", [](ReceptionDialog &d) { return d.RxSpinEdit_Ambient; }, "3.2",
         [](const ReceptionSettings &s) { return s.Ambient; }, 3.2},
        {"a carrier beyond its bound", [](ReceptionDialog &d) { return d.RxSpinEdit_Carrier[1]; }, "60",
         [](const ReceptionSettings &s) { return s.CarrierMHz[1]; }, ReceptionDialog::MaxCarrierMHz},
    };
    ReceptionDialog dialog(form->Model(), form.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    int steps = 0;
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.name);
        TRxSpinEdit *box = e.box(dialog);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(e.typed));
        ASSERT_TRUE(room.Reception);
        ASSERT_TRUE(e.value(*room.Reception));
        EXPECT_DOUBLE_EQ(*e.value(*room.Reception), e.expected);
        // A whole run of typing is one step.
        EXPECT_EQ(form->Model().UndoStack().count(), ++steps);
    }
    EXPECT_FALSE(room.ParamsSaved);

    // Undo takes the edits back one by one, the last one the section itself.
    EXPECT_TRUE(dialog.Label_CarrierDefault[1]->isHidden());
    QTest::keyClick(&dialog, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(room.Reception->CarrierMHz[1]);
    EXPECT_DOUBLE_EQ(dialog.RxSpinEdit_Carrier[1]->Value(), DefaultCarrierMHz(2, 8));
    EXPECT_FALSE(dialog.Label_CarrierDefault[1]->isHidden());
    EXPECT_DOUBLE_EQ(*room.Reception->Ambient, 3.2);
    QTest::keyClick(&dialog, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(room.Reception->Ambient);
    EXPECT_DOUBLE_EQ(dialog.RxSpinEdit_Ambient->Value(), 1);
    EXPECT_FALSE(dialog.Label_AmbientDefault->isHidden());
    QTest::keyClick(&dialog, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&dialog, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(room.Reception);
    EXPECT_TRUE(room.ParamsSaved);
    EXPECT_DOUBLE_EQ(dialog.RxSpinEdit_Carrier[0]->Value(), std::round(DefaultCarrierMHz(1, 8) * 100) / 100);
    QTest::keyClick(&dialog, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(room.Reception);
    EXPECT_DOUBLE_EQ(*room.Reception->CarrierMHz[0], 2.75);

    // Defaults is one step too; fewer channels show fewer boxes.
    const int before = form->Model().UndoStack().index();
    QTest::mouseClick(dialog.Button_Defaults, Qt::LeftButton);
    EXPECT_EQ(room.Reception, ReceptionSettings{});
    EXPECT_EQ(form->Model().UndoStack().index(), before + 1);
    form->Model().SetDimensions({30, 20, 10, 5});
    EXPECT_EQ(dialog.CarriersShown(), 2);
    EXPECT_FALSE(dialog.RxSpinEdit_Carrier[2]->isVisibleTo(&dialog));
}

TEST_F(ReceptionWindow, CablingDialogShowsTheShareAndBestForReceptionGainsFloor)
{
    Load(Mismatched());
    SwitchOn();
    auto shareOf = [this](const RoomState &r) {
        return ComputeReceptionShares(ReceptionField(MakeRoomReception(r))).AllPercent;
    };
    const double before = shareOf(room);
    const RuleSettings inUse = SettingsInUse(room);

    CablingDialog dialog(form->Model(), form->Delays->Cache(), form.get());
    form->Reception->AttachTo(dialog, form->Delays->Cache());
    auto *row = dialog.findChild<ReceptionCablingRow *>();
    ASSERT_NE(row, nullptr);
    // Under the dialog's own buttons, which stay where they were.
    EXPECT_GT(row->Button_BestReception->y(), dialog.Button_Close->geometry().bottom());
    EXPECT_TRUE(dialog.rect().contains(row->Button_BestReception->geometry()));
    form->Reception->Layer().WaitForFigure();
    QApplication::processEvents();
    EXPECT_EQ(row->Label_Received->text(),
              QStringLiteral("Received: %1 % on all 2 carriers").arg(QString::number(before, 'f', 2)));

    QTest::mouseClick(row->Button_BestReception, Qt::LeftButton);
    const double after = shareOf(room);
    EXPECT_GE(after, before);
    // Half a period apart, a switch setting closes the holes: much more floor.
    EXPECT_GT(after, before + 1);
    for (const auto &r : room.Cabling->Radiators)
        ASSERT_TRUE(r.Switch && *r.Switch >= 0 && *r.Switch <= 99);
    form->Reception->Layer().WaitForFigure();
    QApplication::processEvents();
    row->ShowFigure();
    EXPECT_EQ(row->Label_Received->text(),
              QStringLiteral("Received: %1 % on all 2 carriers").arg(QString::number(after, 'f', 2)));

    // One step back to the settings before.
    form->Model().UndoStack().undo();
    EXPECT_EQ(SettingsInUse(room), inUse);
}

TEST_F(ReceptionWindow, ReportGainsTheReceptionPageOnlyWithReception)
{
    Load(Mismatched());
    PlanReportInfo info;
    info.Date = QDate(2026, 12, 18);
    auto render = [&](bool reception, std::vector<PlanReportText> &texts) {
        info.Reception = reception;
        texts.clear();
        QString error;
        const QByteArray pdf = RenderPlanReport(room, info, &error, &texts);
        EXPECT_FALSE(pdf.isEmpty()) << error.toStdString();
        return pdf;
    };
    // The texts of a page (0: all) in the order written, a wrapped sentence
    // line by line.
    auto contains = [](const std::vector<PlanReportText> &texts, const QString &part, int page = 0) {
        QString all;
        for (const PlanReportText &t : texts)
            if (page == 0 || t.Page == page)
                all += t.Text + u' ';
        return all.contains(part);
    };

    // Off, and no settings of the room's own: the report has nothing of it.
    std::vector<PlanReportText> plain;
    render(false, plain);
    int lastPage = 0;
    for (const PlanReportText &t : plain)
        lastPage = std::max(lastPage, t.Page);
    EXPECT_EQ(lastPage, PlanReportPages(2));
    for (const char *word : {"Reception", "Received", "Carrier", "carrier"})
        EXPECT_FALSE(contains(plain, QString::fromLatin1(word))) << word;

    // On: the second page holds the map, its legend, each carrier's share and
    // the settings; the schedule follows it.
    std::vector<PlanReportText> texts;
    const QByteArray pdf = render(true, texts);
    const ReceptionShares shares = ComputeReceptionShares(ReceptionField(MakeRoomReception(room)));
    EXPECT_TRUE(contains(texts, QStringLiteral("Reception \u2014 "), 2));
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(contains(texts,
                             QStringLiteral("Carrier %1 (%2 MHz): %3 % of the room")
                                 .arg(k + 1)
                                 .arg(QString::number(DefaultCarrierMHz(k + 1, 2), 'f', 2),
                                      QString::number(shares.CarrierPercent[std::size_t(k)], 'f', 2)),
                             2));
    EXPECT_TRUE(contains(
        texts, QStringLiteral("All carriers: %1 % of the room").arg(QString::number(shares.AllPercent, 'f', 2)), 2));
    EXPECT_TRUE(contains(texts, QStringLiteral("Ambient factor 1.00 (default)"), 2));
    EXPECT_TRUE(contains(texts, QStringLiteral("3.00 MHz (default)"), 2));
    EXPECT_TRUE(contains(texts, QStringLiteral("Radiator schedule"), 3));
    EXPECT_EQ(PlanReportPages(2, info.Page, true), PlanReportPages(2, info.Page) + 1);

    // The page shows the map's four colours.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    ASSERT_EQ(document.pageCount(), PlanReportPages(2, info.Page, true));
    const QImage page = document.render(1, QSize(1400, 990));
    int found[4] = {};
    for (int j = 0; j < page.height(); ++j)
        for (int i = 0; i < page.width(); ++i)
            for (int k = 0; k < 4; ++k)
                found[k] += (page.pixel(i, j) | 0xFF000000u) == ReceptionClassColor(MarginClass(k));
    for (int k = 0; k < 4; ++k)
        EXPECT_GT(found[k], 50) << "class " << k;

    // A room with settings of its own has the page without asking (the
    // command line's report).
    ReceptionSettings settings;
    settings.Ambient = 2;
    form->Model().SetReception(settings);
    render(false, texts);
    EXPECT_TRUE(contains(texts, QStringLiteral("Ambient factor 2.00:"), 2));
}

TEST_F(ReceptionWindow, BestForReceptionKeepsSettingsThatAreAlreadyAsGood)
{
    // By cable the two radiators send in step: the search can only find
    // settings that put the carriers in the same phase again, some of them
    // microseconds apart. The settings stay, and the dialog says why.
    RoomState inStep = Mismatched();
    for (auto &r : inStep.Cabling->Radiators)
        r.Switch.reset();
    Load(std::move(inStep));
    const RuleSettings before = SettingsInUse(room);
    const int steps = form->Model().UndoStack().count();
    CablingDialog dialog(form->Model(), form->Delays->Cache(), form.get());
    form->Reception->AttachTo(dialog, form->Delays->Cache());
    auto *row = dialog.findChild<ReceptionCablingRow *>();
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row->Button_BestReception, Qt::LeftButton);
    EXPECT_EQ(SettingsInUse(room), before);
    EXPECT_EQ(form->Model().UndoStack().count(), steps);
    for (const auto &r : room.Cabling->Radiators)
        EXPECT_FALSE(r.Switch);
    EXPECT_TRUE(row->Label_Received->text().startsWith(
        QStringLiteral("The settings in use already receive as much floor as the search finds")))
        << row->Label_Received->text().toStdString();
}

TEST_F(ReceptionWindow, CancelledSearchChangesNothing)
{
    // Thirty radiators in a row, cabled from one end: a search that takes a
    // while, cancelled from its progress dialog soon after it starts.
    RoomState hall = RoomOf(90, 20, 32, {});
    for (int n = 0; n < 30; ++n)
        hall.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(
            TRadiatorInfo{1, 6, 1.5 + 3 * n, n % 2 ? 20.0 : 0.0, n % 2 ? -90 * Deg : 90 * Deg, 35 * Deg}));
    // Every switch typed at 00 on cables of all lengths: the carriers meet
    // in every phase, and the settings by cable, the search's first start,
    // already receive far more.
    CablingPlan plan;
    plan.Radiators.resize(30);
    for (auto &r : plan.Radiators)
        r.Switch = 0;
    hall.Cabling = plan;
    Load(std::move(hall));
    const RuleSettings before = SettingsInUse(room);
    CablingDialog dialog(form->Model(), form->Delays->Cache(), form.get());
    form->Reception->AttachTo(dialog, form->Delays->Cache());
    auto *row = dialog.findChild<ReceptionCablingRow *>();
    ASSERT_NE(row, nullptr);
    bool cancelled = false;
    QTimer::singleShot(30, &dialog, [&] {
        if (auto *progress = dialog.findChild<QProgressDialog *>()) {
            progress->cancel();
            cancelled = true;
        }
    });
    QTest::mouseClick(row->Button_BestReception, Qt::LeftButton);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(SettingsInUse(room), before);
    EXPECT_EQ(form->Model().UndoStack().count(), 0);
    for (const auto &r : room.Cabling->Radiators)
        EXPECT_EQ(r.Switch, 0);
}

TEST(ReceptionReport, CrowdedRoomGetsItsSentenceAndNoMap)
{
    RoomState piled = RoomOf(40, 30, 32, {});
    for (int n = 0; n < 10000; ++n)
        piled.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 6, 20, 15, 0, 60 * Deg}));
    const ReceptionReportData data = MakeReceptionReport(piled);
    EXPECT_TRUE(data.TooCrowded);
    EXPECT_EQ(data.Figure, QStringLiteral("Reception: too many overlaps"));
    EXPECT_TRUE(data.CarrierLines.isEmpty());
    EXPECT_TRUE(ReceptionMapImage(piled, 5, nullptr).isNull());
    // The settings are told all the same: eight carriers at their defaults.
    ASSERT_FALSE(data.Settings.isEmpty());
    EXPECT_TRUE(data.Settings[0].startsWith(QStringLiteral("32 channels use 8 carriers: 1 at 2.25 MHz (default)")))
        << data.Settings[0].toStdString();

    // An ordinary room's picture: the floor in whole pixels at the scale
    // asked, fewer where it would hold too many.
    const RoomState two = TwoOnAWall();
    double scale = 0;
    const QImage map = ReceptionMapImage(two, 10, &scale);
    EXPECT_EQ(scale, 10);
    EXPECT_EQ(map.size(), QSize(300, 200));
    const QImage small = ReceptionMapImage(two, 10, &scale, 600);
    EXPECT_DOUBLE_EQ(scale, 1);
    EXPECT_EQ(small.size(), QSize(30, 20));
}
