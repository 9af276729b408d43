// Seat verdicts and the shadows in every reception figure, against a plain
// evaluation of the model with its angles taken by acos.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <random>

#include "reception/BestReception.h"
#include "reception/LineOfSight.h"
#include "reception/ReceptionMap.h"
#include "reception/ReceptionShares.h"
#include "reception/SeatVerdict.h"
#include "reception/VenueShares.h"
#include "tests/reception/ReceptionRooms.h"
#include "tests/support/CaseName.h"

namespace {

// Checks seat verdicts, the reception field and the shares against slow, direct arithmetic.
// Reference() adds up, carrier by carrier, the radiators a seat can see, with ReferenceFaces()
// deciding the facing, and ExpectVerdict() derives strongest radiator, weakest carrier, margin and
// overlap from those sums. Hall() and HallVenue() supply the room and a seeded venue that the
// larger tests share. Obstacles reach a model only through its Sight, so the tests set that before
// building a field or verdicts from the model. Updates after an edit are compared with an object
// computed afresh from the edited room.
constexpr double Deg = std::numbers::pi / 180;

// Whether a receiver facing `facingDeg` (none: any) sees the radiator, by the angle itself.
bool ReferenceFaces(const std::optional<double> &facingDeg, double tiltDeg, double halfDeg, const TRadiatorInfo &r,
                    double x, double y)
{
    // Without a facing there is no axis to measure from, so tilt and half angle are ignored as
    // well.
    if (!facingDeg)
        return true;
    // Unit vector of the receiver's axis, turned to the facing and raised by the tilt. Positive az
    // points up, the opposite of a radiator's beta, which tilts its beam down.
    const double ax = std::cos(tiltDeg * Deg) * std::cos(*facingDeg * Deg),
                 ay = std::cos(tiltDeg * Deg) * std::sin(*facingDeg * Deg), az = std::sin(tiltDeg * Deg);
    // The receiver sits at height 0, so the vertical part of the way to the radiator is its full
    // mounting height.
    const double vx = r.PosX - x, vy = r.PosY - y, vz = r.RHeight;
    // The clamp keeps a cosine that rounds to just over 1 from turning into NaN in acos.
    const double angle =
        std::acos(std::clamp((ax * vx + ay * vy + az * vz) / std::sqrt(vx * vx + vy * vy + vz * vz), -1.0, 1.0)) / Deg;
    // The slack lets a radiator exactly on the rim count as seen although acos and the division
    // round; it is far below the thousandth of a degree that the rim test tells apart.
    return angle <= halfDeg + 1e-9;
}

// What a seat should receive: levels has one entry per carrier, s one entry per radiator in the
// order of the room's mounts.
struct ReferenceSeat {
    std::vector<double> levels;
    std::vector<double> s; // per radiator as the seat sees it
};

// Follows ReferenceLevels(), but sets a radiator's irradiance to zero when the seat faces away
// from it or an obstacle stands between them. There is no special case for a seat right at a
// radiator with height 0, where the irradiance is infinite; the mounts used here hang above the
// floor.
ReferenceSeat Reference(const CaseRoom &room, const Venue &venue, const VenueSeat &seat)
{
    const ReferenceRoom ref = room.Reference();
    // Blocking is decided by the library's own ObstacleSight, so these comparisons check how
    // shadows enter the sums and not the obstacle geometry itself.
    const ObstacleSight sight(venue.Obstacles);
    std::vector<std::complex<double>> sum(ref.carriers.size());
    ReferenceSeat out;
    for (std::size_t n = 0; n < ref.radiators.size(); ++n) {
        const TRadiatorInfo &r = ref.radiators[n];
        double s = ReferenceIrradiance(r, ref.channels, seat.X, seat.Y);
        if (!ReferenceFaces(seat.FacingDeg, venue.ReceiverTiltDeg, venue.ReceiverHalfAngleDeg, r, seat.X, seat.Y) ||
            sight.Blocked({seat.X, seat.Y, 0}, {r.PosX, r.PosY, r.RHeight}))
            s = 0;
        // Hidden radiators are stored as zeros, not left out, so that an index into s stays the
        // radiator's index in the room.
        out.s.push_back(s);
        const double dx = seat.X - r.PosX, dy = seat.Y - r.PosY;
        // Arrival time in ns: the cable offset plus the distance at 0.299792458 m per ns. Below,
        // MHz times ns over 1000 gives whole turns of phase, so 40 ns at 3 MHz is 0.12 of a turn.
        const double t = ref.offsets[n] + std::sqrt(dx * dx + dy * dy + r.RHeight * r.RHeight) / 0.299792458;
        for (std::size_t k = 0; k < ref.carriers.size(); ++k)
            sum[k] += s * std::exp(std::complex<double>(0, -2 * std::numbers::pi * ref.carriers[k] * t / 1000));
    }
    for (const auto &z : sum)
        out.levels.push_back(std::abs(z));
    return out;
}

// A 30 x 20 m hall: four radiators on the side walls, one on the front, two
// pillars and a balcony slab, cables mismatched.
CaseRoom Hall()
{
    // Each mount is x, y, height, alpha and beta in degrees, then the cable offset in ns. Carriers
    // are left empty, which selects the defaults, and ambient stays 1, a value several tests below
    // write out as a literal.
    return {"Hall",
            30,
            20,
            16,
            {{0, 5, 6, 20, 30, 0},
             {0, 15, 6, -20, 30, 40},
             {15, 0, 5, 90, 35, 12},
             {15, 20, 5, -90, 35, 70},
             {30, 10, 7, 180, 25, 5}}};
}

// Builds the obstacles and the requested number of random seats. The same seed gives the same
// seats on each call, so a test may build the venue twice; 0 seats leaves just the obstacles.
Venue HallVenue(int seats, std::uint32_t seed)
{
    Venue v;
    // Both pillars reach 12 m, above the highest radiator at 7 m, so no light passes over them.
    // The slab hangs from 2.5 to 2.8 m over x 24 to 30 and shades seats beneath it from radiators
    // above.
    v.Obstacles = {{{{10, 6}, {10.6, 6}, {10.6, 6.6}, {10, 6.6}}, 0, 12},
                   {{{18, 12}, {18.6, 12}, {18.6, 12.6}, {18, 12.6}}, 0, 12},
                   {{{24, 0}, {30, 0}, {30, 20}, {24, 20}}, 2.5, 2.8}};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < seats; ++i) {
        // One seat in three, starting with the first, has no facing and accepts light from any
        // side. The facing is drawn only for the others, so changing this rule also shifts the
        // positions of the seats that follow.
        VenueSeat seat{u(rng) * 30, u(rng) * 20, std::to_string(i + 1), std::nullopt};
        if (i % 3)
            seat.FacingDeg = u(rng) * 360 - 180;
        v.Seats.push_back(seat);
    }
    return v;
}

