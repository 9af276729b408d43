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

// The switch settings in use under a cabling plan: per radiator its chosen
// setting, else the one by cable; all empty without a plan.
RuleSettings SettingsInUse(const RoomState &room, const CablingPlan *plan);
RuleSettings SettingsInUse(const RoomState &room); // under the room's own plan

// The room under a cabling plan (none: every offset 0) with the settings
// given, one per radiator (a radiator without one sends nothing); plan and
// settings may be ones the room does not hold yet, as a dialog tries them.
ReceptionRoom MakeRoomReception(const RoomState &room, const CablingPlan *plan, const RuleSettings &settings);

// Under the room's own plan, with other settings.
ReceptionRoom MakeRoomReception(const RoomState &room, const RuleSettings &settings);

// Under the room's own plan with the settings in use.
ReceptionRoom MakeRoomReception(const RoomState &room);

// The search's input for a cabled room: its cables, and as starts the
// settings by cable and the settings of the least worst delay difference.
BestReceptionInput MakeBestReceptionInput(const RoomState &room, const CablingPlan &plan);
BestReceptionInput MakeBestReceptionInput(const RoomState &room); // its own plan; no starts without one
