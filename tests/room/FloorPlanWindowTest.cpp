// The floor plan in roomspan: its keys in the project file, the model's
// undo step, the window's paint with and without a plan, the dialog driven
// as a planner drives it, and the plan under the report's plot.
#include "testing/PdfFormPrinter.h"
#include "testing/ScriptedPrompts.h"
#include <gtest/gtest.h>

#include "tests/support/RoomWindowFixture.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QWheelEvent>

#include <cmath>

#include "footprint/CoverageOverlay.h"
#include "footprint/PlotDrawing.h"
#include "footprint/PlotFrame.h"
#include "footprint/PlotVector.h"
#include "platform/IniFile.h"
#include "platform/UserSettings.h"
#include "room/CommandModes.h"
#include "room/CoverageView.h"
#include "room/FloorPlanDialog.h"
#include "room/PlanReport.h"
#include "room/PlanUnderlay.h"
#include "room/ProjectFile.h"
#include "room/TForm1.h"
#include "stdctrls/TPaintBox.h"

namespace {

// A room without radiators, so that nothing but the grid lies over the plan.
const QByteArray EmptyRoom = "[Room]\nRoomLength=40\nRoomWidth=30\nRoomHeight=10\nChannels=4\nRadiatorCnt=0\n";

// 200 x 100 pixels, white with a black block at 50..150 x 25..75. Calibrated
// by its top corners onto the room's far wall (y 30), one pixel is 0.2 m and
// the block covers room x 10..30, y 15..25.
QString WritePlanPng(const QTemporaryDir &dir, const QString &name)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(50, 25, 100, 50, Qt::black);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

const QByteArray CalibrationKeys = "ImageX1=0\nImageY1=0\nRoomX1=0\nRoomY1=30\nImageX2=200\nImageY2=0\nRoomX2=40\n"
                                   "RoomY2=30\n";

QString WritePlanSvg(const QTemporaryDir &dir)
{
    return WriteTestFile(dir, QStringLiteral("plan.svg"),
                         "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100' width='200' height='100'>"
                         "<rect x='50' y='25' width='100' height='50' fill='black'/></svg>");
}

QString WritePlanDxf(const QTemporaryDir &dir)
{
    QByteArray text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n6\n0\nENDSEC\n"
                      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                      "0\nLAYER\n2\nWalls\n70\n0\n62\n7\n0\nLAYER\n2\nSeats\n70\n0\n62\n3\n0\nENDTAB\n0\nENDSEC\n"
                      "0\nSECTION\n2\nENTITIES\n"
                      "0\nLINE\n8\nWalls\n10\n0\n20\n0\n11\n40\n21\n0\n"
                      "0\nLINE\n8\nWalls\n10\n40\n20\n0\n11\n40\n21\n30\n"
                      "0\nCIRCLE\n8\nSeats\n10\n20\n20\n15\n40\n1\n"
                      "0\nENDSEC\n0\nEOF\n";
    return WriteTestFile(dir, QStringLiteral("plan.dxf"), text);
}

// A 30 x 20 drawing with a wall across it at y 10, stated in the unit
// $INSUNITS gives (4 mm, 6 m), its corner at (x0, y0).
QString WriteUnitDxf(const QTemporaryDir &dir, const QString &name, int insunits, double x0 = 0, double y0 = 0)
{
    const auto n = [](double v) { return QByteArray::number(v, 'f', 3); };
    const QByteArray text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" + QByteArray::number(insunits) +
                            "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                            "0\nLINE\n8\n0\n10\n" +
                            n(x0) + "\n20\n" + n(y0) + "\n11\n" + n(x0 + 30) + "\n21\n" + n(y0 + 20) +
                            "\n0\nLINE\n8\n0\n10\n" + n(x0) + "\n20\n" + n(y0 + 10) + "\n11\n" + n(x0 + 30) + "\n21\n" +
                            n(y0 + 10) + "\n0\nENDSEC\n0\nEOF\n";
    return WriteTestFile(dir, name, text);
}

// A one-page PDF of 200 x 100 points with the same black block.
QString WritePlanPdf(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("plan.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.fillRect(QRectF(50, 25, 100, 50), Qt::black);
    painter.end();
    return path;
}

bool IsGrey(QRgb p, int low, int high)
{
    return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) >= low && qRed(p) <= high;
}

// --- The project file's keys -------------------------------------------------

struct KeysCase {
    const char *name;
    QString planAt;        // the plan's path, from the folder of the test ("" = the project's own folder)
    QString savedAs;       // where the project is saved, from that folder
    QByteArray expectFile; // "File" as written; "<abs>" for the plan's absolute path
};

class ProjectKeys : public ::testing::TestWithParam<KeysCase>
{
};

// The plan's file is written relative to the project when it lies in the
// project's folder or below, else absolute; everything else comes back as set.
TEST_P(ProjectKeys, PlanSettingsRoundTrip)
{
    const KeysCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("project/plans")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
    RoomState room;
    room.Plan = FloorPlanSettings{};
    room.Plan->File = dir.filePath(c.planAt);
    room.Plan->Page = 3;
    room.Plan->Calibration = FloorPlanCalibration{{1, 2}, {3, 4.5}, {101, -2}, {13, 14}};
    room.Plan->Opacity = 60;
    room.Plan->Visible = false;
    room.Plan->Layers = QStringList{QStringLiteral("Walls"), QStringLiteral("Seats")};
    const QString project = dir.filePath(c.savedAs);
    QString error;
    ASSERT_TRUE(WriteProjectFile(project, room, &error)) << error.toStdString();

    const QByteArray text = ReadTestFile(project);
    const QByteArray file = QByteArray(c.expectFile) == "<abs>" ? room.Plan->File.toUtf8() : QByteArray(c.expectFile);
    EXPECT_TRUE(text.contains("\nFile=" + file + "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Layers=Walls,Seats\n"));
    EXPECT_TRUE(text.contains("Opacity=60\n"));
    EXPECT_TRUE(text.contains("Visible=0\n"));

    RoomState read;
    ASSERT_EQ(ReadProjectFile(project, read), ProjectReadResult::Ok);
    ASSERT_TRUE(read.Plan);
    EXPECT_EQ(read.Plan->File, room.Plan->File);
    EXPECT_EQ(read.Plan->Page, 3);
    EXPECT_EQ(read.Plan->Calibration, room.Plan->Calibration);
    EXPECT_EQ(read.Plan->Opacity, 60);
    EXPECT_FALSE(read.Plan->Visible);
    EXPECT_EQ(read.Plan->Layers, room.Plan->Layers);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProjectKeys,
    ::testing::Values(KeysCase{"besideTheProject", "project/hall.pdf", "project/hall.ini", "hall.pdf"},
                      KeysCase{"belowTheProject", "project/plans/hall.pdf", "project/hall.ini", "plans/hall.pdf"},
                      KeysCase{"elsewhere", "elsewhere/hall.pdf", "project/hall.ini", "<abs>"}),
    [](const auto &info) { return std::string(info.param.name); });

// A plan that is missing keeps every key as the file had it, through an
// open and a save, in the window as in the file functions.
TEST(ProjectKeys, MissingPlanKeepsItsKeysThroughOpenAndSave)
{
    QTemporaryDir dir;
    const QByteArray original = EmptyRoom + "[Radiators]\n[FloorPlan]\nFile=./plans/../plans/gone.png\nPage=1\n" +
                                CalibrationKeys + "Opacity=35\nVisible=1\nLayers=\n";
    const QString project = WriteTestFile(dir, QStringLiteral("hall.ini"), original);

    RoomState room;
    ScriptedPrompts prompts;
    PdfFormPrinter printer(dir.filePath(QStringLiteral("print.pdf")));
    UserSettings::SetFolder(dir.filePath(QStringLiteral("config")));
    {
        TForm1 form(room, prompts, printer);
        ASSERT_TRUE(form.OpenProject(project));
        ASSERT_TRUE(form.PlanLayer->WaitLoaded(10000));
        EXPECT_FALSE(form.PlanLayer->Shown());
        // One line in the status slot that names the file; no prompt.
        EXPECT_TRUE(form.PlanLayer->Status().contains(QStringLiteral("gone.png")))
            << form.PlanLayer->Status().toStdString();
        EXPECT_FALSE(form.PlanLayer->Status().contains(u'\n'));
        EXPECT_EQ(form.PlanLayer->Label_PlanStatus->toolTip(), form.PlanLayer->Status());
        EXPECT_TRUE(prompts.asked.empty());
        EXPECT_TRUE(room.ParamsSaved);

        prompts.fileNames.push_back(project);
        ASSERT_TRUE(form.Button_SaveClick());
    }
    UserSettings::SetFolder(QString());
    EXPECT_EQ(ReadTestFile(project), original);
}

// Saved elsewhere, a relative "File" as read would name another file: it is written anew.
TEST(ProjectKeys, SaveAsElsewhereRewritesARelativeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a/plans")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
    const QString project =
        WriteTestFile(dir, QStringLiteral("a/hall.ini"), EmptyRoom + "[FloorPlan]\nFile=plans/x.png\n");
    RoomState room;
    ASSERT_EQ(ReadProjectFile(project, room), ProjectReadResult::Ok);
    ASSERT_TRUE(room.Plan);
    ASSERT_TRUE(WriteProjectFile(dir.filePath(QStringLiteral("a/b/copy.ini")), room));
    ASSERT_TRUE(WriteProjectFile(dir.filePath(QStringLiteral("a/same.ini")), room));
    EXPECT_TRUE(ReadTestFile(dir.filePath(QStringLiteral("a/b/copy.ini")))
                    .contains("File=" + dir.filePath(QStringLiteral("a/plans/x.png")).toUtf8() + "\n"));
    EXPECT_TRUE(ReadTestFile(dir.filePath(QStringLiteral("a/same.ini"))).contains("File=plans/x.png\n"));
}

TEST(ProjectKeys, ProjectWithoutPlanOpensAndSavesWithoutOne)
{
    QTemporaryDir dir;
    const QString project = WriteTestFile(dir, QStringLiteral("hall.ini"), EmptyRoom);
    RoomState room;
    ASSERT_EQ(ReadProjectFile(project, room), ProjectReadResult::Ok);
    EXPECT_FALSE(room.Plan);
    ASSERT_TRUE(WriteProjectFile(project, room));
    EXPECT_FALSE(ReadTestFile(project).contains("FloorPlan"));
}

// --- The model ---------------------------------------------------------------

TEST(PlanModel, ChangingThePlanIsOneUndoStepAndMakesTheRoomUnsaved)
{
    RoomState room;
    RoomModel model(room);
    std::vector<RoomChange::Kind> kinds;
    QObject::connect(&model, &RoomModel::Changed, [&](const RoomChange &c) { kinds.push_back(c.kind); });
    FloorPlanSettings settings;
    settings.File = QStringLiteral("/p/plan.png");
    model.SetFloorPlan(settings);
    EXPECT_FALSE(model.IsSaved());
    EXPECT_EQ(model.UndoStack().count(), 1);
    model.SetFloorPlan(settings); // no change: no step
    EXPECT_EQ(model.UndoStack().count(), 1);
    settings.Opacity = 80;
    model.SetFloorPlan(settings);
    EXPECT_EQ(room.Plan->Opacity, 80);
    model.UndoStack().undo();
    EXPECT_EQ(room.Plan->Opacity, 35);
    model.UndoStack().undo();
    EXPECT_FALSE(room.Plan);
    EXPECT_TRUE(model.IsSaved());
    EXPECT_EQ(kinds, std::vector<RoomChange::Kind>(4, RoomChange::Plan));
}

// --- The window --------------------------------------------------------------

class PlanWindow : public RoomWindowFixture
{
protected:
    void Open(const QByteArray &planSection)
    {
        const QString project = WriteTestFile(dir, QStringLiteral("hall.ini"), EmptyRoom + planSection);
        ASSERT_TRUE(form->OpenProject(project));
        ASSERT_TRUE(form->PlanLayer->WaitLoaded(10000));
    }

