/*
 * Places and sizes a child along one axis in proportion to extent over designExtent.
 */
#include "controls/ChildScaling.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/Rounding.h"

// Rounds halves away from zero: 7 * 1 / 2 gives 4, and -7 * 1 / 2 gives -4. c must not be 0;
// results beyond int saturate.
int MulDivRound(int a, int b, int c)
{
    const std::int64_t product = std::int64_t(a) * b;
    const std::int64_t divisor = c;
    std::int64_t quotient = product / divisor;
    const std::int64_t remainder = product % divisor;
    if (2 * std::llabs(remainder) >= std::llabs(divisor))
        quotient += ((product < 0) != (divisor < 0)) ? -1 : 1;
    if (quotient > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (quotient < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(quotient);
}

TAxisPlacement ScaleChildAxis(bool autoPos, bool autoSize, TAxisPlacement recorded, TAxisPlacement current, int extent,
                              int designExtent)
{
    if (!autoPos || designExtent <= 0)
        return current;
    if (autoSize)
        return {MulDivRound(recorded.Pos, extent, designExtent), MulDivRound(recorded.Size, extent, designExtent)};
    // Keeps the size and centres it in the scaled slot: position 10 and size 20, going from 100 to
    // 200, give 20 + (40 - 20) / 2 = 30.
    const long double pos = (long double)recorded.Pos * extent / designExtent +
                            ((long double)recorded.Size * extent / designExtent - recorded.Size) / 2;
    return {RoundToIntSaturated(pos), current.Size};
}
