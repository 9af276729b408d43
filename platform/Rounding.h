#pragma once
// Real-to-integer conversions. Every "nearest integer, halves to the even
// neighbour" in the suite goes through RoundHalfEven; pixel coordinates go
// through RoundToPixel, which never overflows whatever the real holds.

#include <cmath>
#include <limits>

// Nearest integer, halves to the even neighbour (banker's rounding).
inline long double RoundHalfEven(long double x)
{
    const long double r = std::round(x); // halves away from zero
    if (std::fabs(x - std::trunc(x)) == 0.5L)
        return 2.0L * std::round(x / 2.0L);
    return r;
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
