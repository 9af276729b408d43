/*
 * Tests the reception model from the bottom up: carrier frequencies, one radiator's irradiance at
 * a point, levels and classes inside a room, then shares of the whole floor and their text.
 * Results are held against tabled values, the spheroid footprint, a full reference sum or measured
 * areas. In the room tests a CaseRoom's Model feeds a ReceptionField, which answers for points or
 * goes to ComputeReceptionShares, while the same room's Reference or List feeds the comparison.
 * Levels are relative: 1 is the edge of a lone radiator's footprint, and a carrier is received
 * where its level reaches the ambient factor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "footprint/Coverage.h"
#include "reception/ReceptionField.h"
#include "reception/ReceptionShares.h"
#include "tests/reception/ReceptionRooms.h"
#include "tests/support/SpheroidCoverage.h"

namespace {

// Expects one carrier for every four channels begun, each in the middle of an equal part of 2 to 6
// MHz. Carrier k of n thus lies at 2 + 4 (k - 0.5) / n: 5 channels need two carriers, at 3 and 5
// MHz.
TEST(ReceptionCarriers, CountAndDefaultFrequencies)
{
    const struct {
        int channels;
        std::vector<double> mhz;
    } cases[] = {
        {1, {4}},
        {4, {4}},
        {5, {3, 5}},
        {8, {3, 5}},
        {12, {2 + 4 * 0.5 / 3, 4, 2 + 4 * 2.5 / 3}},
        {32, {2.25, 2.75, 3.25, 3.75, 4.25, 4.75, 5.25, 5.75}},
        {0, {4}},                                               // below the range: 1 channel
        {40, {2.25, 2.75, 3.25, 3.75, 4.25, 4.75, 5.25, 5.75}}, // above: 32
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CarrierCount(c.channels), int(c.mhz.size())) << c.channels;
        const auto f = CarrierFrequencies({}, c.channels);
        // A wrong size has to stop the test here, because the loop below indexes c.mhz by the
        // positions of f.
        ASSERT_EQ(f.size(), c.mhz.size()) << c.channels;
        for (std::size_t k = 0; k < f.size(); ++k)
            EXPECT_DOUBLE_EQ(f[k], c.mhz[k]) << c.channels << " carrier " << k + 1;
    }
}

// One typed number serves as both carrier 1 and the ambient factor. A rejected one must fall back
// to 3 MHz, the first default of two carriers, and to an ambient factor of 1.
TEST(ReceptionCarriers, TypedValuesCountOnlyWhenFiniteAndAboveZero)
{
    const struct {
        double typed;
        double frequency; // of carrier 1 of 8 channels
        double ambient;
    } cases[] = {
        {6.5, 6.5, 6.5}, {0.25, 0.25, 0.25}, {0, 3, 1}, {-2, 3, 1}, {NAN, 3, 1}, {INFINITY, 3, 1},
    };
    for (const auto &c : cases) {
        ReceptionSettings s;
        s.CarrierMHz[0] = c.typed;
        s.Ambient = c.typed;
        EXPECT_DOUBLE_EQ(CarrierFrequencies(s, 8)[0], c.frequency) << c.typed;
        // Carrier 2 was not typed, so it keeps its default of 5 MHz whatever happens to carrier 1.
        EXPECT_DOUBLE_EQ(CarrierFrequencies(s, 8)[1], 5) << c.typed;
        EXPECT_DOUBLE_EQ(AmbientFactor(s), c.ambient) << c.typed;
    }
}

// s >= 1 exactly where the spheroid covers the point: every point of a fine
// grid over each footprint and around it agrees.
TEST(ReceptionIrradiance, AtLeastOneExactlyOnTheFootprint)
{
    const struct {
        const char *name;
        Mount mount;
        int channels;
    } cases[] = {
        {"Tilted30", {0, 0, 6, 0, 30}, 4},
        {"StraightDown", {3, 4, 6, 0, 90}, 8},
        {"Oblique", {-2, 5, 7.5, 37, 52}, 16},
        {"Backwards", {10, 10, 4, 200, 15}, 32},
        {"Level", {0, 0, 0.5, -60, 0}, 4},
        {"LargeModel", {0, 0, 9, 45, 40, 0, 0}, 8},
        {"SmallModel", {0, 0, 3, 120, 25, 0, 2}, 12},
    };
    for (const auto &c : cases) {
        const TRadiatorInfo r = MountRadiator(c.mount);
        const ReceptionRadiator model = MakeReceptionRadiator(r, c.channels, 0);
        ASSERT_TRUE(model.Sends) << c.name;
        long covered = 0, disagree = 0;
        // The scan goes 1 m beyond the model's bounding box on each side, so points outside the
        // footprint are compared too.
        const double step = 0.05;
        for (double x = model.BoxXLo - 1; x <= model.BoxXHi + 1; x += step)
            for (double y = model.BoxYLo - 1; y <= model.BoxYHi + 1; y += step) {
                const bool spheroid = SpheroidCovers(r, c.channels, x, y);
                covered += spheroid;
                // Disagreements are counted and checked once after the scan, so a broken formula
                // gives one total instead of a message for each grid point.
                disagree += spheroid != (RelativeIrradiance(model, x, y) >= 1);
            }
        // At a 0.05 m step 1000 points are 2.5 m². Without this check an empty footprint on both
        // sides would pass as full agreement.
        EXPECT_GT(covered, 1000) << c.name;
        EXPECT_EQ(disagree, 0) << c.name;
    }
}

TEST(ReceptionIrradiance, SpecialPointsAndRadiators)
{
    // On the floor itself, at the radiator: received.
    const ReceptionRadiator onFloor = MakeReceptionRadiator(MountRadiator({5, 5, 0, 0, 0}), 4, 0);
    // The distance is zero here, and the answer has to be infinity, not the NaN that 0 / 0 would
    // give.
    EXPECT_TRUE(std::isinf(RelativeIrradiance(onFloor, 5, 5)));
    // Behind the beam: nothing, however near.
    const ReceptionRadiator level = MakeReceptionRadiator(MountRadiator({5, 5, 1, 0, 0}), 4, 0);
    // A turn of 0 points the beam along +X, so x = 4.9 is 0.1 m behind the radiator and x = 8 is 3
    // m in front of it.
    EXPECT_EQ(RelativeIrradiance(level, 4.9, 5), 0);
    EXPECT_GT(RelativeIrradiance(level, 8, 5), 1);
    // A model the table lacks, a value that is no number, no cable: nothing anywhere.
    for (const ReceptionRadiator &r : {MakeReceptionRadiator(MountRadiator({0, 0, 6, 0, 30, 0, 7}), 4, 0),
                                       MakeReceptionRadiator(MountRadiator({NAN, 0, 6, 0, 30}), 4, 0),
                                       MakeReceptionRadiator(MountRadiator({0, 0, 6, 0, 30}), 4, NAN)}) {
        EXPECT_FALSE(r.Sends);
        // Exactly 0 is required: a NaN leaking from the bad mount or cable would compare unequal
        // and fail.
        EXPECT_EQ(RelativeIrradiance(r, 5, 0), 0);
    }

    // The first radiator gives an infinite level at (5, 5) and the second a finite one with
    // another cable. Their sum must stay infinite, since a NaN would fail both the class and the
    // margin.
    CaseRoom room{"AtRadiator", 20, 20, 8, {{5, 5, 0, 0, 0}, {5, 6, 6, 0, 90, 40}}};
    const ReceptionField field(room.Model());
    EXPECT_EQ(field.ClassAt(5, 5), MarginClass::High);
    const PointReception at = field.At(5, 5);
    EXPECT_TRUE(at.Received);
    EXPECT_TRUE(std::isinf(at.Margin));
}

// The rooms the figures are checked on against the reference.
std::vector<CaseRoom> FigureRooms()
{
    // The channel counts 4, 8, 12, 16 and 32 give rooms of 1, 2, 3, 4 and 8 carriers. A room added
    // here is used by both the shares test and the points test, and its share on all carriers must
    // lie between 1 and 99 percent.
    return {
        {"Oblique", 30, 20, 16, {{2, 3, 5, 37, 40, 0}, {28, 4, 7, 150, 55, 37}, {15, 19, 4.5, -80, 25, 81}}},
        {"OutsideTheRoom", 30, 20, 8, {{-6, 10, 6, 0, 30, 0}, {15, 25, 7, -90, 35, 12}, {36, -3, 5, 135, 45, 0}}},
        {"ThirtyTwoChannels",
         24,
         16,
         32,
         {{0, 5, 6, 10, 40}, {0, 11, 6, -10, 40}, {24, 8, 6, 180, 35}, {12, 16, 5, -90, 50}}},
        {"NoOverlap", 40, 30, 4, {{5, 5, 6, 0, 90}, {35, 25, 6, 0, 90, 300}}},
        {"EqualCables", 30, 20, 8, {{0, 6, 6, 0, 30}, {0, 14, 6, 0, 30}, {30, 10, 6, 180, 30}}},
        {"MismatchedCables", 30, 20, 8, {{0, 6, 6, 0, 30, 0}, {0, 14, 6, 0, 30, 95}, {30, 10, 6, 180, 30, 40}}},
        {"AmbientRaised", 30, 20, 12, {{0, 6, 6, 0, 30}, {0, 14, 6, 0, 30, 20}}, {}, 1.6},
    };
}

TEST(ReceptionFigures, SharesAgreeWithTheFineGrid)
{
    for (const CaseRoom &room : FigureRooms()) {
        const ReceptionField field(room.Model());
        const ReceptionShares shares = ComputeReceptionShares(field);
        // The tolerance of 0.1 below is in percentage points: in a 30 x 20 m room that is 0.6 m²
        // of floor.
        const ReferenceShares reference = ReferenceGridShares(room.Reference(), 0.04);
        ASSERT_EQ(shares.CarrierPercent.size(), reference.carrier.size()) << room.name;
        EXPECT_NEAR(shares.AllPercent, reference.all, 0.1) << room.name;
        for (std::size_t k = 0; k < reference.carrier.size(); ++k)
            EXPECT_NEAR(shares.CarrierPercent[k], reference.carrier[k], 0.1) << room.name << " carrier " << k + 1;
        EXPECT_DOUBLE_EQ(shares.FloorArea, room.length * room.width) << room.name;
        // Not a room where nothing or everything receives.
        EXPECT_GT(reference.all, 1) << room.name;
        EXPECT_LT(reference.all, 99) << room.name;
    }
}

// Every point's levels and class are those of the full sum, whichever
// radiators its cell let the sum stop at.
TEST(ReceptionFigures, PointsAgreeWithTheFullSum)
{
    // The generator is shared by all rooms, so inserting or reordering rooms changes the points
    // drawn for those after them.
    std::mt19937 random(7);
    for (const CaseRoom &room : FigureRooms()) {
        const ReceptionField field(room.Model());
        const ReferenceRoom reference = room.Reference();
        std::uniform_real_distribution<double> x(0, room.length), y(0, room.width);
        const double a = room.ambient;
        // The class limits are the ambient factor and the levels 3 and 6 dB above it: for 1.6
        // about 1.6, 3.19 and 6.37.
        const double limits[] = {a, a * std::pow(10.0, 0.3), a * std::pow(10.0, 0.6)};
        int compared = 0;
        for (int n = 0; n < 4000; ++n) {
            const double px = x(random), py = y(random);
            const auto levels = ReferenceLevels(reference, px, py);
            // The weakest carrier alone decides a point's class.
            double low = INFINITY;
            for (const double l : levels)
                low = std::min(low, l);
            // LevelsAt writes through a bare pointer, so the buffer must already hold one value
            // for each carrier.
            std::vector<double> mine(levels.size());
            field.LevelsAt(px, py, mine.data());
            // The tolerance is absolute for levels near zero and grows in proportion for large
            // ones close to a radiator.
            for (std::size_t k = 0; k < levels.size(); ++k)
                ASSERT_NEAR(mine[k], levels[k], 1e-9 * (1 + levels[k])) << room.name << " at " << px << ", " << py;
            bool nearLimit = false;
            for (const double l : limits)
                nearLimit = nearLimit || std::abs(low - l) < 1e-9;
            // This close to a limit, rounding may put the two sums in different classes, so the
            // point is left out.
            if (nearLimit)
                continue;
            const MarginClass expected = low < limits[0]   ? MarginClass::NotReceived
                                         : low < limits[1] ? MarginClass::Low
                                         : low < limits[2] ? MarginClass::Medium
                                                           : MarginClass::High;
            std::uint8_t received[MaxCarriers];
            ASSERT_EQ(field.ClassAt(px, py, received), expected) << room.name << " at " << px << ", " << py;
            double slack = 0;
            ASSERT_EQ(field.ClassAt(px, py, slack), expected) << room.name << " at " << px << ", " << py;
            double gap = INFINITY;
            for (const double l : limits)
                gap = std::min(gap, std::abs(low - l));
            // The slack may be smaller than the true distance to the nearest limit but not larger.
            // With ambient 1 and a lowest level of 1.5 the limits are 1, 1.995 and 3.981, so it
            // may be at most about 0.495.
            EXPECT_LE(slack, gap + 1e-9) << room.name;
            for (std::size_t k = 0; k < levels.size(); ++k)
                ASSERT_EQ(received[k] != 0, levels[k] >= a) << room.name << " carrier " << k + 1;
            ++compared;
        }
        // Keeps the skipping of points near a limit from hollowing out the test: fewer than 100 of
        // the 4000 may be dropped.
        EXPECT_GT(compared, 3900) << room.name;
    }
}

// A lone radiator has nothing to interfere with, so its cable has no effect and each carrier must
// have the same share as the geometric coverage.
TEST(ReceptionFigures, OneRadiatorReceivesExactlyItsFootprint)
{
    const struct {
        const char *name;
        Mount mount;
        int channels;
    } cases[] = {
        {"Inside", {2, 10, 6, 10, 30}, 8},
        {"Outside", {-5, 8, 6, 20, 25}, 4},
        {"Oblique", {20, 2, 7, 120, 50}, 16},
        {"ThirtyTwoChannels", {10, 10, 5, 0, 70, 30}, 32},
    };
    for (const auto &c : cases) {
        const CaseRoom room{c.name, 30, 20, c.channels, {c.mount}};
        const ReceptionShares shares = ComputeReceptionShares(ReceptionField(room.Model()));
        const RoomCoverage coverage = ComputeCoverage(room.List(), c.channels, room.length, room.width);
        ASSERT_GT(coverage.Percent, 1) << c.name;
        EXPECT_NEAR(shares.AllPercent, coverage.Percent, 0.1) << c.name;
        for (const double p : shares.CarrierPercent)
            EXPECT_NEAR(p, coverage.Percent, 0.1) << c.name;
    }
}

// The measured case of two radiators on one wall: in phase they
// reach beyond the union of their outlines; a mismatch of half a period of
// one carrier opens holes inside the union on that carrier, while a carrier
// that the mismatch turns by a whole period stays as in phase.
TEST(ReceptionFigures, OverlapAddsAndMismatchCancelsPerCarrier)
{
    // One percent of 3600 m² is 36 m².
    const auto area = [](const ReceptionShares &s, std::size_t k) { return s.CarrierPercent[k] * 36; }; // of 3600 m²
    // The trailing underscore is needed because union is a C++ keyword.
    const auto union_ = [](const CaseRoom &r) { return ComputeCoverage(r.List(), r.channels, r.length, r.width); };
    const auto shares = [](const CaseRoom &r) { return ComputeReceptionShares(ReceptionField(r.Model())); };

    // The arguments are the spacing in metres, the two carriers in MHz and, where given, the
    // mismatch in nanoseconds. Index 0 below is therefore 8 MHz and index 1 is 4 MHz.
    const CaseRoom tenApart = OneWall(10, 8, 4);
    EXPECT_NEAR(union_(tenApart).CoveredArea, 318, 1.5);
    EXPECT_NEAR(area(shares(tenApart), 0), 372, 2);
    EXPECT_NEAR(area(shares(tenApart), 1), 374, 2);
    const CaseRoom fiveApart = OneWall(5, 8, 4);
    EXPECT_NEAR(area(shares(fiveApart), 0) / union_(fiveApart).CoveredArea, 1.29, 0.01);

    // 62.5 ns is half the period of 8 MHz and a quarter of 4 MHz.
    const CaseRoom half8 = OneWall(10, 8, 4, 62.5);
    // The 8 MHz area falls from 372 to 265 m², below even the 318 m² that the outlines cover.
    EXPECT_NEAR(area(shares(half8), 0), 265, 2);
    // 125 ns: a whole period of 8 MHz, half of 4 MHz.
    const CaseRoom half4 = OneWall(10, 8, 4, 125);
    const ReceptionShares s4 = shares(half4);
    EXPECT_NEAR(s4.CarrierPercent[0], shares(tenApart).CarrierPercent[0], 0.05);
    EXPECT_NEAR(area(s4, 1), 262, 2);

    // The holes lie inside the outlines, on the mismatched carrier only.
    const ReceptionField field(half4.Model());
    const TRadiatorList list = half4.List();
    long inside = 0, holes = 0;
    for (double x = 0.05; x < 60; x += 0.1)
        for (double y = 0.05; y < 60; y += 0.1) {
            // The 8 is the number of channels, which makes two carriers, not the frequency of 8
            // MHz.
            if (!SpheroidCovers(*list[0], 8, x, y) && !SpheroidCovers(*list[1], 8, x, y))
                continue;
            ++inside;
            std::uint8_t received[MaxCarriers];
            field.ClassAt(x, y, received);
            // Inside an outline one radiator alone already reaches the ambient level, so the
            // carrier still in phase may not show a single hole.
            EXPECT_EQ(received[0], 1) << x << ", " << y;
            holes += received[1] == 0;
        }
    // Each grid point stands for 0.01 m²: at least 300 m² of outline must be scanned, in line with
    // the 318 above, and more than 10 m² of it must be holes.
    EXPECT_GT(inside, 30000);
    EXPECT_GT(holes, 1000);
}

// The text takes its percentage from AllPercent and only the count from CarrierPercent, so the 96
// of the first case appears nowhere. One carrier has its own wording, without "all".
TEST(ReceptionFigures, ReceivedText)
{
    const struct {
        std::vector<double> carriers;
        double all;
        const char *text;
    } cases[] = {
        {{95.4, 96}, 95.4, "Received: 95.40 % on all 2 carriers"},
        {{12.345}, 12.345, "Received: 12.35 % on 1 carrier"},
        {std::vector<double>(8, 100), 100, "Received: 100.00 % on all 8 carriers"},
        {{0, 0}, 0, "Received: 0.00 % on all 2 carriers"},
    };
    for (const auto &c : cases) {
        ReceptionShares s;
        s.CarrierPercent = c.carriers;
        s.AllPercent = c.all;
        EXPECT_EQ(ReceivedText(s), c.text);
    }
}

TEST(ReceptionFigures, PercentTextOfAnyNumber)
{
    const struct {
        double value;
        std::string text;
    } cases[] = {
        {0, "0.00"}, {99.995, "100.00"}, {12.344, "12.34"}, {-0.5, "-0.50"}, {NAN, "nan"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PercentText(c.value), c.text) << c.value;
    // The largest numbers a file can hold: every digit, not a word for failure.
    const std::string huge = PercentText(1e308);
    // 1e308 has 309 digits before the point, and the point with two decimals makes 312 characters.
    // Only the first 17 digits are compared, since the nearest double is not exactly a power of
    // ten.
    EXPECT_EQ(huge.size(), 312u);
    EXPECT_EQ(huge.substr(0, 17), "10000000000000000");
    EXPECT_EQ(huge.substr(309), ".00");
}

// A floor without area would make a share 0 / 0, and the answer must still be 0. The list keeps
// one entry for each carrier, two for 8 channels, so callers can index it even for an empty room.
TEST(ReceptionFigures, RoomsWithoutFloorOrRadiators)
{
    for (const CaseRoom &room :
         {CaseRoom{"NoLength", 0, 20, 8, {{0, 5, 6, 0, 30}}}, CaseRoom{"NotANumber", NAN, 20, 8, {{0, 5, 6, 0, 30}}},
          CaseRoom{"Empty", 30, 20, 8, {}}}) {
        const ReceptionShares shares = ComputeReceptionShares(ReceptionField(room.Model()));
        EXPECT_EQ(shares.AllPercent, 0) << room.name;
        ASSERT_EQ(shares.CarrierPercent.size(), 2u) << room.name;
        EXPECT_EQ(shares.CarrierPercent[0], 0) << room.name;
    }
}

} // namespace
