#pragma once
// Where the room's footprints overlap, and how far apart two radiators' light
// paths can be over each overlap. The worst delay difference of a room splits
// into pairs: at any point it is the largest t_i - t_j over pairs covering the
// point, and over one pair's overlap t_i - t_j is a constant (the offsets)
// plus the path difference |p - r_i| - |p - r_j| over c. So the range of that
// path difference over each overlap decides every delay figure for every
// setting; it is found once per room.
//
// The overlap of two ellipses inside the room is convex; its column at X is
// one interval of Y, and along a line |p - r_i| - |p - r_j| has at most one
// turning point, so each column's extremes come in closed form. Over X they
// are found by branch and bound with a bound on the X slope, which makes the
// range exact to PathTolerance.

#include <cstdint>
#include <optional>
#include <vector>

#include "cabling/DelayRoom.h"

// Metres of path: 0.01 ns of light.
inline constexpr double PathTolerance = 0.015;

struct OverlapPair {
    std::uint32_t First = 0, Second = 0; // radiator indices, First < Second
    // Extremes of |p - r_First| - |p - r_Second| in metres over the overlap
    // inside the room, each reached at a point of it and no further than
    // PathTolerance from the exact extreme.
    double MinPath = 0, MaxPath = 0;
    double XLo = 0, XHi = 0; // the overlap's X extent
    double Tallest = 0;      // its tallest column, metres: the overlap's area is at most (XHi - XLo) * Tallest
};

struct DelayGeometry {
    DelayRoom Room;
    std::vector<OverlapPair> Pairs; // pairs whose footprints share floor of the room, by XLo
};

DelayGeometry PrepareDelayGeometry(DelayRoom room);

// The pair's shared floor in the column at x, clipped to the room; none
// where the column holds none of it.
std::optional<FloorSpan> OverlapColumn(const DelayRoom &room, const OverlapPair &pair, double x);
