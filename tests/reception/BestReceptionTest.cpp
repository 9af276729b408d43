#include <gtest/gtest.h>

#include <complex>

#include "reception/BestReception.h"
#include "reception/ReceptionCrowding.h"
#include "reception/ReceptionShares.h"
#include "tests/reception/ReceptionRooms.h"

namespace {

constexpr double Delay = 5; // ns per metre

// A room whose radiators all have cables; the mounts' offsets are ignored,
// the cables and settings give them.
struct CabledRoom {
    CaseRoom room;
    std::vector<double> cables;

    BestReceptionInput Input(std::vector<RuleSettings> starts, double samples) const
    {
        BestReceptionInput in;
        in.Room = room.Model();
        in.DelayPerMetre = Delay;
        in.Cables = cables;
        in.Starts = std::move(starts);
        in.SamplePoints = samples;
        return in;
    }

    double ExactShare(const RuleSettings &settings) const
    {
        const std::vector<double> offsets = ReceptionOffsets(Delay, cables, settings);
        const ReceptionRoom model =
            MakeReceptionRoom(room.List(), room.channels, room.length, room.width, offsets, room.Settings());
        return ComputeReceptionShares(ReceptionField(model)).AllPercent;
    }
};

RuleSettings Settings(std::initializer_list<int> values)
{
    RuleSettings s;
    for (const int v : values)
        s.push_back(v);
    return s;
}

// The share of the sample points received on every carrier, counted with
// the reference's phasors: the setting of radiator n turns its light on
// carrier k by exp(-i 2π f_k 25 S_n / 1000).
class SampleCount
{
public:
    SampleCount(const CabledRoom &cabled, double samples)
    {
        CaseRoom zero = cabled.room;
        for (std::size_t n = 0; n < zero.mounts.size(); ++n)
            zero.mounts[n].offsetNs = Delay * cabled.cables[n];
        FRef = zero.Reference();
        for (const FloorPoint &p : ReceptionSamplePoints(zero.Model(), samples)) {
            std::vector<std::complex<double>> light;
            for (std::size_t n = 0; n < FRef.radiators.size(); ++n) {
                // Level and phase of one radiator alone, from the reference.
                const double s = ReferenceIrradiance(FRef.radiators[n], FRef.channels, p.X, p.Y);
                const double dx = p.X - FRef.radiators[n].PosX, dy = p.Y - FRef.radiators[n].PosY;
                const double t = FRef.offsets[n] +
                                 std::sqrt(dx * dx + dy * dy + std::pow(FRef.radiators[n].RHeight, 2)) / 0.299792458;
                for (const double f : FRef.carriers)
                    light.push_back(s * std::exp(std::complex<double>(0, -2 * std::numbers::pi * f * t / 1000)));
            }
            FLight.push_back(std::move(light));
        }
    }

