#pragma once
// Reception figures over a part of the floor given as polygons: the room's
// outline, one audience area, or all areas together (a point counts once
// however many areas hold it). As the room's shares, the part is sampled at
// the centres of grids three times finer each time until two successive
// grids agree well within 0.1 percentage points.

#include <vector>

#include "reception/ReceptionField.h"
#include "reception/Venue.h"

struct PolygonShares {
    std::vector<double> CarrierPercent; // per carrier
    double AllPercent = 0;              // received on every carrier
    double Area = 0;                    // m² of the part (0: it encloses nothing, every share 0)
};

// The points inside any of the polygons (even-odd each).
PolygonShares ComputePolygonShares(const ReceptionField &field, const std::vector<VenuePolygon> &polygons,
                                   unsigned threads = 0);

// The reception shares of a room with a venue: over the outline once it
// has one, else over the room's rectangle.
PolygonShares ComputeFloorShares(const ReceptionField &field, const Venue &venue, unsigned threads = 0);
