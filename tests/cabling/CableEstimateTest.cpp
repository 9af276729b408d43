/*
 * Checks how CableFor settles on a cable length. A finite typed length above zero comes back
 * unchanged with Estimated false; otherwise the result is |x - tx| + |y - ty| + height + 2 with
 * Estimated true. Without a usable typed length, a coordinate or height that is not finite gives
 * NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "cabling/CableEstimate.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(CableEstimate, TypedLengthsOrXThenYPlusHeightPlusSlack)
{
    // The rows with a rejected typed value reuse the Missing row's geometry, so they expect the
    // same |10 - 2| + |7 - 3| + 6 + 2 = 20.
    const struct {
        const char *name;
        std::optional<double> typed;
        double x, y, height, tx, ty;
        double metres;
        bool estimated;
    } cases[] = {
        {"Typed", 42.5, 10, 10, 6, 0, 0, 42.5, false},
        {"TypedShorterThanTheEstimate", 1, 30, 20, 6, 0, 0, 1, false},
        {"Missing", std::nullopt, 10, 7, 6, 2, 3, 8 + 4 + 6 + 2, true},
        {"TransmitterBeyondTheRadiator", std::nullopt, 2, 3, 5, 10, 7, 8 + 4 + 5 + 2, true},
        {"RadiatorOutsideTheRoom", std::nullopt, -4, 35, 6, 0, 0, 4 + 35 + 6 + 2, true},
        {"RightAboveTheTransmitter", std::nullopt, 5, 5, 6, 5, 5, 6 + 2, true},
        {"TypedZero", 0, 10, 7, 6, 2, 3, 20, true},
        {"TypedNegative", -5, 10, 7, 6, 2, 3, 20, true},
        {"TypedNotANumber", NaN, 10, 7, 6, 2, 3, 20, true},
        {"TypedInfinite", Inf, 10, 7, 6, 2, 3, 20, true},
    };
    for (const auto &c : cases) {
        const CableLength length = CableFor(c.typed, c.x, c.y, c.height, c.tx, c.ty);
        EXPECT_DOUBLE_EQ(length.Metres, c.metres) << c.name;
        EXPECT_EQ(length.Estimated, c.estimated) << c.name;
    }
}

TEST(CableEstimate, NoLengthFromAPositionThatIsNoNumber)
{
    // The infinities must end as NaN too, although plain addition would carry them through as an
    // infinite length.
    for (double bad : {NaN, Inf, -Inf}) {
        EXPECT_TRUE(std::isnan(CableFor(std::nullopt, bad, 0, 6, 0, 0).Metres));
        EXPECT_TRUE(std::isnan(CableFor(std::nullopt, 0, 0, 6, bad, 0).Metres));
        EXPECT_TRUE(std::isnan(CableFor(std::nullopt, 0, 0, bad, 0, 0).Metres));
        // A typed length does not depend on the position.
        EXPECT_EQ(CableFor(12, bad, 0, 6, 0, 0).Metres, 12);
    }
}

} // namespace
