#pragma once
// A radiator's cable length: the planner's figure when one is typed, else an
// estimate. The estimate runs along the plan's X and then its Y from the
// transmitter to the point below the radiator (cables follow walls and
// trays, not diagonals), up the mounting height, plus a fixed slack for the
// ends and the bends: |dx| + |dy| + height + 2 m.

#include <optional>
#include <vector>

inline constexpr double CableSlackMetres = 2;

struct CableLength {
    double Metres = 0;      // NaN when no length can be formed (a position that is not finite)
    bool Estimated = false; // no typed length: the estimate above
};

// A typed length counts when it is a finite number above 0; any other
// (missing, 0, negative, not finite) is replaced by the estimate.
CableLength CableFor(std::optional<double> typed, double radiatorX, double radiatorY, double height,
                     double transmitterX, double transmitterY);

// The metres of each length, for the switch rule and the arrival times.
std::vector<double> CableMetres(const std::vector<CableLength> &lengths);
