#include "testing/PdfFormPrinter.h"
#include "testing/ScriptedPrompts.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <numbers>

#include "footprint/Coverage.h"
#include "footprint/CoverageOverlay.h"
#include "footprint/PlotFrame.h"
#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "platform/UserSettings.h"
#include "room/CoverageView.h"
#include "room/ProjectFile.h"
#include "room/ReportFieldsDialog.h"
#include "room/TForm1.h"
#include "room/TForm2.h"
#include "room/TFrame3.h"
#include "stdctrls/TPaintBox.h"
#include "stdctrls/TRxSpinEdit.h"
#include "tests/support/RoomWindowFixture.h"

namespace {

// Each test starts from settings of its own, in a folder that goes away.
class CoverageWindow : public RoomWindowFixture
{
protected:
    QImage Plot() { return form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The plot pixel of a point of the room, in metres.
    QPoint At(double x, double y)
    {
        const PlotFrame frame = ComputePlotFrame(form->PaintBox1->width(), form->PaintBox1->height(), room.RoomLength,
                                                 room.RoomWidth, RoomLayout);
        return {MapX(frame, x), MapY(frame, y)};
    }

    QString Figure() const
    {
        return QString::fromStdString(
            CoverageText(ComputeCoverage(room.RadiatorList, room.Channels, room.RoomLength, room.RoomWidth)));
    }

    void SwitchOn() { QTest::mouseClick(form->Coverage->CheckBox_Coverage, Qt::LeftButton, {}, QPoint(6, 7)); }
};

const QRgb White = qRgb(255, 255, 255);

} // namespace

TEST_F(CoverageWindow, OffAtFirstStartAndThePlotIsUntouched)
{
    CoverageView &view = *form->Coverage;
    EXPECT_FALSE(view.CheckBox_Coverage->isChecked());
    EXPECT_FALSE(view.Label_Coverage->isVisible());
    // The report is there all the same.
    EXPECT_TRUE(view.Button_Report->isVisible());
    EXPECT_TRUE(view.Shortcut_Report->isEnabled());
    // Far from every footprint the room's floor stays white.
    EXPECT_EQ(Plot().pixel(At(35, 3)), White);
    // The view keeps to the free row between the buttons and the plot, clear
    // of the design's controls.
    const QRect row(0, 41, form->width(), 15);
    for (const QWidget *own :
         std::initializer_list<const QWidget *>{view.CheckBox_Coverage, view.Label_Coverage, view.Button_Report}) {
        EXPECT_TRUE(row.contains(own->geometry())) << own->metaObject()->className();
        for (const QWidget *w : std::initializer_list<const QWidget *>{
                 form->Button_Setup, form->Button_Open, form->Button_Save, form->Button_Print, form->Button_SaveAs,
                 form->Button_Close, form->RxSpinEdit_Height, form->Panel1})
            EXPECT_FALSE(own->geometry().intersects(w->geometry())) << own->metaObject()->className();
    }
    EXPECT_FALSE(view.Label_Coverage->geometry().intersects(view.Button_Report->geometry()));
}

TEST_F(CoverageWindow, ReportIsARealButtonAndEachPartSaysWhatItIs)
{
    CoverageView &view = *form->Coverage;
    EXPECT_FALSE(view.Button_Report->isFlat());
    // The caption as shown; its R is the mnemonic.
    EXPECT_EQ(QString(view.Button_Report->text()).remove(u'&'), "Report...");
    // The whole caption shows within the button.
    EXPECT_LE(view.Button_Report->fontMetrics().horizontalAdvance(view.Button_Report->text()),
              view.Button_Report->width() - 8);
    for (const QWidget *w :
         std::initializer_list<const QWidget *>{view.CheckBox_Coverage, view.Label_Coverage, view.Button_Report}) {
        const QString tip = w->toolTip();
        SCOPED_TRACE(tip.toStdString());
        EXPECT_FALSE(tip.isEmpty());
        EXPECT_TRUE(tip.endsWith('.'));
        EXPECT_EQ(tip.count(QStringLiteral(". ")), 0) << "one sentence";
    }
}

TEST_F(CoverageWindow, SwitchShowsTintAndFigureAndIsRemembered)
{
    SwitchOn();
    CoverageView &view = *form->Coverage;
    ASSERT_TRUE(view.CheckBox_Coverage->isChecked());
    EXPECT_TRUE(view.Label_Coverage->isVisible());
    EXPECT_TRUE(view.Button_Report->isVisible());
    EXPECT_EQ(view.Label_Coverage->text(), Figure());
    EXPECT_TRUE(view.Label_Coverage->text().endsWith(" % of 1200.00 m\u00b2"));
    const QImage plot = Plot();
    EXPECT_EQ(plot.pixel(At(35, 3)), UncoveredTint);
    // Inside the first radiator's footprint (ahead along +X, near Y 10).
    EXPECT_EQ(plot.pixel(At(13.3, 11.3)), White);

    // A new run starts as this one ended.
    Start();
    EXPECT_TRUE(form->Coverage->CheckBox_Coverage->isChecked());
    EXPECT_EQ(Plot().pixel(At(35, 3)), UncoveredTint);
    QTest::mouseClick(form->Coverage->CheckBox_Coverage, Qt::LeftButton, {}, QPoint(6, 7));
    EXPECT_EQ(Plot().pixel(At(35, 3)), White);
    Start();
    EXPECT_FALSE(form->Coverage->CheckBox_Coverage->isChecked());
}

TEST_F(CoverageWindow, FollowsRoomChangesWithTheRefresh)
{
    SwitchOn();
    form->RxSpinEdit_Length->setFocus();
    form->RxSpinEdit_Length->selectAll();
    QTest::keyClicks(form->RxSpinEdit_Length, "20");
    ASSERT_EQ(room.RoomLength, 20);
    // Nothing changes before the refresh timer has fired.
    EXPECT_TRUE(form->Coverage->Label_Coverage->text().endsWith("1200.00 m\u00b2"));
    QTest::qWait(350);
    EXPECT_EQ(form->Coverage->Label_Coverage->text(), Figure());
    EXPECT_TRUE(form->Coverage->Label_Coverage->text().endsWith(" of 600.00 m\u00b2"));
}

TEST_F(CoverageWindow, FollowsTheSetupDialogsEdits)
{
    SwitchOn();
    const QString before = form->Coverage->Label_Coverage->text();
    TForm2 dialog(form->Model(), prompts, printer, form.get());
    dialog.show();
    ASSERT_NE(dialog.FrameAt(0), nullptr);
    TRxSpinEdit *x = dialog.FrameAt(0)->RxSpinEdit_X;
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, "30");
    ASSERT_EQ(room.RadiatorList[0]->PosX, 30);
    QTest::qWait(350);
    EXPECT_EQ(form->Coverage->Label_Coverage->text(), Figure());
    EXPECT_NE(form->Coverage->Label_Coverage->text(), before);
    // The moved footprint now covers floor ahead of X 30 that lay bare.
    EXPECT_EQ(Plot().pixel(At(36.7, 10.7)), White);
}

