#pragma once
// A radiator's cable length: the planner's figure when one is typed, else an
// estimate. The estimate runs along the plan's X and then its Y from the
// transmitter to the point below the radiator (cables follow walls and
// trays, not diagonals), up the mounting height, plus a fixed slack for the
// ends and the bends: |dx| + |dy| + height + 2 m.

#include <cstddef>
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

// Beyond this length a cable's delay (d L, up to 10 ns a metre) and the
// switch steps that balance it are no longer exact to the 0.01 ns the delay
// figures are, and far beyond it they overflow: 1e308 m makes an infinite
// delay, which would count as no signal at all.
inline constexpr double MaxCableMetres = 1e9;

// The first radiator whose cable is longer than MaxCableMetres; none when
// all are within it. A length that is no number is unknown, not too long.
std::optional<std::size_t> FirstTooLongCable(const std::vector<CableLength> &lengths);
