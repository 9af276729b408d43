#pragma once
// The delay difference at one point, straight from its definition: the
// reference the figures' integration over the overlap zones must agree with.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "cabling/DelayRoom.h"

// The spread of arrival times at (x, y) over the radiators covering it; none
// where fewer than two radiators with a signal cover it.
inline std::optional<double> DelayDifferenceAt(const DelayRoom &room, const std::vector<double> &offsets, double x,
                                               double y)
{
    double first = INFINITY, last = -INFINITY;
    int seen = 0;
    for (std::size_t n = 0; n < room.Radiators.size() && n < offsets.size(); ++n) {
        const DelayRadiator &r = room.Radiators[n];
        if (!std::isfinite(offsets[n]) || !r.Footprint || !Covers(*r.Footprint, x, y))
            continue;
        const double t = ArrivalTime(r, offsets[n], x, y);
        first = std::min(first, t);
        last = std::max(last, t);
        ++seen;
    }
    if (seen < 2)
        return std::nullopt;
    return last - first;
}
