/*
 * Answers geometric questions about polygons on the receiver plane: area, bounding box, whether a
 * point lies inside, and whether the outline is well formed. Most of it rests on Cross, whose sign
 * tells on which side of a line a point lies and whose size measures area. PolygonFlawOf runs its
 * checks from cheap to costly, the later ones relying on what the earlier ones ruled out. Nothing
 * here keeps state or changes the polygon it is given.
 */
#include "reception/Venue.h"

#include <algorithm>
#include <cmath>

namespace {

// Twice the signed area of triangle o, a, b, positive when the turn is counterclockwise: (0,0),
// (2,0), (0,3) give 6.
double Cross(const VenuePoint &o, const VenuePoint &a, const VenuePoint &b)
{
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

// Whether p lies within the tolerance of segment ab. A segment no longer than the tolerance is
// treated as the point a.
bool OnSegment(const VenuePoint &a, const VenuePoint &b, const VenuePoint &p, double tolerance)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length = std::hypot(dx, dy);
    if (!(length > tolerance))
        return std::hypot(p.X - a.X, p.Y - a.Y) <= tolerance;
    // The cross product is the distance from the line times the length, so scaling the tolerance
    // saves a division.
    if (std::abs(Cross(a, b, p)) > tolerance * length)
        return false;
    // Position along the segment, 0 at a and 1 at b, with the tolerance converted to the same
    // scale.
    const double t = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / (length * length);
    return t >= -tolerance / length && t <= 1 + tolerance / length;
}

int Sign(double v)
{
    return (v > 0) - (v < 0);
}

// Whether closed segments ab and cd share a point (exact signs; collinear
// overlaps count).
bool SegmentsMeet(const VenuePoint &a, const VenuePoint &b, const VenuePoint &c, const VenuePoint &d)
{
    const int d1 = Sign(Cross(a, b, c)), d2 = Sign(Cross(a, b, d));
    const int d3 = Sign(Cross(c, d, a)), d4 = Sign(Cross(c, d, b));
    // Each segment's ends lie strictly on opposite sides of the other: a true crossing. What
    // remains is touching, where an end lies on the other's line and within its box.
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    const auto within = [](const VenuePoint &p, const VenuePoint &q, const VenuePoint &r) {
        return std::min(p.X, q.X) <= r.X && r.X <= std::max(p.X, q.X) && std::min(p.Y, q.Y) <= r.Y &&
               r.Y <= std::max(p.Y, q.Y);
    };
    return (d1 == 0 && within(a, b, c)) || (d2 == 0 && within(a, b, d)) || (d3 == 0 && within(c, d, a)) ||
           (d4 == 0 && within(c, d, b));
}

} // namespace

VenuePolygon VenueFloor(const Venue &venue, double length, double width)
{
    if (venue.Outline.size() >= 3)
        return venue.Outline;
    return {{0, 0}, {length, 0}, {length, width}, {0, width}};
}

double PolygonArea(const VenuePolygon &polygon)
{
    const std::size_t n = polygon.size();
    if (n < 3)
        return 0;
    // Relative to the first corner, so that far-off coordinates keep their digits.
    const VenuePoint &o = polygon[0];
    double twice = 0;
    // A fan of signed triangles from the first corner; the signs let concave parts cancel
    // correctly. A 2 x 3 rectangle sums 6 + 6 = 12, giving 6.
    for (std::size_t i = 1; i + 1 < n; ++i)
        twice += Cross(o, polygon[i], polygon[i + 1]);
    return std::abs(twice) / 2;
}

