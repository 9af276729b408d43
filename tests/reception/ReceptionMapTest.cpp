#include <gtest/gtest.h>

#include <cmath>

#include "reception/ReceptionMap.h"
#include "tests/reception/ReceptionRooms.h"

namespace {

// Six radiators, 32 channels, unequal cables: a map with every class.
CaseRoom MapRoom()
{
    return {"Map",
            40,
            30,
            32,
            {{0, 8, 6, 0, 30, 0},
             {0, 20, 6, 0, 30, 30},
             {40, 12, 7, 180, 35, 55},
             {20, 30, 6, -90, 40, 0},
             {20, 0, 5, 90, 45, 80},
             {20, 15, 6, 0, 90, 10}}};
}

// A plot of 520 x 400 pixels, 12 px a metre, origin 40 px in and 40 up.
RasterFrame Frame()
{
    return RasterOfPlot(PlotFrame{40, 360, 12}, 520, 400);
}

TEST(ReceptionMap, RasterPixelsAreThePlotsPixels)
{
    const PlotFrame plot{40, 360, 12};
    const RasterFrame frame = RasterOfPlot(plot, 520, 400);
    for (const double x : {0.0, 1.3, 17.04, 39.99})
        EXPECT_EQ(int(std::floor((x - frame.X0) * frame.Scale)), MapX(plot, x)) << x;
    for (const double y : {0.0, 2.7, 15.51, 29.96})
        EXPECT_EQ(int(std::floor((frame.Y0 - y) * frame.Scale)), MapY(plot, y)) << y;
}

// A pixel whose centre a plot puts exactly on the floor's edge is floor.
TEST(ReceptionMap, PixelsOnTheFloorsEdgeAreFloor)
{
    const struct {
        PlotFrame plot;
        double length, width;
        int edgeColumn, edgeRow; // the pixels on the far edges
    } cases[] = {
        {{40, 260, 13}, 12, 12, 40 + 156, 260 - 156},
        {{40, 400, 12}, 40, 30, 40 + 480, 400 - 360},
        {{7, 997, 7}, 3.1, 5.3, -1, -1}, // no pixel centre on the far edges
    };
    for (const auto &c : cases) {
        const CaseRoom room{"Edge", c.length, c.width, 8, {{c.length / 2, c.width / 2, 6, 0, 90}}};
        const ReceptionField field(room.Model());
        ReceptionMap map;
        map.Fill(field, RasterOfPlot(c.plot, 600, 1000));
        const int left = c.plot.OriginX, bottom = c.plot.OriginY;
        EXPECT_NE(map.ClassAt(left, bottom), MarginClass::OffFloor) << c.length;
        EXPECT_EQ(map.ClassAt(left - 1, bottom), MarginClass::OffFloor) << c.length;
        EXPECT_EQ(map.ClassAt(left, bottom + 1), MarginClass::OffFloor) << c.length;
        if (c.edgeColumn >= 0) {
            EXPECT_NE(map.ClassAt(c.edgeColumn, bottom - 1), MarginClass::OffFloor) << c.length;
            EXPECT_EQ(map.ClassAt(c.edgeColumn + 1, bottom - 1), MarginClass::OffFloor) << c.length;
            EXPECT_NE(map.ClassAt(left + 1, c.edgeRow), MarginClass::OffFloor) << c.length;
            EXPECT_EQ(map.ClassAt(left + 1, c.edgeRow - 1), MarginClass::OffFloor) << c.length;
        }
    }
}

TEST(ReceptionMap, FillClassesEveryPixelAsItsCentre)
{
    const ReceptionField field(MapRoom().Model());
    ReceptionMap map;
    map.Fill(field, Frame());
    const RasterFrame f = Frame();
    int seen[5] = {};
    for (int j = 0; j < f.Height; ++j)
        for (int i = 0; i < f.Width; ++i) {
            const double x = (i - 40) / 12.0, y = (360 - j) / 12.0;
            const bool floor = x >= 0 && x <= 40 && y >= 0 && y <= 30;
            const MarginClass expected = floor ? field.ClassAt(x, y) : MarginClass::OffFloor;
            ASSERT_EQ(map.ClassAt(i, j), expected) << i << ", " << j;
            ++seen[int(expected)];
        }
    for (int c = 0; c < 5; ++c)
        EXPECT_GT(seen[c], 500) << "class " << c;
}

// After each of a run of edits, the map is the one a fresh fill gives, and
// every pixel that changed lies in the rectangle returned; also where the map
// is told which radiator changed and keeps the others' light between the
// steps of one radiator's drag.
class ReceptionMapUpdate : public ::testing::TestWithParam<bool>
{
};

TEST_P(ReceptionMapUpdate, AfterEditsEqualsAFreshFill)
{
    const bool indexed = GetParam();
    CaseRoom room = MapRoom();
    auto field = std::make_unique<ReceptionField>(room.Model());
    ReceptionMap map;
    map.Fill(*field, Frame());
    const std::size_t pixels = map.Classes().size();
    const struct {
        std::size_t radiator;
        Mount to;
    } edits[] = {
        {0, {1, 9, 6, 0, 30, 0}},      // a drag step
        {0, {3, 10, 6, 0, 30, 0}},     // and on
        {0, {3.5, 10, 6, 0, 30, 0}},   // and on
        {0, {3.5, 10.5, 6, 0, 30, 0}}, // and on
        {2, {40, 12, 7, 160, 35, 55}}, // turned
        {3, {20, 30, 4, -90, 40, 0}},  // lowered
        {5, {20, 15, 6, 0, 90, 72.5}}, // its cable half a period of a carrier longer
        {1, {-30, 20, 6, 0, 30, 30}},  // far out of the room
        {1, {0, 20, 6, 0, 30, 30}},    // and back
    };
    for (const auto &e : edits) {
        const std::vector<MarginClass> before = map.Classes();
        const ReceptionRadiator old = field->Room().Radiators[e.radiator];
        room.mounts[e.radiator] = e.to;
        auto next = std::make_unique<ReceptionField>(room.Model());
        const ReceptionRadiator &now = next->Room().Radiators[e.radiator];
        const PixelRect changed = indexed ? map.Update(*next, e.radiator, old, now) : map.Update(*next, old, now);
        field = std::move(next);
        ReceptionMap fresh;
        fresh.Fill(*field, Frame());
        ASSERT_EQ(map.Classes(), fresh.Classes()) << "after editing radiator " << e.radiator + 1;
        long differ = 0;
        for (int j = 0; j < Frame().Height; ++j)
            for (int i = 0; i < Frame().Width; ++i) {
                if (before[std::size_t(j) * std::size_t(Frame().Width) + std::size_t(i)] == map.ClassAt(i, j))
                    continue;
                ++differ;
                EXPECT_TRUE(i >= changed.Left && i < changed.Right && j >= changed.Top && j < changed.Bottom)
                    << i << ", " << j;
            }
        EXPECT_GT(differ, 0) << "radiator " << e.radiator + 1;
        // Only part of the map was classed again.
        EXPECT_LT(map.Classed(), pixels / 2) << "radiator " << e.radiator + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, ReceptionMapUpdate, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Indexed" : "Unindexed"; });

TEST(ReceptionMap, AnEditThatChangesNothingReturnsAnEmptyRectangle)
{
    const CaseRoom room = MapRoom();
    const ReceptionField field(room.Model());
    ReceptionMap map;
    map.Fill(field, Frame());
    const ReceptionRadiator &r = field.Room().Radiators[3];
    EXPECT_TRUE(map.Update(field, r, r).Empty());
}

} // namespace
