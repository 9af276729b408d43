#pragma once
// What a receiver on the plane gets from every radiator in view. Radiators
// send the same subcarriers and the photodiode adds their light, so on each
// carrier the receiver gets the phasor sum of the radiators' contributions,
// each delayed by its cable, its switch and its path. A radiator's
// contribution is its relative irradiance: its footprint's spheroid read as
// an intensity pattern,
//   R(θ) = 2 b cos θ / (cos²θ + (b/a)² sin²θ)  (0 where cos θ <= 0),
//   s(p) = (R(θ) / d)²,
// with d the distance from the radiator to p and θ the angle between the
// beam and the direction to p; s >= 1 exactly on the footprint. On carrier k
//   P_k(p) = | Σ_n s_n(p) exp(-i 2π f_k t_n(p) / 1000) |  (f in MHz, t in ns),
//   t_n(p) = offset_n + d_n(p) / c,  offset_n = D L_n + 25 S_n,
// and p receives carrier k where P_k(p) >= A, the ambient factor.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "footprint/TRadiatorInfo.h"
#include "reception/Venue.h"

// Eight channel groups at most: 32 channels.
inline constexpr int MaxCarriers = 8;

// The carriers a room of that many channels uses: one per group of four
// channels, (C - 1) div 4 + 1; channels outside 1..32 count as the nearest
// limit.
int CarrierCount(int channels);

// Carrier k (1..count) where the planner set none: spread over 2..6 MHz,
// 2 + 4 (k - 0.5) / count.
double DefaultCarrierMHz(int k, int count);

// The planner's choices as the project file keeps them; a value left unset
// takes its default. A frequency or an ambient factor counts only when it is
// a finite number above 0.
struct ReceptionSettings {
    std::array<std::optional<double>, MaxCarriers> CarrierMHz{}; // Carrier1..Carrier8
    std::optional<double> Ambient;                               // A; unset: 1
    friend bool operator==(const ReceptionSettings &, const ReceptionSettings &) = default;
};

inline constexpr double DefaultAmbient = 1;

bool IsReceptionValue(double value); // finite and above 0

// The frequencies of the carriers a room of that many channels uses, MHz.
std::vector<double> CarrierFrequencies(const ReceptionSettings &settings, int channels);
double AmbientFactor(const ReceptionSettings &settings);

// One radiator as the reception model takes it.
struct ReceptionRadiator {
    double X = 0, Y = 0;           // the point straight below it, metres
    double Height = 0;             // above the receiver plane, metres
    double Ux = 1, Uy = 0, Uz = 0; // the beam's unit direction (Z up)
    double B = 0;                  // semi-axis along the beam, metres
    double K2 = 1;                 // (b / a)²
    double OffsetNs = 0;           // D L + 25 S
    bool Sends = false;            // false: contributes nothing anywhere
    // The box of its footprint (where s >= 1), metres; empty (Lo > Hi) for
    // a radiator that draws no outline.
    double BoxXLo = 1, BoxXHi = 0, BoxYLo = 1, BoxYHi = 0;
};

// None of the radiator's contribution where its model has no row in the
// model table, a value is not finite or the offset is not a number (no cable
// length): such a radiator has Sends false.
ReceptionRadiator MakeReceptionRadiator(const TRadiatorInfo &radiator, int channels, double offsetNs);

// What stands between the radiators and the receiver plane (the venue's
// obstacles). Every reception figure asks it before it adds a radiator's
// light at a point, so shadows fall alike on the map, the shares, the best
// settings and the seats.
class ReceptionSight
{
public:
    virtual ~ReceptionSight() = default;
    // Whether the straight line from the radiator to (x, y) on the plane is clear.
    virtual bool Sees(const ReceptionRadiator &radiator, double x, double y) const = 0;

    // One radiator's view made ready for many points (what can stand in its
    // way, sorted out once); the same answers as Sees. It lives no longer
    // than the sight that made it.
    class Prepared
    {
    public:
        virtual ~Prepared() = default;
        virtual bool Sees(double x, double y) const = 0;
    };
    virtual std::unique_ptr<const Prepared> Prepare(const ReceptionRadiator &radiator) const = 0;
    // How many things stand in the way: a prepared view's size grows with it.
    virtual std::size_t Items() const = 0;
};

// Radiators times the sight's items beyond which no views are prepared (each
// holds a bound per item): such a room asks the sight itself, slower but in
// little memory.
inline constexpr std::size_t MostPreparedSightItems = 1'000'000;

inline bool PrepareSightViews(const ReceptionSight *sight, std::size_t radiators)
{
    return sight && double(radiators) * double(sight->Items()) <= double(MostPreparedSightItems);
}

// The floor is 0..Length along X and 0..Width along Y.
struct ReceptionRoom {
    double Length = 0;
    double Width = 0;
    std::vector<ReceptionRadiator> Radiators;    // in the room's order
    std::vector<double> CarriersMHz;             // f_1..f_N
    double Ambient = DefaultAmbient;             // A
    std::shared_ptr<const ReceptionSight> Sight; // none: nothing blocks any light
    // The venue's outline: the floor the shares and the best settings count
    // once it has three corners; else the rectangle.
    VenuePolygon Floor;
};

// Whether the radiator's light reaches (x, y) past everything in the room's way.
inline bool ReceptionReaches(const ReceptionRoom &room, const ReceptionRadiator &radiator, double x, double y)
{
    return !room.Sight || room.Sight->Sees(radiator, x, y);
}

// The room as the model takes it. offsetsNs holds one offset per radiator
// (cabling/DelayRoom.h SignalOffsets); empty: every offset 0, as for a room
// without cabling.
ReceptionRoom MakeReceptionRoom(const TRadiatorList &radiators, int channels, double roomLength, double roomWidth,
                                const std::vector<double> &offsetsNs, const ReceptionSettings &settings);

// s_n(p): +infinity at the radiator itself (d = 0), 0 behind it or for a
// radiator that sends nothing.
double RelativeIrradiance(const ReceptionRadiator &radiator, double x, double y);

// d_n(p), metres.
double RadiatorDistance(const ReceptionRadiator &radiator, double x, double y);

// t_n(p), ns.
double ArrivalNs(const ReceptionRadiator &radiator, double x, double y);

// The largest s the radiator can give anywhere at distance d or more: its
// pattern's longest reach over d, squared. +infinity for d = 0.
double IrradianceBound(const ReceptionRadiator &radiator, double distance);

// The largest s the radiator can give inside the box [x0, x1] x [y0, y1].
double BoxIrradianceBound(const ReceptionRadiator &radiator, double x0, double y0, double x1, double y1);
