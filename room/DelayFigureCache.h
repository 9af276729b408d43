#pragma once
// The delay figures of the room as it is now, for the window: the plot's
// hatch, the Delays figure and the Cabling dialog all ask for them on every
// paint or edit, so the overlap geometry is kept while the radiators stay
// where they are, and the figures while the cables and settings stay too.
// A room whose footprints pile up into more pairs than MaxPairs gets no
// figures (TooCrowded): that many pairs would hold the window for minutes.

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

#include "cabling/OverlapBound.h"
#include "room/CablingInput.h"

struct WindowDelayFigures {
    bool TooCrowded = false;   // more overlapping pairs than MaxPairs: no Worst, no share
    bool DelayInRange = true;  // DelayPerMeterInRange; else only Cables are set
    bool AreaTooLarge = false; // DelayAreaTooLarge: no Worst, no share
    // FirstTooLongCable: the rule's settings, but no Offsets (so no hatch), no Worst, no share.
    std::optional<std::size_t> TooLongCable;
    std::vector<CableLength> Cables; // per radiator
    RuleSettings Rule;               // the rule's settings
    RuleSettings Settings;           // those in use: the chosen one, the rule's where none is chosen
    std::vector<double> Offsets;     // d L + 25 s per radiator, ns
    WorstDelay Worst;
    double SharePercent = 0;
    double Limit = 50;
};

// The settings in use: each radiator's chosen one, the rule's where none is.
RuleSettings ChosenSettings(const CablingPlan &plan, const RuleSettings &rule);

// "Worst delay difference: 37.2 ns", '.' in every locale.
QString WorstDelayText(double ns);

class DelayFigureCache
{
public:
    // Pairs of footprints, counted by their bounding boxes, beyond which the
    // figures are not computed (TooCrowdedForDelays).
    static constexpr std::size_t MaxPairs = MaxDelayPairs;

    // The figures for the room and its plan; the geometry for the room.
    const WindowDelayFigures &Figures(const RoomState &room, const CablingPlan &plan);
    // Null when the room is too crowded.
    const DelayGeometry *Geometry(const RoomState &room);
    // The floor the last Geometry counts (the venue's outline and shadows).
    const FigureFloor &Floor() const { return FFloor; }
    // The best settings for the room and plan; none when too crowded, a
    // cable is too long or the delay per metre is out of range.
    std::optional<RuleSettings> Best(const RoomState &room, const CablingPlan &plan);

private:
    std::vector<double> FGeometryInputs;
    bool FCrowded = false;
    std::optional<DelayGeometry> FGeometry;
    FigureFloor FFloor; // of the geometry's room
    std::vector<double> FFigureInputs;
    bool FHaveFigures = false;
    WindowDelayFigures FFigures;
};
