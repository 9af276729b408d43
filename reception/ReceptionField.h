#pragma once
// The reception model prepared for many points: per carrier and radiator the
// phasor of its offset, and cells over the floor that list the radiators that
// matter most there with a bound on all the others. A point's verdict is
// decided from the radiators of its cell as soon as the bound on the rest
// cannot change it; where it could, every radiator is summed. So each verdict
// is that of the full sum, while a point usually costs a few radiators.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "reception/ReceptionRoom.h"

// Margin classes of the map, by min_k P_k against A.
enum class MarginClass : std::uint8_t {
    NotReceived = 0, // some carrier below A
    Low = 1,         // 0..3 dB
    Medium = 2,      // 3..6 dB
    High = 3,        // above 6 dB
    OffFloor = 4,    // outside the room's floor (the map leaves it untinted)
};

// One radiator's share of a point's light.
struct RadiatorContribution {
    std::uint32_t Radiator = 0; // index in the room's order
    double Irradiance = 0;      // s_n(p)
};

struct PointReception {
    std::vector<double> Levels;  // P_k per carrier, +infinity at a radiator
    std::vector<double> Margins; // 10 log10(P_k / A) per carrier, dB; -infinity where P_k = 0
    double Margin = 0;           // the smallest of Margins; -infinity in a room without carriers reaching
    bool Received = false;       // every carrier at or above A
    std::vector<RadiatorContribution> Strongest; // by Irradiance, largest first
};

class ReceptionField
{
public:
    explicit ReceptionField(ReceptionRoom room);
    ReceptionField(const ReceptionField &) = delete;
    ReceptionField &operator=(const ReceptionField &) = delete;

    const ReceptionRoom &Room() const { return FRoom; }
    std::size_t Carriers() const { return FRoom.CarriersMHz.size(); }

    // Every carrier's level at p, all radiators summed: levels[0..Carriers()).
    void LevelsAt(double x, double y, double *levels) const;

    // The levels, margins and the `strongest` radiators with the most light at p
    // (those that give p nothing left out), for a pointer hovering there.
    PointReception At(double x, double y, std::size_t strongest = 3) const;

    // The class of p; a point outside the floor is still classed (the map
    // decides what it tints). receivedPerCarrier, when given, gets one flag
    // per carrier: P_k >= A.
    MarginClass ClassAt(double x, double y, std::uint8_t *receivedPerCarrier = nullptr) const;

    // The same, and how far min_k P_k lies from the nearest class limit
    // (A, A 10^0.3 and A 10^0.6: 0, 3 and 6 dB): a change of every level by less
    // than that cannot change the class. +infinity at a radiator.
    MarginClass ClassAt(double x, double y, double &slack) const;

    // The sums Σ s_n exp(-i φ_nk) over every radiator but `skip`, per
    // carrier into re and im (all of them: no early stop). False where
    // another radiator sits at p.
    bool SumsWithout(double x, double y, std::uint32_t skip, double *re, double *im) const;

    // Radiator n's own terms added to re and im; false where it sits at p.
    bool AddLight(std::uint32_t n, double x, double y, double *re, double *im) const;

    // The class and slack of sums that hold every radiator.
    MarginClass ClassOfSums(const double *re, const double *im, double &slack) const;

private:
    void PlanCells();
    void Add(std::uint32_t n, double x, double y, double *re, double *im, bool &atRadiator) const;
    // Sums the radiators of p's cell, largest bound first, until `decided`
    // (levels, bound on the rest) holds; else every radiator. levels gets
    // |Σ| per carrier; returns the bound left (0 after the full sum).
    template <class Decided>
    double Evaluate(double x, double y, double *levels, bool &atRadiator, const Decided &decided) const;

    ReceptionRoom FRoom;
    std::size_t FN = 0;                  // carriers
    std::vector<double> FTurnsPerMetre;  // f_k / (1000 c) per carrier
    std::vector<double> FOffsetTurns;    // f_k offset_n / 1000, less whole turns, [n * N + k]
    bool FSpaced = false;                // f_k = f_1 + (k - 1) spacing
    double FSpacingPerMetre = 0;         // spacing / (1000 c)
    std::vector<double> FStepTurns;      // spacing offset_n / 1000, less whole turns
    std::vector<std::uint32_t> FSending; // radiators that send
    // Per radiator its view past the room's obstacles; empty without any, or
    // where the room has too many radiators and obstacles to keep them.
    std::vector<std::unique_ptr<const ReceptionSight::Prepared>> FSights;
    double FThreshold[3] = {1, 1, 1}; // A, A 10^0.3, A 10^0.6
    double FCellSize = 1;
    int FCellsX = 0, FCellsY = 0;
    // Built on first use, so that a field made for one edit costs only the
    // cells its points ask for.
    struct CellList {
        std::once_flag Built;
        double Rest = 0;                   // bound on Σ s of the sending radiators not listed
        std::vector<std::uint32_t> Listed; // largest bound first
        std::vector<double> ListedRest;    // per entry: the bounds of it, the entries after it and Rest
    };
    std::unique_ptr<CellList[]> FCells;
    const CellList *CellAt(double x, double y) const;
    void BuildCell(CellList &cell, int i, int j) const;
};
