#include "reception/LineOfSight.h"

#include <algorithm>
#include <cmath>

namespace {

// Parameters are compared with this much room: a segment that meets a face
// or an edge within it counts as grazing.
constexpr double Tolerance = 1e-9;

} // namespace

bool SegmentBlocked(const Obstacle &obstacle, const SightPoint &a, const SightPoint &b)
{
    const VenuePolygon &poly = obstacle.Corners;
    const std::size_t n = poly.size();
    if (n < 3 || !(obstacle.Top > obstacle.Bottom))
        return false;
    // The part of the segment strictly between the prism's bottom and top.
    double t0 = 0, t1 = 1;
    const double dz = b.Z - a.Z;
    if (std::abs(dz) <= Tolerance) {
        if (!(a.Z > obstacle.Bottom + Tolerance && a.Z < obstacle.Top - Tolerance))
            return false;
    } else {
        double ta = (obstacle.Bottom - a.Z) / dz, tb = (obstacle.Top - a.Z) / dz;
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (!(t1 - t0 > Tolerance))
        return false;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const auto insideAt = [&](double t) {
        return PolygonContainsStrictly(poly, a.X + t * dx, a.Y + t * dy, 1e-9 * std::max(1.0, std::hypot(dx, dy)));
    };
    // Where the plan view of that part crosses the polygon's edges; between
    // two successive crossings it lies wholly inside or wholly outside.
    std::vector<double> cuts{t0, t1};
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const VenuePoint &p = poly[j], &q = poly[i];
        const double ex = q.X - p.X, ey = q.Y - p.Y;
        const double denom = dx * ey - dy * ex;
        const double wx = p.X - a.X, wy = p.Y - a.Y;
        if (std::abs(denom) > 1e-300) {
            const double t = (wx * ey - wy * ex) / denom;
            const double u = (wx * dy - wy * dx) / denom;
            if (u >= -Tolerance && u <= 1 + Tolerance && t > t0 && t < t1)
                cuts.push_back(t);
        } else {
            // Parallel: an edge on the segment's line cuts it at its corners.
            const double len2 = dx * dx + dy * dy;
            if (len2 > 0) {
                for (const VenuePoint &c : {p, q}) {
                    const double t = ((c.X - a.X) * dx + (c.Y - a.Y) * dy) / len2;
                    if (t > t0 && t < t1)
                        cuts.push_back(t);
                }
            }
        }
    }
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t m = 0; m + 1 < cuts.size(); ++m) {
        if (!(cuts[m + 1] - cuts[m] > Tolerance))
            continue;
        if (insideAt((cuts[m] + cuts[m + 1]) / 2))
            return true;
    }
    // A vertical segment (or one too short to cut) stands over one point.
    if (cuts.size() == 2 && !(dx * dx + dy * dy > 0))
        return insideAt(0);
    return false;
}

ObstacleSight::ObstacleSight(std::vector<Obstacle> obstacles) : FObstacles(std::move(obstacles))
{
    for (std::size_t i = 0; i < FObstacles.size(); ++i) {
        const Obstacle &o = FObstacles[i];
        const VenueBox box = PolygonBox(o.Corners);
        bool finite = std::isfinite(o.Bottom) && std::isfinite(o.Top);
        for (const VenuePoint &p : o.Corners)
            finite = finite && std::isfinite(p.X) && std::isfinite(p.Y);
        if (o.Corners.size() < 3 || box.Empty() || !finite || !(o.Top > o.Bottom))
            continue;
        FPrepared.push_back({box, o.Bottom, o.Top, i});
    }
    std::sort(FPrepared.begin(), FPrepared.end(),
              [](const Prepared &l, const Prepared &r) { return l.Bottom < r.Bottom; });
}

bool ObstacleSight::Blocked(const SightPoint &a, const SightPoint &b) const
{
    const double xLo = std::min(a.X, b.X), xHi = std::max(a.X, b.X);
    const double yLo = std::min(a.Y, b.Y), yHi = std::max(a.Y, b.Y);
    const double zLo = std::min(a.Z, b.Z), zHi = std::max(a.Z, b.Z);
    for (const Prepared &p : FPrepared) {
        if (p.Bottom >= zHi)
            break; // sorted by bottom: every later one starts above the segment
        if (p.Top <= zLo || p.Box.XLo >= xHi + Tolerance || p.Box.XHi <= xLo - Tolerance ||
            p.Box.YLo >= yHi + Tolerance || p.Box.YHi <= yLo - Tolerance)
            continue;
        if (SegmentBlocked(FObstacles[p.Index], a, b))
            return true;
    }
    return false;
}

bool ObstacleSight::Sees(const ReceptionRadiator &radiator, double x, double y) const
{
    return !Blocked({x, y, 0}, {radiator.X, radiator.Y, radiator.Height});
}

std::shared_ptr<const ObstacleSight> MakeObstacleSight(const Venue &venue)
{
    if (venue.Obstacles.empty())
        return nullptr;
    return std::make_shared<const ObstacleSight>(venue.Obstacles);
}
