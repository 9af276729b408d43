#pragma once
// How much of the room's floor receives: per carrier and on all carriers at
// once, in percent of the floor's area, exact to 0.1 percentage points. The
// floor is sampled at the centres of a grid of cells that is refined three
// times finer (each cell's centre stays a centre) until two successive grids
// agree within 0.25 points (the finer then lies within 0.06); a cell whose
// verdict its eight neighbours all share passes it to its parts unmeasured,
// so the work follows the edges of the received floor.

#include <string>
#include <vector>

#include "reception/ReceptionField.h"

struct ReceptionShares {
    std::vector<double> CarrierPercent; // per carrier
    double AllPercent = 0;              // received on every carrier
    double FloorArea = 0;               // m²; 0 for a room without floor (every share 0)
};

ReceptionShares ComputeReceptionShares(const ReceptionField &field, unsigned threads = 0);

// "Received: 95.40 % on all 2 carriers" ("on 1 carrier" for one): two
// decimals, '.' whatever the locale.
std::string ReceivedText(const ReceptionShares &shares);

// A percentage with two decimals and '.', as the figures show it.
std::string PercentText(double percent);
