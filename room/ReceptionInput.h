#pragma once
// The room as the reception model takes it: its radiators and carriers, and
// per radiator the offset its cable and switch give. A room without cabling
// has every offset 0 (equal cables, switches 0); a cabled room uses each
// radiator's typed or estimated cable and the setting in use (a chosen one,
// else the one by cable).

#include <vector>

#include "cabling/CableEstimate.h"
#include "cabling/SwitchRule.h"
#include "reception/BestReception.h"
#include "reception/ReceptionRoom.h"
#include "room/RoomState.h"

// The room's reception settings, defaults where it has none.
ReceptionSettings RoomReceptionSettings(const RoomState &room);

// The switch settings in use: per radiator its chosen setting, else the one
// by cable; all empty for a room without cabling.
RuleSettings SettingsInUse(const RoomState &room);

// With the settings in use.
ReceptionRoom MakeRoomReception(const RoomState &room);

// With other settings (one per radiator), for a cabled room; a room without
// cabling ignores them.
ReceptionRoom MakeRoomReception(const RoomState &room, const RuleSettings &settings);

// The search's input for a cabled room: its cables, and as starts the
// settings by cable and the settings of the least worst delay difference.
BestReceptionInput MakeBestReceptionInput(const RoomState &room);
