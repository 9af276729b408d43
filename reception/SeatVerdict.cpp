/*
 * Judges how well a set of seats is lit by adding each radiator's light as one phasor per carrier
 * and comparing the resulting levels with the room's ambient factor. Compute rebuilds the sums,
 * the ranking of the two strongest radiators and the verdicts from nothing. Update then swaps one
 * radiator by subtracting its old phasors and adding its new ones. Both go through LightAt for
 * visibility and end in Judge, which turns a seat's running state into its verdict. That state
 * lives in arrays indexed by seat, so seats can be worked on in parallel. SeatsText and
 * SeatsByArea read the finished verdicts.
 */
#include "reception/SeatVerdict.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <numbers>

#include "footprint/PaintCrew.h"

namespace {

constexpr double DegToRad = std::numbers::pi / 180;

// Seats split among threads in parts of this many at least.
constexpr std::size_t SeatsPerPart = 64;

// Runs the job once per seat, on several threads only when there are enough seats. With 394 seats,
// 394 / 64 gives 6 parts, cut to 4 if 4 threads are allowed; 100 seats give 1 part and a plain
// loop. The job must write nothing but its own seat's data.
template <class Job>
void ForSeats(std::size_t count, unsigned threads, const Job &job)
{
    const unsigned most = threads ? threads : PaintCrew::Size();
    const unsigned parts = unsigned(std::clamp<std::size_t>(count / SeatsPerPart, 1, std::max<std::size_t>(1, most)));
    if (parts <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            job(i);
        return;
    }
    PaintCrew::Run(parts, [&](unsigned part) {
        // Parts take interleaved seats, so a costly stretch of neighbouring seats is spread over
        // the threads.
        for (std::size_t i = part; i < count; i += parts)
            job(i);
    });
}

} // namespace

// Without a facing, or with an angle that is not finite, the default cone comes back, which sees
// in every direction. Facing 0, tilt 45 and half angle 60 give the axis (0.707, 0, 0.707) and
// CosHalf 0.5.
ReceiverCone MakeReceiverCone(const std::optional<double> &facingDeg, double tiltDeg, double halfAngleDeg)
{
    ReceiverCone cone;
    if (!facingDeg || !std::isfinite(*facingDeg) || !std::isfinite(tiltDeg) || !std::isfinite(halfAngleDeg))
        return cone;
    const double a = *facingDeg * DegToRad, t = tiltDeg * DegToRad;
    cone.Any = false;
    cone.Ax = std::cos(t) * std::cos(a);
    cone.Ay = std::cos(t) * std::sin(a);
    cone.Az = std::sin(t);
    cone.CosHalf = std::cos(std::clamp(halfAngleDeg, 0.0, 180.0) * DegToRad);
    return cone;
}

// Compares the cosine between the axis and the direction to the radiator with that of the half
// angle, so no arccosine is needed. With the axis tilted 45 degrees, a radiator straight overhead
// gives 0.707 and is seen by a 60 degree cone, whose limit is 0.5.
bool ConeSees(const ReceiverCone &cone, const ReceptionRadiator &r, double x, double y)
{
    if (cone.Any)
        return true;
    const double vx = r.X - x, vy = r.Y - y, vz = r.Height;
    const double d = std::sqrt(vx * vx + vy * vy + vz * vz);
    // At zero distance there is no direction to test, and the division below would fail.
    if (!(d > 0))
        return true;
    // The rim itself sees: a rounding of the cosine must not shut it out.
    return (vx * cone.Ax + vy * cone.Ay + vz * cone.Az) / d >= cone.CosHalf - 1e-12;
}

SeatVerdicts::SeatVerdicts(ReceptionRoom room, const Venue &venue)
    : FRoom(std::move(room)), FSeats(venue.Seats), FN(FRoom.CarriersMHz.size())
{
    // One cone per seat, in seat order, since LightAt uses the same index for both.
    FCones.reserve(FSeats.size());
    for (const VenueSeat &seat : FSeats)
        FCones.push_back(MakeReceiverCone(seat.FacingDeg, venue.ReceiverTiltDeg, venue.ReceiverHalfAngleDeg));
    const std::size_t count = FSeats.size();
    FRe.assign(count * FN, 0.0);
    FIm.assign(count * FN, 0.0);
    FAtSeat.assign(count, 0);
    FFirst.assign(count, -1);
    FSecond.assign(count, -1);
    FFirstS.assign(count, 0.0);
    FSecondS.assign(count, 0.0);
    FVerdicts.assign(count, SeatVerdict{});
}

