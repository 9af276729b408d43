/*
 * Checks the arithmetic that puts a floor plan into a room measured in metres: calibration from
 * two pairs of matching points, a start placement from the stated unit or from the room's size,
 * and the verdict on whether that unit suits the room. The parameterized tests read tables whose
 * rows hold a name, the input and the expected result, so a new case is one more row. Placements
 * from CalibratePlan, UnitPlacement and FitPlacement go on into PlanToRoom, PlanToDevice or
 * CheckPlanFit, and the mapped points or the verdict are compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "floorplan/PlanPlacement.h"
#include "tests/support/CaseName.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
// Stands above the tables because globals in one file are initialised from top to bottom. The 45
// degree case needs it: 10 units at scale 2 are 20 m, which is 10 * R2 along each axis.
const double R2 = std::sqrt(2.0);

struct CalibrationCase {
    const char *name;
    PlanAxis axis;
    QPointF plan1, room1, plan2, room2;
    double scale, rotationDegrees;
    QPointF probe, probeRoom; // a third plan point and where it must land
};

// Image points are pixels with y down; the room's Y is up on the screen, so
// moving down the image must move down the room (smaller Y) when the image
// is not turned.
const CalibrationCase Calibrations[] = {
    {"dxf_millimetres", PlanAxis::YUp, {0, 0}, {0, 0}, {1000, 0}, {1, 0}, 0.001, 0, {0, 1000}, {0, 1}},
    {"image_upright", PlanAxis::YDown, {0, 0}, {0, 10}, {100, 0}, {10, 10}, 0.1, 0, {0, 100}, {0, 0}},
    {"image_shifted", PlanAxis::YDown, {50, 20}, {2, 28}, {250, 20}, {22, 28}, 0.1, 0, {50, 120}, {2, 18}},
    // Image x along room +Y: the image turned a quarter counter-clockwise,
    // so its downward axis points along room +X.
    {"image_quarter_turn", PlanAxis::YDown, {0, 0}, {0, 0}, {100, 0}, {0, 10}, 0.1, 90, {0, 100}, {10, 0}},
    {"image_half_turn", PlanAxis::YDown, {0, 0}, {10, 10}, {10, 0}, {0, 10}, 1, 180, {0, 10}, {10, 20}},
    {"dxf_turned_scaled",
     PlanAxis::YUp,
     {0, 0},
     {5, 5},
     {10, 0},
     {5 + 10 * R2, 5 + 10 * R2},
     2,
     45,
     {0, 10},
     {5 - 10 * R2, 5 + 10 * R2}},
    {"dxf_clockwise", PlanAxis::YUp, {1, 1}, {0, 0}, {1, 3}, {2, 0}, 1, -90, {2, 1}, {0, -1}},
    {"tiny_scale", PlanAxis::YDown, {0, 0}, {0, 0}, {1e6, 0}, {1e-3, 0}, 1e-9, 0, {0, 1e6}, {0, -1e-3}},
};

class Calibration : public ::testing::TestWithParam<CalibrationCase>
{
};

// Two point pairs alone would also be met by a mirrored placement. The probe lies off the line
// through them, so it lands in the right place only if the y axis was turned the right way.
TEST_P(Calibration, MapsBothPointsAndKeepsShape)
{
    const CalibrationCase &c = GetParam();
    const auto placement = CalibratePlan(c.axis, c.plan1, c.room1, c.plan2, c.room2);
    ASSERT_TRUE(placement);
    const double tolerance = 1e-9 * std::max(1.0, std::abs(c.room2.x()) + std::abs(c.room2.y()) + 20);
    // Relative, because the smallest scale in the table is 1e-9 and a fixed tolerance could accept
    // almost anything there.
    EXPECT_NEAR(placement->Scale, c.scale, c.scale * 1e-12);
    // The sign counts: the half turn must come out as +180, not -180.
    EXPECT_NEAR(placement->Rotation * 180 / std::numbers::pi, c.rotationDegrees, 1e-9);
    for (const auto &[plan, room] : {std::pair{c.plan1, c.room1}, {c.plan2, c.room2}, {c.probe, c.probeRoom}}) {
        const QPointF mapped = PlanToRoom(*placement, plan);
        EXPECT_NEAR(mapped.x(), room.x(), tolerance) << plan.x() << "," << plan.y();
        EXPECT_NEAR(mapped.y(), room.y(), tolerance) << plan.x() << "," << plan.y();
        const QPointF back = RoomToPlan(*placement, room);
        // Going back divides by the scale, so at 1e-9 a room error of 1e-15 grows to 1e-6 plan
        // units. The tolerance is therefore wider and grows with the coordinate, up to one unit at
        // 1e6.
        EXPECT_NEAR(back.x(), plan.x(), 1e-6 * std::max(1.0, std::abs(plan.x())));
        EXPECT_NEAR(back.y(), plan.y(), 1e-6 * std::max(1.0, std::abs(plan.y())));
        // The transform the painter gets agrees with the arithmetic.
        const QPointF viaTransform = PlanToRoomTransform(*placement).map(plan);
        EXPECT_NEAR(viaTransform.x(), room.x(), tolerance);
        EXPECT_NEAR(viaTransform.y(), room.y(), tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Calibration, ::testing::ValuesIn(Calibrations),
                         [](const auto &info) { return CaseName(info.index, info.param.name); });

struct DegenerateCase {
    const char *name;
    QPointF plan1, room1, plan2, room2;
};

// Equal plan points leave no distance to divide by, and equal room points would give a scale of
// zero. In the last row each number is finite, but 1e300 / 1e-300 is beyond the range of a double.
const DegenerateCase Degenerates[] = {
    {"same_plan_points", {5, 5}, {0, 0}, {5, 5}, {1, 1}}, {"same_room_points", {0, 0}, {3, 3}, {10, 0}, {3, 3}},
    {"all_equal", {1, 1}, {1, 1}, {1, 1}, {1, 1}},        {"nan_plan", {NaN, 0}, {0, 0}, {1, 0}, {1, 0}},
    {"infinite_room", {0, 0}, {0, 0}, {1, 0}, {Inf, 0}},  {"scale_overflows", {0, 0}, {0, 0}, {1e-300, 0}, {1e300, 0}},
};

class DegenerateCalibration : public ::testing::TestWithParam<DegenerateCase>
{
};

TEST_P(DegenerateCalibration, IsRefused)
{
    const DegenerateCase &c = GetParam();
    for (PlanAxis axis : {PlanAxis::YDown, PlanAxis::YUp})
        EXPECT_FALSE(CalibratePlan(axis, c.plan1, c.room1, c.plan2, c.room2));
}

INSTANTIATE_TEST_SUITE_P(Table, DegenerateCalibration, ::testing::ValuesIn(Degenerates),
                         [](const auto &info) { return CaseName(info.index, info.param.name); });

// On the screen a plan is never mirrored: an image (y down) keeps its
// handedness on the device (y down), a DXF (y up) is turned over once.
TEST(PlanToDevice, ShowsThePlanAsDrawn)
{
    // Room (0, 0) is drawn at pixel (40, 960) with 25 pixels a metre, and larger room Y goes up
    // the screen.
    const QTransform roomToDevice = RoomToDevice(40, 960, 25);
    const auto image = CalibratePlan(PlanAxis::YDown, {0, 0}, {0, 30}, {400, 0}, {40, 30});
    const auto dxf = CalibratePlan(PlanAxis::YUp, {0, 0}, {0, 0}, {40000, 0}, {40, 0});
    ASSERT_TRUE(image && dxf);
    // The sign of the determinant tells whether the plan is turned over. An image is flipped on
    // its way into the room and again on its way to the screen, which cancels out; a DXF meets
    // only the second flip.
    EXPECT_GT(PlanToDevice(*image, roomToDevice).determinant(), 0);
    EXPECT_LT(PlanToDevice(*dxf, roomToDevice).determinant(), 0);
    // The image's top-left pixel lands where the plot draws room (0, 30).
    const QPointF corner = PlanToDevice(*image, roomToDevice).map(QPointF(0, 0));
    EXPECT_DOUBLE_EQ(corner.x(), 40);
    EXPECT_DOUBLE_EQ(corner.y(), 960 - 30 * 25);
    // One pixel lower in the image is lower on the screen.
    EXPECT_GT(PlanToDevice(*image, roomToDevice).map(QPointF(0, 10)).y(), corner.y());
}

TEST(UnitPlacement, PutsDrawingOriginAtRoomOrigin)
{
    const PlanPlacement p = UnitPlacement(PlanAxis::YUp, 0.001);
    EXPECT_EQ(PlanToRoom(p, {0, 0}), QPointF(0, 0));
    EXPECT_EQ(PlanToRoom(p, {2500, 1500}), QPointF(2.5, 1.5));
    EXPECT_EQ(UnitPlacement(PlanAxis::YUp, NaN).Scale, 1);
}

TEST(FitPlacement, ShowsTheWholePlanInTheRoom)
{
    // A 400 x 100 image in a 40 x 30 room: 0.1 m per pixel, top-left at (0, 30).
    const PlanPlacement image = FitPlacement(PlanAxis::YDown, QRectF(0, 0, 400, 100), 40, 30);
    EXPECT_DOUBLE_EQ(image.Scale, 0.1);
    EXPECT_EQ(PlanToRoom(image, {0, 0}), QPointF(0, 30));
    EXPECT_EQ(PlanToRoom(image, {400, 100}), QPointF(40, 20));
    // A drawing with y up, its bounds away from the origin.
    const PlanPlacement dxf = FitPlacement(PlanAxis::YUp, QRectF(100, 100, 60, 60), 40, 30);
    // The tighter side decides: 40 / 60 is about 0.67 and 30 / 60 is 0.5. With y up the top-left
    // corner is (100, 160), and that is what lands at the room's top-left.
    EXPECT_DOUBLE_EQ(dxf.Scale, 0.5);
    EXPECT_EQ(PlanToRoom(dxf, {100, 160}), QPointF(0, 30));
    EXPECT_EQ(PlanToRoom(dxf, {160, 100}), QPointF(30, 0));
    // Nothing to fit: one unit a metre.
    EXPECT_EQ(FitPlacement(PlanAxis::YDown, QRectF(), 40, 30).Scale, 1);
    EXPECT_EQ(FitPlacement(PlanAxis::YDown, QRectF(0, 0, 10, 10), 0, 30).Scale, 1);
}

// A unit that contradicts the drawing: the plan placed by it, against a
// 30 x 20 m room.
struct FitCase {
    const char *name;
    PlanAxis axis;
    QRectF bounds; // in drawing units
    double metres; // per drawing unit, as stated
    PlanFit fit;
};

// Bounds are x, y, width and height. At one metre a unit, beside_the_room spans 25 to 55 and
// shares 5 of its 30 m with the room, while half_over_the_room spans 14 to 44 and shares 16. The
// building has only a small part of its area in the room but covers all of it, so it fits. The
// lines have no area, yet still need a verdict. The image has the right size, 30 x 20 m, but runs
// down from the room's origin and so lies below it.
const FitCase Fits[] = {
    {"metres_as_metres", PlanAxis::YUp, {0, 0, 30, 20}, 1, PlanFit::Fits},
    {"millimetres_as_millimetres", PlanAxis::YUp, {0, 0, 30000, 20000}, 0.001, PlanFit::Fits},
    {"building_around_the_hall", PlanAxis::YUp, {-50, -40, 200, 150}, 1, PlanFit::Fits},
    {"metres_stated_millimetres", PlanAxis::YUp, {0, 0, 30, 20}, 0.001, PlanFit::FarSmaller},
    {"inches_stated_millimetres", PlanAxis::YUp, {0, 0, 1181, 787}, 0.001, PlanFit::FarSmaller},
    {"millimetres_stated_metres", PlanAxis::YUp, {0, 0, 30000, 20000}, 1, PlanFit::FarLarger},
    {"millimetres_stated_inches", PlanAxis::YUp, {0, 0, 30000, 20000}, 0.0254, PlanFit::FarLarger},
    {"georeferenced", PlanAxis::YUp, {3.5e9, 5.8e9, 30000, 20000}, 0.001, PlanFit::MostlyOutside},
    {"beside_the_room", PlanAxis::YUp, {25, 0, 30, 20}, 1, PlanFit::MostlyOutside},
    {"half_over_the_room", PlanAxis::YUp, {14, 0, 30, 20}, 1, PlanFit::Fits},
    {"a_line_below_the_room", PlanAxis::YUp, {0, -5, 30, 0}, 1, PlanFit::MostlyOutside},
    {"a_line_across_the_room", PlanAxis::YUp, {0, 10, 30, 0}, 1, PlanFit::Fits},
    {"image_pixels_at_a_centimetre", PlanAxis::YDown, {0, 0, 3000, 2000}, 0.01, PlanFit::MostlyOutside},
};

class UnitFit : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(UnitFit, FlagsAPlanTheRoomContradicts)
{
    const FitCase &c = GetParam();
    EXPECT_EQ(CheckPlanFit(UnitPlacement(c.axis, c.metres), c.bounds, 30, 20), c.fit);
}

INSTANTIATE_TEST_SUITE_P(Table, UnitFit, ::testing::ValuesIn(Fits),
                         [](const auto &info) { return CaseName(info.index, info.param.name); });

TEST(UnitFit, NothingToCompareIsNoMismatch)
{
    const PlanPlacement p = UnitPlacement(PlanAxis::YUp, 1);
    EXPECT_EQ(CheckPlanFit(p, QRectF(), 30, 20), PlanFit::Fits);
    EXPECT_EQ(CheckPlanFit(p, QRectF(0, 0, 1, 1), 0, 20), PlanFit::Fits);
    EXPECT_EQ(CheckPlanFit(p, QRectF(0, 0, 1, 1), NaN, 20), PlanFit::Fits);
    // The area, 1e300 * 1e300, overflows to infinity, and in the next check the width alone does;
    // both must still count as too large.
    EXPECT_EQ(CheckPlanFit(p, QRectF(0, 0, 1e300, 1e300), 30, 20), PlanFit::FarLarger);
    EXPECT_EQ(CheckPlanFit(UnitPlacement(PlanAxis::YUp, 1e300), QRectF(0, 0, 1e300, 1), 30, 20), PlanFit::FarLarger);
}

struct LikelyCase {
    const char *name;
    QRectF bounds;
    double stated;
    const char *likely; // "" = none fits
};

const LikelyCase Likely[] = {
    {"metres_stated_millimetres", {0, 0, 30, 20}, 0.001, "metres"},
    {"millimetres_stated_metres", {0, 0, 30000, 20000}, 1, "millimetres"},
    {"centimetres_stated_metres", {0, 0, 3000, 2000}, 1, "centimetres"},
    {"inches_stated_millimetres", {0, 0, 1181, 787}, 0.001, "inches"},
    {"feet_stated_millimetres", {0, 0, 98, 66}, 0.001, "feet"},
    {"no_unit_makes_it_a_room", {0, 0, 1e9, 1e9}, 1, ""},
};

class LikelyUnits : public ::testing::TestWithParam<LikelyCase>
{
};

TEST_P(LikelyUnits, NameTheUnitThatMakesThePlanTheRoomsSize)
{
    const LikelyCase &c = GetParam();
    const auto unit = LikelyUnit(PlanAxis::YUp, c.bounds, c.stated, 30, 20);
    if (!*c.likely) {
        // The message is evaluated only when the check fails, which is when unit holds something
        // to read.
        EXPECT_FALSE(unit) << unit->Name;
        return;
    }
    ASSERT_TRUE(unit);
    EXPECT_STREQ(unit->Name, c.likely);
    EXPECT_NE(unit->Metres, c.stated);
    const PlanFit fit = CheckPlanFit(UnitPlacement(PlanAxis::YUp, unit->Metres), c.bounds, 30, 20);
    // Only the size is judged here: a drawing can have the right unit and still lie beside the
    // room, so MostlyOutside is accepted too.
    EXPECT_TRUE(fit == PlanFit::Fits || fit == PlanFit::MostlyOutside);
}

INSTANTIATE_TEST_SUITE_P(Table, LikelyUnits, ::testing::ValuesIn(Likely),
                         [](const auto &info) { return CaseName(info.index, info.param.name); });

TEST(DrawingUnits, NamesTheStatedUnits)
{
    EXPECT_STREQ(DrawingUnitName(0.001), "millimetres");
    EXPECT_STREQ(DrawingUnitName(0.0254), "inches");
    // This foot is only about 0.0000006 m longer than the 0.3048 m one, so a loose comparison
    // could mix up the two names.
    EXPECT_STREQ(DrawingUnitName(1200.0 / 3937.0), "US survey feet");
    EXPECT_STREQ(DrawingUnitName(0.5), "");
}

} // namespace
