#include "footprint/TraceFootprint.h"

#include <algorithm>
#include <cmath>

#include "footprint/ModelCoefficients.h"
#include "platform/Rounding.h"

namespace {

// Columns kept beyond each edge of the paint box, so that the pen's width and
// the joins at the border look as if the sweep went on.
constexpr long EdgeColumns = 3;

struct ColumnEdges {
    double dy1;
    double dy2;
    bool cuts; // the column cuts the footprint (D >= 0 without a fault)
};

bool IsFinite(const TRadiatorInfo &r)
{
    return std::isfinite(r.RHeight) && std::isfinite(r.PosX) && std::isfinite(r.PosY) && std::isfinite(r.Alpha) &&
           std::isfinite(r.Beta);
}

class ColumnSolver
{
public:
    ColumnSolver(const TRadiatorInfo &r, CoverageAxes axes)
        : a(axes.a), b(axes.b), h(r.RHeight), ca(std::cos(r.Alpha)), sa(std::sin(r.Alpha)), cb(std::cos(r.Beta)),
          sb(std::sin(r.Beta))
    {
        QA = (a * sa * cb) * (a * sa * cb) + (b * ca) * (b * ca) + (b * sa * sb) * (b * sa * sb);
    }

    ColumnEdges Solve(double dx) const
    {
        const double P1 = dx * ca * cb + h * sb - b;
        const double P2 = dx * sa;
        const double P3 = dx * ca * sb - h * cb;
        const double QB = a * a * sa * cb * P1 - b * b * ca * P2 + b * b * sa * sb * P3;
        const double QC = (a * P1) * (a * P1) + (b * P2) * (b * P2) + (b * P3) * (b * P3) - (a * b) * (a * b);
        const double D = QB * QB - QA * QC;
        // An overflow or invalid operation counts as a column that misses.
        const bool fault = !std::isfinite(D) || !std::isfinite(QB) || !(QA > 0);
        const bool cuts = !fault && D >= 0;
        const double r = cuts ? std::sqrt(D) : 0.0;
        double mid = -QB / QA;
        if (!std::isfinite(mid))
            mid = 0;
        if (!cuts)
            return {mid, mid, false};
        return {(-QB - r) / QA, (-QB + r) / QA, true};
    }

private:
    double a, b, h, ca, sa, cb, sb, QA;
};

} // namespace

FootprintTrace TraceFootprintRuns(const TRadiatorInfo &radiator, int channels, const PlotFrame &frame, int paintWidth)
{
    FootprintTrace trace;
    TraceFootprintRuns(radiator, channels, frame, paintWidth, trace);
    return trace;
}

void TraceFootprintRuns(const TRadiatorInfo &radiator, int channels, const PlotFrame &frame, int paintWidth,
                        FootprintTrace &trace)
{
    const auto axes = ComputeCoverageAxes(radiator.RType, channels);
    if (!axes || !IsFinite(radiator)) {
        trace.Runs.clear();
        return;
    }

    const long double s = frame.PixelsPerMetre;
    const long double shift = static_cast<long double>(radiator.PosX) * s; // pixel of sample i is 2i + shift
    long double first = RoundHalfEven(-shift);
    long double last = paintWidth / 2;
    // Narrower than sweeping from nearest(-PosX * s) to W div 2, on purpose:
    // the same picture, while a radiator far outside (or a hostile scale)
    // never makes the sweep long.
    first = std::max(first, std::floor((-shift) / 2) - EdgeColumns);
    last = std::min(last, std::ceil((paintWidth - shift) / 2) + EdgeColumns);
    // Beyond the spheroid's extent along X no column cuts; one column to
    // spare on each side keeps the points where a run starts and ends.
    {
        const double cx = std::cos(radiator.Alpha) * std::cos(radiator.Beta);
        const double centre = axes->b * cx;
        const double half = std::sqrt(axes->b * axes->b * cx * cx + axes->a * axes->a * (1 - cx * cx));
        const long double column = (static_cast<long double>(centre) * s + frame.OriginX) / 2;
        const long double reach = static_cast<long double>(half) * s / 2;
        first = std::max(first, std::floor(column - reach) - EdgeColumns);
        last = std::min(last, std::ceil(column + reach) + EdgeColumns);
    }
    if (last < first) {
        trace.Runs.clear();
        return;
    }
    const long i0 = long(first);
    const long iLast = long(last);

    const ColumnSolver solver(radiator, *axes);
    const double s2 = double(s);
    auto dxOf = [&](long i) { return (2.0 * double(i) - frame.OriginX) / s2; };

    // Runs are reused in place, their points cleared; those left over go.
    std::size_t runs = 0;
    double prevDx = dxOf(i0);
    ColumnEdges prev = solver.Solve(prevDx);
    bool flag = false;
    FootprintRun *run = nullptr;
    for (long i = i0 + 1; i <= iLast; ++i) {
        const double dx = dxOf(i);
        const ColumnEdges cur = solver.Solve(dx);
        if (cur.cuts || flag) {
            if (!run) {
                if (runs == trace.Runs.size())
                    trace.Runs.emplace_back();
                run = &trace.Runs[runs++];
                run->Lower.clear();
                run->Upper.clear();
                run->Lower.reserve(std::size_t(iLast - i + 2));
                run->Upper.reserve(std::size_t(iLast - i + 2));
                run->Lower.push_back({radiator.PosX + prevDx, radiator.PosY + prev.dy1});
                run->Upper.push_back({radiator.PosX + prevDx, radiator.PosY + prev.dy2});
            }
            run->Lower.push_back({radiator.PosX + dx, radiator.PosY + cur.dy1});
            run->Upper.push_back({radiator.PosX + dx, radiator.PosY + cur.dy2});
        } else {
            run = nullptr;
        }
        flag = cur.cuts;
        prev = cur;
        prevDx = dx;
    }
    trace.Runs.resize(runs);
}

bool FootprintCanReach(const TRadiatorInfo &radiator, int channels, const PlotFrame &frame, int height)
{
    const auto axes = ComputeCoverageAxes(radiator.RType, channels);
    if (!axes)
        return false;
    // The outline lies within the spheroid's shadow: across Y no farther from
    // the radiator than the centre's offset plus the half extent, whatever
    // the signs of the angles. NaN fails every test below and is traced (to
    // nothing) as before.
    const double cy = std::sin(radiator.Alpha) * std::cos(radiator.Beta);
    const double reach =
        std::fabs(axes->b * cy) + std::sqrt(axes->b * axes->b * cy * cy + axes->a * axes->a * (1 - cy * cy));
    // Pixels, with the 2-pixel pen and rounding to spare.
    const double s = frame.PixelsPerMetre;
    const double top = frame.OriginY - (radiator.PosY + reach) * s - 3;
    const double bottom = frame.OriginY - (radiator.PosY - reach) * s + 3;
    return !(bottom < 0 || top > height);
}
