/*
 * Builds the reception model's input from the room's state. Cable lengths under a plan and the
 * switch settings become one offset per radiator, which goes into the model's room together with
 * the carriers and the ambient factor. The overloads without a plan pass the room's own plan on,
 * or null when it has no cabling, so each task has one body. The search's input is made from the
 * same pieces, so its lengths and settings agree with those of the map.
 */
#include "room/ReceptionInput.h"

#include "cabling/BestSettings.h"
#include "reception/LineOfSight.h"
#include "room/CablingInput.h"

ReceptionSettings RoomReceptionSettings(const RoomState &room)
{
    return room.Reception.value_or(ReceptionSettings{});
}

RuleSettings SettingsInUse(const RoomState &room, const CablingPlan *plan)
{
    // One empty entry per radiator, so a caller may index the result by radiator even without a
    // plan.
    RuleSettings settings(room.RadiatorList.size());
    if (!plan)
        return settings;
    const std::vector<double> metres = CableMetres(RadiatorCables(room, *plan));
    const RuleSettings rule = OneTransmitterSettings(plan->DelayPerMeter, metres);
    for (std::size_t n = 0; n < settings.size(); ++n) {
        const auto chosen = CablingEntryAt(*plan, n).Switch;
        // A chosen switch wins over the one by cable, even when it is 0, because the test is for
        // presence. The rule's list may be shorter than the radiator list, hence the bound on n.
        settings[n] = chosen ? std::optional<std::int64_t>(*chosen) : (n < rule.size() ? rule[n] : std::nullopt);
    }
    return settings;
}

RuleSettings SettingsInUse(const RoomState &room)
{
    return SettingsInUse(room, room.Cabling ? &*room.Cabling : nullptr);
}

ReceptionRoom MakeRoomReception(const RoomState &room, const CablingPlan *plan, const RuleSettings &settings)
{
    // Stays empty without a plan; the settings passed in then have no effect.
    std::vector<double> offsets;
    if (plan) {
        const std::vector<double> metres = CableMetres(RadiatorCables(room, *plan));
        offsets = ReceptionOffsets(plan->DelayPerMeter, metres, settings);
    }
    ReceptionRoom out = MakeReceptionRoom(room.RadiatorList, room.Channels, room.RoomLength, room.RoomWidth, offsets,
                                          RoomReceptionSettings(room));
    // The venue's obstacles cast their shadows on every figure made from here.
    if (room.Venue) {
        out.Sight = MakeObstacleSight(*room.Venue);
        // Fewer than three corners enclose no area; the floor then stays as MakeReceptionRoom left
        // it.
        if (room.Venue->Outline.size() >= 3)
            out.Floor = room.Venue->Outline;
    }
    return out;
}

ReceptionRoom MakeRoomReception(const RoomState &room, const RuleSettings &settings)
{
    return MakeRoomReception(room, room.Cabling ? &*room.Cabling : nullptr, settings);
}

ReceptionRoom MakeRoomReception(const RoomState &room)
{
    return MakeRoomReception(room, SettingsInUse(room));
}

BestReceptionInput MakeBestReceptionInput(const RoomState &room, const CablingPlan &plan)
{
    BestReceptionInput input;
    input.Room = MakeRoomReception(room, &plan, SettingsInUse(room, &plan));
    input.DelayPerMetre = plan.DelayPerMeter;
    input.Cables = CableMetres(RadiatorCables(room, plan));
    const RuleSettings rule = OneTransmitterSettings(plan.DelayPerMeter, input.Cables);
    input.Starts.push_back(rule);
    // The second start comes from the delay geometry and is given the settings by cable as well.
    input.Starts.push_back(
        BestSettings(PrepareDelayGeometry(MakeDelayRoom(room)), plan.DelayPerMeter, input.Cables, rule));
    return input;
}

BestReceptionInput MakeBestReceptionInput(const RoomState &room)
{
    if (room.Cabling)
        return MakeBestReceptionInput(room, *room.Cabling);
    // Only the room is filled in here: Starts stays empty, and the cables and the delay keep their
    // initial values.
    BestReceptionInput input;
    input.Room = MakeRoomReception(room);
    return input;
}
