#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "footprint/OutlineStore.h"
#include "footprint/TRadiatorInfo.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// What the caches take as the same record, and the bits the kept outlines
// are found by, must agree: an outline found for a record that is not the
// same would be drawn for the wrong radiator.
TEST(SameRadiator, EveryFieldBitForBit)
{
    const TRadiatorInfo base{2, 6, 12.5, 7.25, 0.5, 0.52};
    TRadiatorInfo withNaN = base;
    withNaN.RHeight = NaN;
    const struct {
        const char *name;
        TRadiatorInfo a;
        std::function<void(TRadiatorInfo &)> change;
        bool same;
    } cases[] = {
        {"Unchanged", base, [](TRadiatorInfo &) {}, true},
        {"Model", base, [](TRadiatorInfo &r) { r.RType = 3; }, false},
        {"Height", base, [](TRadiatorInfo &r) { r.RHeight = std::nextafter(r.RHeight, 7.0); }, false},
        {"X", base, [](TRadiatorInfo &r) { r.PosX += 0.1; }, false},
        {"Y", base, [](TRadiatorInfo &r) { r.PosY -= 0.1; }, false},
        {"Direction", base, [](TRadiatorInfo &r) { r.Alpha = -r.Alpha; }, false},
        {"Tilt", base, [](TRadiatorInfo &r) { r.Beta = 0.53; }, false},
        // A file's NaN stays the same record, so that its caches hold.
        {"NaNKept", withNaN, [](TRadiatorInfo &) {}, true},
        {"NaNBecomesANumber", withNaN, [](TRadiatorInfo &r) { r.RHeight = 6; }, false},
        {"ZeroTurnsNegative",
         [] {
             TRadiatorInfo r{1, 6, 0.0, 0, 0, 0};
             return r;
         }(),
         [](TRadiatorInfo &r) { r.PosX = -0.0; }, false},
    };
    for (const auto &c : cases) {
        TRadiatorInfo b = c.a;
        c.change(b);
        EXPECT_EQ(SameRadiator(c.a, b), c.same) << c.name;
        EXPECT_EQ(SameRadiator(b, c.a), c.same) << c.name;
        EXPECT_EQ(BitsOf(c.a) == BitsOf(b), c.same) << c.name;
    }
}
