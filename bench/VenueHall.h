#pragma once
// The hall the venue benches share: 40 x 30 m, 50 radiators around the walls
// and over the floor aimed inwards, and 20 obstacles of ten corners each.

#include <cmath>
#include <memory>
#include <numbers>

#include "footprint/TRadiatorInfo.h"
#include "reception/Venue.h"

namespace VenueHall {

constexpr double Length = 40, Width = 30;

inline TRadiatorList Radiators()
{
    TRadiatorList list;
    for (int i = 0; i < 50; ++i) {
        auto r = std::make_unique<TRadiatorInfo>();
        r->RType = 1;
        r->RHeight = 5 + (i % 4);
        r->PosX = Length * ((i * 37) % 101) / 100;
        r->PosY = Width * ((i * 53) % 97) / 96;
        r->Alpha = std::atan2(Width / 2 - r->PosY, Length / 2 - r->PosX) + (i % 5 - 2) * 0.2;
        r->Beta = (25 + i * 7 % 30) * std::numbers::pi / 180;
        list.push_back(std::move(r));
    }
    return list;
}

inline VenuePolygon Ring(double cx, double cy, double rx, double ry, int corners)
{
    VenuePolygon p;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * std::numbers::pi * i / corners;
        p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return p;
}

// 16 pillars, two walls and two balcony slabs.
inline void AddObstacles(Venue &v)
{
    for (int i = 0; i < 16; ++i)
        v.Obstacles.push_back({Ring(5 + (i % 4) * 10, 4 + (i / 4) * 7.5, 0.3, 0.3, 10), 0, 12});
    v.Obstacles.push_back({Ring(20, 1, 8, 0.1, 10), 0, 2.2});
    v.Obstacles.push_back({Ring(20, 29, 8, 0.1, 10), 0, 2.2});
    v.Obstacles.push_back({Ring(36, 15, 3, 12, 10), 2.6, 3});
    v.Obstacles.push_back({Ring(4, 15, 3, 12, 10), 2.6, 3});
}

} // namespace VenueHall
