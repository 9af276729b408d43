#pragma once
// The arithmetic of an outline's columns, many columns at a time: the edges
// of each column from the column equation, and the pixel of each point. The
// columns are independent, so they go through the vector unit, as wide as the
// processor allows (chosen once at start). Each lane does exactly the scalar
// operations in the same order, so every result is the same to the bit as
// one column at a time. Private to footprint/.

// The column equation's constants for one radiator, as the scalar form
// computes them.
struct ColumnCoefficients {
    double a, b, QA;
    double ca, cb, sa, sb;
    double hsb, hcb;     // h * sb, h * cb
    double kB, kP2, kP3; // a * a * sa * cb, b * b * ca, b * b * sa * sb
    double ab2;          // (a * b) * (a * b)
};

// Solves columns from the first on, for as many as the lanes take in whole
// groups (QA must be positive); returns how many, the rest being left to the
// caller. dy1, dy2 get the edges (both the centre line's offset, or 0 where
// that is not finite, for a column that misses); cuts whether it cuts.
long SolveColumnLanes(const ColumnCoefficients &c, long n, const double *dx, double *dy1, double *dy2,
                      unsigned char *cuts);

// For k < n: out[k] = origin + direction * nearest((base + offsets[k]) * scale)
// where that needs no care (well inside the pixel range, not next to a half);
// elsewhere out[k] = slow(base + offsets[k], context). Returns how many it
// did in whole groups, the rest being left to the caller.
using SlowPixel = int (*)(double v, const void *context);
long MapColumnLanes(double base, const double *offsets, int *out, long n, double scale, double reach, int origin,
                    int direction, SlowPixel slow, const void *context);

// The widest lanes in use: 4 (AVX), 2 (SSE2) or 0 (none, scalar code only).
int ColumnLaneWidth();
// Narrows the lanes to at most `width` (tests run each width); returns the
// width in use before.
int LimitColumnLanes(int width);
