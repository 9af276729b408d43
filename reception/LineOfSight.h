#pragma once
// Whether a straight line of light passes through an obstacle. IR travels
// only in straight lines, so a radiator gives a point nothing when the
// segment between them passes through the inside of any obstacle's prism.
// The inside is open: a segment that only grazes a prism (touches an edge or
// a corner, runs along a face or along its top or bottom) is clear. So a
// shadow's rim belongs to the lit side, and a seat standing against a pillar
// still sees what lies in front of it.

#include <memory>
#include <vector>

#include "reception/ReceptionRoom.h"
#include "reception/Venue.h"

struct SightPoint {
    double X = 0, Y = 0, Z = 0;
};

// The segment from a to b through the obstacle's open inside.
bool SegmentBlocked(const Obstacle &obstacle, const SightPoint &a, const SightPoint &b);

// A venue's obstacles made ready for many segments.
class ObstacleSight : public ReceptionSight
{
public:
    explicit ObstacleSight(std::vector<Obstacle> obstacles);

    // Through any obstacle's inside.
    bool Blocked(const SightPoint &a, const SightPoint &b) const;
    // The radiator (Height above (X, Y)) seen from (x, y) on the plane.
    bool Sees(const ReceptionRadiator &radiator, double x, double y) const override;
    // For one radiator: each obstacle's shadow bounded once by the wedge of
    // directions it spans and the distances where it can cast one, so that a
    // point outside every bound costs a few multiplications.
    std::unique_ptr<const Prepared> Prepare(const ReceptionRadiator &radiator) const override;
    std::size_t Items() const override { return FPrepared.size(); }

    const std::vector<Obstacle> &Obstacles() const { return FObstacles; }
    bool Empty() const { return FObstacles.empty(); }

    // A face of a convex prism: a corner and the unit normal into it.
    struct Face {
        double X, Y, Nx, Ny;
    };
    struct PreparedObstacle {
        VenueBox Box;
        double Bottom, Top;
        std::size_t Index;
        int Winding;             // of a convex polygon, +1 or -1; 0: not convex
        std::vector<Face> Faces; // of a convex one
    };

private:
    std::vector<Obstacle> FObstacles;
    std::vector<PreparedObstacle> FPrepared; // obstacles that can block anything, lowest bottom first
};

// The sight of a venue's obstacles for a reception room; none when it has none.
std::shared_ptr<const ObstacleSight> MakeObstacleSight(const Venue &venue);
