#pragma once
// The room and its cabling plan as the delay computations (cabling/) take
// them: radiators with their footprints from the coverage geometry, and one
// cable length per radiator, typed or estimated; and the figures that come
// back for the rule's settings or the best ones.

#include <optional>
#include <vector>

#include "cabling/CableEstimate.h"
#include "cabling/DelayFigures.h"
#include "cabling/DelayRoom.h"
#include "cabling/FigureFloor.h"
#include "cabling/SwitchRule.h"
#include "room/CablingPlan.h"
#include "room/RoomState.h"

DelayRoom MakeDelayRoom(const RoomState &room);

// The floor the coverage and delay figures count: the venue's outline, and
// each radiator seen only where no obstacle hides it. Plain (the figures'
// unchanged path) without a venue, or with neither outline nor obstacles.
FigureFloor MakeFigureFloor(const RoomState &room);

// One per radiator of the room, in its order.
std::vector<CableLength> RadiatorCables(const RoomState &room, const CablingPlan &plan);

// The rule's settings for the cables; none at all where the delay per metre
// lies outside MinDelayPerMeter..MaxDelayPerMeter or a cable is too long
// (FirstTooLongCable): their steps would saturate into figures that mean
// nothing. The window's rows and figures and the command line take them here.
RuleSettings RoomRuleSettings(double delayPerMeter, const std::vector<CableLength> &cables);

enum class SwitchChoice { Rule, Best };

// A room whose floor area overflows (RoomLength=1e308, or an infinite
// side) has no delay figures, as it has no coverage figure.
bool DelayAreaTooLarge(const RoomState &room);

struct CablingFigures {
    // DelayAreaTooLarge: the rule's settings, no Worst, no share.
    bool AreaTooLarge = false;
    // TooCrowdedForDelays: no settings beyond the rule's, no Worst, no share.
    bool TooCrowded = false;
    // FirstTooLongCable: no settings, no Worst, no share.
    std::optional<std::size_t> TooLongCable;
    std::vector<CableLength> Cables; // per radiator
    RuleSettings Settings;           // per radiator; none where no cable length can be formed
    WorstDelay Worst;
    double SharePercent = 0; // of the room's floor above the plan's limit
};

// The plan's delay per metre must lie in MinDelayPerMeter..MaxDelayPerMeter.
CablingFigures ComputeCablingFigures(const RoomState &room, const CablingPlan &plan, SwitchChoice choice);
