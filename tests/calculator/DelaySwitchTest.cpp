#include "calculator/DelaySwitch.h"

#include <gtest/gtest.h>

#include <ostream>

#include <limits>
#include <vector>

namespace {

// One row of a grid: grid index 0..7 (StringGrid1..8), row 0..9, length.
struct Row {
    int grid;
    int row;
    long double length;
};

// An expected cell: nullopt for the empty text.
struct Cell {
    int grid;
    int row;
    std::optional<std::int64_t> setting;
};

struct DelayCase {
    const char *name;
    int mode;
    long double d;
    long double D;
    std::vector<Row> rows;
    double reference;
    std::vector<Cell> cells;
};

// The case's label, for test listings instead of the record's bytes.
void PrintTo(const DelayCase &c, std::ostream *os)
{
    *os << c.name;
}

DelaySwitchInput MakeInput(const DelayCase &c)
{
    DelaySwitchInput input;
    input.mode = c.mode;
    input.delayPerMetre = c.d;
    input.masterToSlave = c.D;
    for (const Row &r : c.rows)
        input.lengths[r.grid][r.row] = r.length;
    return input;
}

class DelaySwitchTable : public ::testing::TestWithParam<DelayCase>
{
};

TEST_P(DelaySwitchTable, SettingsOfTheWorkedCases)
{
    const DelayCase &c = GetParam();
    const DelaySwitchResult result = ComputeDelaySwitches(MakeInput(c));
    ASSERT_EQ(result.status, DelaySwitchStatus::Computed);
    EXPECT_DOUBLE_EQ(result.reference, c.reference);
    for (const Cell &cell : c.cells) {
        ASSERT_TRUE(result.settings[cell.grid].has_value()) << "grid " << cell.grid + 1;
        EXPECT_EQ((*result.settings[cell.grid])[cell.row], cell.setting)
            << "grid " << cell.grid + 1 << " row " << cell.row + 1;
    }
    // Rows that hold no radiator get the empty text in every grid in use.
    for (int g = 0; g < CableGridCount; ++g) {
        if (!result.settings[g])
            continue;
        for (int r = 0; r < CableRowCount; ++r) {
            bool listed = false;
            for (const Cell &cell : c.cells)
                listed = listed || (cell.grid == g && cell.row == r);
            if (!listed) {
                EXPECT_FALSE((*result.settings[g])[r].has_value()) << "grid " << g + 1 << " row " << r + 1;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Figures, DelaySwitchTable,
    ::testing::Values(
        // 12.5 rounds to the even 12; the empty fourth row gets no setting.
        DelayCase{"OneTransmitter",
                  OneTransmitter,
                  5,
                  0,
                  {{0, 0, 100}, {0, 1, 60}, {0, 2, 37.5L}, {1, 0, 80}},
                  100,
                  {{0, 0, 0}, {0, 1, 8}, {0, 2, 12}, {1, 0, 4}}},
        DelayCase{"HalfRoundsUpToEven",
                  OneTransmitter,
                  5,
                  0,
                  {{0, 0, 100}, {0, 1, 60}, {0, 2, 32.5L}, {1, 0, 80}},
                  100,
                  {{0, 0, 0}, {0, 1, 8}, {0, 2, 14}, {1, 0, 4}}},
        // Every path comes to 625 ns: d x L + 25 per step (+ 25 + d x D for a slave).
        DelayCase{"TwoTransmitters",
                  TwoTransmitters,
                  5,
                  50,
                  {{1, 0, 100}, {4, 0, 30}, {4, 1, 70}},
                  125,
                  {{1, 0, 5}, {4, 0, 8}, {4, 1, 0}}},
        // Without slave radiators the empty slave rows still make M = D + 25 / d.
        DelayCase{"NoSlaveRadiators", TwoTransmitters, 5, 200, {{1, 0, 100}}, 205, {{1, 0, 21}}},
        // 399.6 rounds to 400; no limit applies to long cables.
        DelayCase{"NoLimit", OneTransmitter, 10, 0, {{0, 0, 1000}, {3, 9, 1}}, 1000, {{0, 0, 0}, {3, 9, 400}}},
        DelayCase{
            "DelayZeroOneTransmitter", OneTransmitter, 0, 0, {{0, 0, 100}, {2, 4, 30}}, 100, {{0, 0, 0}, {2, 4, 0}}},
        DelayCase{"AllRowsEmpty", OneTransmitter, 5, 0, {}, 0, {}},
        // Zero and negative lengths hold no radiator, but a longer one still decides M.
        DelayCase{"ZeroAndNegativeRows", OneTransmitter, 5, 0, {{0, 0, 0}, {0, 1, -20}, {0, 2, 50}}, 50, {{0, 2, 0}}},
        // A grid-1 length is ignored with two transmitters.
        DelayCase{"GridOneNotInUse", TwoTransmitters, 5, 50, {{0, 0, 900}, {1, 0, 100}}, 100, {{1, 0, 0}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DelaySwitch, GridsInUseByMode)
{
    const struct {
        int mode;
        std::array<bool, CableGridCount> inUse;
    } cases[] = {
        {OneTransmitter, {true, true, true, true, false, false, false, false}},
        {TwoTransmitters, {false, true, true, true, true, true, true, true}},
    };
    for (const auto &c : cases) {
        DelaySwitchInput input;
        input.mode = c.mode;
        input.delayPerMetre = 5;
        const DelaySwitchResult result = ComputeDelaySwitches(input);
        for (int g = 0; g < CableGridCount; ++g)
            EXPECT_EQ(result.settings[g].has_value(), c.inUse[g]) << "mode " << c.mode << " grid " << g + 1;
    }
}

TEST(DelaySwitch, RefusesWhatItCannotCompute)
{
    DelaySwitchInput input;
    input.lengths[1][0] = 100;
    input.lengths[4][0] = 30;

    // 25 / d is undefined: nothing may be written.
    input.mode = TwoTransmitters;
    input.delayPerMetre = 0;
    input.masterToSlave = 50;
    DelaySwitchResult result = ComputeDelaySwitches(input);
    EXPECT_EQ(result.status, DelaySwitchStatus::DelayIsZero);
    for (const auto &settings : result.settings)
        EXPECT_FALSE(settings.has_value());

    input.mode = NoTransmitterMode;
    input.delayPerMetre = 5;
    result = ComputeDelaySwitches(input);
    EXPECT_EQ(result.status, DelaySwitchStatus::NoMode);
    for (const auto &settings : result.settings)
        EXPECT_FALSE(settings.has_value());
}

TEST(DelaySwitch, ReferenceIsHeldAsDouble)
{
    // M is stored as a double while L stays extended: 0.1 as a double lies
    // 5.55e-18 above 0.1L, and a large enough delay makes that gap a step.
    DelaySwitchInput input;
    input.delayPerMetre = 5e18L;
    input.lengths[0][0] = 0.1L;
    const DelaySwitchResult result = ComputeDelaySwitches(input);
    EXPECT_EQ(result.reference, 0.1);
    EXPECT_EQ((*result.settings[0])[0], 1);
}

TEST(DelaySwitch, RoundSettingTable)
{
    const struct {
        long double x;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {2.5L, 2},
        {3.5L, 4},
        {-2.5L, -2},
        {12.5L, 12},
        {399.6L, 400},
        {1e30L, std::numeric_limits<std::int64_t>::max()},
        {-1e30L, std::numeric_limits<std::int64_t>::min()},
        {std::numeric_limits<long double>::infinity(), std::numeric_limits<std::int64_t>::max()},
        {std::numeric_limits<long double>::quiet_NaN(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundSetting(c.x), c.expected) << static_cast<double>(c.x);
}

TEST(DelaySwitch, HugeLengthsSaturateInsteadOfOverflowing)
{
    // Pasted text can hold numbers beyond the double range; M then becomes
    // infinite and every setting the 64-bit maximum, never undefined behaviour.
    DelaySwitchInput input;
    input.delayPerMetre = 5;
    input.lengths[0][0] = 1e400L;
    input.lengths[0][1] = 10;
    const DelaySwitchResult result = ComputeDelaySwitches(input);
    EXPECT_EQ((*result.settings[0])[0], std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ((*result.settings[0])[1], std::numeric_limits<std::int64_t>::max());
}

} // namespace
