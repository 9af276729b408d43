/*
 * Checks roomspan's coverage, report and delay modes as separate processes, first with an output
 * that can be read and then with one that is lost. The fixture writes a room without radiators,
 * which serves as the plain project and as the one lacking cabling; tests that need cables write
 * their own file. Ordinary runs go through a helper that also demands a normal exit. The lost
 * output tests use a different runner, which can close the pipe's reader, and repeat one check for
 * each pairing of mode and loss.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <tuple>

#include "tests/programs/LostOutput.h"
#include "tests/programs/RoomspanRun.h"

namespace {

RoomspanRun Roomspan(const QStringList &arguments)
{
    const RoomspanRun run = RunRoomspan(arguments, 30000);
    if (run.finished) {
        // Asked only of a finished run: one that timed out has already recorded its failure and
        // still holds the default CrashExit, which would be reported as a second fault.
        EXPECT_EQ(run.exit, QProcess::NormalExit);
    }
    return run;
}

// GoogleTest builds a new fixture object for each test, so each has its own directory, removed
// with it.
class RoomspanModes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile file(dir.filePath("hall.Ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // No radiator: the figure is exactly 0 % of 12.5 x 8 m.
        file.write("[Room]\nRoomLength=12.5\nRoomWidth=8\nRadiatorCnt=0\n");
        // The name stays valid after `file` goes out of scope, which closes it and puts the text
        // on disk before the test body starts.
        project = file.fileName();
    }

    QTemporaryDir dir;
    QString project;
};

} // namespace

TEST_F(RoomspanModes, CoveragePrintsTheFigureWithoutADisplay)
{
    const RoomspanRun run = Roomspan({QStringLiteral("--coverage"), project});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The two escaped bytes are the superscript two in UTF-8, compared as bytes so that the
    // output's encoding is checked too.
    EXPECT_EQ(run.out, QByteArray("Covered: 0.00 % of 100.00 m\xC2\xB2\n"));

    const RoomspanRun missing = Roomspan({QStringLiteral("--coverage"), dir.filePath("missing.Ini")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    // The message must name the file that could not be read.
    EXPECT_TRUE(missing.err.contains("missing.Ini"));
}

TEST_F(RoomspanModes, ReportWritesThePdfWithoutADisplay)
{
    const QString pdf = dir.filePath("hall.pdf");
    const RoomspanRun run = Roomspan({QStringLiteral("--report"), project, pdf});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));

    // The PDF's name is required.
    EXPECT_EQ(Roomspan({QStringLiteral("--report"), project}).status, 2);
}

TEST_F(RoomspanModes, DelaysPrintTheSwitchSettingsWithoutADisplay)
{
    QFile file(dir.filePath("cabled.Ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Room]\nRoomLength=40\nRoomWidth=30\nRadiatorCnt=2\n[Radiators]\n"
               "PosX1=10\nPosY1=10\nRHeight1=6\nBeta1=90\nPosX2=30\nPosY2=10\nRHeight2=6\nBeta2=90\n"
               "[Cabling]\nDelayPerMeter=5\nTransmitterX=0\nTransmitterY=0\nCable1=20\nCable2=70\n");
    // `file` lives on to the end of the test, so it is closed by hand; otherwise roomspan could
    // read it before the buffered text is written.
    file.close();
    for (const char *mode : {"--delays", "--best-delays"}) {
        SCOPED_TRACE(mode);
        const RoomspanRun run = Roomspan({QString::fromLatin1(mode), file.fileName()});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith("Radiator 1: cable 20.00 m, switch ")) << run.out.toStdString();
        // Cable 2 is 50 m longer, which at 5 ns per metre makes its signal 250 ns later; both
        // modes must leave its switch at 0.
        EXPECT_TRUE(run.out.contains("\nRadiator 2: cable 70.00 m, switch 0\n")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("\nWorst delay difference: ")) << run.out.toStdString();
        // Looks for a comma between two digits, so the comma in "20.00 m, switch" does not count.
        EXPECT_FALSE(QString::fromUtf8(run.out).contains(QRegularExpression(QStringLiteral("\\d,\\d"))))
            << "a point in every locale";
    }
    // Without a "Cabling" section: one sentence and 1; with anything else beside: usage.
    const RoomspanRun none = Roomspan({QStringLiteral("--delays"), project});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_EQ(none.err.count('\n'), 1);
    EXPECT_EQ(Roomspan({QStringLiteral("--delays"), project, project}).status, 2);
}

namespace {

// Figures that never reached their reader end with status 1 and one sentence.
class RoomspanLostOutput : public ::testing::TestWithParam<std::tuple<const char *, LostOutput>>
{
};

TEST_P(RoomspanLostOutput, EndsWithStatusOneAndOneSentence)
{
    const auto &[mode, loss] = GetParam();
    QTemporaryDir dir;
    QFile file(dir.filePath("cabled.Ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Room]\nRoomLength=40\nRoomWidth=30\nRadiatorCnt=1\n[Radiators]\nPosX1=10\nPosY1=10\n"
               "[Cabling]\nDelayPerMeter=5\n");
    file.close();
    const LostOutputRun run = RunWithLostOutput(QStringLiteral(SUITE_BIN_DIR "/roomspan"),
                                                {QString::fromLatin1(mode), file.fileName()}, loss, GermanTerminal());
    // This runner reports a timeout only through `finished`, without recording a failure itself,
    // so the test has to ask.
    ASSERT_TRUE(run.finished);
    // Comes before the status because an exit code means nothing for a process that a signal
    // ended.
    EXPECT_EQ(run.exit, QProcess::NormalExit) << "a signal ended it";
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.startsWith("roomspan: ")) << run.err.toStdString();
    // A missing section would also give status 1 and one sentence; this text shows that the lost
    // output was the cause.
    EXPECT_TRUE(run.err.contains("could not be written")) << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, RoomspanLostOutput,
                         ::testing::Combine(::testing::Values("--coverage", "--delays", "--best-delays"),
                                            ::testing::Values(LostOutput::FullDisk, LostOutput::ClosedPipe)),
                         [](const ::testing::TestParamInfo<RoomspanLostOutput::ParamType> &info) {
                             // Test names may hold only letters, digits and underscores:
                             // "--best-delays" loses its first two characters, then its inner
                             // hyphen, giving "bestdelays_ClosedPipe".
                             std::string mode = std::get<0>(info.param) + 2;
                             std::erase(mode, '-');
                             return mode + "_" + LostOutputName(std::get<1>(info.param));
                         });

} // namespace
