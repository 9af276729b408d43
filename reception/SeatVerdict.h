#pragma once
// The verdict of every seat of a venue: whether it receives every carrier,
// by how much, on which carrier it is weakest, which radiator lights it most
// and whether a second one comes within 6 dB of that (an overlap seat, where
// delays matter). A seat's light is the reception model's phasor sum of the
// radiators it can see: past the obstacles (the room's sight) and, for a
// seat with a facing, within its receiver's cone.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reception/ReceptionRoom.h"
#include "reception/Venue.h"

// A receiver's field of view: the directions within HalfAngle of its axis,
// the facing tilted up by the tilt. Any: it sees every direction.
struct ReceiverCone {
    bool Any = true;
    double Ax = 0, Ay = 0, Az = 1; // unit axis, Z up
    double CosHalf = -1;
};
ReceiverCone MakeReceiverCone(const std::optional<double> &facingDeg, double tiltDeg, double halfAngleDeg);

// Whether a receiver at (x, y) on the plane looking into the cone sees the
// radiator; exactly on the cone's rim it does.
bool ConeSees(const ReceiverCone &cone, const ReceptionRadiator &radiator, double x, double y);

// How much nearer than the strongest a second radiator must come for an overlap.
inline constexpr double OverlapDb = 6;

struct SeatVerdict {
    bool Received = false;      // every carrier at or above the ambient factor
    double Margin = -INFINITY;  // min over carriers of 10 log10(P_k / A), dB; -infinity where nothing reaches
    int WeakestCarrier = 0;     // 1..N, 0 where nothing reaches
    int StrongestRadiator = 0;  // the radiator's number (1 for the first), 0 where nothing reaches
    bool Overlap = false;       // a second radiator within OverlapDb of the strongest
    std::vector<double> Levels; // P_k per carrier
    bool Reached() const { return StrongestRadiator > 0; }
};

class SeatVerdicts
{
public:
    // The seats are the venue's; the room's sight decides the shadows.
    SeatVerdicts(ReceptionRoom room, const Venue &venue);

    // Every seat afresh. threads 0: as many as the program may use.
    void Compute(unsigned threads = 0);

    // Radiator `n` is now `after` (the rest of the room as it was): only the
    // seats its old or new light reaches are evaluated again. Returns how
    // many. Call Compute first.
    std::size_t Update(std::size_t n, const ReceptionRadiator &after, unsigned threads = 0);

    const ReceptionRoom &Room() const { return FRoom; }
    const std::vector<SeatVerdict> &Verdicts() const { return FVerdicts; }
    std::size_t ReceivedCount() const;

private:
    struct Light {
        double S = 0;        // s_n at the seat, 0 where it sees nothing of the radiator
        bool AtSeat = false; // the radiator stands on the seat itself
    };
    using View = std::unique_ptr<const ReceptionSight::Prepared>;
    // view: the radiator's prepared view past the obstacles (null: ask the room's sight).
    Light LightAt(std::size_t seat, const ReceptionRadiator &r, const ReceptionSight::Prepared *view) const;
    View Prepare(const ReceptionRadiator &r) const;
    void AddPhasors(std::size_t seat, const ReceptionRadiator &r, double s, double sign);
    void Judge(std::size_t seat);
    void RankAll(std::size_t seat);
    void Rank(std::size_t seat, std::size_t n, double s);

    ReceptionRoom FRoom;
    std::vector<VenueSeat> FSeats;
    std::vector<ReceiverCone> FCones;
    std::size_t FN = 0;
    std::vector<double> FRe, FIm;              // phasor sums, [seat * N + k]
    std::vector<std::uint32_t> FAtSeat;        // radiators standing on the seat
    std::vector<std::int64_t> FFirst, FSecond; // strongest and second radiator, -1 none
    std::vector<double> FFirstS, FSecondS;
    std::vector<SeatVerdict> FVerdicts;
    std::vector<View> FViews; // per radiator, with the room's sight
};

// The window's figure: "Seats: 392 of 394 receive every carrier (99.49 %),
// weakest 12-7 at −1.8 dB" (a minus sign U+2212, '.' whatever the locale;
// "weakest 12-7 unreached" where no radiator reaches that seat; the first
// of equally weak seats). Empty for a venue without seats.
std::string SeatsText(const SeatVerdicts &verdicts, const std::vector<VenueSeat> &seats);

// Per audience area, for the report's table: its seats (those inside it;
// a seat in two areas counts in both), how many receive every carrier, and
// the least and the mean margin of those a radiator reaches (NaN where none
// is).
struct AreaSeats {
    std::string Name;
    std::size_t Seats = 0, Received = 0;
    double MinMargin = NAN, MeanMargin = NAN;
};
std::vector<AreaSeats> SeatsByArea(const SeatVerdicts &verdicts, const Venue &venue);