// Null means that no view was prepared, either because the room has no sight or because the
// radiator does not send; LightAt then asks the room itself.
SeatVerdicts::View SeatVerdicts::Prepare(const ReceptionRadiator &r) const
{
    return FRoom.Sight && r.Sends ? FRoom.Sight->Prepare(r) : nullptr;
}

// What one radiator contributes at one seat. Compute, Update and RankAll all take it from here, so
// a radiator is removed by the same rule by which it was added.
SeatVerdicts::Light SeatVerdicts::LightAt(std::size_t seat, const ReceptionRadiator &r,
                                          const ReceptionSight::Prepared *view) const
{
    const double x = FSeats[seat].X, y = FSeats[seat].Y;
    const double s = RelativeIrradiance(r, x, y);
    // Written as a negation so that a NaN also counts as no light.
    if (!(s > 0))
        return {};
    // An infinite irradiance is reported as a flag with S left at 0, so callers must look at
    // AtSeat before S. It returns ahead of the cone and obstacle tests, which therefore do not
    // apply to it.
    if (std::isinf(s))
        return {0, true};
    if (!ConeSees(FCones[seat], r, x, y) || (view ? !view->Sees(x, y) : !ReceptionReaches(FRoom, r, x, y)))
        return {};
    return {s, false};
}

// Adds (sign 1) or takes back (sign -1) one radiator's phasors. Taking back works only with the
// same radiator record and the same s that were added.
void SeatVerdicts::AddPhasors(std::size_t seat, const ReceptionRadiator &r, double s, double sign)
{
    const double t = ArrivalNs(r, FSeats[seat].X, FSeats[seat].Y);
    double *re = &FRe[seat * FN], *im = &FIm[seat * FN];
    for (std::size_t k = 0; k < FN; ++k) {
        // MHz times ns over 1000 gives periods: 2 MHz and 250 ns make 0.5 turns, a phase of -pi,
        // so s is subtracted from the real part. Dropping the whole turns keeps the angle within
        // one period.
        const double turns = FRoom.CarriersMHz[k] * t / 1000;
        const double phase = -2 * std::numbers::pi * (turns - std::floor(turns));
        re[k] += sign * s * std::cos(phase);
        im[k] += sign * s * std::sin(phase);
    }
}

// Keeps the seat's two strongest radiators.
void SeatVerdicts::Rank(std::size_t seat, std::size_t n, double s)
{
    // The comparisons are strict, so on a tie the radiator ranked earlier stays ahead. Strengths
    // 5, 8, 6 in turn leave 8 first and 6 second.
    if (s > FFirstS[seat]) {
        FSecond[seat] = FFirst[seat];
        FSecondS[seat] = FFirstS[seat];
        FFirst[seat] = std::int64_t(n);
        FFirstS[seat] = s;
    } else if (s > FSecondS[seat]) {
        FSecond[seat] = std::int64_t(n);
        FSecondS[seat] = s;
    }
}

// Ranks the seat again from the room's current radiators and leaves the phasor sums alone. Only
// two places are remembered, so this is the way to find a third radiator that moves up.
void SeatVerdicts::RankAll(std::size_t seat)
{
    FFirst[seat] = FSecond[seat] = -1;
    FFirstS[seat] = FSecondS[seat] = 0;
    for (std::size_t n = 0; n < FRoom.Radiators.size(); ++n) {
        const Light light = LightAt(seat, FRoom.Radiators[n], n < FViews.size() ? FViews[n].get() : nullptr);
        const double s = light.AtSeat ? INFINITY : light.S;
        if (!(s > 0))
            continue;
        Rank(seat, n, s);
    }
}

