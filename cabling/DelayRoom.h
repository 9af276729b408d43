#pragma once
// When each radiator's signal reaches a point of the receiver plane. Radiator
// n sends what the transmitter feeds it after its cable (d ns per metre) and
// its delay switch (25 ns a step); the light then travels from the radiator,
// `Height` above the plane, to the point:
//   t_n(p) = d L_n + 25 s_n + |p - r_n| / c.
// A receiver that sees several radiators sees their signals spread over the
// largest minus the smallest t_n of the radiators whose footprints cover it.

#include <cstdint>
#include <optional>
#include <vector>

#include "cabling/FloorFootprint.h"
#include "cabling/SwitchRule.h"

inline constexpr double LightMetresPerNs = 0.299792458;

struct DelayRadiator {
    double X = 0, Y = 0;                     // metres on the plan
    double Height = 0;                       // metres above the receiver plane
    std::optional<FloorFootprint> Footprint; // none: it covers nothing
};

// The floor is 0..Length along X and 0..Width along Y.
struct DelayRoom {
    double Length = 0;
    double Width = 0;
    std::vector<DelayRadiator> Radiators;
};

// d L_n + 25 s_n of every radiator, in ns; NaN for a radiator without a
// cable length or a setting, which then takes part in no delay figure.
std::vector<double> SignalOffsets(double delayPerMetre, const std::vector<double> &cables,
                                  const RuleSettings &settings);

// |p - r| in metres.
double PathLength(const DelayRadiator &radiator, double x, double y);

// t_n(p) in ns.
double ArrivalTime(const DelayRadiator &radiator, double offsetNs, double x, double y);
