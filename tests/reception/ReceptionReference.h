#pragma once
// The reception model evaluated the plain way, as a reference for the
// library: the angle θ from the beam by acos, R(θ) and s = (R / d)² as
// written, one complex exponential per radiator and carrier, every radiator
// at every point, and shares counted on a fine grid.

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "footprint/ModelCoefficients.h"
#include "footprint/TRadiatorInfo.h"

struct ReferenceRoom {
    double length = 0, width = 0;
    int channels = 4;
    std::vector<TRadiatorInfo> radiators;
    std::vector<double> offsets;  // ns per radiator
    std::vector<double> carriers; // MHz
    double ambient = 1;
};

inline double ReferenceIrradiance(const TRadiatorInfo &r, int channels, double x, double y)
{
    const auto axes = ComputeCoverageAxes(r.RType, channels);
    if (!axes)
        return 0;
    const double a = axes->a, b = axes->b;
    const double qx = x - r.PosX, qy = y - r.PosY, qz = -r.RHeight;
    const double d = std::sqrt(qx * qx + qy * qy + qz * qz);
    if (d == 0)
        return INFINITY;
    const double ex = std::cos(r.Alpha) * std::cos(r.Beta), ey = std::sin(r.Alpha) * std::cos(r.Beta),
                 ez = -std::sin(r.Beta);
    const double theta = std::acos(std::clamp((qx * ex + qy * ey + qz * ez) / d, -1.0, 1.0));
    const double c = std::cos(theta), s = std::sin(theta);
    if (!(c > 0))
        return 0;
    const double R = 2 * b * c / (c * c + (b / a) * (b / a) * s * s);
    return (R / d) * (R / d);
}

// P_k(p) per carrier; +infinity at a radiator.
inline std::vector<double> ReferenceLevels(const ReferenceRoom &room, double x, double y)
{
    std::vector<std::complex<double>> sum(room.carriers.size());
    for (std::size_t n = 0; n < room.radiators.size(); ++n) {
        const TRadiatorInfo &r = room.radiators[n];
        const double s = ReferenceIrradiance(r, room.channels, x, y);
        if (std::isinf(s))
            return std::vector<double>(room.carriers.size(), INFINITY);
        if (s == 0)
            continue;
        const double dx = x - r.PosX, dy = y - r.PosY;
        const double t = room.offsets[n] + std::sqrt(dx * dx + dy * dy + r.RHeight * r.RHeight) / 0.299792458;
        for (std::size_t k = 0; k < room.carriers.size(); ++k)
            sum[k] += s * std::exp(std::complex<double>(0, -2 * std::numbers::pi * room.carriers[k] * t / 1000));
    }
    std::vector<double> levels;
    for (const auto &z : sum)
        levels.push_back(std::abs(z));
    return levels;
}

struct ReferenceShares {
    std::vector<double> carrier; // percent per carrier
    double all = 0;
};

// Centres of square cells of about `step` metres.
inline ReferenceShares ReferenceGridShares(const ReferenceRoom &room, double step)
{
    const long nx = std::lround(room.length / step), ny = std::lround(room.width / step);
    std::vector<long> carrier(room.carriers.size(), 0);
    long all = 0;
    for (long i = 0; i < nx; ++i)
        for (long j = 0; j < ny; ++j) {
            const auto levels = ReferenceLevels(room, (double(i) + 0.5) * room.length / double(nx),
                                                (double(j) + 0.5) * room.width / double(ny));
            bool every = true;
            for (std::size_t k = 0; k < levels.size(); ++k) {
                const bool received = levels[k] >= room.ambient;
                carrier[k] += received;
                every = every && received;
            }
            all += every;
        }
    ReferenceShares shares;
    const double points = double(nx) * double(ny);
    for (const long c : carrier)
        shares.carrier.push_back(100.0 * double(c) / points);
    shares.all = 100.0 * double(all) / points;
    return shares;
}
