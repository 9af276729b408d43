// The suggested layouts against a plain evaluation: exhaustive search over
// small candidate sets, a corridor whose count has a closed form, and random
// rooms where the bound may never exceed the count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include "reception/Placement.h"
#include "tests/reception/ReceptionReference.h"

namespace {

constexpr double Pi = std::numbers::pi;

// The cable as the estimate is defined: along X, then Y, up the height, 2 m slack.
double PlainCable(const PlacementInput &in, const TRadiatorInfo &r)
{
    return std::abs(r.PosX - in.TransmitterX) + std::abs(r.PosY - in.TransmitterY) + r.RHeight + 2;
}

bool PlainSees(const PlacementInput &in, const PlacementTarget &t, const TRadiatorInfo &r)
{
    if (!t.FacingDeg)
        return true;
    const double tilt = in.Venue.ReceiverTiltDeg * Pi / 180, facing = *t.FacingDeg * Pi / 180;
    const double ax = std::cos(facing) * std::cos(tilt), ay = std::sin(facing) * std::cos(tilt), az = std::sin(tilt);
    const double dx = r.PosX - t.X, dy = r.PosY - t.Y, dz = r.RHeight;
    const double cosine = (ax * dx + ay * dy + az * dz) / std::sqrt(dx * dx + dy * dy + dz * dz);
    return cosine >= std::cos(in.Venue.ReceiverHalfAngleDeg * Pi / 180) - 1e-12;
}

// Whether every listed target gets every carrier at A 10^(M / 10) from the
// radiators with these offsets, each summed as the model is written.
bool PlainServes(const PlacementInput &in, const std::vector<TRadiatorInfo> &radiators,
                 const std::vector<double> &offsets, const PlacementTarget &t)
{
    ReferenceRoom room;
    room.length = in.Length;
    room.width = in.Width;
    room.channels = in.Channels;
    room.carriers = in.CarriersMHz;
    room.ambient = in.Ambient;
    for (std::size_t n = 0; n < radiators.size(); ++n)
        if (PlainSees(in, t, radiators[n])) {
            room.radiators.push_back(radiators[n]);
            room.offsets.push_back(offsets[n]);
        }
    const double need = in.Ambient * std::pow(10.0, in.MarginDb / 10);
    const auto levels = ReferenceLevels(room, t.X, t.Y);
    return std::all_of(levels.begin(), levels.end(), [&](double p) { return p >= need; });
}

std::vector<double> ResultOffsets(const PlacementInput &in, const PlacementResult &r)
{
    std::vector<double> offsets;
    for (std::size_t n = 0; n < r.Radiators.size(); ++n) {
        EXPECT_TRUE(r.Settings[n].has_value());
        offsets.push_back(in.DelayPerMetre * PlainCable(in, r.Radiators[n]) + 25 * double(r.Settings[n].value_or(0)));
    }
    return offsets;
}

// Every served target passes the plain evaluation with the result's settings.
void ExpectServesAll(const PlacementInput &in, const PlacementResult &r)
{
    ASSERT_EQ(r.Settings.size(), r.Radiators.size());
    for (std::size_t n = 0; n < r.Radiators.size(); ++n)
        EXPECT_NEAR(r.Cables[n], PlainCable(in, r.Radiators[n]), 1e-9);
    const auto offsets = ResultOffsets(in, r);
    for (std::size_t t = 0; t < r.Targets.size(); ++t) {
        if (std::find(r.Unreachable.begin(), r.Unreachable.end(), t) != r.Unreachable.end())
            continue;
        EXPECT_TRUE(PlainServes(in, r.Radiators, offsets, r.Targets[t]))
            << "target " << t << " at " << r.Targets[t].X << ", " << r.Targets[t].Y;
    }
}

PlacementInput SmallRoom(double length, double width, int channels)
{
    PlacementInput in;
    in.Length = length;
    in.Width = width;
    in.RoomHeight = 4;
    in.Channels = channels;
    for (int k = 1; k <= CarrierCount(channels); ++k)
        in.CarriersMHz.push_back(DefaultCarrierMHz(k, CarrierCount(channels)));
    in.Threads = 2;
    in.BoundSeconds = 2;
    return in;
}

// The fewest candidates whose layout serves every target, with the settings
// the search balances cables by, by trying every subset in order of size.
std::size_t ExhaustiveOptimum(const PlacementInput &in, const std::vector<PlacementTarget> &targets)
{
    const auto candidates = PlacementCandidates(in);
    double longest = 0;
    for (const auto &c : candidates)
        longest = std::max(longest, PlainCable(in, c.Radiator));
    std::vector<double> offsets;
    for (const auto &c : candidates) {
        const double cable = PlainCable(in, c.Radiator);
        const double steps = std::clamp(std::round((longest - cable) * in.DelayPerMetre / 25), 0.0, 99.0);
        offsets.push_back(in.DelayPerMetre * cable + 25 * steps);
    }
    const std::size_t n = candidates.size();
    for (std::size_t size = 1; size <= n; ++size) {
        std::vector<char> pick(n, 0);
        std::fill(pick.end() - std::ptrdiff_t(size), pick.end(), 1);
        do {
            std::vector<TRadiatorInfo> chosen;
            std::vector<double> chosenOffsets;
            for (std::size_t c = 0; c < n; ++c)
                if (pick[c]) {
                    chosen.push_back(candidates[c].Radiator);
                    chosenOffsets.push_back(offsets[c]);
                }
            if (std::all_of(targets.begin(), targets.end(),
                            [&](const PlacementTarget &t) { return PlainServes(in, chosen, chosenOffsets, t); }))
                return size;
        } while (std::next_permutation(pick.begin(), pick.end()));
    }
    return 0;
}

struct ExhaustiveCase {
    const char *name;
    double length, width;
    int channels;
    double margin;
    std::vector<double> tilts;
    std::vector<double> angles;
    double spacing;
};

class PlacementExhaustive : public ::testing::TestWithParam<ExhaustiveCase>
{
};

TEST_P(PlacementExhaustive, SuggestedCountIsTheOptimum)
{
    const ExhaustiveCase &c = GetParam();
    PlacementInput in = SmallRoom(c.length, c.width, c.channels);
    in.MarginDb = c.margin;
    in.TiltsDeg = c.tilts;
    in.AnglesDeg = c.angles;
    in.MountSpacing = c.spacing;
    in.MinHeight = in.RoomHeight = 3;
    in.TransmitterX = 1;
    in.TransmitterY = 0;
    // Seats on a coarse lattice: few enough targets to try every subset.
    for (double x = 0.7; x < c.length; x += c.length / 5)
        for (double y = 0.6; y < c.width; y += c.width / 5)
            in.Venue.Seats.push_back({x, y, "", std::nullopt});
    ASSERT_LE(in.Venue.Seats.size(), 30u);
    ASSERT_LE(PlacementCandidates(in).size(), 20u);
    const PlacementResult r = SuggestPlacement(in);
    ASSERT_TRUE(r.Complete);
    ASSERT_TRUE(r.Unreachable.empty());
    EXPECT_EQ(r.Radiators.size(), ExhaustiveOptimum(in, r.Targets));
    EXPECT_LE(r.Bound.Bound, int(r.Radiators.size()));
    ExpectServesAll(in, r);
}

INSTANTIATE_TEST_SUITE_P(Rooms, PlacementExhaustive,
                         ::testing::Values(ExhaustiveCase{"OneCarrierSquare", 12, 12, 4, 3, {35}, {0}, 3},
                                           ExhaustiveCase{"EightCarriersHall", 16, 10, 32, 3, {30}, {0}, 3.5},
                                           ExhaustiveCase{"TwoTiltsHighMargin", 14, 9, 8, 6, {20, 45}, {0}, 5},
                                           ExhaustiveCase{"AimsAskew", 18, 8, 16, 3, {30}, {-30, 30}, 6}),
                         [](const auto &info) { return std::string(info.param.name); });

// A corridor lit by radiators pointing straight down from a line over its
// middle, 1 m apart; receivers look straight up and see a radiator only
// within 1 m across the plane, where even faint light is enough. Seats every
// 0.5 m from 0.25 m: a radiator serves four seats, the first one three, so a
// corridor of length l needs ceil((l + 0.5) / 2).
TEST(PlacementCorridor, CountFollowsTheClosedForm)
{
    for (const int length : {1, 2, 3, 4, 7, 10, 13, 20}) {
        SCOPED_TRACE(length);
        PlacementInput in = SmallRoom(length, 1, 4);
        in.Ambient = 1e-9;
        in.MarginDb = 0;
        in.WallMounts = false;
        in.TiltsDeg = {90};
        in.AnglesDeg = {0};
        const double h = 2;
        in.Lines.push_back({{0, 0.5}, {double(length), 0.5}, h});
        in.Venue.ReceiverTiltDeg = 90;
        in.Venue.ReceiverHalfAngleDeg = std::atan(1.0 / h) * 180 / Pi;
        for (double x = 0.25; x < length; x += 0.5)
            in.Venue.Seats.push_back({x, 0.5, "", 0.0});
        const PlacementResult r = SuggestPlacement(in);
        const int expected = int(std::ceil((length + 0.5) / 2));
        EXPECT_TRUE(r.Complete);
        EXPECT_EQ(int(r.Radiators.size()), expected);
        // Each seat needs one radiator in view: the in-phase problem is the same cover.
        EXPECT_EQ(r.Bound.Bound, expected);
        EXPECT_TRUE(r.Bound.Proven);
        ExpectServesAll(in, r);
    }
}

TEST(PlacementRandom, BoundNeverExceedsTheCountAndEveryTargetPasses)
{
    std::mt19937 random(38);
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        std::uniform_real_distribution<double> size(8, 22), unit(0, 1);
        const int channels = std::array{4, 8, 16, 32}[std::size_t(trial % 4)];
        PlacementInput in = SmallRoom(size(random), size(random), channels);
        in.RoomHeight = 3 + 3 * unit(random);
        in.MarginDb = 1 + 5 * unit(random);
        in.TransmitterX = in.Length * unit(random);
        in.TransmitterY = in.Width * unit(random);
        in.MountSpacing = 2;
        in.TargetSpacing = 1;
        const PlacementResult r = SuggestPlacement(in);
        ASSERT_TRUE(r.Complete);
        EXPECT_GE(r.Bound.Bound, 1);
        EXPECT_LE(r.Bound.Bound, int(r.Radiators.size()));
        ExpectServesAll(in, r);
    }
}

