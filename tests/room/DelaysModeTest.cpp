/*
 * Runs the command line's delay report on project files written to a temporary folder and compares
 * the printed text, the messages and the exit status with values worked out by hand or by the same
 * computation called directly. The fixture holds the folder and the two output strings; every run
 * clears and refills the strings, so a test reads them before it runs again. Two project texts
 * serve as blocks to which the cases append a cabling section. One test also requires the window,
 * the dialog, the report's legend and the command line to refuse the same rooms.
 */
#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>

#include "cabling/OverlapBound.h"
#include "room/CablingDialog.h"
#include "room/CablingInput.h"
#include "room/CablingSchedule.h"
#include "room/DelayFigureCache.h"
#include "room/DelaysMode.h"
#include "room/DelaysView.h"
#include "room/ProjectFile.h"

namespace {

class DelaysMode : public ::testing::Test
{
protected:
    QString Write(const QByteArray &content) { return WriteTestFile(dir, QStringLiteral("room.Ini"), content); }

    // Returns the exit status, 0 when figures were printed and 1 on a refusal. Both strings are
    // cleared first, so what a test finds in them is from the latest run alone.
    int Run(const QString &file, bool best = false)
    {
        outText.clear();
        errText.clear();
        QTextStream out(&outText), err(&errText);
        return RunDelaysMode(file, best, out, err);
    }

