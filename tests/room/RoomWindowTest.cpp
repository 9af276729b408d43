/*
 * Drives the room window as a user would, with simulated keys and clicks, and checks the RoomState
 * behind it, the boxes, the plot's pixels and the files written. Questions, file choices and error
 * messages go through ScriptedPrompts: a test queues its answers before the click that needs them
 * and then inspects what was asked. Printing goes to a PDF, and disk errors come from FailingDisk.
 * The thread through most tests is ParamsSaved: an edit clears it, a completed open or save sets
 * it, and a failed one must leave it alone.
 */
#include "testing/PdfFormPrinter.h"
#include "testing/ScriptedPrompts.h"
#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "room/CoverageView.h"
#include "room/DelaysView.h"
#include "room/PlanUnderlay.h"
#include "room/TForm1.h"
#include "stdctrls/TPaintBox.h"
#include "stdctrls/TRxSpinEdit.h"

#include "tests/support/BoldInk.h"
#include <QCheckBox>
#include <QLabel>
#include <vector>

#include "testing/FailingDisk.h"

#include <sys/stat.h>

namespace {

using Asked = ScriptedPrompts::Asked;

// Shows a fresh window over a fresh default room for each test. The room, prompts and printer
// belong to the fixture and the form works on them by reference, so tests can change or inspect
// them directly.
class RoomWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>(room, prompts, printer);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Replaces the whole text key by key, so the box reacts to each intermediate value: "12.5"
    // passes through "1" and "12". The focus stays in the box, so whatever it does on losing focus
    // has not happened yet.
    void Type(TRxSpinEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QString WriteFile(const QString &name, const QByteArray &content) { return WriteTestFile(dir, name, content); }

    // The name is queued first because the click runs the whole open before it returns. With
    // unsaved changes the window asks about them before it asks for a file, so a test must also
    // queue that answer.
    void Open(const QString &fileName)
    {
        prompts.fileNames.push_back(fileName);
        QTest::mouseClick(form->Button_Open, Qt::LeftButton);
    }

    // The order of these members matters: printer takes its path from dir, and form comes last so
    // that it is destroyed first, while the objects it uses still exist.
    QTemporaryDir dir;
    RoomState room;
    ScriptedPrompts prompts;
    PdfFormPrinter printer{dir.filePath("print.pdf")};
    std::unique_ptr<TForm1> form;
};

const QColor Blue(0, 0, 255);

} // namespace

