/*
 * Checks that a room's cabling survives the trip into the [Cabling] section of a project's ini
 * text and back, and that the rest of the project stays as it was. The tests write a CablingPlan
 * into a TIniFile, compare or parse its text, and read a plan for a given number of radiators from
 * it. Others cover missing or unusable values, the range of the delay per metre, and entries that
 * move as radiators are deleted and inserted. The default QLocale is shared by the whole process
 * and decides the decimal mark written, so a test that changes it must set it back.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

#include "room/CablingPlan.h"

namespace {

// A project written by an earlier roomspan, with a comment and a section of
// another program: all of it must survive a cabling write.
const QString Project = QStringLiteral("[Room]\nRoomLength=40\nRoomWidth=30\nChannels=4\nRadiatorCnt=3\n"
                                       "; placed by hand\n[Radiators]\nRType1=1\nPosX1=2\n[Other]\nKey=value\n");

CablingPlan SamplePlan()
{
    CablingPlan plan;
    plan.DelayPerMeter = 4.5;
    plan.TransmitterX = -1.25;
    plan.TransmitterY = 12;
    plan.MaxDelayDifference = 37.5;
    // One entry of each kind: cable and switch, switch alone, cable alone. The fractions used in
    // this plan are exact in binary, so plans can be compared with == after a trip through text.
    plan.Radiators = {{42.5, 3}, {std::nullopt, 120}, {17, std::nullopt}};
    return plan;
}

TEST(CablingPlan, AProjectWithoutTheSectionHasNoCabling)
{
    // The count of 3 radiators makes no plan by itself; without the section the result is empty.
    EXPECT_FALSE(ReadCablingPlan(TIniFile::FromText(Project), 3));
    EXPECT_FALSE(ReadCablingPlan(TIniFile::FromText(QString()), 0));
}

TEST(CablingPlan, WhatIsWrittenReadsBack)
{
    TIniFile ini = TIniFile::FromText(Project);
    ASSERT_TRUE(WriteCablingPlan(ini, SamplePlan()));
    // Parsed again from text, so that the test reads what a file would hold and not what the
    // object remembers.
    const auto read = ReadCablingPlan(TIniFile::FromText(ini.ToText()), 3);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, SamplePlan());
}

TEST(CablingPlan, WritingTouchesOnlyItsSection)
{
    TIniFile ini = TIniFile::FromText(Project);
    ASSERT_TRUE(WriteCablingPlan(ini, SamplePlan()));
    // The new section goes to the end. A radiator without a cable or switch still gets its key,
    // with nothing after the equals sign.
    EXPECT_EQ(ini.ToText(), Project + QStringLiteral("[Cabling]\nDelayPerMeter=4.5\nTransmitterX=-1.25\n"
                                                     "TransmitterY=12\nMaxDelayDifference=37.5\n"
                                                     "Cable1=42.5\nSwitch1=3\nCable2=\nSwitch2=120\n"
                                                     "Cable3=17\nSwitch3=\n"));

    // A second write updates the keys where they stand.
    CablingPlan changed = SamplePlan();
    changed.Radiators[1].CableLength = 8;
    // A value taken away must overwrite the old one. If the key were skipped, Switch1=3 would stay
    // in the file and come back on the next read.
    changed.Radiators[0].Switch.reset();
    ASSERT_TRUE(WriteCablingPlan(ini, changed));
    EXPECT_EQ(ini.ToText(), Project + QStringLiteral("[Cabling]\nDelayPerMeter=4.5\nTransmitterX=-1.25\n"
                                                     "TransmitterY=12\nMaxDelayDifference=37.5\n"
                                                     "Cable1=42.5\nSwitch1=\nCable2=8\nSwitch2=120\n"
                                                     "Cable3=17\nSwitch3=\n"));
}

TEST(CablingPlan, ValuesThatAreNotLengthsOrSettingsReadAsNone)
{
    // 0 is a switch setting but not a cable length. Length and setting are judged apart, so in
    // "Text" the cable is dropped while "$10", read as hexadecimal, still gives 16. 99999999999
    // does not fit into 32 bits and reads as none rather than as a number cut short.
    const struct {
        const char *name;
        const char *cable;
        const char *setting;
        std::optional<double> length;
        std::optional<std::int32_t> chosen;
    } cases[] = {
        {"Typed", "12.5", "7", 12.5, 7},
        {"Comma", "12,5", "0", 12.5, 0},
        {"Empty", "", "", std::nullopt, std::nullopt},
        {"Blank", "   ", " ", std::nullopt, std::nullopt},
        {"Zero", "0", "-1", std::nullopt, std::nullopt},
        {"Negative", "-3", "x", std::nullopt, std::nullopt},
        {"NotANumber", "NAN", "1.5", std::nullopt, std::nullopt},
        {"Infinite", "INF", "99999999999", std::nullopt, std::nullopt},
        {"Text", "long", "$10", std::nullopt, 16},
    };
    for (const auto &c : cases) {
        const QString text = QStringLiteral("[Cabling]\nDelayPerMeter=5\nCable1=%1\nSwitch1=%2\n")
                                 .arg(QLatin1String(c.cable), QLatin1String(c.setting));
        const auto plan = ReadCablingPlan(TIniFile::FromText(text), 1);
        ASSERT_TRUE(plan) << c.name;
        // Must hold before Radiators[0] is read below.
        ASSERT_EQ(plan->Radiators.size(), 1u) << c.name;
        EXPECT_EQ(plan->Radiators[0].CableLength, c.length) << c.name;
        EXPECT_EQ(plan->Radiators[0].Switch, c.chosen) << c.name;
    }
}

TEST(CablingPlan, MissingKeysOfTheSection)
{
    // The number of entries comes from the count passed in, not from the keys found: Cable2 alone
    // still gives three, the first and the last empty.
    const auto plan = ReadCablingPlan(TIniFile::FromText(QStringLiteral("[Cabling]\nCable2=30\n")), 3);
    ASSERT_TRUE(plan);
    // No delay is no number: the caller refuses it rather than guess one.
    EXPECT_TRUE(std::isnan(plan->DelayPerMeter));
    EXPECT_EQ(plan->TransmitterX, 0);
    EXPECT_EQ(plan->TransmitterY, 0);
    EXPECT_EQ(plan->MaxDelayDifference, 50);
    EXPECT_EQ(plan->Radiators, (std::vector<CablingEntry>{{}, {30, std::nullopt}, {}}));

    // A limit that is negative, not finite or not a number falls back to the same 50 as a missing
    // one.
    for (const char *limit : {"-5", "NAN", "INF", "x"}) {
        const auto read = ReadCablingPlan(
            TIniFile::FromText(QStringLiteral("[Cabling]\nMaxDelayDifference=%1\n").arg(QLatin1String(limit))), 0);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->MaxDelayDifference, 50) << limit;
    }
}

TEST(CablingPlan, DelayRangeOfTheCalculator)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both ends, 3.5 and 10, belong to the range, and NaN does not.
    const struct {
        double delay;
        bool inRange;
    } cases[] = {{3.5, true}, {5, true}, {10, true}, {3.49, false}, {10.01, false}, {0, false}, {nan, false}};
    for (const auto &c : cases)
        EXPECT_EQ(DelayPerMeterInRange(c.delay), c.inRange) << c.delay;
}

// The messages name the range with a point in every region, as the
// calculator's field shows it.
TEST(CablingPlan, DelayRangeTextsNameTheRangeInEveryRegion)
{
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(DelayRangeBetweenText(), QStringLiteral("between 3.5 and 10 ns")) << locale.name().toStdString();
        EXPECT_EQ(DelayRangeSpanText(), QStringLiteral("3.5..10 ns")) << locale.name().toStdString();
    }
    // Back to the C locale for the tests that follow in this process.
    QLocale::setDefault(QLocale::c());
}

TEST(CablingPlan, ARegionWithADecimalCommaWritesAndReadsIt)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TIniFile ini;
    // The results are kept and the locale is restored before anything is asserted: a failing
    // ASSERT leaves the test at once and would leave the German default behind. Reading back
    // happens under the German locale as well.
    const bool written = WriteCablingPlan(ini, SamplePlan());
    const QString text = ini.ToText();
    const auto read = ReadCablingPlan(TIniFile::FromText(text), 3);
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(written);
    EXPECT_TRUE(text.contains(QStringLiteral("DelayPerMeter=4,5")));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, SamplePlan());
}

// The entries follow their radiators through Delete, its undo and Insert.
TEST(CablingPlan, EntriesFollowTheirRadiators)
{
    const CablingEntry a{10, 1}, b{20, 2}, c{30, 3}, d{std::nullopt, 4};
    CablingPlan plan;
    plan.Radiators = {a, b, c, d};

    // Indexes here count from 0, so radiator 2 is entry 1. The entry is handed back so that undo
    // can put it in again.
    const CablingEntry taken = TakeCablingEntry(plan, 1); // delete radiator 2
    EXPECT_EQ(taken, b);
    EXPECT_EQ(plan.Radiators, (std::vector<CablingEntry>{a, c, d}));
    InsertCablingEntry(plan, 1, taken); // undo
    EXPECT_EQ(plan.Radiators, (std::vector<CablingEntry>{a, b, c, d}));

    EXPECT_EQ(TakeCablingEntry(plan, 3), d); // the last one
    InsertCablingEntry(plan, 0);             // a new first radiator
    EXPECT_EQ(plan.Radiators, (std::vector<CablingEntry>{{}, a, b, c}));

    // Beyond the entries held: radiators without entries.
    EXPECT_EQ(TakeCablingEntry(plan, 9), CablingEntry{});
    // Taking from beyond the end changes nothing, not even the size.
    EXPECT_EQ(plan.Radiators.size(), 4u);
    // Entries 0 to 3 are held, so inserting at 6 first fills 4 and 5 with empty ones; otherwise
    // the entry would land at 4 and belong to another radiator.
    InsertCablingEntry(plan, 6, d);
    EXPECT_EQ(plan.Radiators, (std::vector<CablingEntry>{{}, a, b, c, {}, {}, d}));
    EXPECT_EQ(CablingEntryAt(plan, 6), d);
    EXPECT_EQ(CablingEntryAt(plan, 7), CablingEntry{});

    // Renumbered in the file as they now stand.
    TIniFile ini;
    // The keys count from 1: entry 2 is b and becomes Cable3, entry 6 is d and becomes Switch7.
    ASSERT_TRUE(WriteCablingPlan(ini, plan));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Cabling"), QStringLiteral("Cable3"), QString()), QStringLiteral("20"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Cabling"), QStringLiteral("Switch7"), QString()), QStringLiteral("4"));
}

} // namespace
