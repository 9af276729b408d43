// roomspan --suggest and the Suggest dialog: what is written and where it
// may be written, the options as typed, and that Cancel at any moment
// leaves the room as it was while Apply is one undo step; in the window,
// the button that opens the dialog and the layout previewed on the plot.

#include <gtest/gtest.h>

#include "tests/support/RoomWindowFixture.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUndoStack>

#include "platform/IniFile.h"
#include "room/ProjectFile.h"
#include "room/RoomModel.h"
#include "room/SeatsMode.h"
#include "room/SuggestDialog.h"
#include "room/SuggestMode.h"
#include "room/SuggestView.h"
#include "room/VenueView.h"
#include "stdctrls/TPaintBox.h"

namespace {

// A 16 x 10 m room, 4 m high, 8 carriers, one pillar, 20 seats in rows,
// and two radiators the suggestion replaces or adds to.
QByteArray Hall()
{
    // The pillar covers x 8 to 8.6 and y 4.6 to 5.2, and its top at 8 lies above the 4 m ceiling,
    // so nothing passes over it. The two radiators differ only in PosY, 3 and 7, which is how the
    // adding test recognises them later. SeatCnt has to match the number of seats the loops below
    // write.
    QByteArray text = "[Room]\nRoomLength=16\nRoomWidth=10\nRoomHeight=4\nChannels=32\nRadiatorCnt=2\n[Radiators]\n"
                      "RType1=1\nRHeight1=3\nPosX1=0\nPosY1=3\nAlpha1=0\nBeta1=30\n"
                      "RType2=1\nRHeight2=3\nPosX2=0\nPosY2=7\nAlpha2=0\nBeta2=30\n"
                      "[Venue]\nObstacleCnt=1\nObstacle1Cnt=4\nObstacle1X1=8\nObstacle1Y1=4.6\nObstacle1X2=8.6\n"
                      "Obstacle1Y2=4.6\nObstacle1X3=8.6\nObstacle1Y3=5.2\nObstacle1X4=8\nObstacle1Y4=5.2\n"
                      "Obstacle1Bottom=0\nObstacle1Top=8\nSeatCnt=20\n";
    int n = 0;
    for (int row = 0; row < 4; ++row)
        for (int seat = 0; seat < 5; ++seat) {
            // Counted up before use, because the seat keys start at 1: the first seat is Seat1 and
            // the last Seat20.
            ++n;
            // Seats stand at x 4, 6.5, 9, 11.5 and 14 and y 2, 4, 6 and 8. The last one, row 3 and
            // seat 4, is Seat20 at (14, 8). The rows at y 4 and 6 pass on either side of the
            // pillar, so no seat lies inside it.
            text += "Seat" + QByteArray::number(n) + "X=" + QByteArray::number(4 + 2.5 * seat) + "\nSeat" +
                    QByteArray::number(n) + "Y=" + QByteArray::number(2 + 2 * row) + "\n";
        }
    return text;
}

class SuggestModeTest : public ::testing::Test
{
protected:
    int Run(const QString &file, const QString &target, const SuggestOptions &options = {})
    {
        // Both texts are emptied first, so a test that runs the mode several times sees only the
        // last run's output.
        outText.clear();
        errText.clear();
        QTextStream out(&outText), err(&errText);
        return RunSuggestMode(file, target, options, out, err);
    }
    QTemporaryDir dir;
    QString outText, errText;
};

TEST_F(SuggestModeTest, WritesTheRoomWithTheLayoutAndPrintsItsFigures)
{
    const QString file = WriteTestFile(dir, QStringLiteral("hall.ini"), Hall());
    const QString target = dir.filePath(QStringLiteral("suggested.ini"));
    SuggestOptions options;
    options.BoundSeconds = 2;
    ASSERT_EQ(Run(file, target, options), 0) << errText.toStdString();
    EXPECT_EQ(ReadTestFile(file), Hall()); // the input stays as it was
    const QStringList lines = outText.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << outText.toStdString();
    int count = 0, bound = 0;
    // A result of 2 means both numbers were read. The wording up to the second number has to match
    // for that, while the closing bracket after it is not checked by sscanf.
    ASSERT_EQ(std::sscanf(lines[0].toLatin1().constData(), "Suggested %d radiators (lower bound %d)", &count, &bound),
              2)
        << lines[0].toStdString();
    EXPECT_GE(count, 1);
    EXPECT_GE(bound, 1);
    // The bound says how few radiators could do, so a layout with fewer than the bound would prove
    // one of the two figures wrong.
    EXPECT_LE(bound, count);
    EXPECT_EQ(lines[2], QStringLiteral("Unreachable targets: 0"));

    RoomState written;
    // The layout is judged from the file read back, so the printed count and the written project
    // are checked against each other.
    ASSERT_EQ(ReadProjectFile(target, written), ProjectReadResult::Ok);
    ASSERT_EQ(int(written.RadiatorList.size()), count);
    ASSERT_TRUE(written.Cabling);
    ASSERT_EQ(written.Cabling->Radiators.size(), std::size_t(count));
    for (const CablingEntry &entry : written.Cabling->Radiators) {
        EXPECT_FALSE(entry.CableLength); // estimated
        // Must stop the test when empty, since the two range checks below dereference the switch.
        ASSERT_TRUE(entry.Switch);
        EXPECT_GE(*entry.Switch, 0);
        EXPECT_LE(*entry.Switch, 99);
    }
    for (const auto &r : written.RadiatorList) {
        // The room is 4 m high, so a mount above that would hang outside it; the lower end is the
        // default, as the options here leave the heights alone.
        EXPECT_LE(r->RHeight, 4.0);
        EXPECT_GE(r->RHeight, DefaultMinMountHeight);
    }
    ASSERT_TRUE(written.Venue);
    EXPECT_EQ(written.Venue->Seats.size(), 20u);

    // The seats' line is the one --seats gives for the written project: every seat served.
    QString seatsOut, seatsErr;
    QTextStream so(&seatsOut), se(&seatsErr);
    // The target is fed to the seats mode as its input, which also shows that the written project
    // can be used by another mode.
    ASSERT_EQ(RunSeatsMode(target, so, se), 0);
    const QStringList seatLines = seatsOut.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines[1], seatLines.last());
    EXPECT_EQ(lines[1], QStringLiteral("Seats received on all carriers: 20 of 20 (100.00 %)"));
}

