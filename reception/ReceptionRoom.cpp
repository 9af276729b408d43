#include "reception/ReceptionRoom.h"

#include <algorithm>
#include <cmath>

#include "cabling/DelayRoom.h"
#include "footprint/Coverage.h"
#include "footprint/ModelCoefficients.h"

int CarrierCount(int channels)
{
    return (std::clamp(channels, 1, 32) - 1) / 4 + 1;
}

double DefaultCarrierMHz(int k, int count)
{
    return 2 + 4 * (k - 0.5) / count;
}

bool IsReceptionValue(double value)
{
    return std::isfinite(value) && value > 0;
}

std::vector<double> CarrierFrequencies(const ReceptionSettings &settings, int channels)
{
    const int n = CarrierCount(channels);
    std::vector<double> f(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        const auto &typed = settings.CarrierMHz[std::size_t(k - 1)];
        f[std::size_t(k - 1)] = typed && IsReceptionValue(*typed) ? *typed : DefaultCarrierMHz(k, n);
    }
    return f;
}

double AmbientFactor(const ReceptionSettings &settings)
{
    return settings.Ambient && IsReceptionValue(*settings.Ambient) ? *settings.Ambient : DefaultAmbient;
}

ReceptionRadiator MakeReceptionRadiator(const TRadiatorInfo &r, int channels, double offsetNs)
{
    ReceptionRadiator out;
    out.X = r.PosX;
    out.Y = r.PosY;
    out.Height = r.RHeight;
    out.OffsetNs = offsetNs;
    const auto axes = ComputeCoverageAxes(r.RType, channels);
    const bool finite = std::isfinite(r.PosX) && std::isfinite(r.PosY) && std::isfinite(r.RHeight) &&
                        std::isfinite(r.Alpha) && std::isfinite(r.Beta);
    if (!axes || !finite || !std::isfinite(offsetNs) || !(axes->a > 0) || !(axes->b > 0))
        return out;
    const double ca = std::cos(r.Alpha), sa = std::sin(r.Alpha);
    const double cb = std::cos(r.Beta), sb = std::sin(r.Beta);
    out.Ux = ca * cb;
    out.Uy = sa * cb;
    out.Uz = -sb;
    out.B = axes->b;
    out.K2 = (axes->b / axes->a) * (axes->b / axes->a);
    out.Sends = true;
    if (const auto e = CoverageSweep::MakeEllipse(r, channels)) {
        out.BoxXLo = e->XStart;
        out.BoxXHi = e->XEnd;
        // The centre line is linear in dx and the half width at most
        // sqrt(max D) / QA, as the coverage's own reach test takes it.
        const double tMid = -e->D1 / (2 * e->D2);
        const double half = std::sqrt(std::max(0.0, e->D0 + tMid * (e->D1 + tMid * e->D2))) * e->InvQA;
        const double c1 = e->PosY - (e->QB0 + e->QB1 * (e->XStart - e->PosX)) * e->InvQA;
        const double c2 = e->PosY - (e->QB0 + e->QB1 * (e->XEnd - e->PosX)) * e->InvQA;
        out.BoxYLo = std::min(c1, c2) - half;
        out.BoxYHi = std::max(c1, c2) + half;
    }
    return out;
}

ReceptionRoom MakeReceptionRoom(const TRadiatorList &radiators, int channels, double roomLength, double roomWidth,
                                const std::vector<double> &offsetsNs, const ReceptionSettings &settings)
{
    ReceptionRoom room;
    room.Length = roomLength;
    room.Width = roomWidth;
    room.CarriersMHz = CarrierFrequencies(settings, channels);
    room.Ambient = AmbientFactor(settings);
    room.Radiators.reserve(radiators.size());
    for (std::size_t n = 0; n < radiators.size(); ++n) {
        const double offset = offsetsNs.empty() ? 0.0 : n < offsetsNs.size() ? offsetsNs[n] : NAN;
        room.Radiators.push_back(MakeReceptionRadiator(*radiators[n], channels, offset));
    }
    return room;
}

double RelativeIrradiance(const ReceptionRadiator &r, double x, double y)
{
    if (!r.Sends)
        return 0;
    const double dx = x - r.X, dy = y - r.Y, dz = -r.Height;
    const double u = dx * r.Ux + dy * r.Uy + dz * r.Uz;
    // Across the beam: |q|² - u², formed without the cancellation of that
    // difference as the coverage test forms v and w.
    const double cx = dy * r.Uz - dz * r.Uy, cy = dz * r.Ux - dx * r.Uz, cz = dx * r.Uy - dy * r.Ux;
    const double across = cx * cx + cy * cy + cz * cz;
    if (u <= 0)
        return dx == 0 && dy == 0 && dz == 0 ? INFINITY : 0.0;
    // (R / d)² with cos θ = u / d, sin²θ = across / d².
    const double ratio = 2 * r.B * u / (u * u + r.K2 * across);
    return ratio * ratio;
}

double RadiatorDistance(const ReceptionRadiator &r, double x, double y)
{
    const double dx = x - r.X, dy = y - r.Y;
    return std::sqrt(dx * dx + dy * dy + r.Height * r.Height);
}

double ArrivalNs(const ReceptionRadiator &r, double x, double y)
{
    return r.OffsetNs + RadiatorDistance(r, x, y) / LightMetresPerNs;
}

double IrradianceBound(const ReceptionRadiator &r, double distance)
{
    if (!r.Sends)
        return 0;
    if (!(distance > 0))
        return INFINITY;
    // The pattern's longest reach: 2 b on the beam where the spheroid is
    // longer than wide (K2 >= 1), else at the angle where R peaks.
    double peak = 1;
    if (r.K2 < 1) {
        const double c = std::sqrt(r.K2 / (1 - r.K2));
        peak = c < 1 ? c / (2 * r.K2) : 1.0;
    }
    const double reach = 2 * r.B * peak / distance;
    return reach * reach;
}

// The largest s the radiator can give inside the box: none behind it, and
// at most its pattern's reach at the box's largest cos θ over the box's
// nearest distance.
double BoxIrradianceBound(const ReceptionRadiator &r, double x0, double y0, double x1, double y1)
{
    if (!r.Sends)
        return 0;
    const double hx = std::clamp(r.X, x0, x1) - r.X, hy = std::clamp(r.Y, y0, y1) - r.Y;
    const double d = std::sqrt(hx * hx + hy * hy + r.Height * r.Height);
    if (!(d > 0))
        return INFINITY;
    const double base = r.Height * -r.Uz;
    double uMax = -INFINITY;
    for (const double x : {x0, x1})
        for (const double y : {y0, y1})
            uMax = std::max(uMax, (x - r.X) * r.Ux + (y - r.Y) * r.Uy + base);
    if (!(uMax > 0))
        return 0;
    if (r.K2 < 1)
        return IrradianceBound(r, d);
    // R grows with cos θ where the spheroid is longer than wide.
    const double c = std::min(1.0, uMax / d);
    const double ratio = 2 * r.B * c / (r.K2 - (r.K2 - 1) * c * c) / d;
    return ratio * ratio;
}
