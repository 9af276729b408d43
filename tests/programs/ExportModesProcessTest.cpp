/*
 * Runs the roomspan program once per row of a table of command lines for its drawing, schedule,
 * bill and seat table modes, and checks exit status, error text and the file written. A small
 * project file in a temporary directory is the input of most rows, and the rows' output files stay
 * there after the loop. The checks at the end read three of those files again for exact figures,
 * so they depend on the loop having run first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/programs/RoomspanRun.h"

namespace {

RoomspanRun Roomspan(const QStringList &arguments)
{
    // After 30 seconds the run is killed, a test failure is recorded and the status stays -1,
    // which matches no expected status.
    return RunRoomspan(arguments, 30000);
}

QByteArray Read(const QString &path)
{
    // A file that cannot be opened reads as empty, so a missing output file gives the empty
    // content that the refused cases expect.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One radiator with a typed cable of 12.25 m: the schedule's and the
// bill's figures must keep their points in a German locale.
constexpr char Project[] = "[Room]\nRoomLength=12.5\nRoomWidth=8\nChannels=4\nRadiatorCnt=1\n"
                           "[Radiators]\nRType1=1\nRHeight1=5,5\nPosX1=2,5\nPosY1=4\nAlpha1=0\nBeta1=30\n"
                           "[Cabling]\nDelayPerMeter=5\nTransmitterX=0\nTransmitterY=0\nCable1=12,25\n"
                           "[Materials]\nSparePercent=20\n";

TEST(ExportModes, WriteTheirFilesOrSayWhyInOneSentence)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("hall.Ini");
    {
        // The inner scope closes the file, so its text is on disk before roomspan reads it.
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Project);
    }
    // A common prefix: each case adds its own ending, so a file left by one case cannot satisfy
    // another.
    const QString out = dir.filePath("out");
    struct Case {
        const char *label;
        QStringList arguments;
        int status;
        const char *written; // what OUT starts with; empty: no file
    };
    const Case cases[] = {
        {"drawing", {"--dxf", project, out + ".dxf"}, 0, "999\n"},
        {"schedule", {"--schedule", project, out + "1.csv"}, 0, "Number,Model,Height (m),X (m),Y (m),"},
        {"bill with the project's allowance", {"--bom", project, out + "2.csv"}, 0, "Item,Quantity,Unit\r\n"},
        {"bill with its own allowance", {"--bom", project, out + "3.csv", "--spare", "2,5"}, 0, "Item,"},
        {"a seat table without seats", {"--seat-table", project, out + "4.csv"}, 1, ""},
        {"no file to write", {"--dxf", project}, 2, ""},
        {"two files to write", {"--schedule", project, out + "5.csv", out + "6.csv"}, 2, ""},
        {"two modes", {"--dxf", project, "--bom", project, out + "7.csv"}, 2, ""},
        {"an allowance without a bill", {"--spare", "5"}, 2, ""},
        {"an allowance for the drawing", {"--dxf", project, out + "8.dxf", "--spare", "5"}, 2, ""},
        {"an allowance that is no percentage", {"--bom", project, out + "9.csv", "--spare", "-5"}, 1, ""},
        {"over the project itself", {"--bom", project, project}, 1, "[Room]"},
        {"a project that is missing", {"--dxf", dir.filePath("none.Ini"), out + "10.dxf"}, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const RoomspanRun run = Roomspan(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        // One sentence; the parser's own usage errors add the pointer to --help.
        const bool parser = run.err.contains("Try 'roomspan --help'");
        // Newlines count the sentences: none on success, one on failure, two when the parser adds
        // its line about --help.
        EXPECT_EQ(run.err.count('\n'), c.status == 0 ? 0 : parser ? 2 : 1) << run.err.toStdString();
        const QString target = c.arguments.size() >= 3 ? c.arguments[2] : QString();
        const QByteArray content = target.isEmpty() ? QByteArray() : Read(target);
        if (*c.written) {
            EXPECT_TRUE(content.startsWith(c.written)) << content.left(80).toStdString();
        } else if (!target.isEmpty() && target != project) {
            EXPECT_TRUE(content.isEmpty()) << target.toStdString();
        }
    }
    // One case named the project as its own output; the refusal must leave its bytes untouched.
    EXPECT_EQ(Read(project), QByteArray(Project));
    // Points, not the locale's commas; the project's 20 % and the command line's 2.5 %.
    const QByteArray schedule = Read(out + "1.csv");
    // The typed 5,5 and 2,5 must come out as 5.5 and 2.5, since a comma would split the field in
    // two.
    EXPECT_TRUE(schedule.contains("\r\n1,Orvane QB25,5.5,2.5,4,0,30,12.25,typed,0,\r\n")) << schedule.toStdString();
    // 20 % of 12.25 m is 2.45 m, and 12.25 + 2.45 gives the 14.70 m to order.
    EXPECT_TRUE(Read(out + "2.csv").contains("Spare allowance (20 %),2.45,m\r\nCable to order,14.70,m\r\n"));
    // 2.5 % of 12.25 m is 0.30625 m, printed as 0.31.
    EXPECT_TRUE(Read(out + "3.csv").contains("Spare allowance (2.5 %),0.31,m\r\n"));
}

} // namespace
