#pragma once
// The floor a room's figures count and which radiators light which of its
// points, as plain data: the coverage and delay figures take it without
// knowing what draws the floor or what casts the shadows. A default one is
// the room's whole rectangle with every radiator seen everywhere, and the
// figures then take their exact, unchanged path.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

struct FigureFloor {
    // The floor's polygon, metres; fewer than three corners: the rectangle.
    std::vector<std::pair<double, double>> Outline;
    // Whether radiator (its index in the room's order) lights (x, y), its
    // light's path clear; empty: every radiator lights every point.
    std::function<bool(std::size_t radiator, double x, double y)> Sees;

    bool Plain() const { return Outline.size() < 3 && !Sees; }
};

// The floor's polygon: the outline, else the rectangle 0..length x 0..width.
inline std::vector<std::pair<double, double>> FloorPolygon(const FigureFloor &floor, double length, double width)
{
    if (floor.Outline.size() >= 3)
        return floor.Outline;
    return {{0, 0}, {length, 0}, {length, width}, {0, width}};
}

// The stretches of Y where the polygon's column at x lies inside it (even-odd
// rule), sorted and disjoint, appended to out as Lo, Hi pairs.
inline void FloorColumn(const std::vector<std::pair<double, double>> &polygon, double x,
                        std::vector<std::pair<double, double>> &out)
{
    out.clear();
    std::vector<double> crossings;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto [ax, ay] = polygon[i];
        const auto [bx, by] = polygon[(i + 1) % n];
        // Half-open in X so that a corner on the column counts once.
        if ((ax <= x) == (bx <= x))
            continue;
        crossings.push_back(ay + (x - ax) * (by - ay) / (bx - ax));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
        if (crossings[k + 1] > crossings[k])
            out.push_back({crossings[k], crossings[k + 1]});
}

// The shoelace area's magnitude, m².
inline double FloorArea(const std::vector<std::pair<double, double>> &polygon)
{
    double twice = 0;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const auto [ax, ay] = polygon[i];
        const auto [bx, by] = polygon[(i + 1) % n];
        twice += ax * by - bx * ay;
    }
    return std::abs(0.5 * twice);
}

// Even-odd inside test of the floor's polygon.
inline bool FloorContains(const std::vector<std::pair<double, double>> &polygon, double x, double y)
{
    bool inside = false;
    for (std::size_t i = 0, n = polygon.size(), j = n - 1; i < n; j = i++) {
        const auto [ax, ay] = polygon[i];
        const auto [bx, by] = polygon[j];
        if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay))
            inside = !inside;
    }
    return inside;
}
