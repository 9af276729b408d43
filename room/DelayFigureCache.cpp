/*
 * Keeps the last delay geometry and the last set of figures, and recomputes either when the flat
 * list of numbers it was made from differs from the stored list. Geometry looks at the room alone;
 * Figures calls it first and then compares the plan's numbers, so a changed switch reuses the
 * overlap pairs while a moved radiator renews both. Best draws on both results to search for
 * settings. The pointer and references handed out lead into the cache and hold until a call with
 * other inputs.
 */
#include "room/DelayFigureCache.h"

#include <cmath>
#include <cstring>

#include "cabling/BestSettings.h"
#include "cabling/OverlapBound.h"

namespace {

// Compared bit for bit, so that a NaN input also counts as unchanged.
bool SameInputs(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

std::vector<double> GeometryInputs(const RoomState &room)
{
    std::vector<double> inputs{double(room.Channels), room.RoomLength, room.RoomWidth};
    inputs.reserve(inputs.size() + 6 * room.RadiatorList.size());
    for (const auto &r : room.RadiatorList)
        inputs.insert(inputs.end(), {double(r->RType), r->RHeight, r->PosX, r->PosY, r->Alpha, r->Beta});
    // The outline and the obstacles decide the floor the figures count.
    if (room.Venue) {
        // The corner counts mark where one shape ends and the next begins, so that different
        // shapes do not flatten to the same list. A venue without corners still adds a 0 and so
        // differs from a room with no venue.
        inputs.push_back(double(room.Venue->Outline.size()));
        for (const VenuePoint &p : room.Venue->Outline)
            inputs.insert(inputs.end(), {p.X, p.Y});
        for (const Obstacle &o : room.Venue->Obstacles) {
            inputs.insert(inputs.end(), {double(o.Corners.size()), o.Bottom, o.Top});
            for (const VenuePoint &p : o.Corners)
                inputs.insert(inputs.end(), {p.X, p.Y});
        }
    }
    return inputs;
}

} // namespace

RuleSettings ChosenSettings(const CablingPlan &plan, const RuleSettings &rule)
{
    RuleSettings settings = rule;
    // A radiator for which the rule gives no setting stays without one here, even if the plan
    // holds a switch for it.
    for (std::size_t n = 0; n < settings.size(); ++n)
        if (const auto chosen = CablingEntryAt(plan, n).Switch; chosen && settings[n])
            settings[n] = *chosen;
    return settings;
}

QString WorstDelayText(double ns)
{
    return QStringLiteral("Worst delay difference: %1 ns").arg(QString::number(ns, 'f', 1));
}

const DelayGeometry *DelayFigureCache::Geometry(const RoomState &room)
{
    std::vector<double> inputs = GeometryInputs(room);
    // A crowded room has no geometry, so FCrowded has to count as an answer too; otherwise its
    // pairs would be counted again on each call.
    if (!SameInputs(inputs, FGeometryInputs) || (!FGeometry && !FCrowded)) {
        DelayRoom delayRoom = MakeDelayRoom(room);
        FCrowded = TooCrowdedForDelays(delayRoom);
        FGeometry.reset();
        FFloor = MakeFigureFloor(room);
        if (!FCrowded)
            FGeometry = RestrictDelayGeometry(PrepareDelayGeometry(std::move(delayRoom)), FFloor);
        FGeometryInputs = std::move(inputs);
        // Worst and share were taken from the old geometry, so they lapse with it even if the plan
        // is unchanged.
        FHaveFigures = false;
    }
    return FGeometry ? &*FGeometry : nullptr;
}

const WindowDelayFigures &DelayFigureCache::Figures(const RoomState &room, const CablingPlan &plan)
{
    // Must run before FHaveFigures is tested, since it clears that flag when the room has changed;
    // the list below holds no positions.
    const DelayGeometry *geometry = Geometry(room);
    std::vector<double> inputs{plan.DelayPerMeter, plan.TransmitterX, plan.TransmitterY, plan.MaxDelayDifference};
    inputs.reserve(inputs.size() + 2 * room.RadiatorList.size());
    for (std::size_t n = 0; n < room.RadiatorList.size(); ++n) {
        const CablingEntry entry = CablingEntryAt(plan, n);
        // -1 stands for "none typed", which keeps two places per radiator: two radiators give 4 +
        // 2 * 2 = 8 numbers.
        inputs.push_back(entry.CableLength.value_or(-1));
        inputs.push_back(entry.Switch ? double(*entry.Switch) : -1);
    }
    if (FHaveFigures && SameInputs(inputs, FFigureInputs))
        return FFigures;

    WindowDelayFigures f;
    f.Limit = plan.MaxDelayDifference;
    f.Cables = RadiatorCables(room, plan);
    f.TooCrowded = geometry == nullptr;
    f.DelayInRange = DelayPerMeterInRange(plan.DelayPerMeter);
    f.AreaTooLarge = DelayAreaTooLarge(room);
    if (f.DelayInRange) {
        const std::vector<double> metres = CableMetres(f.Cables);
        f.Rule = RoomRuleSettings(plan.DelayPerMeter, f.Cables);
        f.TooLongCable = FirstTooLongCable(f.Cables);
        f.Settings = ChosenSettings(plan, f.Rule);
        // No rule beside a cable too long: a typed setting is all there is.
        if (f.TooLongCable)
            for (std::size_t n = 0; n < f.Settings.size(); ++n)
                if (const auto chosen = CablingEntryAt(plan, n).Switch; chosen && !std::isnan(f.Cables[n].Metres))
                    f.Settings[n] = *chosen;
        if (!f.TooLongCable)
            f.Offsets = SignalOffsets(plan.DelayPerMeter, metres, f.Settings);
        if (geometry && !f.TooLongCable && !f.AreaTooLarge) {
            f.Worst = WorstDelayDifference(*geometry, f.Offsets);
            f.SharePercent = ShareAboveLimit(*geometry, f.Offsets, plan.MaxDelayDifference, FFloor);
        }
    }
    FFigures = std::move(f);
    FFigureInputs = std::move(inputs);
    FHaveFigures = true;
    return FFigures;
}

std::optional<RuleSettings> DelayFigureCache::Best(const RoomState &room, const CablingPlan &plan)
{
    const WindowDelayFigures &f = Figures(room, plan);
    // The room is the one Figures has just seen, so nothing is rebuilt here and f stays valid.
    const DelayGeometry *geometry = Geometry(room);
    if (!geometry || !f.DelayInRange || f.TooLongCable || f.AreaTooLarge)
        return std::nullopt;
    return BestSettings(*geometry, plan.DelayPerMeter, CableMetres(f.Cables), f.Rule);
}