    QTemporaryDir dir;
    QString outText, errText;
};

// Four radiators straight down from 6 m at the corners of a 40 x 30 m room:
// circles of 5.71 m that share no floor.
const QByteArray FourApart = "[Room]\nRoomLength=40\nRoomWidth=30\nChannels=4\nRadiatorCnt=4\n[Radiators]\n"
                             "RHeight1=6\nPosX1=5\nPosY1=5\nBeta1=90\nRHeight2=6\nPosX2=35\nPosY2=5\nBeta2=90\n"
                             "RHeight3=6\nPosX3=5\nPosY3=25\nBeta3=90\nRHeight4=6\nPosX4=35\nPosY4=25\nBeta4=90\n";

// Two such circles 4 m apart: over their lens the paths differ most at the
// lens's tips on the line through the radiators.
const QByteArray TwoOverlapping =
    "[Room]\nRoomLength=40\nRoomWidth=30\nChannels=4\nRadiatorCnt=2\n[Radiators]\n"
    "RHeight1=6\nPosX1=18\nPosY1=15\nBeta1=90\nRHeight2=6\nPosX2=22\nPosY2=15\nBeta2=90\n";

TEST_F(DelaysMode, PrintsLengthsAndSettingsOfEveryRadiator)
{
    // A switch step is 25 ns, so a setting is the cable's difference to the longest one, times the
    // delay per metre, over 25. In the first case that is 40 x 5 / 25 = 8 for radiator 2 and 62.5
    // x 5 / 25 = 12.5 for radiator 3, printed as 12. In the second, an empty Cable3 counts as not
    // typed: 5 + 25 + 6 + 2 = 38 m, and 384.8 steps become 385; radiator 4 is 0.5 m short, 0.2 of
    // a step, so 0.
    const struct {
        const char *name;
        QByteArray cabling;
        QString printed;
    } cases[] = {
        // The calculator's worked case: 100, 60, 37.5 and 80 m at 5 ns/m.
        {"TheCalculatorsSettings",
         "[Cabling]\nDelayPerMeter=5\nTransmitterX=0\nTransmitterY=0\nCable1=100\nCable2=60\nCable3=37.5\n"
         "Cable4=80\n",
         QStringLiteral("Radiator 1: cable 100.00 m, switch 0\n"
                        "Radiator 2: cable 60.00 m, switch 8\n"
                        "Radiator 3: cable 37.50 m, switch 12\n"
                        "Radiator 4: cable 80.00 m, switch 4\n"
                        "Worst delay difference: 0.0 ns\n"
                        "Above 50 ns: 0.00 % of the room\n")},
        // Radiator 2's cable: 35 + 5 along the plan, 6 up, 2 of slack;
        // against 1000 m at 10 ns/m it needs 381 steps (380.8).
        {"EstimatedAndBeyondTheSwitch",
         "[Cabling]\nDelayPerMeter=10\nMaxDelayDifference=37.5\nCable1=1000\nCable3=\nCable4=999.5\n",
         QStringLiteral("Radiator 1: cable 1000.00 m, switch 0\n"
                        "Radiator 2: cable 48.00 m (estimated), switch 381 (beyond the switch)\n"
                        "Radiator 3: cable 38.00 m (estimated), switch 385 (beyond the switch)\n"
                        "Radiator 4: cable 999.50 m, switch 0\n"
                        "Worst delay difference: 0.0 ns\n"
                        "Above 37.5 ns: 0.00 % of the room\n")},
    };
    // With no shared floor no point hears two radiators, so the difference is 0.0 ns whatever the
    // switches are; these cases are about the radiator lines.
    for (const auto &c : cases) {
        ASSERT_EQ(Run(Write(FourApart + c.cabling)), 0) << c.name << ": " << errText.toStdString();
        EXPECT_EQ(outText, c.printed) << c.name;
        EXPECT_TRUE(errText.isEmpty()) << c.name;
    }
}

TEST_F(DelaysMode, FiguresOfOverlappingRadiatorsWithAPointInEveryLocale)
{
    const double R = 8 * std::sqrt(1 - 0.49);
    // At a tip the plan distance is R = 5.71 m to one radiator and R - 4 = 1.71 m to the other,
    // both 6 m up: paths of 8.285 m and 6.240 m, 2.045 m apart, divided by the speed of light in
    // metres per nanosecond.
    const double worst = (std::sqrt(R * R + 36) - std::sqrt((R - 4) * (R - 4) + 36)) / 0.299792458; // 6.82 ns
    // The delay has a decimal comma and the limit a decimal point; the reader has to take both,
    // and the plan built below holds them as 4.5 and 2.5. Equal cables give switch 0 twice, so
    // only the paths through the air differ.
    const QByteArray cabling = "[Cabling]\nDelayPerMeter=4,5\nMaxDelayDifference=2.5\nCable1=50\nCable2=50\n";
    const QString file = Write(TwoOverlapping + cabling);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Kept aside so that the default locale is back before the ASSERT, which leaves the test on
    // failure and would hand a German default to the tests that follow.
    const int status = Run(file);
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(status, 0) << errText.toStdString();

    RoomState room;
    ASSERT_EQ(ReadProjectFile(file, room), ProjectReadResult::Ok);
    CablingPlan plan;
    plan.DelayPerMeter = 4.5;
    plan.MaxDelayDifference = 2.5;
    plan.Radiators = {{50, std::nullopt}, {50, std::nullopt}};
    const CablingFigures figures = ComputeCablingFigures(room, plan, SwitchChoice::Rule);
    // The limit of 2.5 ns lies below the worst 6.82 ns, so some floor exceeds it; a share above
    // 0.05 cannot print as 0.00 and hide a computation that found nothing.
    EXPECT_GT(figures.SharePercent, 0.05);
    EXPECT_EQ(outText, QStringLiteral("Radiator 1: cable 50.00 m, switch 0\n"
                                      "Radiator 2: cable 50.00 m, switch 0\n"
                                      "Worst delay difference: %1 ns\n"
                                      "Above 2.5 ns: %2 % of the room\n")
                           .arg(QString::number(worst, 'f', 1), QString::number(figures.SharePercent, 'f', 2)));
}

TEST_F(DelaysMode, BestSettingsDoNoWorseThanTheRule)
{
    // Different heights and cables: the rule balances the cables only.
    const QByteArray project = "[Room]\nRoomLength=20\nRoomWidth=15\nChannels=4\nRadiatorCnt=3\n[Radiators]\n"
                               "RHeight1=3\nPosX1=8\nPosY1=7\nBeta1=90\nRHeight2=9\nPosX2=9\nPosY2=7.5\nBeta2=90\n"
                               "RHeight3=6\nPosX3=10\nPosY3=8\nBeta3=70\nAlpha3=200\n"
                               "[Cabling]\nDelayPerMeter=3.5\nMaxDelayDifference=10\nCable1=20\nCable2=29.5\n";
    const QString file = Write(project);
    const auto worstOf = [](const QString &text) {
        // The text ends in a line end, so the last section is empty, the one before it is the
        // share, and the third from the end is the worst difference.
        const QString line = text.section(QLatin1Char('\n'), -3, -3);
        EXPECT_TRUE(line.startsWith(QStringLiteral("Worst delay difference: "))) << line.toStdString();
        // Split at blanks, "Worst delay difference: 8.5 ns" has its number in field 3, counted
        // from 0. A text that is no number would give 0, which is why the start of the line is
        // checked first.
        return line.section(QLatin1Char(' '), 3, 3).toDouble();
    };
    ASSERT_EQ(Run(file, false), 0);
    const double rule = worstOf(outText);
    ASSERT_EQ(Run(file, true), 0);
    const double best = worstOf(outText);
    EXPECT_LT(best, rule - 10); // 8.5 against 28.6 ns
    for (int n = 1; n <= 3; ++n) {
        const QString line = outText.section(QLatin1Char('\n'), n - 1, n - 1);
        EXPECT_TRUE(line.startsWith(QStringLiteral("Radiator %1: cable ").arg(n))) << line.toStdString();
        // A smaller difference bought with a setting the switch cannot take would not count as
        // better.
        EXPECT_FALSE(line.contains(QStringLiteral("beyond"))) << line.toStdString();
    }
}

TEST_F(DelaysMode, RefusesWhatItCannotComputeInOneSentence)
{
    // The delays 3.4 and 10.5 lie just outside the accepted range; its ends are valid, since other
    // tests here run with 3.5 and with 10. A missing delay and one that is no number get the same
    // sentence as one out of range.
    const struct {
        const char *name;
        QByteArray content;
        const char *says;
    } cases[] = {
        {"NoCablingSection", FourApart, "has no cabling"},
        {"DelayBelowTheRange", FourApart + "[Cabling]\nDelayPerMeter=3.4\n", "between 3.5 and 10"},
        {"DelayAboveTheRange", FourApart + "[Cabling]\nDelayPerMeter=10.5\n", "between 3.5 and 10"},
        {"NoDelay", FourApart + "[Cabling]\nCable1=20\n", "between 3.5 and 10"},
        {"DelayNotANumber", FourApart + "[Cabling]\nDelayPerMeter=NAN\n", "between 3.5 and 10"},
        {"NotAProject", "[Cabling]\nDelayPerMeter=5\n", "is not a room project"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Run(Write(c.content)), 1) << c.name;
        EXPECT_TRUE(outText.isEmpty()) << c.name;
        EXPECT_TRUE(errText.startsWith(QStringLiteral("roomspan: "))) << c.name;
        EXPECT_TRUE(errText.contains(QLatin1String(c.says))) << c.name << ": " << errText.toStdString();
        EXPECT_EQ(errText.count(QLatin1Char('\n')), 1) << c.name;
    }
    EXPECT_EQ(Run(dir.filePath(QStringLiteral("missing.Ini"))), 1);
    EXPECT_TRUE(errText.startsWith(QStringLiteral("roomspan: cannot read"))) << errText.toStdString();
    EXPECT_TRUE(outText.isEmpty());
}

// n radiators straight down from 6 m, all at one spot: n (n - 1) / 2 pairs.
QByteArray OnOneSpot(int n)
{
    QByteArray text =
        "[Room]\nRoomLength=40\nRoomWidth=30\nChannels=4\nRadiatorCnt=" + QByteArray::number(n) + "\n[Radiators]\n";
    for (int i = 1; i <= n; ++i) {
        const QByteArray k = QByteArray::number(i);
        text += "RHeight" + k + "=6\nPosX" + k + "=20\nPosY" + k + "=15\nBeta" + k + "=90\n";
    }
    // No cable is typed, so each length is an estimate, 20 + 15 + 6 + 2 = 43 m, far below the
    // length limit; a refusal of such a room comes from the crowding alone.
    return text + "[Cabling]\nDelayPerMeter=5\n";
}

TEST_F(DelaysMode, CrowdingCapCountsPairs)
{
    // 224 on one spot make 24,976 pairs, just within the cap; 225 make 25,200.
    for (const auto &[n, crowded] : {std::pair{224, false}, std::pair{225, true}}) {
        RoomState room;
        ASSERT_EQ(ReadProjectBytes(OnOneSpot(n), room), ProjectReadResult::Ok);
        EXPECT_EQ(TooCrowdedForDelays(MakeDelayRoom(room)), crowded) << n;
    }
}

// The window's figures, the Cabling dialog, the report's legend and both
// command-line modes decide alike whether a room gets delay figures.
TEST_F(DelaysMode, WindowReportAndCommandLineAgreeOnFiguresTheyCannotGive)
{
    // Three reasons stop the figures: too many pairs, a cable over 1e9 m, or a floor area that is
    // not finite. The table tries both sides of each: exactly 1e9 m passes and an estimate of
    // about 1e12 m does not; 1e150 x 30 m is still a finite area, while 1e308 x 30 m overflows a
    // double.
    const struct {
        const char *name;
        QByteArray content;
        bool crowded;
        std::optional<std::size_t> tooLong; // the radiator whose cable is too long
        const char *says;                   // what the command line says; nothing when it prints figures
        bool areaTooLarge = false;          // the room's floor area overflows, as for the coverage
    } cases[] = {
        {"TwoOverlapping", TwoOverlapping + "[Cabling]\nDelayPerMeter=5\n", false, std::nullopt, nullptr},
        {"JustBeyondTheCap", OnOneSpot(225), true, std::nullopt, "too many for the delay figures"},
        {"AThousandOnOneSpot", OnOneSpot(1000), true, std::nullopt, "too many for the delay figures"},
        // d L would be infinite and count as no signal: "0.0 ns".
        {"InfiniteDelay", TwoOverlapping + "[Cabling]\nDelayPerMeter=5\nCable1=1e308\n", false, 0,
         "the cable of radiator 1 is longer than 1000000000 m"},
        {"HugeDelay", TwoOverlapping + "[Cabling]\nDelayPerMeter=5\nCable2=1e300\nSwitch1=4\n", false, 1,
         "the cable of radiator 2 is longer than 1000000000 m"},
        {"HugeEstimate", TwoOverlapping + "[Cabling]\nDelayPerMeter=5\nTransmitterX=-1e12\n", false, 0,
         "the cable of radiator 1 is longer than 1000000000 m"},
        {"LongestCableAllowed", TwoOverlapping + "[Cabling]\nDelayPerMeter=5\nCable1=1e9\n", false, std::nullopt,
         nullptr},
        // An infinite side left no floor to measure: "0.0 ns"; an area that
        // overflows made the share "0.00 % of the room".
        {"InfiniteLength",
         QByteArray(TwoOverlapping).replace("RoomLength=40", "RoomLength=INF") + "[Cabling]\nDelayPerMeter=5\n", false,
         std::nullopt, "cannot be computed: its area (RoomLength inf m times RoomWidth 30 m) is too large", true},
        {"AreaOverflows",
         QByteArray(TwoOverlapping).replace("RoomLength=40", "RoomLength=1e308") + "[Cabling]\nDelayPerMeter=5\n",
         false, std::nullopt, "cannot be computed: its area (RoomLength 1e+308 m times RoomWidth 30 m) is too large",
         true},
        {"HugeButFinite",
         QByteArray(TwoOverlapping).replace("RoomLength=40", "RoomLength=1e150") + "[Cabling]\nDelayPerMeter=5\n",
         false, std::nullopt, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Write(c.content);
        RoomState room;
        ASSERT_EQ(ReadProjectFile(file, room), ProjectReadResult::Ok);
        ASSERT_TRUE(room.Cabling);
        // tooLong is tested for holding a value, not for the value itself: index 0, which the
        // message calls radiator 1, still means a refusal.
        const bool refused = c.crowded || c.tooLong || c.areaTooLarge;

        EXPECT_EQ(TooCrowdedForDelays(MakeDelayRoom(room)), c.crowded);
        DelayFigureCache cache;
        const WindowDelayFigures &window = cache.Figures(room, *room.Cabling);
        EXPECT_EQ(window.TooCrowded, c.crowded);
        EXPECT_EQ(window.TooLongCable, c.tooLong);
        EXPECT_EQ(window.AreaTooLarge, c.areaTooLarge);
        EXPECT_EQ(cache.Best(room, *room.Cabling).has_value(), !refused);
        EXPECT_EQ(DelaysFigureText(room, cache).startsWith(QStringLiteral("Worst delay difference: ")), !refused)
            << DelaysFigureText(room, cache).toStdString();
        EXPECT_EQ(CablingFiguresText(room, cache).startsWith(QStringLiteral("Worst delay difference: ")), !refused);
        EXPECT_EQ(DelayLegendText(*room.Cabling, window).startsWith(QStringLiteral("No delay map: ")), refused);
        // No hatch from offsets that are no figure.
        if (c.tooLong) {
            EXPECT_TRUE(window.Offsets.empty());
            // No rule, whose steps would saturate; a typed setting stays what it is.
            for (std::size_t n = 0; n < window.Settings.size(); ++n) {
                EXPECT_FALSE(window.Rule[n].has_value()) << n;
                const auto typed = CablingEntryAt(*room.Cabling, n).Switch;
                EXPECT_EQ(window.Settings[n], typed ? std::optional<std::int64_t>(*typed) : std::nullopt) << n;
            }
        }

        const CablingFigures rule = ComputeCablingFigures(room, *room.Cabling, SwitchChoice::Rule);
        EXPECT_EQ(rule.TooCrowded, c.crowded);
        EXPECT_EQ(rule.TooLongCable, c.tooLong);
        EXPECT_EQ(rule.AreaTooLarge, c.areaTooLarge);
        for (const bool best : {false, true}) {
            SCOPED_TRACE(best ? "best" : "rule");
            // The status must be the same with the rule and with the best settings, as the reasons
            // for a refusal lie in the room and its cables and not in the choice of switches.
            EXPECT_EQ(Run(file, best), refused ? 1 : 0) << errText.toStdString();
            if (refused) {
                EXPECT_TRUE(outText.isEmpty()) << outText.toStdString();
                // says is null in the cases that print figures, so it may be read in this branch
                // only.
                EXPECT_TRUE(errText.contains(QLatin1String(c.says))) << errText.toStdString();
                EXPECT_EQ(errText.count(QLatin1Char('\n')), 1);
            } else {
                EXPECT_TRUE(outText.contains(QStringLiteral("\nWorst delay difference: "))) << outText.toStdString();
            }
        }
    }
}

TEST_F(DelaysMode, ARadiatorWithoutALengthGetsNoSetting)
{
    // Radiator 1 has no typed cable and a position that is no number, so its length cannot be
    // estimated either. That is no refusal: the run ends with 0, and radiator 2, the longest of
    // the known cables, still gets switch 0.
    const QString file =
        Write("[Room]\nRoomLength=40\nRoomWidth=30\nRadiatorCnt=2\n[Radiators]\nPosX1=NAN\nPosX2=5\nRHeight2=6\n"
              "[Cabling]\nDelayPerMeter=5\nCable2=10\n");
    ASSERT_EQ(Run(file), 0);
    EXPECT_TRUE(outText.startsWith(QStringLiteral("Radiator 1: cable unknown, switch none\n"
                                                  "Radiator 2: cable 10.00 m, switch 0\n")))
        << outText.toStdString();
}

} // namespace
