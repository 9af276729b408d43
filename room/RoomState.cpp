/*
 * Makes the room at start-up: RoomState's own defaults supply size and channels, and only the
 * radiators are added here.
 */
#include "room/RoomState.h"

#include <numbers>

std::unique_ptr<TRadiatorInfo> MakeDefaultRadiator(double posY)
{
    auto radiator = std::make_unique<TRadiatorInfo>();
    radiator->RType = 1;
    radiator->RHeight = 6;
    radiator->PosX = 0;
    radiator->PosY = posY;
    radiator->Alpha = 0;
    // Beta is in radians: 30 degrees become about 0.5236.
    radiator->Beta = 30 * std::numbers::pi / 180;
    return radiator;
}

RoomState MakeStartupRoomState()
{
    RoomState room;
    for (const double posY : {10.0, 12.0, 14.0, 16.0, 18.0})
        room.RadiatorList.push_back(MakeDefaultRadiator(posY));
    return room;
}