TEST_F(SuggestModeTest, AddsToTheRadiatorsAndKeepsTheirPlaces)
{
    const QString file = WriteTestFile(dir, QStringLiteral("hall.ini"), Hall());
    const QString target = dir.filePath(QStringLiteral("added.ini"));
    SuggestOptions options;
    // Without replacing, the room's own radiators stay and the suggestion only adds to them.
    options.Replace = false;
    options.BoundSeconds = 1;
    ASSERT_EQ(Run(file, target, options), 0) << errText.toStdString();
    RoomState written;
    ASSERT_EQ(ReadProjectFile(target, written), ProjectReadResult::Ok);
    ASSERT_GE(written.RadiatorList.size(), 2u);
    // PosY 3 and 7 are the hall's own radiators, still at indices 0 and 1, so the added ones come
    // after them and existing numbering holds.
    EXPECT_EQ(written.RadiatorList[0]->PosY, 3);
    EXPECT_EQ(written.RadiatorList[1]->PosY, 7);
    ASSERT_TRUE(written.Cabling);
    ASSERT_EQ(written.Cabling->Radiators.size(), written.RadiatorList.size());
    int count = 0, bound = 0;
    ASSERT_EQ(std::sscanf(outText.toLatin1().constData(), "Suggested %d radiators (lower bound %d)", &count, &bound),
              2);
    // The printed count covers only the added radiators: 3 printed would mean 5 in the file.
    EXPECT_EQ(std::size_t(count) + 2, written.RadiatorList.size());
}

