/*
 * Runs the plain and the best-for-reception commands on small project files and checks the return
 * code, the output text and the error text. Each test writes its file through Write, calls Run,
 * and then looks at outText and errText, which hold the last run alone. Most expected percentages
 * are not typed in: the test reads the same file back and takes it through MakeRoomReception,
 * ReceptionField and ComputeReceptionShares. Those checks show that a command agrees with these
 * functions, not that the functions themselves are right.
 */
#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include "reception/ReceptionShares.h"
#include "room/ProjectFile.h"
#include "room/ReceptionInput.h"
#include "room/ReceptionMode.h"

namespace {

class ReceptionMode : public ::testing::Test
{
protected:
    // The counter gives each call a new name (room1.Ini, room2.Ini), so a table can write all its
    // files before the first of them is run.
    QString Write(const QByteArray &content)
    {
        return WriteTestFile(dir, QStringLiteral("room%1.Ini").arg(++files), content);
    }

    int Run(const QString &file, bool best = false)
    {
        // A text stream appends to its string, so without clearing, a second Run in the same test
        // would see the first one's lines too.
        outText.clear();
        errText.clear();
        QTextStream out(&outText), err(&errText);
        return best ? RunBestReceptionMode(file, out, err) : RunReceptionMode(file, out, err);
    }

