#pragma once
// Four radiators on the long walls of a 30 x 20 m room, aimed across it, so
// that their footprints overlap in the middle.

#include <memory>
#include <numbers>

#include "room/RoomState.h"

inline RoomState OverlappingRoom()
{
    constexpr double Deg = std::numbers::pi / 180;
    RoomState room;
    room.RoomLength = 30;
    room.RoomWidth = 20;
    room.Channels = 4;
    const TRadiatorInfo radiators[] = {
        {1, 6, 10, 0, 90 * Deg, 30 * Deg},
        {1, 6, 20, 0, 90 * Deg, 30 * Deg},
        {1, 6, 10, 20, -90 * Deg, 30 * Deg},
        {1, 6, 20, 20, -90 * Deg, 30 * Deg},
    };
    for (const TRadiatorInfo &r : radiators)
        room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(r));
    return room;
}