TEST_F(RoomWindow, StartsWithTheDefaultRoomAndClosesWithoutAQuestion)
{
    EXPECT_EQ(form->windowTitle(), "Coverplot  (For one Room) 1.0 ");
    EXPECT_EQ(room.RoomLength, 40);
    EXPECT_EQ(room.RoomWidth, 30);
    EXPECT_EQ(room.RoomHeight, 10);
    EXPECT_EQ(room.Channels, 4);
    ASSERT_EQ(room.RadiatorList.size(), 5u);
    // The five stand along the wall X = 0, two apart, at Y 10, 12, 14, 16 and 18.
    for (int i = 0; i < 5; ++i) {
        const TRadiatorInfo &r = *room.RadiatorList[std::size_t(i)];
        EXPECT_EQ(r.PosX, 0);
        EXPECT_EQ(r.PosY, 10 + 2 * i);
        EXPECT_EQ(r.RHeight, 6);
        EXPECT_EQ(r.Alpha, 0);
        EXPECT_NEAR(r.Beta, M_PI / 6, 1e-15);
    }
    EXPECT_EQ(form->RxSpinEdit_Length->text(), "40.0");
    EXPECT_EQ(form->RxSpinEdit_Width->text(), "30.0");
    EXPECT_EQ(form->RxSpinEdit_Height->text(), "10.0");
    EXPECT_EQ(form->RxSpinEdit_Channels->text(), "4");
    EXPECT_TRUE(room.ParamsSaved);
    EXPECT_TRUE(form->Button_Setup->isEnabled());
    // No answer is queued; a saved room must close without needing one.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(RoomWindow, RoomFrameAtTheDesignSize)
{
    // The pixel positions below hold for this size only. The room of 40 by 30 at scale 19 spans
    // 760 by 570 pixels, so its right edge is at 40 + 760 = 800 and its top at 637 - 570 = 67.
    ASSERT_EQ(form->PaintBox1->size(), QSize(1001, 677));
    const QImage plot = form->PaintBox1->grab().toImage();
    // Scale 19, origin (40, 637), room rectangle up to (800, 67).
    for (QPoint p : {QPoint(400, 637), QPoint(400, 67), QPoint(40, 300), QPoint(800, 300), QPoint(800, 67)})
        EXPECT_EQ(plot.pixelColor(p), Blue) << p.x() << "," << p.y();
    EXPECT_NE(plot.pixelColor(900, 637), Blue); // no axis beyond the room
    EXPECT_NE(plot.pixelColor(803, 300), Blue);
    EXPECT_NE(plot.pixelColor(400, 64), Blue);
}

TEST_F(RoomWindow, RoomInputsAreLimitedAndMarkTheRoomUnsaved)
{
    // 1 is below the minimum of 2. The room takes the limited value at once, but the text is
    // corrected only when the focus leaves the box, so that typing is not disturbed.
    Type(form->RxSpinEdit_Length, "1");
    EXPECT_EQ(room.RoomLength, 2); // while typing
    EXPECT_FALSE(room.ParamsSaved);
    form->Button_Setup->setFocus();
    EXPECT_EQ(form->RxSpinEdit_Length->text(), "2.0");
    Type(form->RxSpinEdit_Channels, "40");
    EXPECT_EQ(room.Channels, 32);
    Type(form->RxSpinEdit_Width, "12.5");
    EXPECT_EQ(room.RoomWidth, 12.5);
    EXPECT_EQ(room.RadiatorList.size(), 5u); // radiators are not adjusted
}

TEST_F(RoomWindow, CloseQuestionWithUnsavedChanges)
{
    // A saveAs without a value stands for a cancelled file dialog. closes and written are separate
    // because "No" closes the window without writing anything.
    struct Case {
        const char *name;
        PromptAnswer answer;
        std::optional<QString> saveAs;
        bool closes;
        bool written;
    };
    QTemporaryDir target;
    const Case cases[] = {
        {"Yes and a completed save", PromptAnswer::Yes, target.filePath("room.ini"), true, true},
        {"Yes and a cancelled save", PromptAnswer::Yes, std::nullopt, false, false},
        {"Yes and a failed save", PromptAnswer::Yes, target.filePath("missing/room.ini"), false, false},
        {"No", PromptAnswer::No, std::nullopt, true, false},
        {"Cancel", PromptAnswer::Cancel, std::nullopt, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left the file, which would make the check for a written file
        // pass wrongly.
        QFile::remove(target.filePath("room.ini"));
        RoomState state;
        ScriptedPrompts script;
        TForm1 window(state, script, printer);
        window.show();
        Type(window.RxSpinEdit_Height, "12");
        script.answers.push_back(c.answer);
        // Queued in each case, though the window asks for a name only after "Yes".
        script.fileNames.push_back(c.saveAs);
        EXPECT_EQ(window.close(), c.closes);
        ASSERT_EQ(script.Count(Asked::Question), 1);
        EXPECT_EQ(script.asked.front().caption, "Prompt");
        EXPECT_EQ(script.asked.front().text, "Params has been changed, do you want to save?");
        EXPECT_EQ(QFile::exists(target.filePath("room.ini")), c.written);
        EXPECT_EQ(state.ParamsSaved, c.written);
        // Cancelling the save is the user's choice and no error; only the path in a missing folder
        // gives a message.
        EXPECT_EQ(script.Count(Asked::Error), c.saveAs && !c.written ? 1 : 0);
    }
}

TEST_F(RoomWindow, OpenTakesTheFileAsItStands)
{
    // Channels is given in hexadecimal, 0x10 being 16, and the radiator has no height, which then
    // reads as 5.
    Open(WriteFile("big.ini", "[Room]\nRoomLength=500\nRoomWidth=20\nRoomHeight=8\nChannels=0x10\nRadiatorCnt=1\n"
                              "[Radiators]\nPosX1=3\n"));
    EXPECT_EQ(room.RoomLength, 500);                     // the plot uses it ...
    EXPECT_EQ(form->RxSpinEdit_Length->text(), "200.0"); // ... the box shows the limit
    EXPECT_EQ(room.Channels, 16);
    ASSERT_EQ(room.RadiatorList.size(), 1u);
    EXPECT_EQ(room.RadiatorList[0]->PosX, 3);
    EXPECT_EQ(room.RadiatorList[0]->RHeight, 5);
    EXPECT_TRUE(room.ParamsSaved);
    EXPECT_EQ(form->ProjectFileName(), dir.filePath("big.ini"));
    EXPECT_TRUE(form->RxSpinEdit_Length->MarksHeldValue());
    EXPECT_EQ(form->RxSpinEdit_Length->toolTip(), "Holds 500");
    // An edit of one box changes its own value only.
    Type(form->RxSpinEdit_Width, "21");
    // If the edit wrote all boxes back, the length would drop to the 200 that its box shows.
    EXPECT_EQ(room.RoomLength, 500);
    EXPECT_EQ(room.RoomWidth, 21);
    EXPECT_TRUE(form->RxSpinEdit_Length->MarksHeldValue());
    EXPECT_FALSE(form->RxSpinEdit_Width->MarksHeldValue());
}

TEST_F(RoomWindow, OpenAsksBeforeDroppingUnsavedChanges)
{
    const QString file = WriteFile("other.ini", "[Room]\nRadiatorCnt=0\n");
    Type(form->RxSpinEdit_Width, "12");

    prompts.answers.push_back(PromptAnswer::Cancel);
    QTest::mouseClick(form->Button_Open, Qt::LeftButton);
    // The question comes before the file dialog, so after Cancel no file is ever asked for.
    EXPECT_EQ(prompts.Count(Asked::OpenFile), 0);
    EXPECT_EQ(room.RadiatorList.size(), 5u);

    prompts.answers.push_back(PromptAnswer::Yes);
    prompts.fileNames.push_back(std::nullopt); // the save is cancelled: no Open either
    QTest::mouseClick(form->Button_Open, Qt::LeftButton);
    EXPECT_EQ(prompts.Count(Asked::OpenFile), 0);
    EXPECT_FALSE(room.ParamsSaved);

    prompts.answers.push_back(PromptAnswer::No);
    Open(file);
    EXPECT_EQ(prompts.Count(Asked::Question), 3);
    EXPECT_TRUE(room.RadiatorList.empty());
    EXPECT_TRUE(room.ParamsSaved);

    Open(file); // nothing unsaved now: no question
    EXPECT_EQ(prompts.Count(Asked::Question), 3);
}

TEST_F(RoomWindow, FilesThatCannotBeOpenedKeepTheRoom)
{
    // Opening a pipe for reading can block until someone writes to it, and /dev/zero never ends,
    // so both must be refused by their kind before any reading.
    const QString fifo = dir.filePath("x.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.ini");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString large = WriteFile("large.ini", "[Room]\nRoomLength=12\n;");
    // Grows the file to one byte over 64 MB. Its beginning is a valid room, so the size is the
    // only reason to refuse it.
    ASSERT_TRUE(QFile::resize(large, (qint64(64) << 20) + 1));

    struct Case {
        QString file;
        QString error;
    };
    const Case cases[] = {
        {WriteFile("huge.ini", "[Room]\nRadiatorCnt=2000000000\n"),
         "\"huge.ini\" names more radiators than this program supports (at most 10000), so it was not opened."},
        {dir.filePath("absent.ini"), "Cannot open \"" + dir.filePath("absent.ini") + "\": No such file or directory"},
        {WriteFile("notes.ini", "Shopping list\n[Monday]\nbread=2\n"), "\"notes.ini\" is not a room project."},
        {WriteFile("empty.ini", ""), "\"empty.ini\" is not a room project."},
        {fifo, "Cannot open \"" + fifo + "\": Not a regular file"},
        {zero, "Cannot open \"" + zero + "\": Not a regular file"},
        {large, "Cannot open \"" + large + "\": The file is larger than 64 MB"},
    };
    // The unsaved width of 12 marks the current room: a refused file must neither replace it nor
    // set it to saved.
    Type(form->RxSpinEdit_Width, "12");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const auto errors = prompts.Count(Asked::Error);
        // A refused open leaves the room unsaved, so the question returns in each round.
        prompts.answers.push_back(PromptAnswer::No);
        Open(c.file);
        ASSERT_EQ(prompts.Count(Asked::Error), errors + 1);
        EXPECT_EQ(prompts.asked.back().text, c.error);
        EXPECT_EQ(room.RadiatorList.size(), 5u);
        EXPECT_EQ(room.RoomWidth, 12);
        EXPECT_FALSE(room.ParamsSaved);
        EXPECT_NE(form->ProjectFileName(), c.file);
    }
}

TEST_F(RoomWindow, HostileRoomSizesPlotWithoutFault)
{
    for (const char *size : {"0", "-5", "nan", "inf", "1e308", "1e-300"}) {
        Open(WriteFile("odd.ini", QByteArray("[Room]\nRoomLength=") + size + "\nRoomWidth=" + size +
                                      "\nRadiatorCnt=2\n[Radiators]\nPosX2=" + size + "\n"));
        // repaint() draws before it returns, so a fault caused by these sizes appears in the round
        // that set them.
        form->PaintBox1->repaint();
        const double shown = form->RxSpinEdit_Length->Value();
        // Both comparisons are false for NaN, so a box that took over "nan" fails here too.
        EXPECT_GE(shown, 2) << size;
        EXPECT_LE(shown, 200) << size;
    }
}

TEST_F(RoomWindow, SaveWritesTheRoomOrReportsWhyNot)
{
    prompts.fileNames.push_back(dir.filePath("new")); // typed without extension
    QTest::mouseClick(form->Button_Save, Qt::LeftButton);
    QFile file(dir.filePath("new.Ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Whole numbers are written without a decimal part, although the boxes show 40.0.
    EXPECT_TRUE(content.startsWith("[Room]\nRoomLength=40\nRoomWidth=30\nRoomHeight=10\nChannels=4\nRadiatorCnt=5\n"))
        << content.constData();
    EXPECT_EQ(form->ProjectFileName(), dir.filePath("new.Ini"));

    // A read-only target: the old file stays whole and the room unsaved.
    // Root passes permission checks, so the refusal comes through the seam.
    Type(form->RxSpinEdit_Width, "12");
    {
        // Stands in for a read-only file by refusing the open with EACCES, whose system text ends
        // the message below.
        FailingDisk readOnly(FailingDisk::Step::Open, EACCES);
        prompts.fileNames.push_back(file.fileName());
        QTest::mouseClick(form->Button_Save, Qt::LeftButton);
    }
    ASSERT_EQ(prompts.Count(Asked::Error), 1);
    EXPECT_EQ(prompts.asked.back().text, "Cannot save \"" + file.fileName() + "\": Permission denied");
    EXPECT_FALSE(room.ParamsSaved);
    QFile again(file.fileName());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), content);

    // A folder that does not exist fails the same way.
    prompts.fileNames.push_back(dir.filePath("missing/room.ini"));
    QTest::mouseClick(form->Button_Save, Qt::LeftButton);
    EXPECT_EQ(prompts.Count(Asked::Error), 2);
    EXPECT_FALSE(room.ParamsSaved);
}

// Runs the fixture once for each step at which a save can be made to fail, the step being the
// parameter.
class RoomWindowFullDisk : public RoomWindow, public testing::WithParamInterface<FailingDisk::Step>
{
};

TEST_P(RoomWindowFullDisk, SaveKeepsTheOldFileSaysWhyAndStaysUnsaved)
{
    const QByteArray old("[Room]\nRoomLength=40\nRoomWidth=30\n; kept\n");
    const QString path = WriteFile("room.ini", old);
    Type(form->RxSpinEdit_Width, "12");
    {
        // Limited to this block, so that the old file is read back below with the disk working
        // again.
        FailingDisk disk(GetParam());
        prompts.fileNames.push_back(path);
        QTest::mouseClick(form->Button_Save, Qt::LeftButton);
    }
    ASSERT_EQ(prompts.Count(Asked::Error), 1);
    EXPECT_EQ(prompts.asked.back().text, "Cannot save \"" + path + "\": No space left on device");
    EXPECT_FALSE(room.ParamsSaved);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);

    // Close still asks; cancelling keeps the window.
    prompts.answers.push_back(PromptAnswer::Cancel);
    // Close must still see unsaved changes here; a save that set the flag before it failed would
    // let the window go and lose the edit.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(prompts.Count(Asked::Question), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, RoomWindowFullDisk, testing::ValuesIn(AllFailingSteps),
                         [](const testing::TestParamInfo<FailingDisk::Step> &info) {
                             // Names each run after its step. GoogleTest requires these names to
                             // be unique and made of letters, digits and underscores.
                             return std::string(FailingDisk::Name(info.param));
                         });