    long Received(const std::vector<int> &settings) const
    {
        const std::size_t carriers = FRef.carriers.size();
        long count = 0;
        for (const auto &light : FLight) {
            bool every = true;
            for (std::size_t k = 0; k < carriers && every; ++k) {
                std::complex<double> sum;
                for (std::size_t n = 0; n < settings.size(); ++n)
                    sum += light[n * carriers + k] *
                           std::exp(std::complex<double>(0, -2 * std::numbers::pi * FRef.carriers[k] * 25 *
                                                                settings[n] / 1000));
                every = std::abs(sum) >= FRef.ambient;
            }
            count += every;
        }
        return count;
    }

private:
    ReferenceRoom FRef;
    std::vector<std::vector<std::complex<double>>> FLight;
};

std::vector<int> Values(const RuleSettings &s)
{
    std::vector<int> v;
    for (const auto &x : s)
        v.push_back(int(x.value_or(-1)));
    return v;
}

// Rooms of two and three radiators: the search finds what trying every
// setting of every radiator finds.
TEST(BestReception, SmallRoomsMatchExhaustiveSearch)
{
    const CabledRoom rooms[] = {
        {{"TwoOnOneWall", 30, 20, 8, {{0, 6, 6, 0, 30}, {0, 14, 6, 0, 30}}}, {40, 57.3}},
        {{"TwoFacing", 24, 12, 4, {{0, 6, 5, 0, 25}, {24, 6, 5, 180, 25}}}, {20, 23}},
        {{"ThreeInACorner", 20, 20, 8, {{0, 4, 6, 20, 30}, {4, 0, 6, 70, 30}, {0, 12, 6, -10, 35}}}, {31, 44.4, 12}},
    };
    const double samples = 240;
    for (const CabledRoom &c : rooms) {
        const SampleCount count(c, samples);
        long best = -1;
        const std::size_t n = c.cables.size();
        if (n == 2) {
            for (int a = 0; a <= 99; ++a)
                for (int b = 0; b <= 99; ++b)
                    best = std::max(best, count.Received({a, b}));
        } else {
            // Every assignment up to a common shift (which turns every phasor
            // alike): the smallest setting 0.
            for (int a = 0; a <= 99; ++a)
                for (int b = 0; b <= 99; ++b)
                    best = std::max(
                        {best, count.Received({0, a, b}), count.Received({a, 0, b}), count.Received({a, b, 0})});
        }
        RuleSettings zero(n, std::int64_t(0));
        const BestReceptionResult result = BestReceptionSettings(c.Input({zero}, samples));
        ASSERT_EQ(result.Settings.size(), n) << c.room.name;
        for (const auto &s : result.Settings) {
            ASSERT_TRUE(s) << c.room.name;
            EXPECT_GE(*s, 0);
            EXPECT_LE(*s, 99);
        }
        EXPECT_EQ(count.Received(Values(result.Settings)), best) << c.room.name;
        EXPECT_FALSE(result.Cancelled);
        EXPECT_NEAR(result.AllPercent, c.ExactShare(result.Settings), 1e-9) << c.room.name;
    }
}

// Six radiators around a 40 x 30 m room, 16 channels, cables far from matched.
CabledRoom SixMismatched()
{
    return {{"SixMismatched",
             40,
             30,
             16,
             {{0, 8, 6, 0, 30},
              {0, 20, 6, 0, 30},
              {40, 12, 7, 180, 35},
              {20, 30, 6, -90, 40},
              {20, 0, 5, 90, 45},
              {20, 15, 6, 0, 90}}},
            {12, 47.5, 80.2, 33, 61, 20.7}};
}

// Larger rooms: never worse than either start, by the exact figure.
TEST(BestReception, NeverWorseThanItsStarts)
{
    const CabledRoom rooms[] = {
        SixMismatched(),
        {{"FourInARow",
          40,
          15,
          8,
          {{0, 7.5, 6, 0, 30}, {13, 15, 6, -90, 40}, {27, 0, 6, 90, 40}, {40, 7.5, 6, 180, 30}}},
         {10, 34.1, 56.9, 80}},
    };
    for (const CabledRoom &c : rooms) {
        const std::size_t n = c.cables.size();
        const std::vector<RuleSettings> starts = {RuleSettings(n, std::int64_t(0)), Settings({3, 17, 40, 99, 0, 51})};
        std::vector<RuleSettings> fitted;
        for (RuleSettings s : starts) {
            s.resize(n);
            fitted.push_back(s);
        }
        const BestReceptionResult result = BestReceptionSettings(c.Input(fitted, 6000));
        for (const RuleSettings &s : fitted)
            EXPECT_GE(result.AllPercent, c.ExactShare(s)) << c.room.name;
        EXPECT_GT(result.AllPercent, c.ExactShare(fitted[0]) + 0.5) << c.room.name << ": the search moved nothing";
    }
}

TEST(BestReception, CancelKeepsTheBestFoundSoFar)
{
    const CabledRoom c = SixMismatched();
    const RuleSettings start(6, std::int64_t(0));
    int calls = 0;
    const BestReceptionResult result = BestReceptionSettings(c.Input({start}, 4000), [&](double done) {
        EXPECT_GE(done, 0);
        EXPECT_LE(done, 1);
        return ++calls < 3;
    });
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(calls, 3);
    EXPECT_GE(result.AllPercent, c.ExactShare(start));
}

// At 3 and 5 MHz, settings 40 steps apart (1,000 ns) give the same phases:
// the search keeps a start that is already best, whichever of them it is,
// rather than moving to settings microseconds apart.
TEST(BestReception, KeepsAStartThatIsAsGoodAsAnyOther)
{
    const CabledRoom c{{"EqualCables", 30, 20, 8, {{0, 6, 6, 0, 30}, {0, 14, 6, 0, 30}}}, {40, 40}};
    for (const RuleSettings &start : {Settings({0, 0}), Settings({40, 0}), Settings({3, 43})}) {
        const BestReceptionResult result = BestReceptionSettings(c.Input({start}, 1000));
        EXPECT_EQ(result.Settings, start) << *start[0] << ", " << *start[1];
    }
    // From settings out of phase it moves, to the nearest in phase.
    const BestReceptionResult moved = BestReceptionSettings(c.Input({Settings({0, 20})}, 1000));
    EXPECT_EQ(moved.Settings, Settings({0, 0}));
    EXPECT_GT(moved.AllPercent, c.ExactShare(Settings({0, 20})) + 1);
}

TEST(BestReception, RadiatorsWithoutCableKeepNoSetting)
{
    const CabledRoom c{{"OneUncabled", 30, 20, 8, {{0, 6, 6, 0, 30}, {0, 14, 6, 0, 30}, {30, 10, 6, 180, 30}}},
                       {40, NAN, 25}};
    const BestReceptionResult result = BestReceptionSettings(c.Input({Settings({0, 0, 0})}, 500));
    ASSERT_EQ(result.Settings.size(), 3u);
    EXPECT_TRUE(result.Settings[0]);
    EXPECT_FALSE(result.Settings[1]);
    EXPECT_TRUE(result.Settings[2]);
}

TEST(ReceptionCrowding, ThousandsOnOneSpotAreRefused)
{
    const struct {
        const char *name;
        std::size_t radiators;
        double spacing; // metres between neighbours along X
        bool crowded;
    } cases[] = {
        {"TenThousandOnOneSpot", 10000, 0, true},
        {"TwoHundredOnOneSpot", 200, 0, false}, // 19,900 pairs
        {"TwoHundredFiftyOnOneSpot", 250, 0, true},
        {"ThousandInARow", 1000, 30, false},
    };
    for (const auto &c : cases) {
        CaseRoom room{c.name, 40000, 40, 8, {}};
        for (std::size_t n = 0; n < c.radiators; ++n)
            room.mounts.push_back({10 + double(n) * c.spacing, 20, 6, 0, 30});
        EXPECT_EQ(ReceptionTooCrowded(room.Model()), c.crowded) << c.name;
    }
    // Mounted far above 2 b they draw no footprint, yet light the floor
    // beneath together: piled, they are refused all the same.
    const struct {
        const char *name;
        std::size_t radiators;
        bool crowded;
    } high[] = {{"TenThousandHigh", 10000, true}, {"FiveHundredOneHigh", 501, true}, {"FiveHundredHigh", 500, false}};
    for (const auto &c : high) {
        CaseRoom room{c.name, 40, 30, 8, {}};
        for (std::size_t n = 0; n < c.radiators; ++n)
            room.mounts.push_back({20, 15, 100, 0, 90});
        const ReceptionRoom model = room.Model();
        EXPECT_EQ(CountReceptionPairs(model, 10), 0u) << c.name;
        EXPECT_EQ(ReceptionTooCrowded(model), c.crowded) << c.name;
    }
}

} // namespace
