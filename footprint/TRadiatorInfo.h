#pragma once
// One radiator placement, as both footprint tools keep it in their RadiatorList.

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

// Records are owned one by one so that a setup row can keep a stable pointer
// to its radiator while others are added or removed.
using TRadiatorList = std::vector<std::unique_ptr<TRadiatorInfo>>;