TEST_F(RoomWindow, PrintsLandscapeFittedToThePage)
{
    QTest::mouseClick(form->Button_Print, Qt::LeftButton);
    EXPECT_EQ(printer.pages, 1);
    EXPECT_EQ(printer.lastSettings.orientation, PrintOrientation::Landscape);
    EXPECT_EQ(printer.lastSettings.scale, PrintScale::FitToPage);
    EXPECT_TRUE(room.ParamsSaved);
}

TEST_F(RoomWindow, PanelKeepsItsDistanceToTheEdges)
{
    form->resize(1216, 841);
    // The margins are 8 on the left, 1216 - 8 - 1201 = 7 on the right, 56 above and 841 - 56 - 777
    // = 8 below. The plot grows by 200 by 100 over its design size, and the Close button starts 88
    // pixels from the right edge.
    EXPECT_EQ(form->Panel1->geometry(), QRect(8, 56, 1201, 777));
    EXPECT_EQ(form->PaintBox1->size(), QSize(1201, 777));
    EXPECT_EQ(form->Button_Close->x(), 1128);
}

TEST_F(RoomWindow, KeyboardShortcutsDoWhatTheirButtonsDo)
{
    form->activateWindow();
    // Keeps the keys from going to an edit box, which might handle some of them itself.
    form->setFocus();
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier); // cancelled open
    EXPECT_EQ(prompts.Count(Asked::OpenFile), 1);
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier); // cancelled save
    EXPECT_EQ(prompts.Count(Asked::SaveFile), 1);
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printer.pages, 1);
    QTest::keyClick(form.get(), Qt::Key_Escape); // does nothing
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(room.RadiatorList.size(), 5u);
    EXPECT_TRUE(room.ParamsSaved);
}

