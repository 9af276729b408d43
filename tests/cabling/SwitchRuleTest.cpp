/*
 * Checks the switch settings that bring all signal paths to the delay of the longest one, in steps
 * of 25 ns. Each setting is (M - L) x d / 25 rounded to the nearest integer, halves to even, where
 * M is the reference length and a slave's L also includes D + 25 / d. The table runs through
 * ComputeSwitchRule, and its cases with one transmitter also through OneTransmitterSettings.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "cabling/SwitchRule.h"

namespace {

using Settings = std::vector<std::optional<std::int64_t>>;

// Expected settings stand in the order of the input cables; nullopt marks a cable that gets no
// setting because its length is not above zero.
struct RuleCase {
    const char *name;
    SwitchRuleInput input;
    double reference;
    Settings master, slave;
};

void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

SwitchRuleInput One(long double d, std::vector<long double> cables)
{
    SwitchRuleInput input;
    input.DelayPerMetre = d;
    input.MasterCables = std::move(cables);
    return input;
}

// With d = 5 and D = 50, a slave cable of 70 counts as 70 + 50 + 25 / 5 = 125. That beats a master
// cable of 100, which then needs (125 - 100) x 5 / 25 = 5 steps.
SwitchRuleInput Two(long double d, long double D, std::vector<long double> master, std::vector<long double> slave)
{
    SwitchRuleInput input = One(d, std::move(master));
    input.TwoTransmitters = true;
    input.MasterToSlave = D;
    input.SlaveCables = std::move(slave);
    return input;
}

class SwitchRuleTable : public ::testing::TestWithParam<RuleCase>
{
};

// The calculator's worked figures: delaymate and roomspan set the same switches.
TEST_P(SwitchRuleTable, SettingsOfTheWorkedCases)
{
    const RuleCase &c = GetParam();
    const SwitchRuleResult result = ComputeSwitchRule(c.input);
    ASSERT_EQ(result.Status, SwitchRuleStatus::Computed);
    EXPECT_DOUBLE_EQ(result.Reference, c.reference);
    EXPECT_EQ(result.Master, c.master);
    EXPECT_EQ(result.Slave, c.slave);
    if (!c.input.TwoTransmitters) {
        // Narrowing to double is harmless for these figures: 37.5 and 32.5 are exact in binary, so
        // the ties at 12.5 and 13.5 survive.
        const std::vector<double> cables(c.input.MasterCables.begin(), c.input.MasterCables.end());
        EXPECT_EQ(OneTransmitterSettings(c.input.DelayPerMetre, cables), c.master);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Figures, SwitchRuleTable,
    ::testing::Values(
        // 12.5 rounds to the even 12, 13.5 to the even 14.
        RuleCase{"OneTransmitter", One(5, {100, 60, 37.5L, 0, 80}), 100, {0, 8, 12, std::nullopt, 4}, {}},
        RuleCase{"HalfRoundsUpToEven", One(5, {100, 60, 32.5L, 80}), 100, {0, 8, 14, 4}, {}},
        // Every path comes to 625 ns: d x L + 25 per step (+ 25 + d x D for a slave).
        RuleCase{"TwoTransmitters", Two(5, 50, {100}, {30, 70, 0}), 125, {5}, {8, 0, std::nullopt}},
        // Without slave radiators the empty slave entries still make M = D + 25 / d.
        RuleCase{"NoSlaveRadiators", Two(5, 200, {100}, {0, 0}), 205, {21}, {std::nullopt, std::nullopt}},
        // 399.6 rounds to 400; no limit applies to long cables.
        RuleCase{"NoLimit", One(10, {1000, 1}), 1000, {0, 400}, {}},
        RuleCase{"DelayZeroOneTransmitter", One(0, {100, 30}), 100, {0, 0}, {}},
        RuleCase{"ZeroAndNegativeCables", One(5, {0, -20, 50}), 50, {std::nullopt, std::nullopt, 0}, {}},
        RuleCase{"NoCables", One(5, {}), 0, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SwitchRule, TwoTransmittersRefuseADelayOfZero)
{
    // The slave's share 25 / d has no value at d = 0, whereas one transmitter simply gets settings
    // of 0.
    const SwitchRuleResult result = ComputeSwitchRule(Two(0, 50, {100}, {30}));
    EXPECT_EQ(result.Status, SwitchRuleStatus::DelayIsZero);
    EXPECT_TRUE(result.Master.empty());
    EXPECT_TRUE(result.Slave.empty());
}

TEST(SwitchRule, LengthsThatAreNoNumberGetNoSetting)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN must not become the reference either: 40 does, and 20 gets (40 - 20) x 5 / 25 = 4.
    // The parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(OneTransmitterSettings(5, {nan, 40, 20}), (Settings{std::nullopt, 0, 4}));
}

} // namespace
