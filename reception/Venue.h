#pragma once
// The venue of a room: the outline of its floor, the audience areas, the
// seats and the obstacles that stand in the light's way. Coordinates are
// metres on the receiver plane, heights metres above it. Polygons are kept
// exactly as typed; one that crosses itself or encloses nothing is flagged
// (PolygonFlawOf), and every function here still answers for it: inside is
// decided by the even-odd rule, so such a polygon never crashes anything.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct VenuePoint {
    double X = 0, Y = 0;
    friend bool operator==(const VenuePoint &, const VenuePoint &) = default;
};
using VenuePolygon = std::vector<VenuePoint>;

struct AudienceArea {
    std::string Name;
    VenuePolygon Corners;
    friend bool operator==(const AudienceArea &, const AudienceArea &) = default;
};

// A prism: its polygon on the plane, from Bottom to Top above it. A pillar
// stands on the floor (Bottom 0) and reaches above the radiators; a balcony
// slab has the slab's own bottom and top.
struct Obstacle {
    VenuePolygon Corners;
    double Bottom = 0, Top = 0;
    friend bool operator==(const Obstacle &, const Obstacle &) = default;
};

struct VenueSeat {
    double X = 0, Y = 0;
    std::string Label;
    // The horizontal direction the listener looks, degrees as a radiator's
    // Alpha (0 along +X, 90 along +Y); none: the receiver sees every way.
    std::optional<double> FacingDeg;
    friend bool operator==(const VenueSeat &, const VenueSeat &) = default;
};

inline constexpr double DefaultReceiverTiltDeg = 45;
inline constexpr double DefaultReceiverHalfAngleDeg = 60;

// What a project file may hold; beyond, it is refused.
inline constexpr std::size_t MaxVenueSeats = 20000;
inline constexpr std::size_t MaxVenueObstacles = 1000;
inline constexpr std::size_t MaxPolygonCorners = 1000;
inline constexpr std::size_t MaxVenueAreas = 1000;

struct Venue {
    VenuePolygon Outline; // fewer than three corners: the room's rectangle
    std::vector<AudienceArea> Areas;
    std::vector<Obstacle> Obstacles;
    std::vector<VenueSeat> Seats;
    // A receiver's axis: its facing tilted up by ReceiverTilt; it sees the
    // directions within ReceiverHalfAngle of the axis.
    double ReceiverTiltDeg = DefaultReceiverTiltDeg;
    double ReceiverHalfAngleDeg = DefaultReceiverHalfAngleDeg;
    friend bool operator==(const Venue &, const Venue &) = default;
};

// The floor the figures count: the outline once it has three corners, else
// the rectangle 0..length x 0..width.
VenuePolygon VenueFloor(const Venue &venue, double length, double width);

// The enclosed area, m² (the shoelace formula's magnitude; for a polygon
// that crosses itself, parts wound opposite ways cancel, which is one reason
// it is flagged).
double PolygonArea(const VenuePolygon &polygon);

// Even-odd inside test. Points on an edge may fall either way.
bool PolygonContains(const VenuePolygon &polygon, double x, double y);

// Strictly inside: false on an edge or a corner (within `tolerance` metres).
bool PolygonContainsStrictly(const VenuePolygon &polygon, double x, double y, double tolerance = 1e-9);

enum class PolygonFlaw {
    None,
    TooFewCorners,    // fewer than three
    NotFinite,        // a coordinate is not a number or infinite
    Degenerate,       // encloses no area (corners on one line, repeated)
    SelfIntersecting, // two edges that are not neighbours meet, or neighbours overlap
};
PolygonFlaw PolygonFlawOf(const VenuePolygon &polygon);
// "crosses itself", "encloses no area", ...; empty for None.
std::string PolygonFlawText(PolygonFlaw flaw);

struct VenueBox {
    double XLo = 0, XHi = -1, YLo = 0, YHi = -1;
    bool Empty() const { return XHi < XLo || YHi < YLo; }
};
VenueBox PolygonBox(const VenuePolygon &polygon);