TEST_F(SuggestModeTest, RefusesTargetsThatAreNoProjectOrTheInput)
{
    const QString file = WriteTestFile(dir, QStringLiteral("hall.ini"), Hall());
    const QByteArray notes = "Meeting notes, not a room.\n";
    const QString notesFile = WriteTestFile(dir, QStringLiteral("notes.ini"), notes);
    const QString other = WriteTestFile(dir, QStringLiteral("other.txt"), "[Other]\nKey=1\n");
    const QString notProject = WriteTestFile(dir, QStringLiteral("plain.ini"), "[Other]\nKey=1\n");
    // One refused run: the input, the target and a part of the sentence expected on the error
    // stream.
    struct Case {
        const char *name;
        QString input, target;
        const char *sentence;
    };
    const std::vector<Case> cases = {
        {"onto itself", file, file, "it is the project itself"},
        {"onto notes", file, notesFile, "not a room project"},
        {"onto another INI", file, other, "not a room project"},
        {"from no project", notProject, dir.filePath(QStringLiteral("new.ini")), "is not a room project"},
        {"from no file", dir.filePath(QStringLiteral("missing.ini")), dir.filePath(QStringLiteral("new2.ini")),
         "cannot read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the run and compared after it, so a refusal that had already emptied or
        // rewritten the target would show.
        const QByteArray before = ReadTestFile(c.target);
        EXPECT_EQ(Run(c.input, c.target), 1);
        EXPECT_TRUE(errText.contains(QLatin1String(c.sentence))) << errText.toStdString();
        EXPECT_TRUE(outText.isEmpty());
        EXPECT_EQ(ReadTestFile(c.target), before);
    }
    EXPECT_EQ(ReadTestFile(file), Hall());

    // Mount heights above the room's 4 m leave no mount: nothing is written.
    SuggestOptions high;
    // The range 5 to 6 is in order, so it is the 4 m ceiling that rules it out and not the form of
    // the range.
    high.MinHeight = 5;
    high.MaxHeight = 6;
    const QString target = dir.filePath(QStringLiteral("high.ini"));
    EXPECT_EQ(Run(file, target, high), 1);
    EXPECT_TRUE(errText.contains(QLatin1String("offers no mount"))) << errText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(SuggestOptionsText, MarginAndMountHeights)
{
    // A typed margin, whether it is accepted, and the value it then gives; value is not looked at
    // when ok is false.
    struct MarginCase {
        const char *text;
        bool ok;
        double value;
    };
    // Blanks around the number and negative margins are accepted. Words for not-a-number and
    // infinity are refused, and so is 1e9, which is a proper number but too large.
    for (const MarginCase &c : std::vector<MarginCase>{{"3", true, 3},
                                                       {"4.5", true, 4.5},
                                                       {" 0 ", true, 0},
                                                       {"-2", true, -2},
                                                       {"", false, 0},
                                                       {"three", false, 0},
                                                       {"nan", false, 0},
                                                       {"inf", false, 0},
                                                       {"1e9", false, 0}}) {
        SCOPED_TRACE(c.text);
        // No accepted case yields -99, so finding it afterwards proves that a refused text did not
        // write to the variable.
        double margin = -99;
        EXPECT_EQ(ParseSuggestMargin(QString::fromLatin1(c.text), margin), c.ok);
        if (c.ok)
            EXPECT_EQ(margin, c.value);
        else
            EXPECT_EQ(margin, -99); // untouched
    }
    struct HeightsCase {
        const char *text;
        bool ok;
        double lo, hi;
    };
    // Two equal heights make a valid range, but a reversed pair, a lower end of 0, or one or three
    // numbers in place of two are refused.
    for (const HeightsCase &c : std::vector<HeightsCase>{{"2.5,6", true, 2.5, 6},
                                                         {"3, 3", true, 3, 3},
                                                         {"6,2.5", false, 0, 0},
                                                         {"0,4", false, 0, 0},
                                                         {"2.5", false, 0, 0},
                                                         {"2.5,6,8", false, 0, 0},
                                                         {"a,b", false, 0, 0}}) {
        SCOPED_TRACE(c.text);
        double lo = -1, hi = -1;
        EXPECT_EQ(ParseMountHeights(QString::fromLatin1(c.text), lo, hi), c.ok);
        if (c.ok) {
            EXPECT_EQ(lo, c.lo);
            EXPECT_EQ(hi, c.hi);
        }
    }
}

// What a room holds that a suggestion may change, as text.
QByteArray Snapshot(const RoomState &room)
{
    // Going through WriteProject makes the comparison cover what a project file stores; a change
    // to state that is not saved would not show here.
    TIniFile ini;
    EXPECT_TRUE(WriteProject(ini, room));
    return ini.ToText().toUtf8();
}

RoomState HallState()
{
    RoomState room;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns a room.
    EXPECT_EQ(ReadProjectBytes(Hall(), room), ProjectReadResult::Ok);
    return room;
}

// A negative events waits for the end of the run, 0 returns at once, and a positive number stops
// after that many rounds of event handling. One round may handle several events. After 60 seconds
// it gives up silently, so callers that need a layout must check Result() themselves.
void WaitUntilDone(SuggestDialog &dialog, int events = -1)
{
    QElapsedTimer timer;
    timer.start();
    int seen = 0;
    while (dialog.Running() && timer.elapsed() < 60000 && (events < 0 || seen < events)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ++seen;
    }
}

TEST(SuggestDialogTest, CancelAtAnyMomentLeavesTheRoomUnchanged)
{
    // Before a run, during it (after a few events or many), after it.
    for (const int events : {-2, 0, 3, 40, -1}) {
        SCOPED_TRACE(events);
        RoomState room = HallState();
        RoomModel model(room);
        const QByteArray before = Snapshot(model.State());
        const int steps = model.UndoStack().count();
        {
            // The inner block destroys the dialog before the room is compared, so anything its
            // destructor did to the room would be noticed too.
            SuggestDialog dialog(model);
            dialog.Edit_Tilts->setText(QStringLiteral("30"));
            if (events != -2) {
                dialog.Run();
                WaitUntilDone(dialog, events);
            }
            dialog.reject();
            // Cancel has to end the run itself; it may not go on behind a closed dialog.
            EXPECT_FALSE(dialog.Running());
        }
        EXPECT_EQ(Snapshot(model.State()), before);
        EXPECT_EQ(model.UndoStack().count(), steps);
    }
}

TEST(SuggestDialogTest, ApplyIsOneUndoStep)
{
    RoomState room = HallState();
    RoomModel model(room);
    const QByteArray before = Snapshot(model.State());
    SuggestDialog dialog(model);
    dialog.Edit_Tilts->setText(QStringLiteral("30"));
    dialog.Run();
    WaitUntilDone(dialog);
    ASSERT_TRUE(dialog.Result());
    // A copy, so the checks after Apply() do not depend on what the dialog still holds by then.
    const PlacementResult result = *dialog.Result();
    ASSERT_FALSE(result.Radiators.empty());
    dialog.Apply();
    // The count equals the suggestion's alone, so the hall's two radiators were replaced and not
    // kept beside it.
    ASSERT_EQ(model.Count(), int(result.Radiators.size()));
    for (int n = 0; n < model.Count(); ++n) {
        EXPECT_EQ(model.At(n).PosX, result.Radiators[std::size_t(n)].PosX);
        EXPECT_EQ(model.At(n).Alpha, result.Radiators[std::size_t(n)].Alpha);
    }
    ASSERT_TRUE(model.State().Cabling);
    for (std::size_t n = 0; n < result.Settings.size(); ++n)
        EXPECT_EQ(model.State().Cabling->Radiators[n].Switch, std::optional<std::int32_t>(*result.Settings[n]));
    const QByteArray after = Snapshot(model.State());
    // The model is new and nothing else has changed it, so the radiators, their places and the
    // switches together must have made this single step.
    ASSERT_EQ(model.UndoStack().count(), 1);
    model.UndoStack().undo();
    EXPECT_EQ(Snapshot(model.State()), before);
    model.UndoStack().redo();
    EXPECT_EQ(Snapshot(model.State()), after);
}

// QTRY_* report nothing to GoogleTest: a wait that gives up must fail the test.
bool WaitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds without
    // handling any events.
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The room window on the hall: the dialog opened from its button, the plot
// watched while the dialog shows a layout.
class SuggestWindow : public RoomWindowFixture
{
protected:
    void SetUp() override
    {
        // The hall is read into the room before the base class sets up, so the window starts with
        // it. If reading fails, the base setup is skipped and GoogleTest does not run the test
        // body.
        ASSERT_EQ(ReadProjectBytes(Hall(), room), ProjectReadResult::Ok);
        RoomWindowFixture::SetUp();
    }
    QImage PlotImage() const
    {
        // repaint() draws at once, where update() would only queue the drawing and the grab could
        // follow too early.
        form->PaintBox1->repaint();
        return form->PaintBox1->grab().toImage();
    }
    // Pixels in the preview's colour: nothing of the room's own plot has it.
    static int PreviewPixels(const QImage &image)
    {
        // The three channel differences are added and must stay below 30, so slightly blended
        // pixels still count: 10, 10 and 9 off gives 29 and counts, 10 on each channel gives 30
        // and does not.
        const QColor ink = SuggestPreviewColour();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) +
                        std::abs(c.blue() - ink.blue()) <
                    30)
                    ++count;
            }
        return count;
    }
    // `open` opens the dialog; `script` runs once it is up and closes it.
    void WithDialog(const std::function<void()> &open, const std::function<void(SuggestDialog &)> &script)
    {
        bool ran = false;
        // The timer is started before open(), so the script runs whether open() blocks in the
        // dialog's own event loop or returns straight away.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Gives null while no modal window is up or when it is of another kind, and the timer
            // then simply tries again.
            auto *dialog = qobject_cast<SuggestDialog *>(QApplication::activeModalWidget());
            if (!dialog || ran)
                return;
            // Set before the script runs, because the script handles events itself and a further
            // tick would otherwise start it a second time.
            ran = true;
            watch.stop();
            EXPECT_EQ(form->Suggest->Dialog(), dialog);
            script(*dialog);
            // A failed ASSERT in the script only leaves the script. Closing the dialog here keeps
            // a blocking open() from hanging the whole test run.
            if (dialog->isVisible())
                dialog->reject();
        });
        watch.start();
        open();
        ASSERT_TRUE(WaitFor([&] { return ran; }));
        // The dialog must be gone before returning, or the next call could pick up the old one.
        ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));
        EXPECT_EQ(form->Suggest->Dialog(), nullptr);
    }
};

