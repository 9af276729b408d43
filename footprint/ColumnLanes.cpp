/*
 * Chooses at run time which vector width solves and maps outline columns, and hands each call to
 * the lane code for it. The width sits in one process-wide atomic that starts at the widest the
 * processor supports and can be narrowed; both entry points read it afresh on every call. Width 4
 * goes to the AVX functions, width 2 to the shared templates with the SSE2 lanes, and otherwise
 * the answer is 0 columns done, which leaves them all to the caller.
 */
#include "footprint/ColumnLanes.h"

#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>

#include "footprint/ColumnLanesBody.h"
#endif

#if defined(__x86_64__)
// Declared by hand, so these two signatures must be kept in step with the definitions in
// ColumnLanesAvx.cpp.
long SolveColumnLanesAvx(const ColumnCoefficients &c, long n, const double *dx, double *dy1, double *dy2,
                         unsigned char *cuts);
long MapColumnLanesAvx(double base, const double *offsets, int *out, long n, double scale, double reach, int origin,
                       int direction, SlowPixel slow, const void *context);
#endif

namespace {

#if defined(__SSE2__)
struct SseLanes {
    using V = __m128d;
    static constexpr int Width = 2;
    static V Set(double v) { return _mm_set1_pd(v); }
    static V Load(const double *p) { return _mm_loadu_pd(p); }
    static void Store(double *p, V v) { _mm_storeu_pd(p, v); }
    static void StoreInts(int *p, V v)
    {
        // The conversion gives four ints, the upper two zero; storing it straight to `p` would
        // write past a caller's array of two.
        alignas(16) int four[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(four), _mm_cvttpd_epi32(v));
        p[0] = four[0];
        p[1] = four[1];
    }
    static V Add(V x, V y) { return _mm_add_pd(x, y); }
    static V Sub(V x, V y) { return _mm_sub_pd(x, y); }
    static V Mul(V x, V y) { return _mm_mul_pd(x, y); }
    static V Div(V x, V y) { return _mm_div_pd(x, y); }
    static V Sqrt(V x) { return _mm_sqrt_pd(x); }
    static V And(V x, V y) { return _mm_and_pd(x, y); }
    static V Or(V x, V y) { return _mm_or_pd(x, y); }
    // The complement falls on the first operand: ~x & y. With only the sign bit set in x this
    // gives the absolute value of y.
    static V AndNot(V x, V y) { return _mm_andnot_pd(x, y); }
    static V Xor(V x, V y) { return _mm_xor_pd(x, y); }
    static V Eq(V x, V y) { return _mm_cmpeq_pd(x, y); }
    static V Ge(V x, V y) { return _mm_cmpge_pd(x, y); }
    static V Lt(V x, V y) { return _mm_cmplt_pd(x, y); }
    static V Gt(V x, V y) { return _mm_cmpgt_pd(x, y); }
    static int Mask(V x) { return _mm_movemask_pd(x); }
};
#endif

int WidestLanes()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx"))
        return 4;
#endif
#if defined(__SSE2__)
    return 2;
#else
    return 0;
#endif
}

std::atomic<int> &Width()
{
    // Set on first use, so a caller that runs during static initialisation finds it ready.
    static std::atomic<int> width{WidestLanes()};
    return width;
}

} // namespace

int ColumnLaneWidth()
{
    // Relaxed order is enough, as the number stands alone and publishes no other data.
    return Width().load(std::memory_order_relaxed);
}

int LimitColumnLanes(int width)
{
    const int before = ColumnLaneWidth();
    // Never stores a width the processor lacks: where 4 is the widest, 9 becomes 4, 3 becomes 2
    // and 1 becomes 0.
    Width().store(width >= WidestLanes() ? WidestLanes() : width >= 2 ? 2 : 0, std::memory_order_relaxed);
    return before;
}

long SolveColumnLanes(const ColumnCoefficients &c, long n, const double *dx, double *dy1, double *dy2,
                      unsigned char *cuts)
{
    switch (ColumnLaneWidth()) {
#if defined(__x86_64__)
    case 4:
        return SolveColumnLanesAvx(c, n, dx, dy1, dy2, cuts);
#endif
#if defined(__SSE2__)
    case 2:
        return column_lanes::Solve<SseLanes>(c, n, dx, dy1, dy2, cuts);
#endif
    default:
        return 0;
    }
}

long MapColumnLanes(double base, const double *offsets, int *out, long n, double scale, double reach, int origin,
                    int direction, SlowPixel slow, const void *context)
{
    switch (ColumnLaneWidth()) {
#if defined(__x86_64__)
    case 4:
        return MapColumnLanesAvx(base, offsets, out, n, scale, reach, origin, direction, slow, context);
#endif
#if defined(__SSE2__)
    case 2:
        return column_lanes::Map<SseLanes>(base, offsets, out, n, scale, reach, origin, direction, slow, context);
#endif
    default:
        return 0;
    }
}
