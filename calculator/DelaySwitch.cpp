#include "calculator/DelaySwitch.h"

#include "platform/Rounding.h"

#include <cmath>
#include <limits>

namespace {

constexpr long double StepNs = 25.0L;

// M lives as a double between steps; each candidate is formed at extended precision.
void TakeLonger(double &reference, long double candidate)
{
    if (candidate > static_cast<long double>(reference))
        reference = static_cast<double>(candidate);
}

} // namespace

bool IsMasterGrid(int mode, int grid)
{
    if (mode == OneTransmitter)
        return grid >= 0 && grid < 4;
    if (mode == TwoTransmitters)
        return grid >= 1 && grid < 4;
    return false;
}

bool IsSlaveGrid(int mode, int grid)
{
    return mode == TwoTransmitters && grid >= 4 && grid < CableGridCount;
}

std::optional<std::int64_t> RoundSetting(long double x)
{
    if (std::isnan(x))
        return std::nullopt;
    const long double r = RoundHalfEven(x);
    // 2^63 is exact in long double; anything at or above it does not fit.
    constexpr long double limit = 9223372036854775808.0L;
    if (r >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (r < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

DelaySwitchResult ComputeDelaySwitches(const DelaySwitchInput &input)
{
    DelaySwitchResult result;
    const int mode = input.mode;
    if (mode != OneTransmitter && mode != TwoTransmitters)
        return result;
    const long double d = input.delayPerMetre;
    const long double D = input.masterToSlave;
    if (mode == TwoTransmitters && d == 0) {
        result.status = DelaySwitchStatus::DelayIsZero;
        return result;
    }

    // Every pass that decides M ends before the first setting is formed.
    double M = 0;
    for (int g = 0; g < CableGridCount; ++g) {
        if (IsMasterGrid(mode, g)) {
            for (long double L : input.lengths[g])
                TakeLonger(M, L);
        }
    }
    for (int g = 0; g < CableGridCount; ++g) {
        if (IsSlaveGrid(mode, g)) {
            // Empty slave rows count too (L = 0), so M is at least D + 25 / d.
            for (long double L : input.lengths[g])
                TakeLonger(M, (L + D) + StepNs / d);
        }
    }

    const long double reference = M;
    for (int g = 0; g < CableGridCount; ++g) {
        const bool master = IsMasterGrid(mode, g);
        const bool slave = IsSlaveGrid(mode, g);
        if (!master && !slave)
            continue;
        SwitchSettings settings;
        for (int r = 0; r < CableRowCount; ++r) {
            const long double L = input.lengths[g][r];
            if (!(L > 0))
                continue;
            if (master)
                settings[r] = RoundSetting(d * (reference - L) / StepNs);
            else
                settings[r] = RoundSetting(d * (((reference - L) - D) - StepNs / d) / StepNs);
        }
        result.settings[g] = settings;
    }
    result.reference = M;
    result.status = DelaySwitchStatus::Computed;
    return result;
}
