#pragma once
// The delay per metre a cable can have, in ns: the calculator's field keeps
// its value in this range, and a room's cabling outside it gets no delay
// figures.

inline constexpr double MinDelayPerMeter = 3.5;
inline constexpr double MaxDelayPerMeter = 10;

// False for NaN too.
constexpr bool DelayPerMeterInRange(double delayPerMeter)
{
    return delayPerMeter >= MinDelayPerMeter && delayPerMeter <= MaxDelayPerMeter;
}
