/*
 * Starts roomspan with --reception and --best-reception on a hall of two radiators and checks the
 * text it prints and the way it fails. The success test fixes the number, order and form of the
 * lines but not the shares themselves. The failure test goes through a table of bad inputs, a lost
 * output and wrong arguments, comparing status and number of error lines. Both write their
 * projects to a temporary directory that must outlive the runs.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/programs/RoomspanRun.h"
#include "tests/support/TestFiles.h"

namespace {

// Standard output goes to `outFile` when one is named.
RoomspanRun Reception(const QStringList &arguments, const QString &outFile = QString())
{
    // With `outFile` set, standard output bypasses the process object, so `out` in the result
    // stays empty.
    return RunRoomspan(arguments, 60000, outFile);
}

// Two radiators 10 m apart on one wall, cables 62.5 ns apart.
const QByteArray Hall = "[Room]\nRoomLength=60\nRoomWidth=60\nChannels=8\nRadiatorCnt=2\n[Radiators]\n"
                        "RHeight1=6\nPosX1=0\nPosY1=25\nAlpha1=0\nBeta1=30\n"
                        "RHeight2=6\nPosX2=0\nPosY2=35\nAlpha2=0\nBeta2=30\n"
                        "[Reception]\nCarrier1=8\nCarrier2=4\n"
                        "[Cabling]\nDelayPerMeter=5\nCable1=20\nCable2=32.5\nSwitch1=0\nSwitch2=0\n";

} // namespace

TEST(ReceptionProcess, PrintsSharesWithAPointInEveryLocale)
{
    QTemporaryDir dir;
    const QString hall = WriteTestFile(dir, "hall.Ini", Hall);
    // Anchored at both ends, so that a comma in a figure, a third decimal or trailing text fails
    // the match.
    const QRegularExpression carrier(
        QStringLiteral("^Carrier [12] \\((8|4)\\.00 MHz\\): \\d+\\.\\d\\d % of the room$"));
    for (const char *mode : {"--reception", "--best-reception"}) {
        SCOPED_TRACE(mode);
        const RoomspanRun run = Reception({QString::fromLatin1(mode), hall});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty());
        // Text ending in a newline splits into one extra empty piece; taking it off below also
        // proves that the last line was ended.
        QStringList lines = QString::fromUtf8(run.out).split('\n');
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeLast(), QString());
        // Compared as std::string, because == on two char pointers would compare addresses.
        const bool best = mode == std::string("--best-reception");
        // Two carrier lines and the total make 3; the best mode puts one line per radiator before
        // them, making 5. A wrong count stops here, before the indexing below.
        ASSERT_EQ(lines.size(), best ? 5 : 3) << run.out.toStdString();
        if (best) {
            // Taking the radiator lines off leaves the first carrier at index 0 in both modes.
            EXPECT_TRUE(lines.takeFirst().startsWith(QStringLiteral("Radiator 1: cable 20.00 m, switch ")));
            EXPECT_TRUE(lines.takeFirst().startsWith(QStringLiteral("Radiator 2: cable 32.50 m, switch ")));
        }
        EXPECT_TRUE(carrier.match(lines[0]).hasMatch()) << lines[0].toStdString();
        EXPECT_TRUE(carrier.match(lines[1]).hasMatch()) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("All carriers: "))) << lines[2].toStdString();
    }
}

TEST(ReceptionProcess, FailuresGiveOneSentenceOrUsage)
{
    QTemporaryDir dir;
    const QString hall = WriteTestFile(dir, "hall.Ini", Hall);
    // The cabling is the last section of the text, so cutting there leaves the rest of the hall
    // whole.
    const QString uncabled = WriteTestFile(dir, "uncabled.Ini", Hall.left(Hall.indexOf("[Cabling]")));
    const struct {
        const char *name;
        QStringList arguments;
        QString outFile;
        int status;
        int sentences;
    } cases[] = {
        {"Missing", {"--reception", dir.filePath("missing.Ini")}, {}, 1, 1},
        {"BestWithoutCabling", {"--best-reception", uncabled}, {}, 1, 1},
        {"OutputLost", {"--reception", hall}, QStringLiteral("/dev/full"), 1, 1},
        {"TwoFiles", {"--reception", hall, hall}, {}, 2, 1},
        {"WithAnotherMode", {"--reception", hall, "--coverage", hall}, {}, 2, 1},
    };
    for (const auto &c : cases) {
        const RoomspanRun run = Reception(c.arguments, c.outFile);
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_TRUE(run.out.isEmpty()) << c.name;
        // Status 2 also gives a single line here, as neither usage case is expected to add a
        // second one.
        EXPECT_EQ(run.err.count('\n'), c.sentences) << c.name << ": " << run.err.toStdString();
    }
}
