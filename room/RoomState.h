#pragma once
// The room that roomspan plans: its size, channel count and radiators, shared
// by the main window, the setup dialog and the plot.

#include "floorplan/FloorPlanSettings.h"
#include "footprint/TRadiatorInfo.h"
#include "reception/ReceptionRoom.h"
#include "reception/Venue.h"
#include "room/CablingPlan.h"
#include "room/ReportFields.h"

#include <cstdint>
#include <memory>
#include <optional>

struct RoomState {
    double RoomLength = 40; // metres along X
    double RoomWidth = 30;  // metres along Y
    double RoomHeight = 10; // highest mounting height the setup dialog allows
    std::int32_t Channels = 4;
    TRadiatorList RadiatorList; // position + 1 is the radiator's number
    bool ParamsSaved = true;    // nothing changed since start-up, Open or Save
    // How the room is cabled; none for a project without a "Cabling" section.
    std::optional<CablingPlan> Cabling;
    // The plan report's title block; none for a project without a "Report" section.
    std::optional<ReportFields> Report;
    // The floor plan under the room; none for a project without a "FloorPlan" section.
    std::optional<FloorPlanSettings> Plan;
    // Carrier frequencies and ambient factor; none for a project without a
    // "Reception" section (every value its default).
    std::optional<ReceptionSettings> Reception;
    // Outline, audience areas, seats and obstacles; none for a project
    // without a "Venue" section (the rectangle, no seats, nothing in the way).
    std::optional<::Venue> Venue;
};

// A radiator as the program makes it (start-up, Add): model 1, 6 m high, at
// X 0, aimed along +X and tilted 30 degrees down.
std::unique_ptr<TRadiatorInfo> MakeDefaultRadiator(double posY = 10);

// The room at start-up: 40 x 30 x 10 m, 4 channels, five default radiators at
// Y 10, 12, 14, 16 and 18 m.
RoomState MakeStartupRoomState();