    QImage Plot() { return form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    PlotFrame Frame() const
    {
        return ComputePlotFrame(form->PaintBox1->width(), form->PaintBox1->height(), room.RoomLength, room.RoomWidth,
                                RoomLayout);
    }
    QPoint At(double x, double y) const { return {MapX(Frame(), x), MapY(Frame(), y)}; }
};

// Without a plan the plot is exactly what the plot alone paints on white.
TEST_F(PlanWindow, WithoutPlanThePlotIsUnchanged)
{
    for (const bool removed : {false, true}) {
        if (removed) {
            WritePlanPng(dir, QStringLiteral("plan.png"));
            Open("[FloorPlan]\nFile=plan.png\n");
            ASSERT_TRUE(form->PlanLayer->Shown());
            form->Model().SetFloorPlan(std::nullopt);
        }
        const QImage plot = Plot();
        QImage expected(plot.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        PaintPlot(expected, Frame(), GridOutline{GridOutline::Room, room.RoomLength, room.RoomWidth}, form->font(),
                  room.RadiatorList, room.Channels);
        EXPECT_EQ(plot, expected) << (removed ? "after the plan was removed" : "never a plan");
        EXPECT_FALSE(form->PlanLayer->Shown());
    }
}

TEST_F(PlanWindow, CalibratedPlanLiesUnderTheGridWhereItsPointsSay)
{
    WritePlanPng(dir, QStringLiteral("plan.png"));
    Open("[FloorPlan]\nFile=plan.png\n" + CalibrationKeys + "Opacity=35\n");
    ASSERT_TRUE(form->PlanLayer->Shown());
    const QImage plot = Plot();
    // Black at 35 % over white inside the block, white outside it.
    EXPECT_TRUE(IsGrey(plot.pixel(At(20.3, 19.7)), 160, 172)) << std::hex << plot.pixel(At(20.3, 19.7));
    EXPECT_TRUE(IsGrey(plot.pixel(At(12.4, 16.6)), 160, 172));
    EXPECT_EQ(plot.pixel(At(8.4, 19.7)), qRgb(255, 255, 255));
    EXPECT_EQ(plot.pixel(At(20.3, 26.6)), qRgb(255, 255, 255));
    // The grid stays on top of the plan.
    const QImage plain = [&] {
        QImage image(plot.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        PaintPlot(image, Frame(), GridOutline{GridOutline::Room, room.RoomLength, room.RoomWidth}, form->font(),
                  room.RadiatorList, room.Channels);
        return image;
    }();
    const QPoint gridPoint = At(20, 19.7);
    ASSERT_NE(plain.pixel(gridPoint), qRgb(255, 255, 255));
    EXPECT_EQ(plot.pixel(gridPoint), plain.pixel(gridPoint));
}

TEST_F(PlanWindow, OpacityAndVisibleTakeEffect)
{
    WritePlanPng(dir, QStringLiteral("plan.png"));
    Open("[FloorPlan]\nFile=plan.png\n" + CalibrationKeys + "Opacity=100\n");
    EXPECT_EQ(Plot().pixel(At(20.3, 19.7)), qRgb(0, 0, 0));
    FloorPlanSettings settings = *room.Plan;
    settings.Visible = false;
    form->Model().SetFloorPlan(settings);
    EXPECT_EQ(Plot().pixel(At(20.3, 19.7)), qRgb(255, 255, 255));
    EXPECT_TRUE(form->PlanLayer->Status().contains(QStringLiteral("hidden")));
}

// The tint lets the plan show through; without a plan it is as it was.
TEST_F(PlanWindow, CoverageTintShowsThePlanThrough)
{
    QTest::mouseClick(form->Coverage->CheckBox_Coverage, Qt::LeftButton, {}, QPoint(6, 7));
    ASSERT_TRUE(form->Coverage->Shown());
    WritePlanPng(dir, QStringLiteral("plan.png"));
    Open("[FloorPlan]\nFile=plan.png\n" + CalibrationKeys + "Opacity=100\nVisible=0\n");
    EXPECT_EQ(Plot().pixel(At(20.3, 19.7)), UncoveredTint);
    FloorPlanSettings settings = *room.Plan;
    settings.Visible = true;
    form->Model().SetFloorPlan(settings);
    const QImage plot = Plot();
    EXPECT_EQ(plot.pixel(At(20.3, 19.7)), SeeThroughTint(qRgb(0, 0, 0)));
    EXPECT_EQ(plot.pixel(At(8.4, 19.7)), SeeThroughTint(qRgb(255, 255, 255)));
    EXPECT_NE(SeeThroughTint(qRgb(0, 0, 0)), SeeThroughTint(qRgb(255, 255, 255)));
}

TEST_F(PlanWindow, RepaintOfAnUnchangedViewReusesThePlanPicture)
{
    WritePlanPng(dir, QStringLiteral("plan.png"));
    Open("[FloorPlan]\nFile=plan.png\n" + CalibrationKeys);
    const QImage first = Plot();
    const auto draws = form->PlanLayer->PlanDraws();
    form->PaintBox1->repaint();
    form->PaintBox1->repaint();
    EXPECT_EQ(form->PlanLayer->PlanDraws(), draws);
    EXPECT_EQ(Plot(), first);
    // Another view draws it again.
    FloorPlanSettings settings = *room.Plan;
    settings.Opacity = 70;
    form->Model().SetFloorPlan(settings);
    form->PaintBox1->repaint();
    EXPECT_GT(form->PlanLayer->PlanDraws(), draws);
}

// A file that is no plan opens the project all the same, says so on one line.
TEST_F(PlanWindow, NotAPlanLeavesTheRoomOpenAndSaysSo)
{
    WriteTestFile(dir, QStringLiteral("notes.png"), "these are notes, not a picture");
    Open("[FloorPlan]\nFile=notes.png\n");
    EXPECT_FALSE(form->PlanLayer->Shown());
    EXPECT_TRUE(form->PlanLayer->Status().contains(QStringLiteral("notes.png")));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(room.RoomLength, 40);
}

// The button opens the dialog; OK is one undo step, the dialog's plan is shown at once.
TEST_F(PlanWindow, DialogChoiceIsOneUndoStep)
{
    const QString png = WritePlanPng(dir, QStringLiteral("plan.png"));
    prompts.fileNames.push_back(png);
    form->PlanLayer->RunDialog = [](FloorPlanDialog &dialog) {
        QTest::mouseClick(dialog.Button_Browse, Qt::LeftButton);
        ASSERT_TRUE(dialog.WaitLoaded(10000));
        dialog.Edit_ImageX[1]->setValue(200);
        dialog.Edit_RoomY[0]->setValue(30);
        dialog.Edit_RoomX[1]->setValue(40);
        dialog.Edit_RoomY[1]->setValue(30);
        dialog.accept();
    };
    ASSERT_TRUE(room.ParamsSaved);
    QTest::mouseClick(form->PlanLayer->Button_FloorPlan, Qt::LeftButton);
    ASSERT_TRUE(room.Plan);
    EXPECT_FALSE(room.ParamsSaved);
    EXPECT_TRUE(form->PlanLayer->Shown());
    EXPECT_TRUE(IsGrey(Plot().pixel(At(20.3, 19.7)), 160, 172));
    EXPECT_EQ(form->Model().UndoStack().count(), 1);
    form->Model().UndoStack().undo();
    EXPECT_FALSE(room.Plan);
    EXPECT_TRUE(room.ParamsSaved);
    EXPECT_EQ(Plot().pixel(At(20.3, 19.7)), qRgb(255, 255, 255));
}

// A plan taken away stays away after a save and an open.
TEST_F(PlanWindow, RemovedPlanStaysRemovedThroughSaveAndOpen)
{
    WritePlanPng(dir, QStringLiteral("plan.png"));
    Open("[FloorPlan]\nFile=plan.png\n" + CalibrationKeys);
    ASSERT_TRUE(form->PlanLayer->Shown());
    form->Model().SetFloorPlan(std::nullopt);
    prompts.fileNames.push_back(dir.filePath(QStringLiteral("hall.ini")));
    ASSERT_TRUE(form->Button_SaveClick());
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("hall.ini"))));
    ASSERT_TRUE(form->PlanLayer->WaitLoaded(10000));
    EXPECT_FALSE(form->PlanLayer->Shown());
    EXPECT_TRUE(form->PlanLayer->Status().isEmpty()) << form->PlanLayer->Status().toStdString();
    EXPECT_EQ(Plot().pixel(At(20.3, 19.7)), qRgb(255, 255, 255));
}

// The window's slots right of Save to bmp, over and under Close, in the
// rows' small face; the status reaches to the window's edge.
TEST_F(PlanWindow, ButtonAndStatusSitInTheirSlots)
{
    EXPECT_EQ(form->PlanLayer->Button_FloorPlan->geometry(), QRect(901, 0, 90, 15));
    const QRect status = form->PlanLayer->Label_PlanStatus->geometry();
    EXPECT_EQ(status.topLeft(), QPoint(901, 41));
    EXPECT_EQ(status.height(), 15);
    EXPECT_GE(status.width(), 90);
    EXPECT_LT(status.right(), form->width());
    EXPECT_EQ(form->PlanLayer->Button_FloorPlan->focusPolicy(), Qt::StrongFocus); // Tab reaches it
    EXPECT_EQ(form->PlanLayer->Button_FloorPlan->font().pixelSize(), 11);
    const QString longName = QString(80, u'x') + QStringLiteral(".png");
    WriteTestFile(dir, longName, "not a picture");
    Open("[FloorPlan]\nFile=" + longName.toUtf8() + "\n");
    const QLabel *label = form->PlanLayer->Label_PlanStatus;
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
    EXPECT_TRUE(label->toolTip().contains(longName));
}

// --- The dialog --------------------------------------------------------------

class PlanDialog : public ::testing::Test
{
protected:
    std::unique_ptr<FloorPlanDialog> Make(const std::optional<FloorPlanSettings> &initial = std::nullopt)
    {
        auto dialog = std::make_unique<FloorPlanDialog>(initial, nullptr, prompts, dir.path());
        dialog->resize(900, 520);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    void Choose(FloorPlanDialog &dialog, const QString &file)
    {
        prompts.fileNames.push_back(file);
        QTest::mouseClick(dialog.Button_Browse, Qt::LeftButton);
        ASSERT_TRUE(dialog.WaitLoaded(10000));
    }
    static void Type(QDoubleSpinBox *box, const char *text)
    {
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
};

// Each format the planner may choose loads and previews; the file dialog offers them.
TEST_F(PlanDialog, ChoosesEachFormat)
{
    struct Case {
        QString file;
        FloorPlan::Kind kind;
    };
    const Case cases[] = {{WritePlanPng(dir, QStringLiteral("plan.png")), FloorPlan::Kind::Raster},
                          {WritePlanSvg(dir), FloorPlan::Kind::Svg},
                          {WritePlanPdf(dir), FloorPlan::Kind::Pdf},
                          {WritePlanDxf(dir), FloorPlan::Kind::Dxf}};
    auto dialog = Make();
    for (const Case &c : cases) {
        Choose(*dialog, c.file);
        ASSERT_TRUE(dialog->Plan()) << c.file.toStdString() << ": " << dialog->Label_Status->text().toStdString();
        EXPECT_EQ(dialog->Plan()->Type(), c.kind);
        const auto settings = dialog->Settings();
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->File, c.file);
        EXPECT_EQ(settings->Opacity, 35);
        EXPECT_TRUE(settings->Visible);
    }
    const FileDialogOptions &asked = prompts.asked.back().options;
    for (const char *suffix : {"*.png", "*.jpg", "*.bmp", "*.tif", "*.svg", "*.pdf", "*.dxf"})
        EXPECT_TRUE(asked.filter.contains(QLatin1String(suffix))) << suffix;
}

// Two clicks on the preview set the plan points, in turn; the room
// coordinates are typed; together they calibrate the plan.
TEST_F(PlanDialog, CalibratesByTwoClicksAndTypedRoomCoordinates)
{
    auto dialog = Make();
    Choose(*dialog, WritePlanPng(dir, QStringLiteral("plan.png")));
    ASSERT_TRUE(dialog->Plan());
    EXPECT_FALSE(dialog->Settings()->Calibration);
    const QTransform toWidget = dialog->Preview->PlanToWidget();
    const QPointF clicks[2] = {{50, 25}, {150, 75}};
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(dialog->Radio_Point[k]->isChecked());
        QTest::mouseClick(dialog->Preview, Qt::LeftButton, {}, toWidget.map(clicks[k]).toPoint());
        const double unit = 1 / toWidget.m11(); // one preview pixel in plan pixels
        EXPECT_NEAR(dialog->Edit_ImageX[k]->value(), clicks[k].x(), unit);
        EXPECT_NEAR(dialog->Edit_ImageY[k]->value(), clicks[k].y(), unit);
        Type(dialog->Edit_RoomX[k], k == 0 ? "10" : "30");
        Type(dialog->Edit_RoomY[k], k == 0 ? "25" : "15");
    }
    // The clicks land to within a preview pixel; typed plan points are exact.
    Type(dialog->Edit_ImageX[0], "50");
    Type(dialog->Edit_ImageY[0], "25");
    Type(dialog->Edit_ImageX[1], "150");
    Type(dialog->Edit_ImageY[1], "75");
    const auto settings = dialog->Settings();
    ASSERT_TRUE(settings && settings->Calibration);
    EXPECT_EQ(*settings->Calibration, (FloorPlanCalibration{{50, 25}, {10, 25}, {150, 75}, {30, 15}}));
    const PlanPlacement placement = PlacementFor(*dialog->Plan(), *settings, 40, 30);
    EXPECT_NEAR(placement.Scale, 0.2, 1e-12);
    EXPECT_NEAR(placement.Rotation, 0, 1e-12);
    // The same point twice places nothing.
    Type(dialog->Edit_ImageX[1], "50");
    Type(dialog->Edit_ImageY[1], "25");
    EXPECT_FALSE(dialog->Settings()->Calibration);
}

TEST_F(PlanDialog, OpacityVisibleAndLayersReachTheSettings)
{
    auto dialog = Make();
    Choose(*dialog, WritePlanDxf(dir));
    ASSERT_TRUE(dialog->Plan());
    // Layer "0" is every drawing's, named or not.
    const auto item = [](FloorPlanDialog &d, const char *name) {
        const auto found = d.List_Layers->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << name;
        return found.isEmpty() ? nullptr : found.front();
    };
    ASSERT_EQ(dialog->List_Layers->count(), 3);
    EXPECT_TRUE(dialog->List_Layers->isEnabled());
    EXPECT_TRUE(dialog->Label_Status->text().contains(QStringLiteral("own unit")));
    EXPECT_TRUE(dialog->Settings()->Layers.isEmpty()); // all: none named
    item(*dialog, "Seats")->setCheckState(Qt::Unchecked);
    EXPECT_EQ(dialog->Settings()->Layers, (QStringList{QStringLiteral("0"), QStringLiteral("Walls")}));
    for (const char *name : {"0", "Walls"})
        item(*dialog, name)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dialog->Settings()->Visible); // no layer left: nothing shown