// Compares one verdict with the reference. The ASSERT macros leave only this function on failure,
// so a calling loop goes on to the next seat; what names the seat in the message.
void ExpectVerdict(const SeatVerdict &v, const ReferenceSeat &ref, double ambient, const std::string &what)
{
    ASSERT_EQ(v.Levels.size(), ref.levels.size()) << what;
    for (std::size_t k = 0; k < ref.levels.size(); ++k)
        ASSERT_NEAR(v.Levels[k], ref.levels[k], 1e-9 * std::max(1.0, ref.levels[k])) << what << " carrier " << k;
    // The strict comparison keeps the lowest index on a tie. Verdicts number radiators from 1 and
    // use 0 for none, hence the added one below.
    std::size_t strongest = 0;
    for (std::size_t n = 1; n < ref.s.size(); ++n)
        if (ref.s[n] > ref.s[strongest])
            strongest = n;
    const bool reached = ref.s[strongest] > 0;
    ASSERT_EQ(v.StrongestRadiator, reached ? int(strongest) + 1 : 0) << what;
    // A seat no radiator reaches has level 0 on each carrier, for which the margin's logarithm has
    // no finite value, so only the flags are checked.
    if (!reached) {
        EXPECT_FALSE(v.Received) << what;
        EXPECT_EQ(v.WeakestCarrier, 0) << what;
        return;
    }
    const auto weakest = std::min_element(ref.levels.begin(), ref.levels.end());
    // The first carrier as weak as the weakest, to rounding.
    std::size_t first = 0;
    // Carriers that tie except for rounding could swap places between two ways of summing, so the
    // first one within a relative 1e-9 of the minimum is the expected one. The loop ends at the
    // latest at the minimum itself.
    while (ref.levels[first] > *weakest * (1 + 1e-9))
        ++first;
    EXPECT_EQ(v.WeakestCarrier, int(first) + 1) << what;
    // Margin in dB over ambient: a weakest level of 2 with ambient 1 gives about 3.01 dB, and a
    // level equal to ambient gives 0 and still counts as received.
    EXPECT_NEAR(v.Margin, 10 * std::log10(*weakest / ambient), 1e-9) << what;
    EXPECT_EQ(v.Received, *weakest >= ambient) << what;
    bool overlap = false;
    // Overlap means that some other radiator lies within 6 dB of the strongest. The factor is
    // about 0.251, so beside a strongest of 8 a second radiator at 2.1 overlaps and one at 1.9
    // does not.
    for (std::size_t n = 0; n < ref.s.size(); ++n)
        overlap = overlap || (n != strongest && ref.s[n] > 0 && ref.s[n] >= ref.s[strongest] * std::pow(10.0, -0.6));
    EXPECT_EQ(v.Overlap, overlap) << what;
}

