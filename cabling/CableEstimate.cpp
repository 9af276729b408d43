/*
 * Forms a radiator's cable length from a typed figure or from plan coordinates, and carries an
 * unknown length onwards as NaN instead of failing.
 */
#include "cabling/CableEstimate.h"

#include <cmath>
#include <limits>

CableLength CableFor(std::optional<double> typed, double radiatorX, double radiatorY, double height,
                     double transmitterX, double transmitterY)
{
    if (typed && std::isfinite(*typed) && *typed > 0)
        return {*typed, false};
    const double estimate =
        std::abs(radiatorX - transmitterX) + std::abs(radiatorY - transmitterY) + std::abs(height) + CableSlackMetres;
    // An infinite sum, from an infinite or overflowing coordinate, also becomes NaN, leaving
    // callers one mark for unknown.
    return {std::isfinite(estimate) ? estimate : std::numeric_limits<double>::quiet_NaN(), true};
}

std::vector<double> CableMetres(const std::vector<CableLength> &lengths)
{
    std::vector<double> metres;
    metres.reserve(lengths.size());
    for (const CableLength &length : lengths)
        metres.push_back(length.Metres);
    return metres;
}

std::optional<std::size_t> FirstTooLongCable(const std::vector<CableLength> &lengths)
{
    // NaN compares false here, so unknown lengths are passed over.
    for (std::size_t n = 0; n < lengths.size(); ++n)
        if (std::abs(lengths[n].Metres) > MaxCableMetres)
            return n;
    return std::nullopt;
}
