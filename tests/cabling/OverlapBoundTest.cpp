/*
 * Holds CountOverlapCandidates against the pairs that PrepareDelayGeometry finds in the same
 * rooms. The count may exceed the true number a little but must not fall below it, and it stops at
 * the cap passed as second argument.
 */
#include <gtest/gtest.h>

#include "cabling/DelayGeometry.h"
#include "cabling/OverlapBound.h"
#include "tests/cabling/CablingRooms.h"

namespace {

struct BoundCase {
    const char *name;
    TestRoom room;
};

const BoundCase BoundCases[] = {
    {"Oblique",
     {20,
      15,
      4,
      {{2, 3, 6, 30, 20}, {10, 12, 5, 45, -100}, {18, 2, 7, 25, 150}, {6, 13, 4, 60, -30}, {14, 8, 8, 90, 0}}}},
    {"OutsideTheRoom",
     {20, 15, 4, {{-3, 7, 6, 20, 0}, {23, 5, 6, 25, 180}, {10, -4, 5, 30, 90}, {10, 19, 7, 35, -90}}}},
    {"ThirtyTwoChannels",
     {20, 15, 32, {{5, 5, 4, 60, 0}, {7, 6, 4, 50, 180}, {6, 8, 5, 70, -90}, {12, 7, 3, 45, 45}, {14, 9, 4, 90, 0}}}},
    {"NoOverlap", {20, 15, 32, {{3, 3, 4, 90, 0}, {17, 12, 4, 90, 0}, {10, 7, 4, 90, 0}}}},
    {"EntirelyOutside", {20, 15, 4, {{-30, 7, 6, 90, 0}, {-31, 7, 6, 90, 0}}}},
};

} // namespace

TEST(OverlapBound, NeverCountsFewerPairsThanShareFloor)
{
    for (const BoundCase &c : BoundCases) {
        SCOPED_TRACE(c.name);
        const DelayRoom room = c.room.Delays();
        const std::size_t pairs = PrepareDelayGeometry(room).Pairs.size();
        // Five radiators make at most 10 pairs, so a cap of 1000 cannot hide a wrong count here.
        const std::size_t counted = CountOverlapCandidates(room, 1000);
        EXPECT_GE(counted, pairs);
        // A box around an ellipse: not far above the truth in these rooms.
        EXPECT_LE(counted, pairs + 3);
    }
    // These indices pick NoOverlap and EntirelyOutside, so the order of BoundCases matters. The
    // latter's radiators stand only 1 m apart, but far outside the room.
    EXPECT_EQ(CountOverlapCandidates(BoundCases[3].room.Delays(), 1000), 0u);
    EXPECT_EQ(CountOverlapCandidates(BoundCases[4].room.Delays(), 1000), 0u);
}

TEST(OverlapBound, PiledRadiatorsCountEveryPairUpToTheCap)
{
    TestRoom piled{40, 30, 4, {}};
    // All hang over one point and face straight down, at heights from 4 to 8, so each of the 19900
    // pairs overlaps.
    for (int n = 0; n < 200; ++n)
        piled.radiators.push_back({20, 15, 4.0 + n % 5, 90, 0});
    const DelayRoom room = piled.Delays();
    EXPECT_EQ(CountOverlapCandidates(room, 1000000), 200u * 199u / 2);
    EXPECT_EQ(CountOverlapCandidates(room, 500), 500u);
}