// The figure is worked out again after every kind of change the room model
// names, and after undo and redo, but an unchanged room keeps the one shown.
TEST_F(CoverageWindow, FigureFollowsEveryKindOfChangeOfTheModel)
{
    struct Step {
        const char *label;
        void (*change)(RoomModel &);
    };
    constexpr double Deg = std::numbers::pi / 180;
    const Step steps[] = {
        {"radiator moved",
         [](RoomModel &m) {
             TRadiatorInfo moved = m.At(0);
             moved.PosX = 30;
             m.EditRadiator(0, moved);
         }},
        {"radiator added on bare floor",
         [](RoomModel &m) {
             m.AddRadiator({1, 6, 35, 3, 90 * Deg, 60 * Deg});
         }},
        {"radiator deleted", [](RoomModel &m) { m.DeleteRadiator(1); }},
        {"room made shorter",
         [](RoomModel &m) {
             RoomDimensions d = m.Dimensions();
             d.RoomLength = 20;
             m.SetDimensions(d);
         }},
        {"channels changed",
         [](RoomModel &m) {
             RoomDimensions d = m.Dimensions();
             d.Channels = 16;
             m.SetDimensions(d);
         }},
        {"undo", [](RoomModel &m) { m.UndoStack().undo(); }},
        {"undo again", [](RoomModel &m) { m.UndoStack().undo(); }},
        {"redo", [](RoomModel &m) { m.UndoStack().redo(); }},
        {"opened another room",
         [](RoomModel &m) {
             RoomState other;
             other.RadiatorList.push_back(MakeDefaultRadiator(5));
             m.ReplaceAll(std::move(other));
         }},
    };
    SwitchOn();
    QString shown = form->Coverage->Label_Coverage->text();
    ASSERT_EQ(shown, Figure());
    for (const Step &step : steps) {
        SCOPED_TRACE(step.label);
        step.change(form->Model());
        QApplication::processEvents();
        const QString now = form->Coverage->Label_Coverage->text();
        EXPECT_EQ(now, Figure());
        EXPECT_NE(now, shown); // each step changes the figure, so a stale one shows
        shown = now;
    }
    // A repaint of the unchanged room shows the same figure.
    form->PaintBox1->repaint();
    EXPECT_EQ(form->Coverage->Label_Coverage->text(), shown);
}