    item(*dialog, "Walls")->setCheckState(Qt::Checked);
    dialog->SpinBox_Opacity->setValue(80);
    QTest::mouseClick(dialog->CheckBox_Visible, Qt::LeftButton, {}, QPoint(6, 7));
    const auto settings = dialog->Settings();
    EXPECT_EQ(settings->Layers, QStringList{QStringLiteral("Walls")});
    EXPECT_EQ(settings->Opacity, 80);
    EXPECT_FALSE(settings->Visible);

    // Opened again with those settings, the dialog shows them.
    auto again = Make(settings);
    ASSERT_TRUE(again->WaitLoaded(10000));
    EXPECT_EQ(again->SpinBox_Opacity->value(), 80);
    EXPECT_FALSE(again->CheckBox_Visible->isChecked());
    ASSERT_EQ(again->List_Layers->count(), 3);
    EXPECT_EQ(item(*again, "Walls")->checkState(), Qt::Checked);
    EXPECT_EQ(item(*again, "Seats")->checkState(), Qt::Unchecked);
    EXPECT_EQ(again->Settings(), settings);
}

TEST_F(PlanDialog, BadFileSaysWhyAndRemoveLeavesNoPlan)
{
    auto dialog = Make();
    Choose(*dialog, WriteTestFile(dir, QStringLiteral("plan.txt"), "nothing of a plan"));
    EXPECT_FALSE(dialog->Plan());
    EXPECT_TRUE(dialog->Label_Status->text().contains(QStringLiteral("plan.txt")));
    QTest::mouseClick(dialog->Button_Remove, Qt::LeftButton);
    EXPECT_FALSE(dialog->Settings());
}