TEST(SeatVerdict, EverySeatAsThePlainModelGivesIt)
{
    const CaseRoom room = Hall();
    const Venue venue = HallVenue(300, 5);
    ReceptionRoom model = room.Model();
    model.Sight = MakeObstacleSight(venue);
    SeatVerdicts verdicts(model, venue);
    verdicts.Compute();
    int received = 0, shadowed = 0, overlaps = 0;
    for (std::size_t i = 0; i < venue.Seats.size(); ++i) {
        const ReferenceSeat ref = Reference(room, venue, venue.Seats[i]);
        ExpectVerdict(verdicts.Verdicts()[i], ref, 1, "seat " + venue.Seats[i].Label);
        received += verdicts.Verdicts()[i].Received;
        overlaps += verdicts.Verdicts()[i].Overlap;
        // The same seat with the obstacles gone; a difference in its levels marks it as shadowed.
        // Both sides come from Reference(), so an exact comparison will do.
        const Venue open{{}, {}, {}, {}};
        shadowed += Reference(room, open, venue.Seats[i]).levels != ref.levels;
    }
    EXPECT_EQ(std::size_t(received), verdicts.ReceivedCount());
    // The hall has seats of every kind.
    EXPECT_GT(received, 30);
    // The bounds keep the comparison from passing on a one-sided sample: of 300 seats, at least 31
    // receive and at least 11 do not.
    EXPECT_LT(received, 290);
    EXPECT_GT(shadowed, 30);
    EXPECT_GT(overlaps, 10);
}

TEST(SeatVerdict, FigureTextNamesTheCountAndTheWeakestSeat)
{
    const CaseRoom room = Hall();
    struct Case {
        const char *name;
        Venue venue;
    };
    Venue far = HallVenue(3, 4);
    far.Seats.push_back({29.9, 19.9, "corner", 45.0}); // looks away from every radiator
    // No obstacles and no facings: both seats are open to the whole room, which gives the text a
    // venue of only two seats.
    Venue lit;
    lit.Seats = {{5, 5, "A", std::nullopt}, {6, 5, "B", std::nullopt}};
    for (const Case &c : {Case{"hall", HallVenue(300, 5)}, Case{"unreached", far}, Case{"two", lit}}) {
        ReceptionRoom model = room.Model();
        model.Sight = MakeObstacleSight(c.venue);
        SeatVerdicts verdicts(model, c.venue);
        verdicts.Compute();
        int received = 0;
        std::size_t weakest = 0;
        double low = INFINITY;
        for (std::size_t i = 0; i < c.venue.Seats.size(); ++i) {
            const ReferenceSeat ref = Reference(room, c.venue, c.venue.Seats[i]);
            // An unreached seat counts as minus infinity, so it is weaker than any reached one and
            // selects the "unreached" ending. The sums are compared with 0 dB directly because
            // Hall's ambient is 1.
            const double m = std::all_of(ref.s.begin(), ref.s.end(), [](double s) { return s == 0; })
                                 ? -INFINITY
                                 : 10 * std::log10(*std::min_element(ref.levels.begin(), ref.levels.end()));
            received += m >= 0;
            // The strict comparison names the first seat when several are equally weak, as with
            // more than one unreached seat.
            if (m < low || i == 0)
                low = m, weakest = i;
        }
        char percent[32], margin[32];
        std::snprintf(percent, sizeof percent, "%.2f", 100.0 * received / double(c.venue.Seats.size()));
        // The magnitude is formatted without its sign because the text uses the typographic minus,
        // which printf does not write. A low of -3.24 becomes "−3.2 dB".
        std::snprintf(margin, sizeof margin, "%.1f", std::abs(low));
        const std::string tail =
            std::isinf(low) ? " unreached" : std::string(" at ") + (low < 0 ? "\u2212" : "") + margin + " dB";
        EXPECT_EQ(SeatsText(verdicts, c.venue.Seats),
                  "Seats: " + std::to_string(received) + " of " + std::to_string(c.venue.Seats.size()) +
                      " receive every carrier (" + percent + " %), weakest " + c.venue.Seats[weakest].Label + tail)
            << c.name;
    }
    // A venue without seats has no share to state, so the text is empty instead of a percentage of
    // zero seats.
    SeatVerdicts none(room.Model(), Venue{});
    none.Compute();
    EXPECT_EQ(SeatsText(none, {}), "");
}

