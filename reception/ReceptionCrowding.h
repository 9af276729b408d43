#pragma once
// A bound on the work reception takes. Its figures grow with how many
// radiators light each part of the floor strongly; a room of thousands of
// radiators piled on one spot makes every point sum thousands. Counting the
// pairs of footprints whose boxes meet on the floor tells such a room apart
// before any figure is computed, as the delay figures do with their overlaps.

#include <cstddef>

#include "reception/ReceptionRoom.h"

// Above this many pairs a room gets no reception figures: "Reception: too
// many overlaps".
inline constexpr std::size_t MaxReceptionPairs = 25000;

// The pairs of sending radiators whose footprints' boxes meet on the floor,
// counted up to `cap` (then the result is cap).
std::size_t CountReceptionPairs(const ReceptionRoom &room, std::size_t cap);

inline bool ReceptionTooCrowded(const ReceptionRoom &room)
{
    return CountReceptionPairs(room, MaxReceptionPairs + 1) > MaxReceptionPairs;
}
