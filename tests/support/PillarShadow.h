#pragma once
// A reference for shadows: a square pillar that reaches above every
// radiator, so a radiator is hidden from a floor point exactly where the
// plan's segment between them crosses the pillar's open square (clipped by
// Liang-Barsky, independent of the line-of-sight code), and floors given as
// unions of rectangles, whose inside needs no polygon test.

#include <algorithm>
#include <vector>

struct PillarBox {
    double XLo, XHi, YLo, YHi;

    // The segment (ax, ay)-(bx, by) through the open square.
    bool Crosses(double ax, double ay, double bx, double by) const
    {
        double t0 = 0, t1 = 1;
        const double dx = bx - ax, dy = by - ay;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {ax - XLo, XHi - ax, ay - YLo, YHi - ay};
        for (int k = 0; k < 4; ++k) {
            if (p[k] == 0) {
                if (q[k] <= 0)
                    return false;
                continue;
            }
            const double t = q[k] / p[k];
            if (p[k] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        return t0 < t1;
    }
};

struct RectFloor {
    std::vector<PillarBox> Parts; // empty: everywhere
    bool Holds(double x, double y) const
    {
        if (Parts.empty())
            return true;
        return std::any_of(Parts.begin(), Parts.end(),
                           [&](const PillarBox &b) { return x > b.XLo && x < b.XHi && y > b.YLo && y < b.YHi; });
    }
};
