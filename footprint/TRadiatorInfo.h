#pragma once
// One radiator placement, as both footprint tools keep it in their RadiatorList.

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

struct TRadiatorInfo {
    std::int32_t RType = 1; // model index into ModelCoefficients
    double RHeight = 6;     // metres from the radiator down to the receiver plane
    double PosX = 0;        // metres along the plot's X axis
    double PosY = 0;        // metres along the plot's Y axis (up on the plot)
    double Alpha = 0;       // radians, compass direction counter-clockwise from +X
    double Beta = 0;        // radians, tilt below the horizontal
};

// Every field the same bit for bit: the record traces, draws and covers
// exactly as the other, so what was derived from one holds for the other. A
// NaN read from a file is the same record again; 0 and -0 are not.
constexpr bool SameRadiator(const TRadiatorInfo &a, const TRadiatorInfo &b)
{
    const auto same = [](double l, double r) {
        return std::bit_cast<std::uint64_t>(l) == std::bit_cast<std::uint64_t>(r);
    };
    return a.RType == b.RType && same(a.RHeight, b.RHeight) && same(a.PosX, b.PosX) && same(a.PosY, b.PosY) &&
           same(a.Alpha, b.Alpha) && same(a.Beta, b.Beta);
}

// Records are owned one by one so that a setup row can keep a stable pointer
// to its radiator while others are added or removed.
using TRadiatorList = std::vector<std::unique_ptr<TRadiatorInfo>>;
