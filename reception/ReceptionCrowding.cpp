#include "reception/ReceptionCrowding.h"

#include <algorithm>
#include <vector>

std::size_t CountReceptionPairs(const ReceptionRoom &room, std::size_t cap)
{
    struct Box {
        double XLo, XHi, YLo, YHi;
    };
    std::vector<Box> boxes;
    for (const ReceptionRadiator &r : room.Radiators) {
        if (!r.Sends || !(r.BoxXLo <= r.BoxXHi))
            continue;
        const Box b{std::max(r.BoxXLo, 0.0), std::min(r.BoxXHi, room.Length), std::max(r.BoxYLo, 0.0),
                    std::min(r.BoxYHi, room.Width)};
        if (b.XLo <= b.XHi && b.YLo <= b.YHi)
            boxes.push_back(b);
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box &l, const Box &r) { return l.XLo < r.XLo; });
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size() && boxes[j].XLo <= boxes[i].XHi; ++j) {
            if (boxes[j].YLo <= boxes[i].YHi && boxes[i].YLo <= boxes[j].YHi && ++pairs >= cap)
                return cap;
        }
    return pairs;
}
