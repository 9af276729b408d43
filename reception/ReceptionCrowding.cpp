/*
 * Gives two capped estimates of how crowded a room is: one sweeps the footprints' boxes along x,
 * the other samples irradiance at the cell centres of a fixed grid. Both stop at the cap, so a
 * result equal to cap means "at least that many".
 */
#include "reception/ReceptionCrowding.h"

#include <algorithm>
#include <cmath>
#include <vector>

std::size_t CountReceptionPairs(const ReceptionRoom &room, std::size_t cap)
{
    struct Box {
        double XLo, XHi, YLo, YHi;
    };
    std::vector<Box> boxes;
    for (const ReceptionRadiator &r : room.Radiators) {
        // The negated comparison also leaves out a box whose limits are reversed or NaN.
        if (!r.Sends || !(r.BoxXLo <= r.BoxXHi))
            continue;
        const Box b{std::max(r.BoxXLo, 0.0), std::min(r.BoxXHi, room.Length), std::max(r.BoxYLo, 0.0),
                    std::min(r.BoxYHi, room.Width)};
        if (b.XLo <= b.XHi && b.YLo <= b.YHi)
            boxes.push_back(b);
    }
    // With the boxes sorted by left edge, the inner loop can stop at the first one that starts
    // beyond box i's right edge: for x ranges 0..4, 3..6 and 5..8, the first is compared with the
    // second only.
    std::sort(boxes.begin(), boxes.end(), [](const Box &l, const Box &r) { return l.XLo < r.XLo; });
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size() && boxes[j].XLo <= boxes[i].XHi; ++j) {
            if (boxes[j].YLo <= boxes[i].YHi && boxes[i].YLo <= boxes[j].YHi && ++pairs >= cap)
                return cap;
        }
    return pairs;
}

std::size_t MostRadiatorsAtAPoint(const ReceptionRoom &room, std::size_t cap)
{
    constexpr int Side = 32;
    if (!(room.Length > 0) || !(room.Width > 0) || !std::isfinite(room.Length * room.Width))
        return 0;
    std::size_t most = 0;
    const double faint = room.Ambient / 1000;
    for (int j = 0; j < Side; ++j)
        for (int i = 0; i < Side; ++i) {
            const double x = (i + 0.5) * room.Length / Side, y = (j + 0.5) * room.Width / Side;
            std::size_t count = 0;
            for (const ReceptionRadiator &r : room.Radiators)
                if (RelativeIrradiance(r, x, y) >= faint && ++count >= cap)
                    return cap;
            most = std::max(most, count);
        }
    return most;
}