// Counts the edges crossed by a ray from the point towards +X; an odd count means inside.
bool PolygonContains(const VenuePolygon &polygon, double x, double y)
{
    bool inside = false;
    const std::size_t n = polygon.size();
    if (n < 3)
        return false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const VenuePoint &a = polygon[i], &b = polygon[j];
        // Exactly one end must lie above y, so a corner shared by two edges is not counted twice,
        // and horizontal edges are skipped before the division by their zero height.
        if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

// Rules out the border first, because the even-odd test may go either way there.
bool PolygonContainsStrictly(const VenuePolygon &polygon, double x, double y, double tolerance)
{
    const std::size_t n = polygon.size();
    if (n < 3)
        return false;
    const VenuePoint p{x, y};
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
        if (OnSegment(polygon[j], polygon[i], p, tolerance))
            return false;
    return PolygonContains(polygon, x, y);
}

PolygonFlaw PolygonFlawOf(const VenuePolygon &polygon)
{
    const std::size_t n = polygon.size();
    if (n < 3)
        return PolygonFlaw::TooFewCorners;
    // Must come before the box and area, whose comparisons mean nothing with NaN.
    for (const VenuePoint &p : polygon)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return PolygonFlaw::NotFinite;
    const VenueBox box = PolygonBox(polygon);
    // The area limit grows with the square of the extent, but never drops below that of a 1 m
    // extent.
    const double scale = std::max({1.0, box.XHi - box.XLo, box.YHi - box.YLo});
    if (PolygonArea(polygon) <= 1e-12 * scale * scale)
        return PolygonFlaw::Degenerate;
    // The modulo also compares the last corner with the first, so an outline that repeats its
    // start to close itself is Degenerate.
    for (std::size_t i = 0; i < n; ++i)
        if (polygon[i] == polygon[(i + 1) % n])
            return PolygonFlaw::Degenerate;
    for (std::size_t i = 0; i < n; ++i) {
        const VenuePoint &a = polygon[i], &b = polygon[(i + 1) % n];
        for (std::size_t j = i + 1; j < n; ++j) {
            const VenuePoint &c = polygon[j], &d = polygon[(j + 1) % n];
            // Edge 0 and the last edge are neighbours too, meeting at corner 0.
            const bool next = j == i + 1, wrap = i == 0 && j == n - 1;
            if (next || wrap) {
                // Neighbours share one corner; they must not fold back onto each other.
                const VenuePoint &shared = next ? b : a;
                const VenuePoint &p = next ? a : b, &q = next ? d : c;
                // On one line, a positive dot product puts both far ends on the same side of the
                // shared corner. With the corner at (4,0), ends (0,0) and (2,0) give 8, a fold;
                // (0,0) and (6,0) give -8, a straight run, which is allowed.
                if (Sign(Cross(shared, p, q)) == 0 &&
                    (p.X - shared.X) * (q.X - shared.X) + (p.Y - shared.Y) * (q.Y - shared.Y) > 0)
                    return PolygonFlaw::SelfIntersecting;
                continue;
            }
            if (SegmentsMeet(a, b, c, d))
                return PolygonFlaw::SelfIntersecting;
        }
    }
    return PolygonFlaw::None;
}

std::string PolygonFlawText(PolygonFlaw flaw)
{
    switch (flaw) {
    case PolygonFlaw::None:
        return {};
    case PolygonFlaw::TooFewCorners:
        return "has fewer than three corners";
    case PolygonFlaw::NotFinite:
        return "has a corner that is not a number";
    case PolygonFlaw::Degenerate:
        return "encloses no area";
    case PolygonFlaw::SelfIntersecting:
        return "crosses itself";
    }
    return {};
}

// An empty polygon gives the default box, which reports itself Empty.
VenueBox PolygonBox(const VenuePolygon &polygon)
{
    VenueBox box;
    if (polygon.empty())
        return box;
    // Starts from a real corner, as the default limits would pull the box towards the origin.
    box.XLo = box.XHi = polygon[0].X;
    box.YLo = box.YHi = polygon[0].Y;
    for (const VenuePoint &p : polygon) {
        box.XLo = std::min(box.XLo, p.X);
        box.XHi = std::max(box.XHi, p.X);
        box.YLo = std::min(box.YLo, p.Y);
        box.YHi = std::max(box.YHi, p.Y);
    }
    return box;
}
