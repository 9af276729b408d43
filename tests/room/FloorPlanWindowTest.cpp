// The floor plan in roomspan: its keys in the project file, the model's
// undo step, the window's paint with and without a plan, the dialog driven
// as a planner drives it, and the plan under the report's plot.
#include "testing/PdfFormPrinter.h"
#include "testing/ScriptedPrompts.h"
#include <gtest/gtest.h>

#include "tests/support/RoomWindowFixture.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "footprint/CoverageOverlay.h"
#include "footprint/PlotDrawing.h"
#include "footprint/PlotFrame.h"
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
