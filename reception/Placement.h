#pragma once
// Suggested radiators: the fewest radiators from a set of candidate mounts
// such that every target point receives every carrier with a margin of at
// least M dB under the reception model (shadows and receivers' facing
// included), and among layouts of that count the least total cable. The
// search is greedy on the exact check, then a local search (drop one, two
// for one, swaps for less cable); a candidate's light is kept only at the
// targets it reaches, so adding or removing one touches only those. The
// finished layout is judged again with every radiator summed at every target
// (SeatVerdicts), with the settings "Best for reception" finds where they
// serve every target, else the settings the search ran with.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "cabling/SwitchRule.h"
#include "footprint/TRadiatorInfo.h"
#include "reception/ReceptionRoom.h"
#include "reception/Venue.h"

struct PlacementSegment {
    VenuePoint A, B;
};

// A truss or a balcony front: mounts every spacing along it, aimed to both sides.
struct PlacementMountLine {
    VenuePoint A, B;
    double Height = 3;
};

// A single mount, aimed every 45 degrees around.
struct PlacementMountPoint {
    double X = 0, Y = 0, Height = 3;
};

inline constexpr double DefaultPlacementMarginDb = 3;
inline constexpr double DefaultMinMountHeight = 2.5;

struct PlacementInput {
    double Length = 0, Width = 0; // the room's rectangle, metres
    double RoomHeight = 10;       // no mount above it
    ::Venue Venue;                // outline, areas, seats, obstacles
    int Channels = 4;
    std::int32_t RType = 1; // the offered model
    std::vector<double> CarriersMHz;
    double Ambient = DefaultAmbient;
    double MarginDb = DefaultPlacementMarginDb;
    double MinHeight = DefaultMinMountHeight;
    std::optional<double> MaxHeight; // none: RoomHeight
    double HeightStep = 1;           // heights from MinHeight up in these steps, MaxHeight last
    double MountSpacing = 1;         // along walls and mount lines
    double TargetSpacing = 0.5;      // grid of targets without seats
    // Horizontal aims relative to the wall's inward normal, and tilts below
    // the horizontal, degrees.
    std::vector<double> AnglesDeg{-30, 0, 30};
    std::vector<double> TiltsDeg{20, 35, 50};
    bool WallMounts = true;
    std::vector<PlacementSegment> Excluded; // no wall mount within 1 cm of these
    std::vector<PlacementMountLine> Lines;
    std::vector<PlacementMountPoint> Points;
    double TransmitterX = 0, TransmitterY = 0;
    double DelayPerMetre = 5;
    // Radiators the layout adds to (they stay, with their typed cables or estimates).
    std::vector<TRadiatorInfo> Kept;
    std::vector<std::optional<double>> KeptCables;
    double BoundSeconds = 5;  // the covering bound's time limit; 0: no bound (Bound 0)
    double SearchSeconds = 5; // the local moves stop improving after this long (0: never)
    double SeedSeconds = 0.5; // how long the search waits for the bound's own selection to start from
    unsigned Threads = 0;     // 0: as many as the program may use
};

struct PlacementTarget {
    double X = 0, Y = 0;
    std::optional<double> FacingDeg;
};

struct PlacementCandidate {
    TRadiatorInfo Radiator;
    double Cable = 0; // estimated from the transmitter, metres
};

// The venue's seats; without seats, the centres of a TargetSpacing grid in
// the audience areas; without areas, in the floor (outline or rectangle).
// Grid points inside an obstacle standing on the floor hold no listener.
std::vector<PlacementTarget> PlacementTargets(const PlacementInput &input);

// Wall mounts, mount lines and mount points at every height, aim and tilt.
std::vector<PlacementCandidate> PlacementCandidates(const PlacementInput &input);

// The level a target must reach on every carrier: A 10^(M / 10).
double PlacementThreshold(const PlacementInput &input);

// The switch settings the search runs with: each candidate balanced against
// the longest cable of all candidates and kept radiators (0..99).
std::int64_t PlacementSetting(const PlacementInput &input, double cable, double longestCable);

struct PlacementBound {
    int Bound = 0;       // no layout from the candidates serves the targets with fewer new radiators
    bool Proven = false; // the covering optimum itself; false: the best bound by the time limit
};

// The covering problem with every contribution added in phase:
// min Σ x_c subject to Σ_c min(s_ct, T) x_c >= T at every target t given,
// x binary, solved with CBC under the time limit. Kept radiators count as
// chosen. Targets that even all candidates in phase cannot serve are the
// caller's to leave out.
PlacementBound ComputePlacementBound(const PlacementInput &input, const std::vector<PlacementTarget> &targets,
                                     const std::vector<PlacementCandidate> &candidates);

struct PlacementProgress {
    double Done = 0;           // 0..1
    std::size_t BestCount = 0; // radiators of the best layout serving every target so far; 0: none yet
    std::optional<int> Bound;
};
// Returning false cancels: the result holds the best layout found by then.
using PlacementCallback = std::function<bool(const PlacementProgress &)>;

struct PlacementResult {
    std::vector<PlacementTarget> Targets;
    std::vector<std::size_t> Unreachable; // indices into Targets: no candidate layout serves them
    std::vector<TRadiatorInfo> Radiators; // the new radiators
    std::vector<double> Cables;           // their estimated cables, metres
    RuleSettings Settings;                // kept radiators first, then the new ones
    bool BestSettings = false;            // Settings are those "Best for reception" found
    bool Complete = false;                // every target but the unreachable ones passes
    bool Cancelled = false;
    PlacementBound Bound;
    double TotalCable = 0;   // of the new radiators
    std::size_t Failing = 0; // served targets the final check finds below the margin (0 when Complete)
};

PlacementResult SuggestPlacement(const PlacementInput &input, const PlacementCallback &callback = {});

// The reception room of a layout: kept and new radiators with the offsets
// their cables and settings give, the venue's obstacles as its sight.
ReceptionRoom PlacementReceptionRoom(const PlacementInput &input, const std::vector<TRadiatorInfo> &radiators,
                                     const std::vector<double> &cables, const RuleSettings &settings);
