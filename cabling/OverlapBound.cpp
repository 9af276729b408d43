#include "cabling/OverlapBound.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Box {
    double XLo, XHi, YLo, YHi;
};

// A box around the ellipse from its column form: the centre line -QB is
// linear in dx, so its extremes lie at the ends; the half height is at most
// sqrt of D's peak.
std::optional<Box> BoundingBox(const FloorFootprint &f, const DelayRoom &room)
{
    const double a = f.XStart - f.PosX, b = f.XEnd - f.PosX;
    const double peak = f.D2 < 0 ? f.D0 - f.D1 * f.D1 / (4 * f.D2)
                                 : std::max(f.D0 + f.D1 * a + f.D2 * a * a, f.D0 + f.D1 * b + f.D2 * b * b);
    const double half = std::sqrt(std::max(peak, 0.0));
    const double c1 = -(f.QB0 + f.QB1 * a), c2 = -(f.QB0 + f.QB1 * b);
    const double y1 = f.PosY + (std::min(c1, c2) - half) * f.InvQA;
    const double y2 = f.PosY + (std::max(c1, c2) + half) * f.InvQA;
    Box box{std::max(f.XStart, 0.0), std::min(f.XEnd, room.Length), std::max(std::min(y1, y2), 0.0),
            std::min(std::max(y1, y2), room.Width)};
    // NaN anywhere fails these and leaves the footprint out, as the figures do.
    if (!(box.XLo <= box.XHi) || !(box.YLo <= box.YHi))
        return std::nullopt;
    return box;
}

} // namespace

std::size_t CountOverlapCandidates(const DelayRoom &room, std::size_t cap)
{
    std::vector<Box> boxes;
    boxes.reserve(room.Radiators.size());
    for (const DelayRadiator &r : room.Radiators)
        if (r.Footprint)
            if (const auto box = BoundingBox(*r.Footprint, room))
                boxes.push_back(*box);
    std::sort(boxes.begin(), boxes.end(), [](const Box &p, const Box &q) { return p.XLo < q.XLo; });

    // Sweep by X: each box meets only the later boxes that start before it ends.
    std::size_t count = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size() && boxes[j].XLo <= boxes[i].XHi; ++j)
            if (boxes[j].YLo <= boxes[i].YHi && boxes[i].YLo <= boxes[j].YHi)
                if (++count >= cap)
                    return cap;
    return count;
}

bool TooCrowdedForDelays(const DelayRoom &room)
{
    return CountOverlapCandidates(room, MaxDelayPairs + 1) > MaxDelayPairs;
}
