#include "cabling/SwitchRule.h"

#include <cmath>
#include <limits>

namespace {

// M lives as a double between steps; each candidate is formed at extended precision.
void TakeLonger(double &reference, long double candidate)
{
    if (candidate > static_cast<long double>(reference))
        reference = static_cast<double>(candidate);
}

} // namespace

std::optional<std::int64_t> RoundSetting(long double x)
{
    if (std::isnan(x))
        return std::nullopt;
    // The rounding mode nothing in the suite changes: halves to even.
    const long double r = std::nearbyint(x);
    // 2^63 is exact in long double; anything at or above it does not fit.
    constexpr long double limit = 9223372036854775808.0L;
    if (r >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (r < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

SwitchRuleResult ComputeSwitchRule(const SwitchRuleInput &input)
{
    SwitchRuleResult result;
    const long double d = input.DelayPerMetre;
    const long double D = input.MasterToSlave;
    if (input.TwoTransmitters && d == 0) {
        result.Status = SwitchRuleStatus::DelayIsZero;
        return result;
    }

    // Every pass that decides M ends before the first setting is formed.
    double M = 0;
    for (long double L : input.MasterCables)
        TakeLonger(M, L);
    if (input.TwoTransmitters) {
        for (long double L : input.SlaveCables)
            TakeLonger(M, (L + D) + SwitchStepNs / d);
    }

    const long double reference = M;
    result.Master.resize(input.MasterCables.size());
    for (std::size_t n = 0; n < input.MasterCables.size(); ++n) {
        const long double L = input.MasterCables[n];
        if (L > 0)
            result.Master[n] = RoundSetting(d * (reference - L) / SwitchStepNs);
    }
    if (input.TwoTransmitters) {
        result.Slave.resize(input.SlaveCables.size());
        for (std::size_t n = 0; n < input.SlaveCables.size(); ++n) {
            const long double L = input.SlaveCables[n];
            if (L > 0)
                result.Slave[n] = RoundSetting(d * (((reference - L) - D) - SwitchStepNs / d) / SwitchStepNs);
        }
    }
    result.Reference = M;
    return result;
}

RuleSettings OneTransmitterSettings(long double delayPerMetre, const std::vector<double> &cables)
{
    SwitchRuleInput input;
    input.DelayPerMetre = delayPerMetre;
    input.MasterCables.assign(cables.begin(), cables.end());
    return ComputeSwitchRule(input).Master;
}
