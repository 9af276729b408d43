#pragma once
// Real-to-integer conversions. Every "nearest integer, halves to the even
// neighbour" in the suite goes through RoundHalfEven; pixel coordinates go
// through RoundToPixel, which never overflows whatever the real holds.

#include <cmath>
#include <limits>

// Nearest integer, halves to the even neighbour (banker's rounding). This is
// the floating-point unit's default rounding mode, which nothing in the suite
// changes. Adding and taking away 1.5 * 2^(digits - 1) rounds in that mode
// with two additions, where the library's nearbyint for long double guards
// the floating-point environment at many times the cost; outlines whose
// points fall on halves take this path for every point.
inline long double RoundHalfEven(long double x)
{
    constexpr int Digits = std::numeric_limits<long double>::digits;
    constexpr long double Shift = [] {
        long double v = 1.5L;
        for (int k = 1; k < Digits; ++k)
            v *= 2;
        return v;
    }();
    if (std::fabs(x) < Shift / 3) // then Shift + x lies where long doubles are one apart
        return std::copysign((x + Shift) - Shift, x);
    return std::nearbyint(x); // already whole, infinite or not a number
}

// Rounds half to even and limits the result to the int range; NaN becomes 0.
inline int RoundToIntSaturated(long double x)
{
    if (std::isnan(x))
        return 0;
    const long double r = RoundHalfEven(x);
    if (r >= static_cast<long double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<long double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

// Pixel coordinates: rounded like every real, then kept within a range that
// the painter's fixed-point arithmetic can still represent.
constexpr int PixelLimit = 1 << 20;
inline int RoundToPixel(long double x)
{
    if (std::isnan(x))
        return 0;
    if (x > PixelLimit)
        return PixelLimit;
    if (x < -PixelLimit)
        return -PixelLimit;
    return static_cast<int>(RoundHalfEven(x));
}
