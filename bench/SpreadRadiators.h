#pragma once
// Radiators spread over a room with mixed heights, tilts and directions: the
// rooms the delay, cabling, coverage and reception benches time.

#include <memory>
#include <numbers>

#include "footprint/TRadiatorInfo.h"

inline TRadiatorInfo SpreadRadiator(int i, double length, double width)
{
    TRadiatorInfo r;
    r.RType = 1;
    r.RHeight = 4 + (i % 7);
    r.PosX = length * ((i * 37) % 101) / 100;
    r.PosY = width * ((i * 53) % 97) / 96;
    r.Alpha = (i * 29 % 360) * std::numbers::pi / 180;
    r.Beta = (15 + i * 13 % 75) * std::numbers::pi / 180;
    return r;
}

inline TRadiatorList SpreadRadiators(int count, double length, double width)
{
    TRadiatorList list;
    for (int i = 0; i < count; ++i)
        list.push_back(std::make_unique<TRadiatorInfo>(SpreadRadiator(i, length, width)));
    return list;
}
