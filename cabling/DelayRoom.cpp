/*
 * Turns cable lengths and switch settings into one offset per radiator, and adds the light's
 * travel time to such an offset for the arrival time at a point.
 */
#include "cabling/DelayRoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::vector<double> SignalOffsets(double delayPerMetre, const std::vector<double> &cables, const RuleSettings &settings)
{
    std::vector<double> offsets(cables.size(), std::numeric_limits<double>::quiet_NaN());
    // The result is as long as cables; entries past the end of settings stay NaN.
    for (std::size_t n = 0; n < cables.size() && n < settings.size(); ++n) {
        if (settings[n])
            offsets[n] = delayPerMetre * cables[n] + double(SwitchStepNs) * double(*settings[n]);
    }
    return offsets;
}

double PathLength(const DelayRadiator &radiator, double x, double y)
{
    const double dx = x - radiator.X, dy = y - radiator.Y;
    return std::sqrt(dx * dx + dy * dy + radiator.Height * radiator.Height);
}

double ArrivalTime(const DelayRadiator &radiator, double offsetNs, double x, double y)
{
    // A NaN offset gives a NaN time; 3 m of path adds about 10 ns.
    return offsetNs + PathLength(radiator, x, y) / LightMetresPerNs;
}
