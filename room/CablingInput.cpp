/*
 * Turns a room and its cabling plan into the inputs of the delay computations and runs these in
 * order. ComputeCablingFigures leads: it forms the cables first, then the rule's settings, then
 * the geometry restricted to the floor that counts, and last the worst difference and the share
 * above the limit. A cable that is too long, an area that overflows or a crowded room ends it
 * early, with the matching field set and the later figures left at their defaults.
 */
#include "room/CablingInput.h"

#include <cmath>

#include "cabling/BestSettings.h"
#include "cabling/OverlapBound.h"
#include "footprint/FootprintEllipse.h"
#include "reception/LineOfSight.h"
#include "reception/ReceptionRoom.h"

#include <memory>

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

FigureFloor MakeFigureFloor(const RoomState &room)
{
    FigureFloor floor;
    if (!room.Venue)
        return floor;
    // Fewer than three points enclose no area, so such an outline is left out.
    if (room.Venue->Outline.size() >= 3)
        for (const VenuePoint &p : room.Venue->Outline)
            floor.Outline.push_back({p.X, p.Y});
    std::shared_ptr<const ObstacleSight> sight = MakeObstacleSight(*room.Venue);
    if (!sight)
        return floor;
    // Each radiator's view prepared once: the figures ask it at many points.
    struct Views {
        // Declared first and so destroyed last: the prepared views go before the radiators and the
        // sight they were made from.
        std::shared_ptr<const ObstacleSight> Sight;
        std::vector<ReceptionRadiator> Radiators;
        std::vector<std::unique_ptr<const ReceptionSight::Prepared>> Prepared;
    };
    auto views = std::make_shared<Views>();
    views->Sight = sight;
    views->Radiators =
        MakeReceptionRoom(room.RadiatorList, room.Channels, room.RoomLength, room.RoomWidth, {}, ReceptionSettings{})
            .Radiators;
    // Prepare gets references into Radiators, so that list is complete by now and must not change
    // afterwards. Where PrepareSightViews declines, Prepared stays empty and Sees asks the sight
    // directly.
    if (PrepareSightViews(sight.get(), views->Radiators.size()))
        for (const ReceptionRadiator &r : views->Radiators)
            views->Prepared.push_back(sight->Prepare(r));
    // The closure shares ownership of the views, which keeps them alive after this function
    // returns.
    floor.Sees = [views](std::size_t radiator, double x, double y) {
        if (radiator >= views->Radiators.size())
            return true;
        if (radiator < views->Prepared.size())
            return views->Prepared[radiator]->Sees(x, y);
        return views->Sight->Sees(views->Radiators[radiator], x, y);
    };
    return floor;
}

// A plan with fewer entries than the room has radiators still gives one cable per radiator,
// because CablingEntryAt supplies an empty entry past the end.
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

// The sides are tested first: an infinite side times a zero one is NaN, which would otherwise
// count as too large.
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
        // Best needs the geometry, which is not built here, so its settings stay empty, one entry
        // per radiator.
        figures.Settings = choice == SwitchChoice::Best ? RuleSettings(rule.size()) : rule;
        return figures;
    }
    DelayRoom delayRoom = MakeDelayRoom(room);
    const FigureFloor floor = MakeFigureFloor(room);
    // Must come before the geometry is prepared, which moves delayRoom away.
    if (TooCrowdedForDelays(delayRoom)) {
        figures.TooCrowded = true;
        figures.Settings = choice == SwitchChoice::Best ? RuleSettings(rule.size()) : rule;
        return figures;
    }
    const DelayGeometry geometry = RestrictDelayGeometry(PrepareDelayGeometry(std::move(delayRoom)), floor);
    figures.Settings = choice == SwitchChoice::Best ? BestSettings(geometry, d, metres, rule) : rule;
    const std::vector<double> offsets = SignalOffsets(d, metres, figures.Settings);
    figures.Worst = WorstDelayDifference(geometry, offsets);
    figures.SharePercent = ShareAboveLimit(geometry, offsets, plan.MaxDelayDifference, floor);
    return figures;
}
