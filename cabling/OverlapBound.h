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
