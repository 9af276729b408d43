#pragma once
// A cheap bound on the work the delay figures of a room take: they grow with
// the pairs of footprints that share floor, which a room of thousands of
// radiators piled on one spot makes into millions. Counting the pairs whose
// bounding boxes meet tells such a room apart before any figure is computed.

#include <cstddef>

#include "cabling/DelayRoom.h"

// The pairs of footprints whose bounding boxes meet inside the room, counted
// up to `cap` (the count stops there: the result is then cap). Never fewer
// than the pairs that share floor.
std::size_t CountOverlapCandidates(const DelayRoom &room, std::size_t cap);

// Pairs beyond which a room gets no delay figures at all: at the cap they
// take a few seconds (3.5 s for 224 radiators piled on one spot, every pair
// overlapping whole). A room of 1,000 radiators spread over 200 x 200 m has
// about 9,000.
inline constexpr std::size_t MaxDelayPairs = 25000;

// Whether the room is too crowded for delay figures. The window, the report
// and the command line all ask this, so that they agree on every room.
bool TooCrowdedForDelays(const DelayRoom &room);
