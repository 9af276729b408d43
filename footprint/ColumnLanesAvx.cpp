// Compiled for AVX (no FMA, which would round differently); called only
// where the processor has it. Nothing here may come from a header that other
// files compile for the baseline, or the linker could keep this copy.
#if defined(__x86_64__)
#include <immintrin.h>

#include "footprint/ColumnLanesBody.h"

namespace {

// Offers the same operation names as the SSE2 lanes, so the templates compile unchanged. Being in
// an unnamed namespace, it also keeps the template instances made with it local to this file.
struct AvxLanes {
    using V = __m256d;
    static constexpr int Width = 4;
    static V Set(double v) { return _mm256_set1_pd(v); }
    static V Load(const double *p) { return _mm256_loadu_pd(p); }
    static void Store(double *p, V v) { _mm256_storeu_pd(p, v); }
    // Four doubles convert to exactly four ints, so the 128-bit result goes to `p` whole, with no
    // buffer between.
    static void StoreInts(int *p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm256_cvttpd_epi32(v)); }
    static V Add(V x, V y) { return _mm256_add_pd(x, y); }
    static V Sub(V x, V y) { return _mm256_sub_pd(x, y); }
    static V Mul(V x, V y) { return _mm256_mul_pd(x, y); }
    static V Div(V x, V y) { return _mm256_div_pd(x, y); }
    static V Sqrt(V x) { return _mm256_sqrt_pd(x); }
    static V And(V x, V y) { return _mm256_and_pd(x, y); }
    static V Or(V x, V y) { return _mm256_or_pd(x, y); }
    static V AndNot(V x, V y) { return _mm256_andnot_pd(x, y); }
    static V Xor(V x, V y) { return _mm256_xor_pd(x, y); }
    // The comparisons are ordered, as the scalar operators are: a NaN operand gives false. Such a
    // column counts as a miss in Solve and goes to `slow` in Map.
    static V Eq(V x, V y) { return _mm256_cmp_pd(x, y, _CMP_EQ_OQ); }
    static V Ge(V x, V y) { return _mm256_cmp_pd(x, y, _CMP_GE_OS); }
    static V Lt(V x, V y) { return _mm256_cmp_pd(x, y, _CMP_LT_OS); }
    static V Gt(V x, V y) { return _mm256_cmp_pd(x, y, _CMP_GT_OS); }
    static int Mask(V x) { return _mm256_movemask_pd(x); }
};

} // namespace

long SolveColumnLanesAvx(const ColumnCoefficients &c, long n, const double *dx, double *dy1, double *dy2,
                         unsigned char *cuts)
{
    const long done = column_lanes::Solve<AvxLanes>(c, n, dx, dy1, dy2, cuts);
    // Clears the upper register halves before returning to code built for SSE, which can run much
    // slower on many processors while they are in use.
    _mm256_zeroupper();
    return done;
}

long MapColumnLanesAvx(double base, const double *offsets, int *out, long n, double scale, double reach, int origin,
                       int direction, SlowPixel slow, const void *context)
{
    const long done =
        column_lanes::Map<AvxLanes>(base, offsets, out, n, scale, reach, origin, direction, slow, context);
    // Must follow the last group, because half of each group's lanes live in the upper halves.
    _mm256_zeroupper();
    return done;
}
#endif