TEST(SeatVerdict, AreasTableCountsTheSeatsInsideEach)
{
    const CaseRoom room = Hall();
    Venue venue = HallVenue(300, 5);
    const VenuePolygon left{{0, 0}, {15, 0}, {15, 20}, {0, 20}}, middle{{10, 0}, {20, 0}, {20, 20}, {10, 20}};
    venue.Areas = {{"Left", left}, {"Middle", middle}, {"Nowhere", {{40, 40}, {41, 40}, {41, 41}}}};
    ReceptionRoom model = room.Model();
    model.Sight = MakeObstacleSight(venue);
    SeatVerdicts verdicts(model, venue);
    verdicts.Compute();
    const std::vector<AreaSeats> rows = SeatsByArea(verdicts, venue);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t a = 0; a < 2; ++a) {
        // Left and Middle span the full depth of the hall, so x alone decides membership here. A
        // seat at x 12 is counted in both rows.
        const double xLo = a == 0 ? 0 : 10, xHi = a == 0 ? 15 : 20;
        std::size_t seats = 0, received = 0, reached = 0;
        double low = INFINITY, sum = 0;
        for (std::size_t i = 0; i < venue.Seats.size(); ++i) {
            if (!(venue.Seats[i].X > xLo && venue.Seats[i].X < xHi))
                continue;
            ++seats;
            const ReferenceSeat ref = Reference(room, venue, venue.Seats[i]);
            const double weakest = *std::min_element(ref.levels.begin(), ref.levels.end());
            received += weakest >= 1;
            // Only reached seats enter the minimum and the mean. A single unreached seat would
            // otherwise pull both to minus infinity; it still counts in the number of seats.
            if (std::any_of(ref.s.begin(), ref.s.end(), [](double s) { return s > 0; })) {
                ++reached;
                low = std::min(low, 10 * std::log10(weakest));
                sum += 10 * std::log10(weakest);
            }
        }
        EXPECT_EQ(rows[a].Name, venue.Areas[a].Name);
        EXPECT_EQ(rows[a].Seats, seats) << rows[a].Name;
        EXPECT_EQ(rows[a].Received, received) << rows[a].Name;
        EXPECT_NEAR(rows[a].MinMargin, low, 1e-9) << rows[a].Name;
        EXPECT_NEAR(rows[a].MeanMargin, sum / double(reached), 1e-9) << rows[a].Name;
    }
    // The areas overlap: seats between x 10 and 15 count in both.
    EXPECT_GT(rows[0].Seats + rows[1].Seats, venue.Seats.size() / 2);
    EXPECT_EQ(rows[2].Seats, 0u);
    // With no seat inside there is nothing to average, and NaN keeps that apart from a true margin
    // of 0 dB.
    EXPECT_TRUE(std::isnan(rows[2].MinMargin) && std::isnan(rows[2].MeanMargin));
}

// One radiator 5 m from a seat at (10, 10), in a direction given relative
// to the seat's facing (0) and the plane: azimuth and elevation.
struct ConeCase {
    const char *name;
    std::optional<double> facing;
    double azimuthDeg, elevationDeg;
    bool contributes;
};

class FacingCones : public testing::TestWithParam<ConeCase>
{
};

TEST_P(FacingCones, DecideWhatASeatSees)
{
    const ConeCase c = GetParam();
    const double facing = c.facing.value_or(0);
    const double az = (facing + c.azimuthDeg) * Deg, el = c.elevationDeg * Deg;
    // Puts the radiator on a sphere of 5 m around the seat at (10, 10, 0), so distance is the same
    // in each case and only the direction changes.
    const double x = 10 + 5 * std::cos(el) * std::cos(az),
                 y = 10 + 5 * std::sin(el) * 0 + 5 * std::cos(el) * std::sin(az);
    const double height = 5 * std::sin(el);
    // Aimed straight at the seat, so that its light reaches it from any side.
    const double toSeat = std::atan2(10 - y, 10 - x) / Deg, down = std::atan2(height, std::hypot(10 - x, 10 - y)) / Deg;
    CaseRoom room{"Cone", 20, 20, 4, {{x, y, height, toSeat, down, 0}}};
    Venue venue;
    venue.Seats = {{10, 10, "A", c.facing}};
    SeatVerdicts verdicts(room.Model(), venue);
    verdicts.Compute();
    const SeatVerdict &v = verdicts.Verdicts()[0];
    const double alone = ReferenceIrradiance(MountRadiator(room.mounts[0]), 4, 10, 10);
    // Makes sure the lone radiator beats the ambient of 1, so that Received depends on the cone
    // and not on a weak beam.
    ASSERT_GT(alone, 1);
    // With a single radiator the phase drops out of the absolute value, so the level equals its
    // irradiance whatever the carrier.
    EXPECT_NEAR(v.Levels[0], c.contributes ? alone : 0.0, 1e-9 * alone) << c.name;
    EXPECT_EQ(v.Received, c.contributes) << c.name;
    EXPECT_EQ(v.StrongestRadiator, c.contributes ? 1 : 0) << c.name;
}

