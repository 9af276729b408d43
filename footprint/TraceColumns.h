#pragma once
// The column sweep behind a footprint's outline: which columns of the plot
// are sampled, and the edges each cuts. Both the outline in metres and the
// plot's outline in pixels follow it, so they can never disagree. Private
// to footprint/.

#include <algorithm>
#include <cmath>
#include <vector>

#include "footprint/ColumnLanes.h"
#include "footprint/ModelCoefficients.h"
#include "footprint/PlotFrame.h"
#include "footprint/TRadiatorInfo.h"
#include "platform/Rounding.h"

namespace trace_detail {

// Columns kept beyond each edge of the paint box, so that the pen's width and
// the joins at the border look as if the sweep went on.
constexpr long EdgeColumns = 3;

struct ColumnEdges {
    double dy1;
    double dy2;
    bool cuts; // the column cuts the footprint (D >= 0 without a fault)
};

inline bool IsFinite(const TRadiatorInfo &r)
{
    return std::isfinite(r.RHeight) && std::isfinite(r.PosX) && std::isfinite(r.PosY) && std::isfinite(r.Alpha) &&
           std::isfinite(r.Beta);
}

// The column equation of one radiator, solved for many columns at once.
class ColumnSolver
{
public:
    ColumnSolver(const TRadiatorInfo &r, CoverageAxes axes)
        : a(axes.a), b(axes.b), h(r.RHeight), ca(std::cos(r.Alpha)), sa(std::sin(r.Alpha)), cb(std::cos(r.Beta)),
          sb(std::sin(r.Beta))
    {
        QA = (a * sa * cb) * (a * sa * cb) + (b * ca) * (b * ca) + (b * sa * sb) * (b * sa * sb);
    }

    // The columns at dx[0 .. n-1]: the edges of each into dy1, dy2 (both the
    // centre line's offset where it misses) and whether it cuts into cuts.
    void Solve(long n, const double *dx, double *dy1, double *dy2, unsigned char *cuts) const
    {
        long k = 0;
        if (QA > 0) {
            const ColumnCoefficients c{a,
                                       b,
                                       QA,
                                       ca,
                                       cb,
                                       sa,
                                       sb,
                                       h * sb,
                                       h * cb,
                                       a * a * sa * cb,
                                       b * b * ca,
                                       b * b * sa * sb,
                                       (a * b) * (a * b)};
            k = SolveColumnLanes(c, n, dx, dy1, dy2, cuts);
        }
        for (; k < n; ++k) {
            const ColumnEdges e = SolveOne(dx[k]);
            dy1[k] = e.dy1;
            dy2[k] = e.dy2;
            cuts[k] = e.cuts;
        }
    }

    ColumnEdges SolveOne(double dx) const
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

// The columns of a radiator's outline, once per two pixel columns, over the
// paint box and the spheroid's extent along X with a few columns to spare:
// each column's dx and its edges. The arrays are the calling thread's own and
// hold until its next sweep.
struct SweptColumns {
    long Count = 0;
    const double *Dx = nullptr;
    const double *Dy1 = nullptr;
    const double *Dy2 = nullptr;
    const unsigned char *Cuts = nullptr;
};

// False for a record without an outline.
inline bool SweepColumns(const TRadiatorInfo &radiator, int channels, const PlotFrame &frame, int paintWidth,
                         SweptColumns &swept)
{
    swept.Count = 0;
    const auto axes = ComputeCoverageAxes(radiator.RType, channels);
    if (!axes || !IsFinite(radiator))
        return false;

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
    if (last < first)
        return true;
    const long i0 = long(first);
    const long n = long(last) - i0 + 1;

    // A column's dx depends on the frame only: worked out once for every
    // radiator this thread sweeps in the frame.
    struct Offsets {
        int OriginX = 0;
        double Scale = 0;
        long First = 0;
        std::vector<double> Dx;
    };
    thread_local Offsets offsets;
    const double scale = double(s);
    const long have = long(offsets.Dx.size());
    if (offsets.OriginX != frame.OriginX || offsets.Scale != scale || i0 < offsets.First ||
        i0 + n > offsets.First + have) {
        // Radiators in sight share most columns; at a hostile scale their
        // columns lie far apart, and the table holds only the last ones.
        constexpr long Shared = 1L << 16;
        long lo = std::min(i0, offsets.First), hi = std::max(i0 + n, offsets.First + have);
        if (offsets.OriginX != frame.OriginX || offsets.Scale != scale || have == 0 || hi - lo > Shared) {
            lo = i0;
            hi = i0 + n;
        }
        offsets = {frame.OriginX, scale, lo, std::vector<double>(std::size_t(hi - lo))};
        for (long i = lo; i < hi; ++i)
            offsets.Dx[std::size_t(i - lo)] = (2.0 * double(i) - frame.OriginX) / scale;
    }
    const double *dx = offsets.Dx.data() + (i0 - offsets.First);

    thread_local std::vector<double> dy1, dy2;
    thread_local std::vector<unsigned char> cuts;
    dy1.resize(std::size_t(n));
    dy2.resize(std::size_t(n));
    cuts.resize(std::size_t(n));
    ColumnSolver(radiator, *axes).Solve(n, dx, dy1.data(), dy2.data(), cuts.data());
    swept = {n, dx, dy1.data(), dy2.data(), cuts.data()};
    return true;
}

// The runs of columns that cut the footprint: sink.Start(k) opens one at
// column k (the one before its first cut), sink.Column(k) adds each of its
// columns (the one after its last cut included), sink.End() closes it. The
// sweep's first column never starts a run.
template <typename Sink>
void ForEachRun(const SweptColumns &swept, Sink &sink)
{
    bool open = false;
    for (long k = 1; k < swept.Count; ++k) {
        if (swept.Cuts[k] || (k > 1 && swept.Cuts[k - 1])) {
            if (!open) {
                sink.Start(k - 1);
                open = true;
            }
            sink.Column(k);
        } else if (open) {
            sink.End();
            open = false;
        }
    }
    if (open)
        sink.End();
}

} // namespace trace_detail
