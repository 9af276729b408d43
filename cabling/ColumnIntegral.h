#pragma once
// The area of a region of the floor from the length it covers in each column:
// trapezoids over X, the column count doubled (every column summed so far is
// reused) until two successive doublings change the area by no more than
// `agreement`. Lengths of regions bounded by ellipses and other smooth curves
// have square-root ends, so the error shrinks at least as h^1.5 and the error
// left after such agreement is about half the last change.

#include <algorithm>
#include <cmath>

// The first pass's column count: at least `across` columns across
// `narrowest` (the smallest feature's X extent, if known), never fewer than
// 256. Two integrations over the same X range that start with the same count
// ask for the same columns in the same order.
inline long StartColumns(double x0, double x1, double narrowest, double across)
{
    constexpr long MinColumns = 256;
    constexpr long StartColumnsCap = 1L << 16;
    if (!std::isfinite(narrowest) || !(narrowest > 0))
        return MinColumns;
    return long(std::clamp(std::ceil(across * (x1 - x0) / narrowest), double(MinColumns), double(StartColumnsCap)));
}

// lengthAt(x) is asked for columns in increasing X within each pass; a pass
// starts again at x0. The first pass has StartColumns(...) columns.
template <typename LengthAt>
double IntegrateColumns(LengthAt &&lengthAt, double x0, double x1, double narrowest, double across, double agreement)
{
    constexpr long MaxColumns = 1L << 21;
    const double span = x1 - x0;
    long n = StartColumns(x0, x1, narrowest, across);

    double h = span / double(n);
    double sum = 0.5 * lengthAt(x0);
    for (long k = 1; k < n; ++k)
        sum += lengthAt(x0 + double(k) * h);
    sum += 0.5 * lengthAt(x1);
    double area = sum * h;

    int agreed = 0;
    while (n < MaxColumns) {
        double mid = 0;
        for (long k = 0; k < n; ++k)
            mid += lengthAt(x0 + (double(k) + 0.5) * h);
        const double refined = 0.5 * area + 0.5 * h * mid;
        const double change = std::abs(refined - area);
        area = refined;
        n *= 2;
        h *= 0.5;
        agreed = change <= agreement ? agreed + 1 : 0;
        if (agreed >= 2)
            break;
    }
    return area;
}
