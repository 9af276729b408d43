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

// Radiators without a footprint (mounted too high) pile up unseen by the
// pairs: a point that more than this many radiators light with at least a
// thousandth of A sums them all, however far its verdict is from a limit.
inline constexpr std::size_t MaxRadiatorsAtAPoint = 500;

// The most radiators that give one point of a 32 x 32 grid over the floor
// at least A / 1000, counted up to `cap`.
std::size_t MostRadiatorsAtAPoint(const ReceptionRoom &room, std::size_t cap);

inline bool ReceptionTooCrowded(const ReceptionRoom &room)
{
    return CountReceptionPairs(room, MaxReceptionPairs + 1) > MaxReceptionPairs ||
           MostRadiatorsAtAPoint(room, MaxRadiatorsAtAPoint + 1) > MaxRadiatorsAtAPoint;
}