// Derives the verdict from the seat's sums, its at-seat count and its ranking, which must all be
// up to date before the call.
void SeatVerdicts::Judge(std::size_t seat)
{
    SeatVerdict &v = FVerdicts[seat];
    v.Levels.resize(FN);
    const double a = FRoom.Ambient;
    v.Margin = FN ? INFINITY : -INFINITY;
    v.WeakestCarrier = 0;
    double low = INFINITY;
    for (std::size_t k = 0; k < FN; ++k) {
        const double re = FRe[seat * FN + k], im = FIm[seat * FN + k];
        // A radiator on the seat makes the level infinite on every carrier; it is not part of the
        // sums.
        v.Levels[k] = FAtSeat[seat] ? INFINITY : std::sqrt(re * re + im * im);
        low = std::min(low, v.Levels[k]);
    }
    // Carriers level to rounding (one radiator alone gives all the same)
    // name the first of them, whatever the rounding.
    for (std::size_t k = 0; k < FN; ++k)
        if (v.Levels[k] <= low * (1 + 1e-12)) {
            v.WeakestCarrier = int(k) + 1;
            break;
        }
    // The weakest carrier sets the margin: a level twice the ambient factor gives about 3 dB, an
    // equal one 0 dB.
    if (FN)
        v.Margin = 10 * std::log10(low / a);
    v.StrongestRadiator = FFirst[seat] >= 0 ? int(FFirst[seat]) + 1 : 0;
    // Being reached is decided by the ranking, not by the levels, because subtracting phasors in
    // Update can leave tiny rounding remainders in sums that should be zero.
    if (!v.Reached()) {
        v.Margin = -INFINITY;
        v.WeakestCarrier = 0;
    }
    v.Received = v.Reached() && FN > 0 &&
                 std::all_of(v.Levels.begin(), v.Levels.end(), [&](double level) { return level >= a; });
    // A strongest of 10 and a second of 3 lie 5.2 dB apart and overlap; 10 and 2 lie 7 dB apart
    // and do not.
    v.Overlap = FSecond[seat] >= 0 && 10 * std::log10(FFirstS[seat] / FSecondS[seat]) <= OverlapDb;
}

void SeatVerdicts::Compute(unsigned threads)
{
    FViews.clear();
    // FViews ends up either empty or with one entry per radiator, in radiator order; the size
    // checks further down rely on this.
    if (PrepareSightViews(FRoom.Sight.get(), FRoom.Radiators.size()))
        for (const ReceptionRadiator &r : FRoom.Radiators)
            FViews.push_back(Prepare(r));
    ForSeats(FSeats.size(), threads, [&](std::size_t seat) {
        std::fill_n(&FRe[seat * FN], FN, 0.0);
        std::fill_n(&FIm[seat * FN], FN, 0.0);
        FAtSeat[seat] = 0;
        FFirst[seat] = FSecond[seat] = -1;
        FFirstS[seat] = FSecondS[seat] = 0;
        for (std::size_t n = 0; n < FRoom.Radiators.size(); ++n) {
            const ReceptionRadiator &r = FRoom.Radiators[n];
            const Light light = LightAt(seat, r, n < FViews.size() ? FViews[n].get() : nullptr);
            const double s = light.AtSeat ? INFINITY : light.S;
            if (!(s > 0))
                continue;
            // Infinity must stay out of the sums, since it could not be subtracted again without
            // giving NaN. A count can be taken back.
            if (light.AtSeat)
                ++FAtSeat[seat];
            else
                AddPhasors(seat, r, s, 1);
            Rank(seat, n, s);
        }
        Judge(seat);
    });
}

