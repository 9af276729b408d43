/*
 * Solves the column equation and maps offsets to pixels a group of lanes at a time, with the
 * vector type and its operations supplied by the template argument. Both templates walk whole
 * groups from index 0, stop when less than a group remains and return how many entries they
 * filled. Masks mark the lanes that miss or need care, and only a group holding such a lane takes
 * the extra work.
 */
#pragma once
// The lane code of ColumnLanes.h for one vector width, included by the file
// that compiles it for that width only. Lanes provides V and the operations.

#include "footprint/ColumnLanes.h"

namespace column_lanes {

template <typename L>
long Solve(const ColumnCoefficients &c, long n, const double *dx, double *dy1, double *dy2, unsigned char *cuts)
{
    using V = typename L::V;
    const V ca = L::Set(c.ca), cb = L::Set(c.cb), sa = L::Set(c.sa), sb = L::Set(c.sb);
    const V a = L::Set(c.a), b = L::Set(c.b), QA = L::Set(c.QA);
    const V hsb = L::Set(c.hsb), hcb = L::Set(c.hcb), kB = L::Set(c.kB), kP2 = L::Set(c.kP2), kP3 = L::Set(c.kP3),
            ab2 = L::Set(c.ab2);
    const V zero = L::Set(0.0), sign = L::Set(-0.0);
    // x - x is 0 for a finite x and NaN for an infinity or NaN, and NaN equals nothing.
    const auto finite = [zero](V x) { return L::Eq(L::Sub(x, x), zero); };
    const int all = (1 << L::Width) - 1;
    long k = 0;
    // With n = 10 and four lanes this fills 8 entries and leaves the last two.
    for (; k + L::Width <= n; k += L::Width) {
        const V x = L::Load(dx + k);
        const V xca = L::Mul(x, ca);
        const V P1 = L::Sub(L::Add(L::Mul(xca, cb), hsb), b);
        const V P2 = L::Mul(x, sa);
        const V P3 = L::Sub(L::Mul(xca, sb), hcb);
        const V QB = L::Add(L::Sub(L::Mul(kB, P1), L::Mul(kP2, P2)), L::Mul(kP3, P3));
        const V aP1 = L::Mul(a, P1), bP2 = L::Mul(b, P2), bP3 = L::Mul(b, P3);
        const V QC = L::Sub(L::Add(L::Add(L::Mul(aP1, aP1), L::Mul(bP2, bP2)), L::Mul(bP3, bP3)), ab2);
        const V D = L::Sub(L::Mul(QB, QB), L::Mul(QA, QC));
        const V cut = L::And(L::And(finite(D), finite(QB)), L::Ge(D, zero));
        // Lanes that miss take the root of 0 instead of a negative or NaN value.
        const V r = L::Sqrt(L::And(D, cut));
        // Flipping the sign bit matches scalar negation even for zero, where 0 - QB would lose the
        // minus sign.
        const V negQB = L::Xor(QB, sign);
        V lo = L::Div(L::Sub(negQB, r), QA);
        V hi = L::Div(L::Add(negQB, r), QA);
        const int bits = L::Mask(cut);
        if (bits != all) {
            // Only columns that miss have the centre line.
            V mid = L::Div(negQB, QA);
            // A centre line that is not finite has all its bits cleared, which is 0.0.
            mid = L::And(mid, finite(mid));
            lo = L::Or(L::And(cut, lo), L::AndNot(cut, mid));
            hi = L::Or(L::And(cut, hi), L::AndNot(cut, mid));
        }
        L::Store(dy1 + k, lo);
        L::Store(dy2 + k, hi);
        for (int lane = 0; lane < L::Width; ++lane)
            cuts[k + lane] = (bits >> lane) & 1;
    }
    return k;
}

template <typename L>
long Map(double base, const double *offsets, int *out, long n, double scale, double reach, int origin, int direction,
         SlowPixel slow, const void *context)
{
    using V = typename L::V;
    // Adding and taking away 1.5 * 2^52 rounds to the nearest whole number,
    // halves to even.
    const V vbase = L::Set(base), vscale = L::Set(scale), shift = L::Set(6755399441055744.0), vreach = L::Set(reach);
    const V half = L::Set(0.5), near = L::Set(1e-6), sign = L::Set(-0.0);
    const int all = (1 << L::Width) - 1;
    long k = 0;
    for (; k + L::Width <= n; k += L::Width) {
        const V v = L::Add(vbase, L::Load(offsets + k));
        const V product = L::Mul(v, vscale);
        const V r = L::Sub(L::Add(product, shift), shift);
        // How far the product lies from a half: 2.3 rounds to 2, is 0.3 away, and gives 0.2, which
        // passes. 2.5 gives 0 and goes to `slow`.
        const V off = L::AndNot(sign, L::Sub(L::AndNot(sign, L::Sub(product, r)), half));
        const int ok = L::Mask(L::And(L::Lt(L::AndNot(sign, product), vreach), L::Gt(off, near)));
        int whole[L::Width];
        // A lane that failed the test may hold a meaningless integer, so `whole` is read only
        // where its `ok` bit is set.
        L::StoreInts(whole, r);
        if (ok == all) {
            for (int lane = 0; lane < L::Width; ++lane)
                out[k + lane] = origin + direction * whole[lane];
            continue;
        }
        double lanes[L::Width];
        L::Store(lanes, v);
        for (int lane = 0; lane < L::Width; ++lane)
            out[k + lane] = (ok >> lane & 1) ? origin + direction * whole[lane] : slow(lanes[lane], context);
    }
    return k;
}

} // namespace column_lanes