TEST_F(SuggestWindow, TheButtonOpensTheDialogByKeyAndByClick)
{
    const struct {
        const char *how;
        std::function<void()> open;
    } cases[] = {
        {"Alt+G", [&] { QTest::keyClick(form.get(), Qt::Key_G, Qt::AltModifier); }},
        {"click", [&] { QTest::mouseClick(form->Suggest->Button_Suggest, Qt::LeftButton); }},
    };
    // Beside Venue..., as high, over the plot's corner.
    const QRect venue = form->Venues->Button_Venue->geometry(), suggest = form->Suggest->Button_Suggest->geometry();
    EXPECT_EQ(suggest.top(), venue.top());
    EXPECT_EQ(suggest.height(), venue.height());
    EXPECT_GT(suggest.left(), venue.right());
    EXPECT_FALSE(suggest.intersects(form->Venues->Label_Seats->geometry()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        int opened = 0;
        // A failed ASSERT inside WithDialog returns only from WithDialog, so the counter is what
        // tells this test whether the dialog came up.
        WithDialog(c.open, [&](SuggestDialog &) { ++opened; });
        EXPECT_EQ(opened, 1);
    }
}

TEST_F(SuggestWindow, TheLayoutShowsOnThePlotUntilCancel)
{
    const QImage before = PlotImage();
    // The bare plot must hold none of the preview's colour, or the later pixel counts would prove
    // nothing.
    ASSERT_EQ(PreviewPixels(before), 0);
    const QByteArray snapshot = Snapshot(form->Model().State());
    const int steps = form->Model().UndoStack().count();
    WithDialog([&] { QTest::mouseClick(form->Suggest->Button_Suggest, Qt::LeftButton); },
               [&](SuggestDialog &dialog) {
                   EXPECT_EQ(PlotImage(), before) << "no layout yet: the plot as it was";
                   dialog.Edit_Tilts->setText(QStringLiteral("30"));
                   dialog.Run();
                   WaitUntilDone(dialog);
                   ASSERT_TRUE(dialog.Result());
                   ASSERT_FALSE(dialog.Result()->Radiators.empty());
                   EXPECT_GT(PreviewPixels(PlotImage()), 100);
                   dialog.reject();
               });
    // The whole image is compared, so a leftover of the preview in any shade would be found,
    // beyond what the colour count catches.
    EXPECT_EQ(PlotImage(), before);
    EXPECT_EQ(Snapshot(form->Model().State()), snapshot);
    EXPECT_EQ(form->Model().UndoStack().count(), steps);
}

TEST_F(SuggestWindow, ApplyPutsTheLayoutInTheRoomAsOneUndoStep)
{
    const QByteArray snapshot = Snapshot(form->Model().State());
    const int steps = form->Model().UndoStack().count();
    // Kept outside the script and starting at 0, so a script that stopped early is caught by the
    // check after the dialog.
    std::size_t suggested = 0;
    WithDialog([&] { QTest::mouseClick(form->Suggest->Button_Suggest, Qt::LeftButton); },
               [&](SuggestDialog &dialog) {
                   dialog.Edit_Tilts->setText(QStringLiteral("30"));
                   dialog.Run();
                   WaitUntilDone(dialog);
                   ASSERT_TRUE(dialog.Result());
                   suggested = dialog.Result()->Radiators.size();
                   // If the dialog is still open after this, WithDialog rejects it, and the checks
                   // below then also show that closing does not take the applied layout back.
                   dialog.Apply();
               });
    ASSERT_GT(suggested, 0u);
    EXPECT_EQ(form->Model().Count(), int(suggested)); // replaced
    EXPECT_EQ(form->Model().UndoStack().count(), steps + 1);
    EXPECT_EQ(PreviewPixels(PlotImage()), 0) << "the room holds them now, the preview is gone";
    form->Model().UndoStack().undo();
    EXPECT_EQ(Snapshot(form->Model().State()), snapshot);
}

} // namespace