TEST_F(CoverageWindow, ReportFromTheButtonAndTheShortcut)
{
    SwitchOn();
    const QString first = dir.filePath("plan");
    prompts.fileNames.push_back(first);
    QTest::mouseClick(form->Coverage->Button_Report, Qt::LeftButton);
    ASSERT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 1);
    EXPECT_EQ(prompts.asked.back().options.filter, "PDF|*.pdf");
    QFile pdf(first + ".pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));

    const QString second = dir.filePath("second.pdf");
    prompts.fileNames.push_back(second);
    QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(second));

    // A file that cannot be written is reported, not passed over.
    prompts.fileNames.push_back(dir.filePath("missing/folder/plan.pdf"));
    form->Coverage->Button_ReportClick();
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 1);

    // Off, the button and the shortcut report just the same.
    QTest::mouseClick(form->Coverage->CheckBox_Coverage, Qt::LeftButton, {}, QPoint(6, 7));
    ASSERT_FALSE(form->Coverage->Shown());
    const QString third = dir.filePath("third.pdf");
    prompts.fileNames.push_back(third);
    QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 4);
    EXPECT_TRUE(QFile::exists(third));
    const QString fourth = dir.filePath("fourth.pdf");
    prompts.fileNames.push_back(fourth);
    QTest::mouseClick(form->Coverage->Button_Report, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(fourth));
}

// The first report of a project asks for its title block; a cancel there is
// no report at all, and fields already set are not asked again.
TEST_F(CoverageWindow, FirstReportAsksForTheTitleBlock)
{
    int asked = 0;
    bool accept = false;
    form->Coverage->AskReportFields = [&](ReportFields &fields) {
        ++asked;
        fields.Project = QStringLiteral("Hall 3");
        return accept;
    };
    form->Coverage->Button_ReportClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 0);

    accept = true;
    prompts.fileNames.push_back(dir.filePath("hall.pdf"));
    form->Coverage->Button_ReportClick();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(QFile::exists(dir.filePath("hall.pdf")));

    form->Coverage->ReportFieldsSource = [] { return ReportFields{QStringLiteral("Hall 3"), {}, {}, {}}; };
    prompts.fileNames.push_back(dir.filePath("again.pdf"));
    form->Coverage->Button_ReportClick();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(QFile::exists(dir.filePath("again.pdf")));
}

// The window asks for the title block in its dialog and keeps the answer in
// the room: one undo step, saved with the project; the first report asks, the
// shortcut asks again with the fields filled in, and a cancel keeps them.
TEST_F(CoverageWindow, TitleBlockDialogKeepsTheFieldsInTheRoom)
{
    form->Coverage->AskReportFields = askTitleBlock;
    QString shownProject;
    const auto answer = [&](const char *project, bool accept) {
        QTimer::singleShot(0, [&shownProject, project, accept] {
            auto *dialog = qobject_cast<ReportFieldsDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shownProject = dialog->Edit_Project->text();
            dialog->Edit_Project->setText(QString::fromUtf8(project));
            accept ? dialog->accept() : dialog->reject();
        });
    };

    const QString pdf = dir.filePath("hall.pdf");
    prompts.fileNames.push_back(pdf);
    answer("Hall 3", true);
    form->Coverage->Button_ReportClick();
    EXPECT_TRUE(QFile::exists(pdf));
    ASSERT_TRUE(room.Report.has_value());
    EXPECT_EQ(room.Report->Project, "Hall 3");
    EXPECT_FALSE(form->Model().IsSaved());

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    answer("Hall 4", false);
    QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shownProject, "Hall 3");
    EXPECT_EQ(room.Report->Project, "Hall 3");
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 1) << "the shortcut writes no report";

    const QString project = dir.filePath("hall.ini");
    prompts.fileNames.push_back(project);
    ASSERT_TRUE(form->Button_SaveClick());
    RoomState back;
    ASSERT_EQ(ReadProjectFile(project, back), ProjectReadResult::Ok);
    EXPECT_EQ(back.Report.value_or(ReportFields{}).Project, "Hall 3");

    form->Model().UndoStack().undo();
    EXPECT_FALSE(room.Report.has_value());
}
