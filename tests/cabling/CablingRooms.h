#pragma once
// Rooms of radiators for the delay tests, and the brute-force reference the
// computed figures must agree with: every point of a fine grid, covered as
// the spheroid test says, with arrival times as the model defines them.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "cabling/DelayRoom.h"
#include "footprint/FootprintEllipse.h"
#include "footprint/TRadiatorInfo.h"
#include "tests/support/SpheroidCoverage.h"

struct Placement {
    double x, y, height, betaDeg, alphaDeg;
};

struct TestRoom {
    double length, width;
    int channels;
    std::vector<Placement> radiators;

    TRadiatorInfo Radiator(std::size_t n) const
    {
        const Placement &p = radiators[n];
        constexpr double deg = std::numbers::pi / 180;
        return {1, p.height, p.x, p.y, p.alphaDeg * deg, p.betaDeg * deg};
    }

    DelayRoom Delays() const
    {
        DelayRoom room{length, width, {}};
        for (std::size_t n = 0; n < radiators.size(); ++n) {
            const TRadiatorInfo r = Radiator(n);
            room.Radiators.push_back({r.PosX, r.PosY, r.RHeight, FootprintEllipse(r, channels)});
        }
        return room;
    }
};

struct GridFigures {
    double worst = 0;        // ns, the largest spread at a grid point
    bool anyOverlap = false; // some grid point sees two signals
    double sharePercent = 0; // of the grid's points above the limit
};

// Centres of square cells of `step` metres over the room.
inline GridFigures BruteForce(const TestRoom &room, const std::vector<double> &offsets, double limitNs, double step)
{
    const std::size_t count = room.radiators.size();
    std::vector<TRadiatorInfo> radiators;
    for (std::size_t n = 0; n < count; ++n)
        radiators.push_back(room.Radiator(n));
    const long nx = std::lround(room.length / step), ny = std::lround(room.width / step);
    GridFigures figures;
    long above = 0;
    for (long i = 0; i < nx; ++i) {
        const double x = (double(i) + 0.5) * room.length / double(nx);
        for (long j = 0; j < ny; ++j) {
            const double y = (double(j) + 0.5) * room.width / double(ny);
            double first = INFINITY, last = -INFINITY;
            int seen = 0;
            for (std::size_t n = 0; n < count; ++n) {
                const TRadiatorInfo &r = radiators[n];
                if (!std::isfinite(offsets[n]) || !SpheroidCovers(r, room.channels, x, y))
                    continue;
                const double dx = x - r.PosX, dy = y - r.PosY;
                const double t = offsets[n] + std::sqrt(dx * dx + dy * dy + r.RHeight * r.RHeight) / 0.299792458;
                first = std::min(first, t);
                last = std::max(last, t);
                ++seen;
            }
            if (seen < 2)
                continue;
            figures.anyOverlap = true;
            figures.worst = std::max(figures.worst, last - first);
            above += last - first > limitNs;
        }
    }
    figures.sharePercent = 100.0 * double(above) / double(nx * ny);
    return figures;
}