// The cases rely on the venue's default cone, an axis 45 degrees up with a half angle of 60.
// Straight behind at elevation e, the radiator is 180 - 45 - e from the axis: 75 gives 60 and is
// seen, 74 gives 61 and 30 gives 105, both hidden. Directly beside, the cosine is sin 45 times sin
// e, so elevation 60 lies about 52 degrees off.
INSTANTIATE_TEST_SUITE_P(
    Table, FacingCones,
    testing::Values(ConeCase{"on the axis", 30.0, 0, 45, true}, ConeCase{"behind the listener", 30.0, 180, 30, false},
                    ConeCase{"behind and high", -120.0, 180, 80, true}, // 55 degrees from the axis over the head
                    ConeCase{"exactly at the half angle above", 0.0, 180, 75, true}, // 45 + 60 = 105 degrees up
                    ConeCase{"just past it above", 0.0, 180, 74, false},
                    ConeCase{"exactly at the half angle aside", 90.0, 90, 0.0001, false}, // 90 from the facing, low
                    ConeCase{"beside and up", 90.0, 90, 60, true},
                    ConeCase{"low in front", 0.0, 0, 5, true}, // 40 degrees under the axis
                    ConeCase{"no facing, behind", std::nullopt, 180, 20, true},
                    ConeCase{"no facing, low", std::nullopt, 90, 3, true}),
    NameOfCase());

TEST(SeatVerdict, RimOfTheConeSees)
{
    // The cone's rim from both sides: exactly 60 degrees from the axis sees,
    // a thousandth of a degree further does not.
    ReceptionRadiator r;
    r.Height = 0;
    for (const double facing : {0.0, 33.0, -150.0})
        for (const double tilt : {0.0, 45.0, 20.0}) {
            const ReceiverCone cone = MakeReceiverCone(facing, tilt, 60);
            for (const double off : {60.0, 60.001}) {
                // Turn the axis by `off` degrees within the vertical plane of the facing.
                const double el = (tilt + off) * Deg, az = facing * Deg;
                r.X = 10 * std::cos(el) * std::cos(az);
                r.Y = 10 * std::cos(el) * std::sin(az);
                r.Height = 10 * std::sin(el);
                EXPECT_EQ(ConeSees(cone, r, 0, 0), off == 60.0) << facing << " " << tilt << " " << off;
            }
        }
}

// Forty edits pile up on one object, eight for each of the five radiators, so an error left by one
// update would carry into the later comparisons.
TEST(SeatVerdict, AfterOneRadiatorsEditAsFromScratch)
{
    const CaseRoom room = Hall();
    const Venue venue = HallVenue(400, 9);
    ReceptionRoom model = room.Model();
    model.Sight = MakeObstacleSight(venue);
    SeatVerdicts kept(model, venue);
    kept.Compute();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    ReceptionRoom current = model;
    for (int step = 0; step < 40; ++step) {
        const std::size_t n = std::size_t(step) % current.Radiators.size();
        TRadiatorInfo info = MountRadiator(room.mounts[n]);
        info.PosX = u(rng) * 30;
        info.PosY = u(rng) * 20;
        info.Alpha = u(rng) * 2 * std::numbers::pi;
        // TRadiatorInfo holds no cable offset, so the mount's own has to be passed again or the
        // edit would change the phase too.
        const ReceptionRadiator after = MakeReceptionRadiator(info, room.channels, room.mounts[n].offsetNs);
        // The edit goes into current as well, because the fresh verdicts must contain all the
        // earlier edits and not just this one.
        current.Radiators[n] = after;
        kept.Update(n, after);
        SeatVerdicts fresh(current, venue);
        fresh.Compute();
        for (std::size_t i = 0; i < venue.Seats.size(); ++i) {
            const SeatVerdict &a = kept.Verdicts()[i], &b = fresh.Verdicts()[i];
            for (std::size_t k = 0; k < a.Levels.size(); ++k)
                ASSERT_NEAR(a.Levels[k], b.Levels[k], 1e-9 * std::max(1.0, b.Levels[k])) << step << " seat " << i;
            ASSERT_EQ(a.StrongestRadiator, b.StrongestRadiator) << step << " seat " << i;
            ASSERT_EQ(a.Overlap, b.Overlap) << step << " seat " << i;
            ASSERT_EQ(a.WeakestCarrier > 0, b.WeakestCarrier > 0) << step << " seat " << i;
            // Carriers level to rounding may change places.
            if (b.WeakestCarrier > 0) {
                // Looks up the carrier the updated verdict chose in the fresh levels and asks that
                // it be as weak as the fresh minimum. The check before it ensures both numbers are
                // at least 1, so subtracting one stays in range.
                ASSERT_LE(b.Levels[std::size_t(a.WeakestCarrier) - 1],
                          b.Levels[std::size_t(b.WeakestCarrier) - 1] * (1 + 1e-9))
                    << step << " seat " << i;
            }
        }
    }
}