// --- The report and the command line -----------------------------------------

struct ReportCase {
    const char *name;
    std::function<QString(const QTemporaryDir &)> write; // null: no plan
    bool image;                                          // the PDF holds a picture
};

class ReportUnderlay : public ::testing::TestWithParam<ReportCase>
{
};

// Vector plans stay vectors; only a raster or PDF plan puts a picture in the report.
TEST_P(ReportUnderlay, PictureOnlyForARasterPlan)
{
    const ReportCase &c = GetParam();
    QTemporaryDir dir;
    RoomState room = MakeStartupRoomState();
    PlanReportInfo info;
    info.Date = QDate(2026, 1, 5);
    if (c.write) {
        room.Plan = FloorPlanSettings{};
        room.Plan->File = c.write(dir);
        QString problem;
        info.Underlay = LoadVectorUnderlay(room, &problem);
        ASSERT_TRUE(info.Underlay) << problem.toStdString();
    }
    QString error;
    const QByteArray pdf = RenderPlanReport(room, info, &error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    EXPECT_EQ(pdf.contains("/Subtype /Image"), c.image);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReportUnderlay,
    ::testing::Values(ReportCase{"none", nullptr, false},
                      ReportCase{"png", [](const QTemporaryDir &d) { return WritePlanPng(d, QStringLiteral("p.png")); },
                                 true},
                      ReportCase{"pdf", WritePlanPdf, true}, ReportCase{"svg", WritePlanSvg, false},
                      ReportCase{"dxf", WritePlanDxf, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The report of a project whose plan is gone is written all the same, with one line on stderr.
TEST(ReportMode, MissingPlanIsOneLineOnStderr)
{
    QTemporaryDir dir;
    const QString project = WriteTestFile(dir, QStringLiteral("hall.ini"), EmptyRoom + "[FloorPlan]\nFile=gone.pdf\n");
    QString errText;
    QTextStream err(&errText);
    EXPECT_EQ(RunReportMode(project, dir.filePath(QStringLiteral("hall.pdf")), err), 0);
    EXPECT_EQ(errText.count(u'\n'), 1) << errText.toStdString();
    EXPECT_TRUE(errText.contains(QStringLiteral("gone.pdf")));
    EXPECT_TRUE(ReadTestFile(dir.filePath(QStringLiteral("hall.pdf"))).startsWith("%PDF-"));
}

} // namespace

namespace {

// hall.pdf beside hall.ini may be the architect's plan: a report never replaces it.
TEST(ReportMode, NeverReplacesThePlan)
{
    QTemporaryDir dir;
    const QString plan = WritePlanPdf(dir);
    const QByteArray before = ReadTestFile(plan);
    const QString project = WriteTestFile(dir, QStringLiteral("plan.ini"), EmptyRoom + "[FloorPlan]\nFile=plan.pdf\n");
    QString errText;
    QTextStream err(&errText);
    EXPECT_EQ(RunReportMode(project, plan, err), 1);
    EXPECT_TRUE(errText.contains(QStringLiteral("floor plan"))) << errText.toStdString();
    EXPECT_EQ(ReadTestFile(plan), before);
}

TEST_F(PlanWindow, ReportProposesANameThatIsNotThePlan)
{
    const QString plan = WritePlanPdf(dir);
    const QString project = WriteTestFile(dir, QStringLiteral("plan.ini"), EmptyRoom + "[FloorPlan]\nFile=plan.pdf\n");
    ASSERT_TRUE(form->OpenProject(project));
    ASSERT_TRUE(form->PlanLayer->WaitLoaded(10000));
    prompts.fileNames.push_back(plan); // the planner insists
    QTest::mouseClick(form->Coverage->Button_Report, Qt::LeftButton);
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.front().options.fileName, QStringLiteral("plan report.pdf"));
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 1);
    EXPECT_TRUE(ReadTestFile(plan).startsWith("%PDF-"));
    EXPECT_EQ(FloorPlanLoadResult{}.Plan, nullptr);
    LoadControl control;
    EXPECT_TRUE(LoadFloorPlan(FloorPlanRequest{plan, 1}, control).Plan) << "the plan is still the plan";
}

} // namespace

namespace {

// --- Values nobody edited ------------------------------------------------------

struct ExactCase {
    const char *name;
    FloorPlanCalibration points;
};

// Points the boxes can neither hold nor show: far beyond their range, finer
// than their decimals, or placing nothing at all.
const ExactCase Exacts[] = {
    {"georeferenced_millimetres", {{3.5e9, 5.8e9}, {0, 0}, {3.5e9 + 30000, 5.8e9}, {30, 0}}},
    {"finer_than_the_boxes", {{12.3456789, 7.0000001}, {0.1234567, 29.9999999}, {187.6543219, 7.0000001}, {40, 30}}},
    {"beyond_every_box", {{-1e13, 2e14}, {-2e5, 3e5}, {1e13, 2e14}, {2e5, 3e5}}},
    {"one_point_twice", {{50, 25}, {10, 25}, {50, 25}, {10, 25}}},
};

class ExactPoints : public ::testing::TestWithParam<ExactCase>
{
protected:
    QTemporaryDir dir;
    ScriptedPrompts prompts;
};

// OK without an edit gives the points back exactly; an edit of another
// value leaves them so; an edited point is the one value that changes.
TEST_P(ExactPoints, UntouchedPointsKeepTheirExactValues)
{
    const ExactCase &c = GetParam();
    FloorPlanSettings start;
    start.File = WriteUnitDxf(dir, QStringLiteral("geo.dxf"), 4, 3.5e9, 5.8e9);
    start.Calibration = c.points;
    FloorPlanDialog dialog(start, nullptr, prompts, dir.path());
    ASSERT_TRUE(dialog.WaitLoaded(10000));
    ASSERT_TRUE(dialog.Plan());
    ASSERT_TRUE(dialog.Settings());
    EXPECT_EQ(dialog.Settings()->Calibration, c.points);

    dialog.SpinBox_Opacity->setValue(60);
    EXPECT_EQ(dialog.Settings()->Calibration, c.points);

    dialog.Edit_RoomX[1]->setValue(33);
    const auto edited = dialog.Settings()->Calibration;
    const FloorPlanCalibration expected{c.points.Image1, c.points.Room1, c.points.Image2, {33, c.points.Room2.y()}};
    if (CalibratePlan(PlanAxis::YDown, expected.Image1, expected.Room1, expected.Image2, expected.Room2)) {
        ASSERT_TRUE(edited);
        EXPECT_EQ(*edited, expected);
    } else {
        EXPECT_FALSE(edited);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ExactPoints, ::testing::ValuesIn(Exacts),
                         [](const auto &info) { return std::string(info.param.name); });

// A georeferenced plan in millimetres: the dialog's OK without an edit is no
// change, so the plan stays where its points put it, in the file as well.
TEST_F(PlanWindow, OkWithoutAnEditKeepsAGeoreferencedPlan)
{
    WriteUnitDxf(dir, QStringLiteral("geo.dxf"), 4, 3.5e9, 5.8e9);
    Open("[FloorPlan]\nFile=geo.dxf\nImageX1=3500000000\nImageY1=5800000000\nRoomX1=0\nRoomY1=0\n"
         "ImageX2=3500030000\nImageY2=5800000000\nRoomX2=30\nRoomY2=0\n");
    ASSERT_TRUE(form->PlanLayer->Shown());
    const FloorPlanSettings before = *room.Plan;
    form->PlanLayer->RunDialog = [](FloorPlanDialog &dialog) { dialog.accept(); };
    QTest::mouseClick(form->PlanLayer->Button_FloorPlan, Qt::LeftButton);
    ASSERT_TRUE(room.Plan);
    EXPECT_EQ(*room.Plan, before);
    EXPECT_EQ(form->Model().UndoStack().count(), 0);
    EXPECT_TRUE(form->PlanLayer->Shown());
    // The wall across the drawing at y 10 mm lies 1 cm above the room's lower wall.
    prompts.fileNames.push_back(dir.filePath(QStringLiteral("hall.ini")));
    ASSERT_TRUE(form->Button_SaveClick());
    const QByteArray saved = ReadTestFile(dir.filePath(QStringLiteral("hall.ini")));
    EXPECT_TRUE(saved.contains("ImageX1=3500000000")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("ImageX2=3500030000")) << saved.toStdString();
}

// --- Another file ----------------------------------------------------------------

// The points belong to the drawing they were clicked on: another file starts
// without them (a DXF then by its unit), the project's own gets its own back.
TEST_F(PlanDialog, AnotherFileStartsUncalibrated)
{
    FloorPlanSettings start;
    start.File = WritePlanPng(dir, QStringLiteral("plan.png"));
    start.Calibration = FloorPlanCalibration{{0, 0}, {0, 30}, {200, 0}, {40, 30}};
    auto dialog = Make(start);
    ASSERT_TRUE(dialog->WaitLoaded(10000));
    ASSERT_EQ(dialog->Settings()->Calibration, start.Calibration);
    // Typed, not yet read: the picture's points are not the new file's.
    dialog->Edit_File->setText(dir.filePath(QStringLiteral("other.png")));
    EXPECT_FALSE(dialog->Settings()->Calibration);
    dialog->Edit_File->setText(start.File);
    EXPECT_EQ(dialog->Settings()->Calibration, start.Calibration);

    struct Step {
        const char *label;
        QString file;
        bool calibrated;
        const char *status;
    };
    const Step steps[] = {
        {"a DXF after the picture", WritePlanDxf(dir), false, "own unit"},
        {"an SVG after the DXF", WritePlanSvg(dir), false, "not calibrated"},
        {"the project's picture again", start.File, true, "two points"},
        {"a PDF after the picture", WritePlanPdf(dir), false, "not calibrated"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.label);
        Choose(*dialog, step.file);
        ASSERT_TRUE(dialog->Plan());
        const auto settings = dialog->Settings();
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->Calibration, step.calibrated ? start.Calibration : std::nullopt);
        EXPECT_TRUE(dialog->Label_Status->text().contains(QLatin1String(step.status)))
            << dialog->Label_Status->text().toStdString();
        EXPECT_TRUE(dialog->Radio_Point[0]->isChecked());
        for (int k = 0; k < 2 && !step.calibrated; ++k)
            EXPECT_EQ(dialog->Edit_ImageX[k]->value(), 0);
    }
    // Removed, then another file: still none of the old points.
    QTest::mouseClick(dialog->Button_Remove, Qt::LeftButton);
    Choose(*dialog, WritePlanDxf(dir));
    EXPECT_FALSE(dialog->Settings()->Calibration);
}

// In the window: another file lands by its own unit; Undo brings the old plan back where it was.
TEST_F(PlanWindow, AnotherFileLandsByItsUnitAndUndoBringsTheOldBack)
{
    WritePlanPng(dir, QStringLiteral("plan.png"));
    Open("[FloorPlan]\nFile=plan.png\n" + CalibrationKeys);
    ASSERT_TRUE(form->PlanLayer->Shown());
    const FloorPlanSettings before = *room.Plan;
    const QString dxf = WritePlanDxf(dir);
    prompts.fileNames.push_back(dxf);
    form->PlanLayer->RunDialog = [](FloorPlanDialog &dialog) {
        QTest::mouseClick(dialog.Button_Browse, Qt::LeftButton);
        ASSERT_TRUE(dialog.WaitLoaded(10000));
        dialog.accept();
    };
    QTest::mouseClick(form->PlanLayer->Button_FloorPlan, Qt::LeftButton);
    ASSERT_TRUE(room.Plan);
    EXPECT_EQ(room.Plan->File, dxf);
    EXPECT_FALSE(room.Plan->Calibration);
    ASSERT_TRUE(form->PlanLayer->Plan());
    const PlanPlacement placed = PlacementFor(*form->PlanLayer->Plan(), *room.Plan, 40, 30);
    EXPECT_DOUBLE_EQ(placed.Scale, 1); // the drawing's metres
    EXPECT_EQ(PlanToRoom(placed, {40, 30}), QPointF(40, 30));
    EXPECT_FALSE(form->PlanLayer->Status().contains(QStringLiteral("not calibrated")));

    form->Model().UndoStack().undo();
    ASSERT_TRUE(room.Plan);
    EXPECT_EQ(*room.Plan, before);
    ASSERT_TRUE(form->PlanLayer->WaitLoaded(10000));
    EXPECT_TRUE(form->PlanLayer->Shown());
    EXPECT_TRUE(IsGrey(Plot().pixel(At(20.3, 19.7)), 160, 172));
}

// --- A stated unit that contradicts the drawing ------------------------------------

// The drawing is 30 x 20 m; each case states another unit or lies elsewhere.
struct UnitCase {
    const char *name;
    int insunits;
    double x0, y0;
    const char *said;   // in the status line; "" = nothing said
    const char *likely; // the unit offered; "" = none
};

const UnitCase Units[] = {
    {"metres_as_metres", 6, 0, 0, "", ""},
    {"metres_stated_millimetres", 4, 0, 0, "(millimetres) the plan is far smaller than the room", "metres"},
    {"metres_stated_inches", 1, 0, 0, "(inches) the plan is far smaller than the room", "metres"},
    {"metres_stated_kilometres", 7, 0, 0, "(kilometres) the plan is far larger than the room", "metres"},
    {"far_from_the_origin", 6, 5000, 8000, "(metres) the plan lies mostly outside the room", ""},
};

class StatedUnit : public PlanWindow, public ::testing::WithParamInterface<UnitCase>
{
};

// The window says so, the report's command line says so on stderr, and the
// dialog offers the likely unit and a fit to the room, each of which places
// the plan on the room.
TEST_P(StatedUnit, IsFlaggedWhereThePlanShowsAndTheDialogOffersAFix)
{
    const UnitCase &c = GetParam();
    WriteUnitDxf(dir, QStringLiteral("plan.dxf"), c.insunits, c.x0, c.y0);
    Open("[FloorPlan]\nFile=plan.dxf\n");
    ASSERT_TRUE(form->PlanLayer->Shown()) << form->PlanLayer->Status().toStdString();
    const QString status = form->PlanLayer->Status();
    EXPECT_EQ(status.contains(QStringLiteral("stated unit")), *c.said != 0) << status.toStdString();
    EXPECT_TRUE(status.contains(QLatin1String(c.said))) << status.toStdString();
    if (*c.likely) {
        EXPECT_TRUE(status.contains(QStringLiteral("likely drawn in %1").arg(QLatin1String(c.likely))))
            << status.toStdString();
    }

    QString errText;
    QTextStream err(&errText);
    EXPECT_EQ(RunReportMode(dir.filePath(QStringLiteral("hall.ini")), dir.filePath(QStringLiteral("r.pdf")), err), 0);
    EXPECT_EQ(errText.contains(QLatin1String(c.said)) && errText.contains(QStringLiteral("plan.dxf")), *c.said != 0)
        << errText.toStdString();
    EXPECT_EQ(errText.isEmpty(), *c.said == 0) << errText.toStdString();

    bool likelyShown = false, fitShown = false;
    QString likelyText;
    std::optional<FloorPlanSettings> byUnit, byFit;
    form->PlanLayer->RunDialog = [&](FloorPlanDialog &dialog) {
        likelyShown = !dialog.Button_LikelyUnit->isHidden();
        fitShown = !dialog.Button_FitRoom->isHidden();
        likelyText = dialog.Button_LikelyUnit->text();
        if (likelyShown) {
            dialog.Button_LikelyUnit->click();
            byUnit = dialog.Settings();
            EXPECT_TRUE(dialog.Button_LikelyUnit->isHidden());
        }
        if (fitShown || likelyShown) {
            dialog.Button_FitRoom->click();
            byFit = dialog.Settings();
        }
        dialog.reject();
    };
    QTest::mouseClick(form->PlanLayer->Button_FloorPlan, Qt::LeftButton);
    EXPECT_EQ(fitShown, *c.said != 0);
    EXPECT_EQ(likelyShown, *c.likely != 0);
    const FloorPlan &plan = *form->PlanLayer->Plan();
    if (*c.likely) {
        EXPECT_TRUE(likelyText.contains(QLatin1String(c.likely))) << likelyText.toStdString();
        ASSERT_TRUE(byUnit && byUnit->Calibration);
        const PlanPlacement p = PlacementFor(plan, *byUnit, 40, 30);
        EXPECT_NEAR(p.Scale, 1, 1e-9); // the drawing's metres
        EXPECT_NEAR(PlanToRoom(p, {c.x0, c.y0}).x(), 0, 1e-6);
        EXPECT_EQ(CheckPlanFit(p, plan.Bounds(), 40, 30), PlanFit::Fits);
    }
    if (*c.said) {
        ASSERT_TRUE(byFit && byFit->Calibration);
        const PlanPlacement p = PlacementFor(plan, *byFit, 40, 30);
        const QRectF placed = PlanToRoomTransform(p).mapRect(plan.Bounds());
        EXPECT_TRUE(QRectF(0, 0, 40, 30).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(placed))
            << placed.x() << " " << placed.y() << " " << placed.width() << " " << placed.height();
        EXPECT_NEAR(placed.width(), 40, 1e-6);
    }
    EXPECT_EQ(form->Model().UndoStack().count(), 0); // Cancel changes nothing
    // Placed by its points, the plan is the planner's to place: nothing more is said.
    if (byFit) {
        form->Model().SetFloorPlan(byFit);
        EXPECT_FALSE(form->PlanLayer->Status().contains(QStringLiteral("stated unit")))
            << form->PlanLayer->Status().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StatedUnit, ::testing::ValuesIn(Units),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Zoom and pan in the preview ---------------------------------------------------

QWheelEvent Wheel(QPointF at, int clicks)
{
    return QWheelEvent(at, at, QPoint(), QPoint(0, 120 * clicks), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                       false);
}

// The wheel zooms about the mouse, keys zoom and pan, a right drag pans, 0
// shows it whole; zoomed in, a click lands on the plan many times finer.
TEST_F(PlanDialog, PreviewZoomsAndPansSoThatAPointIsPickedFinely)
{
    auto dialog = Make();
    Choose(*dialog, WritePlanPng(dir, QStringLiteral("plan.png")));
    PlanPreview *preview = dialog->Preview;
    const QTransform whole = preview->PlanToWidget();
    const double wholePixel = 1 / whole.m11(); // plan pixels per preview pixel

    const QPointF corner(150, 75); // the block's lower right corner
    const QPointF mouse = whole.map(corner);
    for (int i = 0; i < 10; ++i) {
        QWheelEvent wheel = Wheel(mouse, 2);
        QApplication::sendEvent(preview, &wheel);
    }
    EXPECT_NEAR(preview->Zoom(), std::pow(1.25, 20), 1e-6);
    // The corner stays under the mouse.
    const QPointF after = preview->PlanToWidget().map(corner);
    EXPECT_NEAR(after.x(), mouse.x(), 1e-6);
    EXPECT_NEAR(after.y(), mouse.y(), 1e-6);

    // A click now sets the point to within a zoomed preview pixel.
    const QPointF target(149.98, 75.01);
    QTest::mouseClick(preview, Qt::LeftButton, {}, preview->PlanToWidget().map(target).toPoint());
    const double zoomedPixel = wholePixel / preview->Zoom();
    EXPECT_LT(zoomedPixel, wholePixel / 50);
    EXPECT_NEAR(dialog->Edit_ImageX[0]->value(), target.x(), zoomedPixel);
    EXPECT_NEAR(dialog->Edit_ImageY[0]->value(), target.y(), zoomedPixel);

    struct KeyCase {
        const char *label;
        Qt::Key key;
        double zoom;     // factor on the zoom
        QPointF shifted; // of the plan on the widget
    };
    const double step = std::max(preview->width(), preview->height()) / 8.0;
    const KeyCase keys[] = {
        {"plus", Qt::Key_Plus, 1.25, {}},     {"minus", Qt::Key_Minus, 1 / 1.25, {}},
        {"left", Qt::Key_Left, 1, {step, 0}}, {"right", Qt::Key_Right, 1, {-step, 0}},
        {"up", Qt::Key_Up, 1, {0, step}},     {"down", Qt::Key_Down, 1, {0, -step}},
    };
    for (const KeyCase &k : keys) {
        SCOPED_TRACE(k.label);
        const double zoom = preview->Zoom();
        const QPointF centre(preview->width() / 2.0, preview->height() / 2.0);
        const QPointF planAtCentre = preview->PlanToWidget().inverted().map(centre);
        QTest::keyClick(preview, k.key);
        EXPECT_NEAR(preview->Zoom(), zoom * k.zoom, 1e-9);
        const QPointF moved = preview->PlanToWidget().map(planAtCentre) - centre;
        EXPECT_NEAR(moved.x(), k.shifted.x(), 1e-6);
        EXPECT_NEAR(moved.y(), k.shifted.y(), 1e-6);
    }

    // A right drag moves the plan with the mouse.
    const QPointF before = preview->PlanToWidget().map(corner);
    const QPoint from(100, 100), to(130, 80);
    QTest::mousePress(preview, Qt::RightButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), preview->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QApplication::sendEvent(preview, &move);
    QTest::mouseRelease(preview, Qt::RightButton, {}, to);
    const QPointF dragged = preview->PlanToWidget().map(corner) - before;
    EXPECT_NEAR(dragged.x(), 30, 1e-6);
    EXPECT_NEAR(dragged.y(), -20, 1e-6);
    EXPECT_EQ(dialog->Edit_ImageX[1]->value(), 0) << "a drag sets no point";

    QTest::keyClick(preview, Qt::Key_0);
    EXPECT_EQ(preview->Zoom(), 1);
    EXPECT_EQ(preview->PlanToWidget(), whole);
    // Never smaller than the whole plan, never beyond the most.
    QWheelEvent out = Wheel(mouse, -5);
    QApplication::sendEvent(preview, &out);
    EXPECT_EQ(preview->PlanToWidget(), whole);
    for (int i = 0; i < 100; ++i) {
        QWheelEvent in = Wheel(mouse, 5);
        QApplication::sendEvent(preview, &in);
    }
    EXPECT_EQ(preview->Zoom(), PlanPreview::MaxZoom);
    // Another plan shows whole.
    Choose(*dialog, WritePlanSvg(dir));
    EXPECT_EQ(preview->Zoom(), 1);
}

// --- Plan lines on paper -----------------------------------------------------------

// Counts the rows of a column, 30 above and below the wall at y 260, that
// the plan's wall darkened.
int DarkRows(const QImage &image, int column)
{
    int rows = 0;
    for (int y = 230; y <= 290; ++y)
        rows += qGray(image.pixel(column, y)) < 200;
    return rows;
}

// In the report a DXF's line is at least half a point wide, whatever the
// paper's resolution; in the window it stays one pixel.
TEST(ReportPlanLines, TakeALeastPrintedWidth)
{
    QTemporaryDir dir;
    RoomState room = MakeStartupRoomState();
    room.RoomLength = 30;
    room.RoomWidth = 20;
    room.Plan = FloorPlanSettings{};
    room.Plan->File = WriteUnitDxf(dir, QStringLiteral("plan.dxf"), 6);
    room.Plan->Opacity = 100;
    QString problem;
    const PlanUnderlayPainter underlay = LoadVectorUnderlay(room, &problem);
    ASSERT_TRUE(underlay) << problem.toStdString();
    for (const int dpi : {300, 1200}) {
        SCOPED_TRACE(dpi);
        QImage paper(400, 400, QImage::Format_RGB32);
        paper.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        paper.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        paper.fill(Qt::white);
        VectorPlotView view;
        view.Origin = QPointF(20, 380);
        view.UnitsPerMetre = 12;
        {
            QPainter painter(&paper);
            underlay(painter, view);
        }
        // The wall at y 10 m, at device y 380 - 120; a column away from the diagonal.
        const int rows = DarkRows(paper, 340);
        const double expected = 0.5 * dpi / 72;
        EXPECT_GE(rows, int(std::floor(expected)));
        EXPECT_LE(rows, int(std::ceil(expected)) + 3);
    }
    // The window draws the same plan with hairlines.
    LoadControl control;
    const auto plan = LoadFloorPlan(FloorPlanRequest{room.Plan->File, 1}, control).Plan;
    ASSERT_TRUE(plan);
    QImage screen(400, 400, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        plan->Draw(painter, ViewFor(*plan, *room.Plan, 30, 20, RoomToDevice(20, 380, 12)));
    }
    EXPECT_EQ(DarkRows(screen, 340), 1);
}

} // namespace
