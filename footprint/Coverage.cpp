#include "footprint/Coverage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

#include "cabling/ColumnIntegral.h"
#include "footprint/ModelCoefficients.h"

namespace {

bool IsFinite(const TRadiatorInfo &r)
{
    return std::isfinite(r.RHeight) && std::isfinite(r.PosX) && std::isfinite(r.PosY) && std::isfinite(r.Alpha) &&
           std::isfinite(r.Beta);
}

} // namespace

// The column equation's coefficients as polynomials in dx: QB is linear and
// QC quadratic in dx, so D = QB² - QA * QC is quadratic and the footprint is
// the ellipse between D's two roots.
std::optional<CoverageSweep::Ellipse> CoverageSweep::MakeEllipse(const TRadiatorInfo &r, int channels)
{
    const auto axes = ComputeCoverageAxes(r.RType, channels);
    if (!axes || !IsFinite(r))
        return std::nullopt;
    const double a = axes->a, b = axes->b, h = r.RHeight;
    const double ca = std::cos(r.Alpha), sa = std::sin(r.Alpha);
    const double cb = std::cos(r.Beta), sb = std::sin(r.Beta);

    const double QA = (a * sa * cb) * (a * sa * cb) + (b * ca) * (b * ca) + (b * sa * sb) * (b * sa * sb);
    // P1 = p1a dx + p1b, P2 = p2a dx, P3 = p3a dx + p3b
    const double p1a = ca * cb, p1b = h * sb - b;
    const double p2a = sa;
    const double p3a = ca * sb, p3b = -h * cb;
    const double qb1 = a * a * sa * cb * p1a - b * b * ca * p2a + b * b * sa * sb * p3a;
    const double qb0 = a * a * sa * cb * p1b + b * b * sa * sb * p3b;
    const double qc2 = a * a * p1a * p1a + b * b * p2a * p2a + b * b * p3a * p3a;
    const double qc1 = 2 * (a * a * p1a * p1b + b * b * p3a * p3b);
    const double qc0 = a * a * p1b * p1b + b * b * p3b * p3b - (a * b) * (a * b);

    CoverageSweep::Ellipse e{};
    e.PosX = r.PosX;
    e.PosY = r.PosY;
    e.InvQA = 1 / QA;
    e.QB0 = qb0;
    e.QB1 = qb1;
    e.D2 = qb1 * qb1 - QA * qc2;
    e.D1 = 2 * qb0 * qb1 - QA * qc1;
    e.D0 = qb0 * qb0 - QA * qc0;
    // A bounded body has a bounded section: D2 < 0, or the plane misses it.
    const double disc = e.D1 * e.D1 - 4 * e.D2 * e.D0;
    if (!(QA > 0) || !(e.D2 < 0) || !(disc > 0) || !std::isfinite(disc))
        return std::nullopt;
    const double q = -0.5 * (e.D1 + std::copysign(std::sqrt(disc), e.D1));
    const double t1 = q / e.D2, t2 = e.D0 / q;
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    e.XStart = r.PosX + lo;
    e.XEnd = r.PosX + hi;
    // Width 2 sqrt(D) / QA integrated over the roots.
    e.Area = std::numbers::pi * std::sqrt(-e.D2) * (hi - lo) * (hi - lo) / (4 * QA);
    if (!std::isfinite(e.XStart) || !std::isfinite(e.XEnd) || !std::isfinite(e.Area))
        return std::nullopt;
    return e;
}

CoverageSweep::CoverageSweep(const TRadiatorList &radiators, int channels, double roomLength, double roomWidth)
    : FRoomWidth(roomWidth), FFirst(INFINITY), FLast(-INFINITY), FLastX(-INFINITY)
{
    if (!(roomLength > 0) || !(roomWidth > 0))
        return;
    for (const auto &r : radiators) {
        const auto e = MakeEllipse(*r, channels);
        if (!e || e->XEnd < 0 || e->XStart > roomLength)
            continue;
        // Y reach of the ellipse: the centre line is linear in dx, the half
        // width at most sqrt(max D) / QA.
        const double tMid = -e->D1 / (2 * e->D2);
        const double halfMax = std::sqrt(std::max(0.0, e->D0 + tMid * (e->D1 + tMid * e->D2))) * e->InvQA;
        const double c1 = e->PosY - (e->QB0 + e->QB1 * (e->XStart - e->PosX)) * e->InvQA;
        const double c2 = e->PosY - (e->QB0 + e->QB1 * (e->XEnd - e->PosX)) * e->InvQA;
        if (std::max(c1, c2) + halfMax < 0 || std::min(c1, c2) - halfMax > roomWidth)
            continue;
        FEllipses.push_back(*e);
        FFirst = std::min(FFirst, std::max(0.0, e->XStart));
        FLast = std::max(FLast, std::min(roomLength, e->XEnd));
    }
    std::sort(FEllipses.begin(), FEllipses.end(),
              [](const Ellipse &l, const Ellipse &r) { return l.XStart < r.XStart; });
}