// Replaces one radiator and repairs the affected seats in place. An index beyond the radiators
// changes nothing and returns 0.
std::size_t SeatVerdicts::Update(std::size_t n, const ReceptionRadiator &after, unsigned threads)
{
    if (n >= FRoom.Radiators.size())
        return 0;
    const ReceptionRadiator before = FRoom.Radiators[n];
    // The seats are judged against the new record; the old one is taken
    // out by its own light, computed as it was added.
    FRoom.Radiators[n] = after;
    // The old view is kept until the seats are done, because the old light must be found through
    // it.
    View oldView;
    if (n < FViews.size()) {
        oldView = std::move(FViews[n]);
        FViews[n] = Prepare(after);
    }
    // Bytes rather than vector<bool>, whose packed bits could not be written from several threads
    // at once.
    std::vector<std::uint8_t> touched(FSeats.size(), 0);
    ForSeats(FSeats.size(), threads, [&](std::size_t seat) {
        const Light old = LightAt(seat, before, oldView.get()),
                    now = LightAt(seat, after, n < FViews.size() ? FViews[n].get() : nullptr);
        // Light from neither record means that sums, ranking and verdict still hold.
        if (!(old.S > 0) && !old.AtSeat && !(now.S > 0) && !now.AtSeat)
            return;
        touched[seat] = 1;
        if (old.AtSeat)
            --FAtSeat[seat];
        else if (old.S > 0)
            AddPhasors(seat, before, old.S, -1);
        if (now.AtSeat)
            ++FAtSeat[seat];
        else if (now.S > 0)
            AddPhasors(seat, after, now.S, 1);
        const double s = now.AtSeat ? INFINITY : now.S;
        const std::int64_t id = std::int64_t(n);
        if (id == FFirst[seat] || id == FSecond[seat]) {
            // It was among the two strongest: when it weakened, another may take its place.
            const double was = id == FFirst[seat] ? FFirstS[seat] : FSecondS[seat];
            // A weaker first or second may now fall behind a radiator that was not remembered, so
            // the seat is ranked afresh. If it held or gained strength, the stored places suffice.
            if (s < was) {
                RankAll(seat);
            } else if (id == FFirst[seat]) {
                FFirstS[seat] = s;
            } else if (s > FFirstS[seat]) {
                // The second has overtaken the first, so the two change places.
                FSecond[seat] = FFirst[seat];
                FSecondS[seat] = FFirstS[seat];
                FFirst[seat] = id;
                FFirstS[seat] = s;
            } else {
                FSecondS[seat] = s;
            }
        } else if (s > FFirstS[seat]) {
            FSecond[seat] = FFirst[seat];
            FSecondS[seat] = FFirstS[seat];
            FFirst[seat] = id;
            FFirstS[seat] = s;
        } else if (s > FSecondS[seat]) {
            FSecond[seat] = id;
            FSecondS[seat] = s;
        }
        Judge(seat);
    });
    return std::size_t(std::count(touched.begin(), touched.end(), std::uint8_t(1)));
}

std::size_t SeatVerdicts::ReceivedCount() const
{
    return std::size_t(
        std::count_if(FVerdicts.begin(), FVerdicts.end(), [](const SeatVerdict &v) { return v.Received; }));
}

namespace {

// Digits come out with '.' in any locale; text that does not fit the buffer becomes "nan".
std::string Fixed(double value, int decimals)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return end.ec == std::errc() ? std::string(text, end.ptr) : std::string("nan");
}

} // namespace

std::string SeatsText(const SeatVerdicts &verdicts, const std::vector<VenueSeat> &seats)
{
    const std::vector<SeatVerdict> &v = verdicts.Verdicts();
    // Labels are looked up by verdict index, so lists of different length give no text.
    if (v.empty() || seats.size() != v.size())
        return {};
    std::size_t weakest = 0;
    // Unreached seats have a margin of -infinity and so come out weakest; the strict comparison
    // keeps the first of equals.
    for (std::size_t i = 1; i < v.size(); ++i)
        if (v[i].Margin < v[weakest].Margin)
            weakest = i;
    const std::size_t received = verdicts.ReceivedCount();
    std::string text = "Seats: " + std::to_string(received) + " of " + std::to_string(v.size()) +
                       " receive every carrier (" + Fixed(100.0 * double(received) / double(v.size()), 2) +
                       " %), weakest " + seats[weakest].Label;
    if (!v[weakest].Reached())
        return text + " unreached";
    std::string margin = Fixed(v[weakest].Margin, 1);
    if (!margin.empty() && margin[0] == '-')
        margin.replace(0, 1, "\u2212");
    return text + " at " + margin + " dB";
}

// Tests each seat against each area and gives one row per area in the venue's order, even for an
// area without seats.
std::vector<AreaSeats> SeatsByArea(const SeatVerdicts &verdicts, const Venue &venue)
{
    std::vector<AreaSeats> out;
    const std::vector<SeatVerdict> &v = verdicts.Verdicts();
    for (const AudienceArea &area : venue.Areas) {
        AreaSeats row{area.Name};
        double sum = 0, low = INFINITY;
        std::size_t reached = 0;
        for (std::size_t i = 0; i < venue.Seats.size() && i < v.size(); ++i) {
            if (!PolygonContains(area.Corners, venue.Seats[i].X, venue.Seats[i].Y))
                continue;
            ++row.Seats;
            row.Received += v[i].Received ? 1 : 0;
            // An unreached seat counts among the seats but not in the margins, where its -infinity
            // would swamp the mean.
            if (!v[i].Reached())
                continue;
            ++reached;
            sum += v[i].Margin;
            low = std::min(low, v[i].Margin);
        }
        if (reached) {
            row.MinMargin = low;
            row.MeanMargin = sum / double(reached);
        }
        out.push_back(std::move(row));
    }
    return out;
}