// Update() returns how many seats it visited, which must cover those the radiator reached before
// the edit as well as those it reaches after.
TEST(SeatVerdict, AnEditVisitsOnlyTheSeatsItReaches)
{
    const CaseRoom room = Hall();
    const Venue venue = HallVenue(200, 3);
    SeatVerdicts verdicts(room.Model(), venue);
    verdicts.Compute();
    // Moved outside the hall and aimed away from it: no seat gets its light, before or after.
    ReceptionRadiator away = MakeReceptionRadiator({1, 5, -10, 10, std::numbers::pi, 0.5}, 16, 0);
    // Aimed along negative x from x -12, it has the whole hall behind its beam. Even for the
    // radiator at x -10, a seat at x 0 gives 10 times -0.878 plus 5 times 0.479, about -6.4, and a
    // negative cosine means no light.
    ReceptionRadiator alsoAway = MakeReceptionRadiator({1, 5, -12, 10, std::numbers::pi, 0.5}, 16, 0);
    const std::size_t first = verdicts.Update(0, away);
    EXPECT_GT(first, 0u); // its old light left the seats it reached
    EXPECT_EQ(verdicts.Update(0, alsoAway), 0u);
    // A radiator that does not send reaches nothing either.
    ReceptionRadiator silent;
    EXPECT_EQ(verdicts.Update(0, silent), 0u);
}

TEST(SeatVerdict, WithoutFacingOrObstaclesAsTheMap)
{
    const CaseRoom room = Hall();
    Venue venue = HallVenue(100, 21);
    // With obstacles and facings removed, a seat is just a point on the floor, so its levels must
    // match what the field reports there.
    venue.Obstacles.clear();
    for (VenueSeat &seat : venue.Seats)
        seat.FacingDeg.reset();
    const ReceptionField field(room.Model());
    SeatVerdicts verdicts(room.Model(), venue);
    verdicts.Compute();
    double levels[MaxCarriers];
    for (std::size_t i = 0; i < venue.Seats.size(); ++i) {
        field.LevelsAt(venue.Seats[i].X, venue.Seats[i].Y, levels);
        for (std::size_t k = 0; k < field.Carriers(); ++k)
            EXPECT_NEAR(verdicts.Verdicts()[i].Levels[k], levels[k], 1e-9 * std::max(1.0, levels[k]));
    }
}

TEST(Shadows, FallOnTheFieldTheMapAndTheShares)
{
    const CaseRoom room = Hall();
    const Venue venue = HallVenue(0, 1);
    ReceptionRoom shaded = room.Model();
    shaded.Sight = MakeObstacleSight(venue);
    const ReceptionField field(shaded), open(room.Model());
    // At every point of a grid, the field's levels are the plain sum of the radiators it sees.
    int differ = 0;
    // A default seat has no facing, so the reference applies shadows alone, as the field does.
    const VenueSeat probe{};
    for (double x = 0.25; x < 30; x += 0.5)
        for (double y = 0.25; y < 20; y += 0.5) {
            VenueSeat seat = probe;
            seat.X = x, seat.Y = y;
            const ReferenceSeat ref = Reference(room, venue, seat);
            const PointReception at = field.At(x, y, 5);
            for (std::size_t k = 0; k < ref.levels.size(); ++k)
                ASSERT_NEAR(at.Levels[k], ref.levels[k], 1e-9 * std::max(1.0, ref.levels[k])) << x << ", " << y;
            // Contributions carry radiator indices from 0, unlike the verdicts' numbers from 1, so
            // they index s directly.
            for (const RadiatorContribution &c : at.Strongest)
                ASSERT_GT(ref.s[c.Radiator], 0) << "a hidden radiator listed at " << x << ", " << y;
            differ += open.At(x, y).Levels != at.Levels;
        }
    // Of the 2400 grid points more than 100 must change, or the comparison above would say little
    // about shadows.
    EXPECT_GT(differ, 100);
    // The shares count the shadows: less of the hall receives.
    const ReceptionShares withShadows = ComputeReceptionShares(field), without = ComputeReceptionShares(open);
    EXPECT_LT(withShadows.AllPercent, without.AllPercent - 0.5);
}