TEST(PlacementTargets, SeatsThenAreasThenFloor)
{
    PlacementInput in = SmallRoom(10, 6, 4);
    // The floor: a 0.5 m grid's centres in the rectangle.
    EXPECT_EQ(PlacementTargets(in).size(), 20u * 12u);
    // A pillar standing on the floor holds no listener.
    in.Venue.Obstacles.push_back({{{2, 2}, {3, 2}, {3, 3}, {2, 3}}, 0, 5});
    EXPECT_EQ(PlacementTargets(in).size(), 20u * 12u - 4u);
    // Areas take over from the floor: 2 x 1 m holds 8 grid points.
    in.Venue.Areas.push_back({"front", {{6, 1}, {8, 1}, {8, 2}, {6, 2}}});
    const auto inArea = PlacementTargets(in);
    ASSERT_EQ(inArea.size(), 8u);
    for (const auto &t : inArea) {
        EXPECT_GT(t.X, 6);
        EXPECT_LT(t.X, 8);
    }
    // Seats take over from everything, with their facing.
    in.Venue.Seats.push_back({4, 4, "A1", 90.0});
    const auto seats = PlacementTargets(in);
    ASSERT_EQ(seats.size(), 1u);
    EXPECT_EQ(seats[0].FacingDeg, 90.0);
}