    QTemporaryDir dir;
    int files = 0;
    QString outText, errText;
};

// Two radiators 10 m apart on one wall, 6 m high, tilted 30 degrees, 8 channels.
const QByteArray OneWall = "[Room]\nRoomLength=60\nRoomWidth=60\nChannels=8\nRadiatorCnt=2\n[Radiators]\n"
                           "RHeight1=6\nPosX1=0\nPosY1=25\nAlpha1=0\nBeta1=30\n"
                           "RHeight2=6\nPosX2=0\nPosY2=35\nAlpha2=0\nBeta2=30\n";

TEST_F(ReceptionMode, PrintsEveryCarrierAndAllOfThem)
{
    // The typed carriers run from high to low, 8 before 4, so the output must keep the order of
    // the keys and not sort by frequency.
    const struct {
        const char *name;
        QByteArray extra;
        QStringList frequencies;
    } cases[] = {
        {"Defaults", "", {"3.00", "5.00"}},
        {"Typed", "[Reception]\nCarrier1=8\nCarrier2=4\n", {"8.00", "4.00"}},
        {"Cabled", "[Cabling]\nDelayPerMeter=5\nCable1=20\nCable2=32.5\nSwitch2=0\n", {"3.00", "5.00"}},
    };
    for (const auto &c : cases) {
        const QString file = Write(OneWall + c.extra);
        ASSERT_EQ(Run(file), 0) << c.name << ": " << errText.toStdString();
        EXPECT_TRUE(errText.isEmpty()) << c.name;
        // Three lines, each ended by a newline, split into four pieces, the last one empty. The
        // size is asserted first because the checks below index into the list.
        const QStringList lines = outText.split('\n');
        ASSERT_EQ(lines.size(), 4) << outText.toStdString();
        EXPECT_EQ(lines[3], QString());
        RoomState room;
        ASSERT_EQ(ReadProjectFile(file, room), ProjectReadResult::Ok);
        const ReceptionShares shares = ComputeReceptionShares(ReceptionField(MakeRoomReception(room)));
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(lines[k],
                      QStringLiteral("Carrier %1 (%2 MHz): %3 % of the room")
                          .arg(k + 1)
                          .arg(c.frequencies[k], QString::fromStdString(PercentText(shares.CarrierPercent[k]))))
                << c.name;
        EXPECT_EQ(lines[2], QStringLiteral("All carriers: %1 % of the room")
                                .arg(QString::fromStdString(PercentText(shares.AllPercent))))
            << c.name;
    }
    // The cable mismatch of the third case (62.5 ns, half a period of 8 MHz) shows.
    ASSERT_EQ(Run(Write(OneWall + "[Reception]\nCarrier1=8\nCarrier2=4\n[Cabling]\nDelayPerMeter=5\nCable1=20\n"
                                  "Cable2=32.5\nSwitch1=0\nSwitch2=0\n")),
              0);
    // A fixed figure, unlike those in the loop, which would follow a change in the calculation.
    // Digits after 7.3 are left open.
    EXPECT_TRUE(outText.startsWith(QStringLiteral("Carrier 1 (8.00 MHz): 7.3"))) << outText.toStdString();
}

TEST_F(ReceptionMode, RefusesWithOneSentence)
{
    // All 10000 radiators stand at the same point, (5, 15), with the same aim, so every one of
    // them overlaps all the others.
    QByteArray crowded = "[Room]\nRoomLength=40\nRoomWidth=30\nChannels=8\nRadiatorCnt=10000\n[Radiators]\n";
    for (int n = 1; n <= 10000; ++n)
        crowded += "PosX" + QByteArray::number(n) + "=5\nPosY" + QByteArray::number(n) + "=15\nBeta" +
                   QByteArray::number(n) + "=30\nAlpha" + QByteArray::number(n) + "=0\n";
    // A refusal returns 1, leaves the output empty and writes a single line to the error text. The
    // crowded file gets a cabling section for the best mode, so that the crowd and not the missing
    // cabling is the reason given.
    const struct {
        const char *name;
        QString file;
        bool best;
        const char *says;
    } cases[] = {
        {"Missing", dir.filePath(QStringLiteral("none.Ini")), false, "cannot read"},
        {"NotAProject", Write("[Other]\nKey=1\n"), false, "is not a room project"},
        {"Crowded", Write(crowded), false, "too many radiators lighting the same floor"},
        // The search's starting points must not be worked out for a pile first: that alone runs for minutes.
        {"CrowdedBest", Write(crowded + "[Cabling]\nDelayPerMeter=5\n"), true,
         "too many radiators lighting the same floor"},
        {"BestWithoutCabling", Write(OneWall), true, "has no cabling"},
        {"BadDelayPerMetre", Write(OneWall + "[Cabling]\nDelayPerMeter=50\n"), true, "between 3.5 and 10 ns"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Run(c.file, c.best), 1) << c.name;
        EXPECT_TRUE(outText.isEmpty()) << c.name;
        EXPECT_EQ(errText.count('\n'), 1) << c.name << ": " << errText.toStdString();
        EXPECT_TRUE(errText.startsWith(QStringLiteral("roomspan: "))) << c.name;
        EXPECT_TRUE(errText.contains(QLatin1String(c.says))) << c.name << ": " << errText.toStdString();
    }
}

TEST_F(ReceptionMode, BestPrintsSettingsThenTheirFigures)
{
    // Cable2 is there but empty, which must read as a length not given: the command then estimates
    // it and says so in its line.
    const QString file =
        Write(OneWall + "[Reception]\nCarrier1=8\nCarrier2=4\n[Cabling]\nDelayPerMeter=5\nCable1=20\nCable2=\n");
    ASSERT_EQ(Run(file, true), 0) << errText.toStdString();
    const QStringList lines = outText.split('\n');
    // Two radiator lines, two carrier lines, the line for all carriers and the empty piece after
    // the last newline make six.
    ASSERT_EQ(lines.size(), 6) << outText.toStdString();
    // The first 33 characters end just after the word switch, so the comparison leaves out the
    // setting, which the search chooses.
    EXPECT_EQ(lines[0].left(33), QStringLiteral("Radiator 1: cable 20.00 m, switch"));
    // 0 m along X, 35 m along Y, 6 m up and 2 m of slack.
    EXPECT_EQ(lines[1].left(45), QStringLiteral("Radiator 2: cable 43.00 m (estimated), switch"));
    // Anchored at the end of the line, so the number captured is the setting and not the
    // radiator's number or a cable length.
    const QRegularExpression setting(QStringLiteral("switch (\\d+)$"));
    RuleSettings settings;
    for (int n = 0; n < 2; ++n) {
        const auto match = setting.match(lines[n]);
        ASSERT_TRUE(match.hasMatch()) << lines[n].toStdString();
        settings.push_back(match.captured(1).toInt());
        // The pattern takes digits without a sign, so a setting cannot be negative here and the
        // upper bound is enough.
        EXPECT_LE(*settings.back(), 99);
    }
    RoomState room;
    ASSERT_EQ(ReadProjectFile(file, room), ProjectReadResult::Ok);
    // The printed settings are passed in place of those the room would give, so the percentage
    // printed must belong to the settings printed above it.
    const ReceptionShares best = ComputeReceptionShares(ReceptionField(MakeRoomReception(room, settings)));
    EXPECT_EQ(
        lines[4],
        QStringLiteral("All carriers: %1 % of the room").arg(QString::fromStdString(PercentText(best.AllPercent))));
    // The cables differ by 115 ns: settings 4 to 6 steps apart bring the
    // two nearest in phase; none of them, nor the settings by cable, does better.
    const ReceptionShares byCable = ComputeReceptionShares(ReceptionField(MakeRoomReception(room)));
    EXPECT_GE(best.AllPercent, byCable.AllPercent);
    // Radiator 1 has the shorter cable, 20 m against 43 m (23 m at 5 ns/m is the 115 ns), so it
    // takes the larger setting. The loop tries one step beyond each end of the range 4 to 6, and
    // the 0.05 lets a neighbour be ahead by a hair.
    for (int apart = 3; apart <= 7; ++apart) {
        const RuleSettings near{std::int64_t(apart), std::int64_t(0)};
        EXPECT_GE(best.AllPercent + 0.05,
                  ComputeReceptionShares(ReceptionField(MakeRoomReception(room, near))).AllPercent)
            << apart;
    }
}

} // namespace
