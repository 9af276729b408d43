#include "footprint/PlotFrame.h"

#include <algorithm>
#include <cmath>

#include "platform/Rounding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Far beyond any screen; keeps every later product within range.
constexpr double MaxPixelsPerMetre = 1e6;
} // namespace

PlotFrame ComputePlotFrame(int paintWidth, int paintHeight, double extentX, double extentY, const PlotLayout &layout,
                           int windowOuterHeight)
{
    const double w = double(paintWidth) - layout.MarginX;
    const double h = double(paintHeight) - layout.MarginY;
    // IEEE division keeps the rule total: a zero height or extent gives an
    // infinite or NaN ratio, and the comparison then picks the other side.
    const double scale = (w / h >= extentX / extentY) ? h / extentY : w / extentX;
    PlotFrame frame;
    if (std::isnan(scale) || scale < 1)
        frame.PixelsPerMetre = 1;
    else if (scale > MaxPixelsPerMetre)
        frame.PixelsPerMetre = int(MaxPixelsPerMetre);
    else
        frame.PixelsPerMetre = int(scale); // truncation, not rounding

    if (layout.Origin == OriginRule::SingleRadiator) {
        frame.OriginX = 200;
        frame.OriginY = windowOuterHeight / 2;
    } else {
        frame.OriginX = 40;
        frame.OriginY = paintHeight - 40;
    }
    return frame;
}

int GridStep(int pixelsPerMetre)
{
    const int s = pixelsPerMetre < 1 ? 1 : pixelsPerMetre;
    if (s >= 23)
        return 1;
    if (s >= 13)
        return 2;
    const int step = 35 / s;
    return step < 1 ? 1 : step;
}

namespace {

// nearest(v * s) for the pixel mapping. The product of a double and an int
// is exact in extended precision; the double product is rounded, which only
// matters when it lands next to a half. So the cheap double rounding (adding
// and taking away 1.5 * 2^52 rounds half to even) serves unless the product
// is that close to a half or too large, where the exact path takes over.
long double NearestProduct(double v, int s)
{
    constexpr double Shift = 6755399441055744.0; // 1.5 * 2^52
    const double p = v * s;
    if (std::fabs(p) < 1e15) {
        const double r = (p + Shift) - Shift;
        const double d = std::fabs(p - r);
        if (std::fabs(d - 0.5) > 1e-6)
            return r;
    }
    return RoundHalfEven(static_cast<long double>(v) * s);
}

// The sum is a whole number already; it only needs keeping within range.
int ClampPixel(long double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp<long double>(v, -PixelLimit, PixelLimit));
}

} // namespace

int MapX(const PlotFrame &frame, double x)
{
    return ClampPixel(frame.OriginX + NearestProduct(x, frame.PixelsPerMetre));
}

int MapY(const PlotFrame &frame, double y)
{
    return ClampPixel(frame.OriginY - NearestProduct(y, frame.PixelsPerMetre));
}

template <bool IsY>
void PointMapper::Many(double base, const double *offsets, int *out, long n) const
{
    const int origin = IsY ? FFrame.OriginY : FFrame.OriginX;
    const auto one = [&](double v) { return IsY ? Y(v) : X(v); };
    long k = 0;
#if defined(__SSE2__)
    if (FInLine) {
        // The lanes take Nearest's steps; a lane that Nearest would hand
        // over (too large, next to a half, not a number) goes the scalar way.
        const __m128d vbase = _mm_set1_pd(base), scale = _mm_set1_pd(double(FFrame.PixelsPerMetre));
        const __m128d shift = _mm_set1_pd(6755399441055744.0), reach = _mm_set1_pd(double(Reach));
        const __m128d half = _mm_set1_pd(0.5), near = _mm_set1_pd(1e-6), sign = _mm_set1_pd(-0.0);
        for (; k + 2 <= n; k += 2) {
            const __m128d v = _mm_add_pd(vbase, _mm_loadu_pd(offsets + k));
            const __m128d product = _mm_mul_pd(v, scale);
            const __m128d r = _mm_sub_pd(_mm_add_pd(product, shift), shift);
            const __m128d off = _mm_andnot_pd(sign, _mm_sub_pd(_mm_andnot_pd(sign, _mm_sub_pd(product, r)), half));
            const __m128d ok = _mm_and_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, product), reach), _mm_cmpgt_pd(off, near));
            const int mask = _mm_movemask_pd(ok);
            alignas(16) int whole[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(whole), _mm_cvttpd_epi32(r));
            alignas(16) double lanes[2];
            _mm_store_pd(lanes, v);
            for (int lane = 0; lane < 2; ++lane)
                out[k + lane] =
                    (mask >> lane & 1) ? (IsY ? origin - whole[lane] : origin + whole[lane]) : one(lanes[lane]);
        }
    }
#endif
    for (; k < n; ++k)
        out[k] = one(base + offsets[k]);
}

void PointMapper::XMany(double base, const double *offsets, int *out, long n) const
{
    Many<false>(base, offsets, out, n);
}

void PointMapper::YMany(double base, const double *offsets, int *out, long n) const
{
    Many<true>(base, offsets, out, n);
}