// A sight too large to prepare views of: the field and the seats ask it
// directly and give the same figures.
class UnpreparedSight : public ReceptionSight
{
public:
    explicit UnpreparedSight(std::shared_ptr<const ObstacleSight> sight) : FSight(std::move(sight)) {}
    bool Sees(const ReceptionRadiator &r, double x, double y) const override { return FSight->Sees(r, x, y); }
    std::unique_ptr<const Prepared> Prepare(const ReceptionRadiator &r) const override
    {
        // Records a failure without stopping and still returns a real view, so the rest of the
        // test can run.
        ADD_FAILURE() << "a view was prepared";
        return FSight->Prepare(r);
    }
    // Reports enough items for PrepareSightViews() to refuse views for the hall's five radiators;
    // the test asserts that refusal before it relies on it.
    std::size_t Items() const override { return MostPreparedSightItems; }

private:
    std::shared_ptr<const ObstacleSight> FSight;
};

TEST(Shadows, WithoutPreparedViewsTheSame)
{
    const CaseRoom room = Hall();
    const Venue venue = HallVenue(200, 8);
    ReceptionRoom prepared = room.Model(), asked = room.Model();
    prepared.Sight = MakeObstacleSight(venue);
    asked.Sight = std::make_shared<UnpreparedSight>(MakeObstacleSight(venue));
    ASSERT_FALSE(PrepareSightViews(asked.Sight.get(), asked.Radiators.size()));
    const ReceptionField a(prepared), b(asked);
    // Exact equality is intended: both ways must agree on which radiators are visible, and then
    // the sums are the same arithmetic.
    for (double x = 0.3; x < 30; x += 0.7)
        for (double y = 0.3; y < 20; y += 0.7)
            ASSERT_EQ(a.At(x, y).Levels, b.At(x, y).Levels) << x << ", " << y;
    SeatVerdicts va(prepared, venue), vb(asked, venue);
    va.Compute();
    vb.Compute();
    // The same edit on both objects carries the comparison over to Update(), which must not
    // prepare a view either.
    ReceptionRadiator moved = prepared.Radiators[1];
    moved.X += 3;
    va.Update(1, moved);
    vb.Update(1, moved);
    for (std::size_t i = 0; i < venue.Seats.size(); ++i)
        ASSERT_EQ(va.Verdicts()[i].Levels, vb.Verdicts()[i].Levels) << i;
}

// A radiator dragged past the pillars step by step: the map kept up to date
// after each edit is the map filled afresh, shadows and all.
TEST(Shadows, MapAfterEachDragStepAsFilledAfresh)
{
    const CaseRoom room = Hall();
    const Venue venue = HallVenue(0, 1);
    const std::shared_ptr<const ReceptionSight> sight = MakeObstacleSight(venue);
    const RasterFrame frame{300, 200, 0, 20, 10};
    CaseRoom moved = room;
    ReceptionRoom model = moved.Model();
    model.Sight = sight;
    auto field = std::make_unique<ReceptionField>(model);
    ReceptionMap kept;
    kept.Fill(*field, frame, 2);
    for (int step = 0; step < 12; ++step) {
        // Taken as a copy because replacing the field below destroys the old one, and Update()
        // needs the radiator as it was before the step.
        const ReceptionRadiator before = field->Room().Radiators[2];
        // Twelve steps take the radiator from (15, 0) to (33, 8.4), so the last two lie beyond the
        // wall at x 30 and the map must also follow a radiator that leaves the hall.
        moved.mounts[2].x += 1.5;
        moved.mounts[2].y += 0.7;
        model = moved.Model();
        model.Sight = sight;
        field = std::make_unique<ReceptionField>(model);
        // Dragging: by index, as the window does, and every other step without.
        if (step % 2)
            kept.Update(*field, 2, before, field->Room().Radiators[2], 2);
        else
            kept.Update(*field, before, field->Room().Radiators[2], 2);
        ReceptionMap fresh;
        fresh.Fill(*field, frame, 2);
        // Differences are counted so that a bad step gives one message and not one per pixel.
        std::size_t differ = 0;
        for (std::size_t p = 0; p < fresh.Classes().size(); ++p)
            differ += fresh.Classes()[p] != kept.Classes()[p];
        EXPECT_EQ(differ, 0u) << "step " << step;
    }
}

