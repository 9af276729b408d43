/*
 * Runs roomspan --seats on a hall with two radiators and three seats and checks the printed list
 * line by line, then checks three ways of failing. Coordinates are compared exactly, while margins
 * and the total are matched by form, except for the third seat, which must have no margin at all.
 * The failing runs use a project cut short, a missing file and an output that takes no data.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/programs/RoomspanRun.h"
#include "tests/support/TestFiles.h"

namespace {

// roomspan --seats, its standard output going to `outFile` when one is named.
RoomspanRun Seats(const QString &project, const QString &outFile = QString())
{
    // The limit is 60 seconds; a run that exceeds it is killed and fails the test in the shared
    // helper.
    return RunRoomspan({QStringLiteral("--seats"), project}, 60000, outFile);
}

// Two radiators on one wall and three seats, one with a decimal comma typed.
const QByteArray Hall = "[Room]\nRoomLength=30\nRoomWidth=20\nChannels=8\nRadiatorCnt=2\n[Radiators]\n"
                        "RHeight1=6\nPosX1=0\nPosY1=7\nAlpha1=0\nBeta1=30\n"
                        "RHeight2=6\nPosX2=0\nPosY2=13\nAlpha2=0\nBeta2=30\n"
                        "[Venue]\nSeatCnt=3\nSeat1X=5,25\nSeat1Y=10\nSeat1Label=Reihe 1 Platz 1\n"
                        "Seat2X=12\nSeat2Y=7\nSeat3X=29\nSeat3Y=19\nSeat3Facing=0\n";

} // namespace

TEST(SeatsProcess, PrintsEverySeatWithAPointInEveryLocale)
{
    QTemporaryDir dir;
    const RoomspanRun run = Seats(WriteTestFile(dir, "hall.ini", Hall));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    const QStringList lines = QString::fromUtf8(run.out).split('\n');
    // Three seats, the total and the empty piece after the final newline make 5; the indexing
    // below relies on it.
    ASSERT_EQ(lines.size(), 5) << run.out.toStdString();
    // The margin may be negative, so a seat below the threshold still has this form; carrier and
    // radiator must be 1 or 2, as the hall has two radiators.
    const QRegularExpression reached(QStringLiteral("^Seat (.+): X -?\\d+\\.\\d\\d m, Y -?\\d+\\.\\d\\d m, margin "
                                                    "-?\\d+\\.\\d dB, weakest carrier [12], radiator [12]$"));
    const auto first = reached.match(lines[0]);
    ASSERT_TRUE(first.hasMatch()) << lines[0].toStdString();
    // A typed label replaces the seat's number, spaces included; the second seat has none and is
    // called "Seat 2".
    EXPECT_EQ(first.captured(1), QStringLiteral("Reihe 1 Platz 1"));
    // The project holds 5,25 with a comma, so this covers both reading it and printing it with a
    // point.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("X 5.25 m, Y 10.00 m")));
    EXPECT_TRUE(reached.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Seat 2: ")));
    EXPECT_EQ(lines[2], QStringLiteral("Seat 3: X 29.00 m, Y 19.00 m, margin none"));
    // Any count from 0 to 3 passes, so this line holds the wording and the decimals, not the
    // result.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Seats received on all carriers: [0-3] of 3 \\(\\d+\\.\\d\\d %\\)$"))
                    .match(lines[3])
                    .hasMatch())
        << lines[3].toStdString();
    EXPECT_EQ(lines[4], QString());
}

TEST(SeatsProcess, FailuresSayOneSentenceAndExit1)
{
    QTemporaryDir dir;
    // Building the table writes the project files, so they exist before the first run.
    const struct {
        const char *name;
        QString project;
        QString outFile;
    } cases[] = {
        {"no seats", WriteTestFile(dir, "empty.ini", Hall.left(Hall.indexOf("[Venue]"))), {}},
        {"no such file", dir.filePath(QStringLiteral("missing.ini")), {}},
        {"lost output", WriteTestFile(dir, "hall.ini", Hall), QStringLiteral("/dev/full")},
    };
    for (const auto &c : cases) {
        const RoomspanRun run = Seats(c.project, c.outFile);
        EXPECT_EQ(run.status, 1) << c.name;
        // One newline means one sentence, so a usage hint on a second line would fail here.
        EXPECT_EQ(run.err.count('\n'), 1) << c.name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("roomspan: ")) << c.name;
    }
}