TEST(PlacementCandidates, WallsHeightsAndExcludedStretches)
{
    struct Case {
        const char *name;
        double minHeight;
        std::optional<double> maxHeight;
        double roomHeight;
        std::vector<double> expectedHeights;
    };
    const std::vector<Case> cases = {
        {"DefaultsUpToTheRoom", 2.5, std::nullopt, 4, {2.5, 3.5, 4}},
        {"NeverAboveTheRoom", 2.5, 9.0, 3, {2.5, 3}},
        {"OneHeight", 3, 3.0, 5, {3}},
        {"MinimumAboveTheRoom", 6, std::nullopt, 5, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlacementInput in = SmallRoom(10, 6, 4);
        in.MinHeight = c.minHeight;
        in.MaxHeight = c.maxHeight;
        in.RoomHeight = c.roomHeight;
        const auto all = PlacementCandidates(in);
        // 32 m of wall: 10 + 6 + 10 + 6 mounts, three aims, three tilts, each height.
        EXPECT_EQ(all.size(), 32u * 9u * c.expectedHeights.size());
        std::vector<double> heights;
        for (const auto &cand : all) {
            EXPECT_LE(cand.Radiator.RHeight, c.roomHeight);
            if (std::find(heights.begin(), heights.end(), cand.Radiator.RHeight) == heights.end())
                heights.push_back(cand.Radiator.RHeight);
            // Aimed into the room: the beam's horizontal part points inside.
            const double x = cand.Radiator.PosX + 0.1 * std::cos(cand.Radiator.Alpha);
            const double y = cand.Radiator.PosY + 0.1 * std::sin(cand.Radiator.Alpha);
            EXPECT_TRUE(x > 0 && x < 10 && y > 0 && y < 6) << cand.Radiator.PosX << ", " << cand.Radiator.PosY;
        }
        std::sort(heights.begin(), heights.end());
        EXPECT_EQ(heights, c.expectedHeights);
    }
    // The wall at y = 0 taken out: its ten mounts go.
    PlacementInput in = SmallRoom(10, 6, 4);
    in.MinHeight = in.RoomHeight = 3;
    in.Excluded.push_back({{0, 0}, {10, 0}});
    const auto rest = PlacementCandidates(in);
    EXPECT_EQ(rest.size(), 22u * 9u);
    for (const auto &cand : rest)
        EXPECT_GT(cand.Radiator.PosY, 0);
}

// Stopping at any stage keeps a layout made of candidates and says so.
TEST(PlacementCancel, StopsAtAnyStage)
{
    PlacementInput in = SmallRoom(16, 10, 8);
    in.MountSpacing = 2;
    in.TargetSpacing = 1;
    const auto candidates = PlacementCandidates(in);
    for (const double stopAt : {0.0, 0.2, 0.5, 0.8}) {
        SCOPED_TRACE(stopAt);
        const PlacementResult r = SuggestPlacement(in, [&](const PlacementProgress &p) { return p.Done < stopAt; });
        EXPECT_TRUE(r.Cancelled);
        EXPECT_FALSE(r.Complete);
        EXPECT_EQ(r.Settings.size(), r.Radiators.size());
        for (const auto &rad : r.Radiators)
            EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(), [&](const PlacementCandidate &c) {
                return c.Radiator.PosX == rad.PosX && c.Radiator.PosY == rad.PosY && c.Radiator.Alpha == rad.Alpha &&
                       c.Radiator.Beta == rad.Beta && c.Radiator.RHeight == rad.RHeight;
            }));
    }
}

} // namespace
