#include "room/CablingInput.h"

#include <cmath>

#include "cabling/BestSettings.h"
#include "cabling/OverlapBound.h"
#include "footprint/FootprintEllipse.h"

DelayRoom MakeDelayRoom(const RoomState &room)
{
    DelayRoom delays;
    delays.Length = room.RoomLength;
    delays.Width = room.RoomWidth;
    delays.Radiators.reserve(room.RadiatorList.size());
    for (const auto &r : room.RadiatorList)
        delays.Radiators.push_back({r->PosX, r->PosY, r->RHeight, FootprintEllipse(*r, room.Channels)});
    return delays;
}

std::vector<CableLength> RadiatorCables(const RoomState &room, const CablingPlan &plan)
{
    std::vector<CableLength> cables;
    cables.reserve(room.RadiatorList.size());
    for (std::size_t n = 0; n < room.RadiatorList.size(); ++n) {
        const TRadiatorInfo &r = *room.RadiatorList[n];
        cables.push_back(CableFor(CablingEntryAt(plan, n).CableLength, r.PosX, r.PosY, r.RHeight, plan.TransmitterX,
                                  plan.TransmitterY));
    }
    return cables;
}

RuleSettings RoomRuleSettings(double delayPerMeter, const std::vector<CableLength> &cables)
{
    if (!DelayPerMeterInRange(delayPerMeter) || FirstTooLongCable(cables))
        return RuleSettings(cables.size());
    return OneTransmitterSettings(delayPerMeter, CableMetres(cables));
}

bool DelayAreaTooLarge(const RoomState &room)
{
    // The test the coverage figure makes.
    return room.RoomLength > 0 && room.RoomWidth > 0 && !std::isfinite(room.RoomLength * room.RoomWidth);
}

CablingFigures ComputeCablingFigures(const RoomState &room, const CablingPlan &plan, SwitchChoice choice)
{
    CablingFigures figures;
    figures.Cables = RadiatorCables(room, plan);
    figures.TooLongCable = FirstTooLongCable(figures.Cables);
    if (figures.TooLongCable) {
        figures.Settings.resize(figures.Cables.size());
        return figures;
    }
    const std::vector<double> metres = CableMetres(figures.Cables);
    const double d = plan.DelayPerMeter;
    const RuleSettings rule = OneTransmitterSettings(d, metres);
    if (DelayAreaTooLarge(room)) {
        figures.AreaTooLarge = true;
        figures.Settings = choice == SwitchChoice::Best ? RuleSettings(rule.size()) : rule;
        return figures;
    }
    DelayRoom delayRoom = MakeDelayRoom(room);
    if (TooCrowdedForDelays(delayRoom)) {
        figures.TooCrowded = true;
        figures.Settings = choice == SwitchChoice::Best ? RuleSettings(rule.size()) : rule;
        return figures;
    }
    const DelayGeometry geometry = PrepareDelayGeometry(std::move(delayRoom));
    figures.Settings = choice == SwitchChoice::Best ? BestSettings(geometry, d, metres, rule) : rule;
    const std::vector<double> offsets = SignalOffsets(d, metres, figures.Settings);
    figures.Worst = WorstDelayDifference(geometry, offsets);
    figures.SharePercent = ShareAboveLimit(geometry, offsets, plan.MaxDelayDifference);
    return figures;
}
