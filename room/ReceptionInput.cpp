#include "room/ReceptionInput.h"

#include "cabling/BestSettings.h"
#include "room/CablingInput.h"

ReceptionSettings RoomReceptionSettings(const RoomState &room)
{
    return room.Reception.value_or(ReceptionSettings{});
}

RuleSettings SettingsInUse(const RoomState &room)
{
    RuleSettings settings(room.RadiatorList.size());
    if (!room.Cabling)
        return settings;
    const std::vector<double> metres = CableMetres(RadiatorCables(room, *room.Cabling));
    const RuleSettings rule = OneTransmitterSettings(room.Cabling->DelayPerMeter, metres);
    for (std::size_t n = 0; n < settings.size(); ++n) {
        const auto chosen = CablingEntryAt(*room.Cabling, n).Switch;
        settings[n] = chosen ? std::optional<std::int64_t>(*chosen) : (n < rule.size() ? rule[n] : std::nullopt);
    }
    return settings;
}

ReceptionRoom MakeRoomReception(const RoomState &room, const RuleSettings &settings)
{
    std::vector<double> offsets;
    if (room.Cabling) {
        const std::vector<double> metres = CableMetres(RadiatorCables(room, *room.Cabling));
        offsets = ReceptionOffsets(room.Cabling->DelayPerMeter, metres, settings);
    }
    return MakeReceptionRoom(room.RadiatorList, room.Channels, room.RoomLength, room.RoomWidth, offsets,
                             RoomReceptionSettings(room));
}

ReceptionRoom MakeRoomReception(const RoomState &room)
{
    return MakeRoomReception(room, SettingsInUse(room));
}

BestReceptionInput MakeBestReceptionInput(const RoomState &room)
{
    BestReceptionInput input;
    input.Room = MakeRoomReception(room);
    if (!room.Cabling)
        return input;
    const CablingPlan &plan = *room.Cabling;
    input.DelayPerMetre = plan.DelayPerMeter;
    input.Cables = CableMetres(RadiatorCables(room, plan));
    const RuleSettings rule = OneTransmitterSettings(plan.DelayPerMeter, input.Cables);
    input.Starts.push_back(rule);
    input.Starts.push_back(
        BestSettings(PrepareDelayGeometry(MakeDelayRoom(room)), plan.DelayPerMeter, input.Cables, rule));
    return input;
}