TEST(VenueShares, OutlineAndAreasAgainstAPlainGrid)
{
    const CaseRoom room = Hall();
    Venue venue = HallVenue(0, 1);
    // The stage (x 24..30) cut out of the outline; stalls and a gallery overlapping them.
    venue.Outline = {{0, 0}, {24, 0}, {24, 20}, {0, 20}};
    const VenuePolygon stalls{{2, 2}, {20, 2}, {20, 18}, {2, 18}};
    const VenuePolygon gallery{{15, 5}, {23, 5}, {23, 15}, {15, 15}};
    venue.Areas = {{"Stalls", stalls}, {"Gallery", gallery}};
    ReceptionRoom model = room.Model();
    model.Sight = MakeObstacleSight(venue);
    const ReceptionField field(model);
    const ReferenceRoom ref = room.Reference();
    // Counts cell centres on a 5 cm grid over the hall and returns the percentage that receive all
    // carriers, with the covered area in the second argument. At least one centre must fall inside
    // the parts, or the division has no meaning.
    const auto plain = [&](const std::vector<VenuePolygon> &parts, double &area) {
        const double step = 0.05;
        long inside = 0, received = 0;
        for (double x = step / 2; x < 30; x += step)
            for (double y = step / 2; y < 20; y += step) {
                // A point in several polygons counts once. Stalls cover 288 square metres, the
                // gallery 80 and their common part 50, so the audience comes to 318 and not 368.
                if (std::none_of(parts.begin(), parts.end(),
                                 [&](const VenuePolygon &p) { return PolygonContains(p, x, y); }))
                    continue;
                ++inside;
                VenueSeat seat;
                seat.X = x, seat.Y = y;
                const ReferenceSeat r = Reference(room, venue, seat);
                received += std::all_of(r.levels.begin(), r.levels.end(), [&](double l) { return l >= ref.ambient; });
            }
        area = double(inside) * step * step;
        return 100.0 * double(received) / double(inside);
    };
    struct Part {
        const char *name;
        std::vector<VenuePolygon> polygons;
    };
    for (const Part &part : {Part{"outline", {venue.Outline}}, Part{"stalls", {stalls}}, Part{"gallery", {gallery}},
                             Part{"audience", {stalls, gallery}}}) {
        double area = 0;
        const double expected = plain(part.polygons, area);
        const PolygonShares shares = ComputePolygonShares(field, part.polygons);
        EXPECT_NEAR(shares.AllPercent, expected, 0.2) << part.name;
        EXPECT_NEAR(shares.Area, area, 0.01 * area) << part.name;
    }
    // The outline is 24 by 20 m, exactly 480 square metres, so the area is expected to be exact
    // here and not within a grid's tolerance.
    EXPECT_DOUBLE_EQ(ComputeFloorShares(field, venue).Area, 480);
    // A room given the outline as its floor: its shares are the outline's, and
    // the best settings rank by points on it alone.
    ReceptionRoom outlined = model;
    outlined.Floor = venue.Outline;
    const ReceptionField onOutline(outlined);
    const ReceptionShares floorShares = ComputeReceptionShares(onOutline);
    EXPECT_EQ(floorShares.AllPercent, ComputeFloorShares(field, venue).AllPercent);
    EXPECT_DOUBLE_EQ(floorShares.FloorArea, 480);
    const std::vector<FloorPoint> samples = ReceptionSamplePoints(outlined, 3000);
    // The requested number is only approached, within 5 percent here, while each point must lie
    // inside the outline.
    EXPECT_NEAR(double(samples.size()), 3000, 150);
    for (const FloorPoint &p : samples)
        ASSERT_TRUE(PolygonContains(venue.Outline, p.X, p.Y)) << p.X << ", " << p.Y;
    EXPECT_DOUBLE_EQ(ComputePolygonShares(field, {stalls, gallery}).Area > 0, true);
    // A polygon that encloses nothing has no figures, and no crash.
    const PolygonShares none = ComputePolygonShares(field, {{{0, 0}, {5, 5}, {10, 10}}});
    EXPECT_EQ(none.Area, 0);
    EXPECT_EQ(none.AllPercent, 0);
}

} // namespace