TEST_F(RoomWindow, BoldLabelsDrawThickAndWhole)
{
    ScopedSyntheticBold style;
    form->update();
    ExpectBoldLabelsThickAndWhole(form.get());
}

// The controls added around the design's (coverage, report, cabling, delays,
// floor plan) each cover no other control of the window, at the design's
// width and at the narrowest the window allows, and all of them stay above
// the plot and inside the window.
TEST_F(RoomWindow, AddedControlsCoverNoOtherControl)
{
    const std::vector<QWidget *> added{form->Coverage->CheckBox_Coverage, form->Coverage->Label_Coverage,
                                       form->Coverage->Button_Report,     form->Delays->CheckBox_Delays,
                                       form->Delays->Label_Delays,        form->Delays->Button_Cabling,
                                       form->PlanLayer->Button_FloorPlan, form->PlanLayer->Label_PlanStatus};
    for (const int width : {TForm1::DesignClientWidth, form->minimumWidth()}) {
        SCOPED_TRACE(width);
        form->resize(width, TForm1::DesignClientHeight);
        // Lets pending resize and layout events run before positions are read.
        QCoreApplication::processEvents();
        for (QWidget *ours : added) {
            SCOPED_TRACE(ours->metaObject()->className());
            // QRect::bottom() is the last row inside the rectangle, so a control may end in the
            // row directly above the panel.
            EXPECT_LE(ours->geometry().bottom(), form->Panel1->geometry().top() - 1);
            EXPECT_TRUE(form->rect().contains(ours->geometry()));
            for (QObject *child : form->children()) {
                auto *other = qobject_cast<QWidget *>(child);
                // The children also include objects that are not widgets, and windows of their
                // own, whose positions are not relative to this form. Hidden controls are not
                // skipped, so they must keep clear as well.
                if (!other || other == ours || other->isWindow())
                    continue;
                EXPECT_FALSE(ours->geometry().intersects(other->geometry()))
                    << other->metaObject()->className() << " " << other->objectName().toStdString() << " at "
                    << other->x() << "," << other->y() << " " << other->width() << "x" << other->height();
            }
        }
    }
}