void CoverageSweep::Restart()
{
    FNext = 0;
    FActive.clear();
    FLastX = -INFINITY;
}

const std::vector<CoveredSpan> &CoverageSweep::CoveredAt(double x)
{
    if (x < FLastX)
        Restart();
    FLastX = x;
    const std::size_t before = FActive.size();
    while (FNext < FEllipses.size() && FEllipses[FNext].XStart <= x)
        FActive.push_back({0, 0, FNext++});

    // Edges of every active footprint; those the sweep has passed leave.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < FActive.size(); ++k) {
        const Ellipse &e = FEllipses[FActive[k].Index];
        if (e.XEnd < x)
            continue;
        const double dx = x - e.PosX;
        const double D = e.D0 + dx * (e.D1 + dx * e.D2);
        const double r = D > 0 ? std::sqrt(D) : 0.0;
        const double QB = e.QB0 + e.QB1 * dx;
        FActive[kept++] = {e.PosY + (-QB - r) * e.InvQA, e.PosY + (-QB + r) * e.InvQA, FActive[k].Index};
    }
    FActive.resize(kept);

    // Edges move little from one column to the next, so the order of the last
    // column is nearly right: insertion sort is linear then. Many newcomers at
    // once (the first column of a crowded room) go through a full sort.
    const auto byLo = [](const Active &l, const Active &r) { return l.Lo < r.Lo; };
    if (FActive.size() - std::min(before, FActive.size()) > 32) {
        std::sort(FActive.begin(), FActive.end(), byLo);
    } else {
        for (std::size_t k = 1; k < FActive.size(); ++k) {
            const Active item = FActive[k];
            std::size_t j = k;
            for (; j > 0 && item.Lo < FActive[j - 1].Lo; --j)
                FActive[j] = FActive[j - 1];
            FActive[j] = item;
        }
    }

    FSpans.clear();
    for (const Active &span : FActive) {
        const double lo = std::max(span.Lo, 0.0);
        const double hi = std::min(span.Hi, FRoomWidth);
        if (!(hi > lo))
            continue;
        if (!FSpans.empty() && lo <= FSpans.back().Hi)
            FSpans.back().Hi = std::max(FSpans.back().Hi, hi);
        else
            FSpans.push_back({lo, hi});
    }
    return FSpans;
}

double CoverageSweep::CoveredLengthAt(double x)
{
    double length = 0;
    for (const CoveredSpan &span : CoveredAt(x))
        length += span.Hi - span.Lo;
    return length;
}

double CoverageSweep::NarrowestExtent(double areaTolerance) const
{
    // Footprints so small that all of them together stay below the tolerance
    // need no columns of their own.
    const double negligible = areaTolerance / double(std::max<std::size_t>(1, FEllipses.size()));
    double narrowest = INFINITY;
    for (const Ellipse &e : FEllipses) {
        if (e.Area >= negligible)
            narrowest = std::min(narrowest, e.XEnd - e.XStart);
    }
    return narrowest;
}

double CoverageSweep::FootprintArea(const TRadiatorInfo &radiator, int channels)
{
    const auto e = MakeEllipse(radiator, channels);
    return e ? e->Area : 0.0;
}

RoomCoverage ComputeCoverage(const TRadiatorList &radiators, int channels, double roomLength, double roomWidth)
{
    RoomCoverage result;
    const double area = roomLength * roomWidth;
    if (!(roomLength > 0) || !(roomWidth > 0) || !std::isfinite(area))
        return result;
    result.RoomArea = area;

    CoverageSweep sweep(radiators, channels, roomLength, roomWidth);
    const double x0 = sweep.First(), x1 = sweep.Last();
    if (!(x1 > x0))
        return result;

    // Over the X range that footprints reach, agreeing to a twentieth of the
    // accuracy asked, so that the figure's last digit rounds as the exact
    // value would.
    const double tolerance = 0.05 * 1e-4 * area;
    const double covered = IntegrateColumns([&](double x) { return sweep.CoveredLengthAt(x); }, x0, x1,
                                            sweep.NarrowestExtent(tolerance), 8, tolerance);

    result.CoveredArea = std::clamp(covered, 0.0, area);
    result.Percent = 100 * result.CoveredArea / area;
    return result;
}

std::string CoverageText(const RoomCoverage &coverage)
{
    const auto fixed2 = [](double v) {
        char buffer[400];
        const auto res = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
        return res.ec == std::errc() ? std::string(buffer, res.ptr) : std::string("?");
    };
    return "Covered: " + fixed2(coverage.Percent) + " % of " + fixed2(coverage.RoomArea) + " m\xC2\xB2";
}
