#pragma once
// The column sweep behind a footprint's outline: which columns of the plot
// are sampled, and the edges each cuts. Both the outline in metres and the
// plot's outline in pixels follow it, so they can never disagree. Private
// to footprint/.

#include <algorithm>
#include <cmath>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The column equation of one radiator, solved for many columns at once: the
// columns are independent, so pairs of them go through the vector unit where
// there is one. Each lane does exactly the scalar operations in the same
// order, so the edges are the same to the bit either way.
class ColumnSolver
{
public:
    ColumnSolver(const TRadiatorInfo &r, CoverageAxes axes)
        : a(axes.a), b(axes.b), h(r.RHeight), ca(std::cos(r.Alpha)), sa(std::sin(r.Alpha)), cb(std::cos(r.Beta)),
          sb(std::sin(r.Beta))
    {
        QA = (a * sa * cb) * (a * sa * cb) + (b * ca) * (b * ca) + (b * sa * sb) * (b * sa * sb);
    }

    // Columns i0 .. i0 + n - 1, dx = (2i - originX) / scale: the edges of each
    // into dy1, dy2 (both the centre line's offset where it misses) and
    // whether it cuts into cuts.
    void Solve(long i0, long n, int originX, double scale, double *dx, double *dy1, double *dy2,
               unsigned char *cuts) const
    {
        long k = 0;
#if defined(__SSE2__)
        if (QA > 0) {
            const __m128d vca = _mm_set1_pd(ca), vcb = _mm_set1_pd(cb), vsa = _mm_set1_pd(sa), vsb = _mm_set1_pd(sb);
            const __m128d va = _mm_set1_pd(a), vb = _mm_set1_pd(b), vQA = _mm_set1_pd(QA);
            const __m128d hsb = _mm_set1_pd(h * sb), hcb = _mm_set1_pd(h * cb);
            const __m128d kB = _mm_set1_pd(a * a * sa * cb), kP2 = _mm_set1_pd(b * b * ca),
                          kP3 = _mm_set1_pd(b * b * sa * sb), ab2 = _mm_set1_pd((a * b) * (a * b));
            const __m128d zero = _mm_setzero_pd(), two = _mm_set1_pd(2.0), origin = _mm_set1_pd(originX),
                          vscale = _mm_set1_pd(scale);
            const __m128d sign = _mm_set1_pd(-0.0);
            const auto finite = [zero](__m128d x) { return _mm_cmpeq_pd(_mm_sub_pd(x, x), zero); };
            for (; k + 2 <= n; k += 2) {
                const __m128d i = _mm_set_pd(double(i0 + k + 1), double(i0 + k));
                const __m128d x = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(two, i), origin), vscale);
                const __m128d xca = _mm_mul_pd(x, vca);
                const __m128d P1 = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(xca, vcb), hsb), vb);
                const __m128d P2 = _mm_mul_pd(x, vsa);
                const __m128d P3 = _mm_sub_pd(_mm_mul_pd(xca, vsb), hcb);
                const __m128d QB = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(kB, P1), _mm_mul_pd(kP2, P2)), _mm_mul_pd(kP3, P3));
                const __m128d aP1 = _mm_mul_pd(va, P1), bP2 = _mm_mul_pd(vb, P2), bP3 = _mm_mul_pd(vb, P3);
                const __m128d QC = _mm_sub_pd(
                    _mm_add_pd(_mm_add_pd(_mm_mul_pd(aP1, aP1), _mm_mul_pd(bP2, bP2)), _mm_mul_pd(bP3, bP3)), ab2);
                const __m128d D = _mm_sub_pd(_mm_mul_pd(QB, QB), _mm_mul_pd(vQA, QC));
                const __m128d cut = _mm_and_pd(_mm_and_pd(finite(D), finite(QB)), _mm_cmpge_pd(D, zero));
                const __m128d r = _mm_sqrt_pd(_mm_and_pd(D, cut));
                const __m128d negQB = _mm_xor_pd(QB, sign);
                __m128d mid = _mm_div_pd(negQB, vQA);
                mid = _mm_and_pd(mid, finite(mid));
                const __m128d lo = _mm_div_pd(_mm_sub_pd(negQB, r), vQA);
                const __m128d hi = _mm_div_pd(_mm_add_pd(negQB, r), vQA);
                _mm_storeu_pd(dx + k, x);
                _mm_storeu_pd(dy1 + k, _mm_or_pd(_mm_and_pd(cut, lo), _mm_andnot_pd(cut, mid)));
                _mm_storeu_pd(dy2 + k, _mm_or_pd(_mm_and_pd(cut, hi), _mm_andnot_pd(cut, mid)));
                const int bits = _mm_movemask_pd(cut);
                cuts[k] = bits & 1;
                cuts[k + 1] = (bits >> 1) & 1;
            }
        }
#endif
        for (; k < n; ++k) {
            dx[k] = (2.0 * double(i0 + k) - originX) / scale;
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

    thread_local std::vector<double> dx, dy1, dy2;
    thread_local std::vector<unsigned char> cuts;
    dx.resize(std::size_t(n));
    dy1.resize(std::size_t(n));
    dy2.resize(std::size_t(n));
    cuts.resize(std::size_t(n));
    ColumnSolver(radiator, *axes)
        .Solve(i0, n, frame.OriginX, double(s), dx.data(), dy1.data(), dy2.data(), cuts.data());
    swept = {n, dx.data(), dy1.data(), dy2.data(), cuts.data()};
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
