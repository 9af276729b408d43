#include "reception/LineOfSight.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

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
    thread_local std::vector<double> cuts;
    cuts.assign({t0, t1});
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

namespace {

// +1 or -1 for a convex polygon wound counter-clockwise or clockwise
// (collinear corners allowed), 0 for any other.
int ConvexWinding(const VenuePolygon &poly)
{
    const std::size_t n = poly.size();
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const VenuePoint &a = poly[i], &b = poly[(i + 1) % n], &c = poly[(i + 2) % n];
        const double cross = (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X);
        const int s = (cross > 0) - (cross < 0);
        if (s == 0)
            continue;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return 0;
    }
    // Turning the same way at every corner is convex only when it goes round once.
    double turned = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const VenuePoint &a = poly[i], &b = poly[(i + 1) % n], &c = poly[(i + 2) % n];
        const double a1 = std::atan2(b.Y - a.Y, b.X - a.X), a2 = std::atan2(c.Y - b.Y, c.X - b.X);
        turned += std::remainder(a2 - a1, 2 * std::numbers::pi);
    }
    return std::abs(std::abs(turned) - 2 * std::numbers::pi) < 1e-6 ? sign : 0;
}

// The segment through a convex prism's open inside: the part of it inside
// every face's half-space, longer than the tolerance. Faces are given by a
// corner and the unit normal into the prism.
bool ConvexBlocked(const std::vector<ObstacleSight::Face> &faces, double bottom, double top, const SightPoint &a,
                   const SightPoint &b)
{
    double t0 = 0, t1 = 1;
    const double dx = b.X - a.X, dy = b.Y - a.Y, dz = b.Z - a.Z;
    // Keeps t where num + den t > 0; false when nothing is left.
    const auto clip = [&](double num, double den) {
        if (std::abs(den) <= 1e-300)
            return num > 0;
        const double t = -num / den;
        if (den > 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t1 - t0 > Tolerance;
    };
    if (!clip(a.Z - bottom, dz) || !clip(top - a.Z, -dz))
        return false;
    // Distances in metres less a hair, so that grazing is judged as by the crossings.
    for (const ObstacleSight::Face &f : faces)
        if (!clip(f.Nx * (a.X - f.X) + f.Ny * (a.Y - f.Y) - 1e-9, f.Nx * dx + f.Ny * dy))
            return false;
    return true;
}

std::vector<ObstacleSight::Face> Faces(const VenuePolygon &poly, int winding)
{
    std::vector<ObstacleSight::Face> faces;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const VenuePoint &p = poly[i], &q = poly[(i + 1) % n];
        const double nx = -(q.Y - p.Y) * winding, ny = (q.X - p.X) * winding;
        const double length = std::hypot(nx, ny);
        if (length > 0)
            faces.push_back({p.X, p.Y, nx / length, ny / length});
    }
    return faces;
}

} // namespace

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
        const int winding = ConvexWinding(o.Corners);
        FPrepared.push_back(
            {box, o.Bottom, o.Top, i, winding, winding ? Faces(o.Corners, winding) : std::vector<Face>{}});
    }
    std::sort(FPrepared.begin(), FPrepared.end(),
              [](const PreparedObstacle &l, const PreparedObstacle &r) { return l.Bottom < r.Bottom; });
}

bool ObstacleSight::Blocked(const SightPoint &a, const SightPoint &b) const
{
    const double xLo = std::min(a.X, b.X), xHi = std::max(a.X, b.X);
    const double yLo = std::min(a.Y, b.Y), yHi = std::max(a.Y, b.Y);
    const double zLo = std::min(a.Z, b.Z), zHi = std::max(a.Z, b.Z);
    for (const PreparedObstacle &p : FPrepared) {
        if (p.Bottom >= zHi)
            break; // sorted by bottom: every later one starts above the segment
        if (p.Top <= zLo || p.Box.XLo >= xHi + Tolerance || p.Box.XHi <= xLo - Tolerance ||
            p.Box.YLo >= yHi + Tolerance || p.Box.YHi <= yLo - Tolerance)
            continue;
        if (p.Winding ? ConvexBlocked(p.Faces, p.Bottom, p.Top, a, b) : SegmentBlocked(FObstacles[p.Index], a, b))
            return true;
    }
    return false;
}

bool ObstacleSight::Sees(const ReceptionRadiator &radiator, double x, double y) const
{
    return !Blocked({x, y, 0}, {radiator.X, radiator.Y, radiator.Height});
}

namespace {

// A direction's place on the way round, 0..4, growing with its angle as
// atan2 does but without it: where the ray meets the diamond |x| + |y| = 1.
inline double DiamondAngle(double x, double y)
{
    const double p = y / (std::abs(x) + std::abs(y));
    return x < 0 ? 2 - p : (y < 0 ? 4 + p : p);
}

class PreparedSight : public ReceptionSight::Prepared
{
public:
    struct Bound {
        const Obstacle *Prism;
        const ObstacleSight::PreparedObstacle *Convex; // its faces; null: not convex
        double Ux = 0, Uy = 0, Cos2 = -1;              // the wedge of directions from the radiator; Cos2 < 0: none
        double Start2 = 0, End2 = INFINITY; // squared distances from the radiator between which it can shadow
        double Sine = 1;                    // of the wedge's half angle
        // The box of its shadow on the plane: the prism's plan box seen from
        // the radiator, scaled h / (h - z) about it for every z the prism spans.
        double XLo = -INFINITY, XHi = INFINITY, YLo = -INFINITY, YHi = INFINITY;
    };

    PreparedSight(const ReceptionRadiator &r, std::vector<Bound> bounds) : FR(r), FBounds(std::move(bounds))
    {
        // Each sector of directions lists the bounds whose wedge meets it, so
        // that a point asks only those of its own direction.
        std::vector<std::vector<std::uint32_t>> lists(Sectors);
        for (std::uint32_t i = 0; i < FBounds.size(); ++i) {
            const Bound &b = FBounds[i];
            if (b.Cos2 < 0 || b.Sine > 0.7) {
                for (auto &list : lists)
                    list.push_back(i);
                continue;
            }
            // The wedge's two rims, then one sector more on each side for rounding.
            const double c = std::sqrt(1 - b.Sine * b.Sine), sn = b.Sine;
            const double lo = DiamondAngle(b.Ux * c + b.Uy * sn, b.Uy * c - b.Ux * sn);
            const double hi = DiamondAngle(b.Ux * c - b.Uy * sn, b.Uy * c + b.Ux * sn);
            const int first = int(std::floor(lo / 4 * Sectors)) - 1;
            int last = int(std::floor(hi / 4 * Sectors)) + 1;
            if (last < first)
                last += Sectors; // across the way round's start
            for (int k = first; k <= last; ++k)
                lists[std::size_t((k % Sectors + Sectors) % Sectors)].push_back(i);
        }
        FStart.push_back(0);
        for (const auto &list : lists) {
            FListed.insert(FListed.end(), list.begin(), list.end());
            FStart.push_back(std::uint32_t(FListed.size()));
        }
    }

    bool Sees(double x, double y) const override
    {
        const double vx = x - FR.X, vy = y - FR.Y, d2 = vx * vx + vy * vy;
        const auto blocks = [&](const Bound &b) {
            if (x < b.XLo || x > b.XHi || y < b.YLo || y > b.YHi || d2 <= b.Start2 || d2 >= b.End2)
                return false;
            if (b.Cos2 >= 0) {
                const double dot = vx * b.Ux + vy * b.Uy;
                if (dot <= 0 || dot * dot < d2 * b.Cos2)
                    return false;
            }
            const SightPoint a{x, y, 0}, top{FR.X, FR.Y, FR.Height};
            return b.Convex ? ConvexBlocked(b.Convex->Faces, b.Convex->Bottom, b.Convex->Top, a, top)
                            : SegmentBlocked(*b.Prism, a, top);
        };
        if (!(d2 > 0)) {
            for (const Bound &b : FBounds)
                if (blocks(b))
                    return false;
            return true;
        }
        const int sector = std::min(Sectors - 1, int(DiamondAngle(vx, vy) / 4 * Sectors));
        for (std::uint32_t k = FStart[std::size_t(sector)]; k < FStart[std::size_t(sector) + 1]; ++k)
            if (blocks(FBounds[FListed[k]]))
                return false;
        return true;
    }

private:
    static constexpr int Sectors = 256;
    ReceptionRadiator FR;
    std::vector<Bound> FBounds;
    std::vector<std::uint32_t> FStart;  // per sector, where its list starts in FListed
    std::vector<std::uint32_t> FListed; // the bounds of every sector, one after another
};

} // namespace

std::unique_ptr<const ReceptionSight::Prepared> ObstacleSight::Prepare(const ReceptionRadiator &r) const
{
    std::vector<PreparedSight::Bound> bounds;
    const double h = r.Height;
    for (const PreparedObstacle &p : FPrepared) {
        PreparedSight::Bound b{&FObstacles[p.Index], p.Winding ? &p : nullptr};
        if (h > 0) {
            if (p.Bottom >= h)
                continue; // the whole line runs under it
            // A circle round the prism's plan, a little larger so that rounding never culls a shadow.
            const double cx = (p.Box.XLo + p.Box.XHi) / 2, cy = (p.Box.YLo + p.Box.YHi) / 2;
            const double rho = std::hypot(p.Box.XHi - p.Box.XLo, p.Box.YHi - p.Box.YLo) / 2 * (1 + 1e-9) + 1e-9;
            const double dist = std::hypot(cx - r.X, cy - r.Y);
            // The line from the radiator down to a point D away stands at
            // h (1 - s / D) at s from the radiator: inside the prism's height
            // only for D between these.
            const double near = std::max(0.0, dist - rho), far = dist + rho;
            const double start = p.Bottom > 0 ? near * h / (h - p.Bottom) : near;
            b.Start2 = start * start * (1 - 1e-12);
            if (p.Top < h) {
                const double end = far * h / (h - p.Top);
                b.End2 = end * end * (1 + 1e-12);
            }
            // Scaled by k1 at the prism's bottom (the plane at most) to k2 at its top.
            const double k1 = h / (h - std::max(0.0, p.Bottom)), k2 = p.Top < h ? h / (h - p.Top) : INFINITY;
            const auto range = [&](double lo, double hi, double at, double &outLo, double &outHi) {
                const auto scaled = [&](double k, double v) {
                    const double off = v - at;
                    return off == 0 ? at : at + k * off; // k may be infinite
                };
                outLo = std::min({scaled(k1, lo), scaled(k2, lo), lo, at});
                outHi = std::max({scaled(k1, hi), scaled(k2, hi), hi, at});
                // A hair wider, so that rounding never cuts a shadow's rim.
                const double slack = 1e-9 * std::max(1.0, std::abs(outLo) + std::abs(outHi));
                outLo -= slack;
                outHi += slack;
            };
            range(p.Box.XLo, p.Box.XHi, r.X, b.XLo, b.XHi);
            range(p.Box.YLo, p.Box.YHi, r.Y, b.YLo, b.YHi);
            if (dist > rho) {
                b.Ux = (cx - r.X) / dist;
                b.Uy = (cy - r.Y) / dist;
                const double sine = rho / dist;
                b.Cos2 = std::max(0.0, 1 - sine * sine) * (1 - 1e-12);
                b.Sine = sine;
            }
        }
        bounds.push_back(b);
    }
    return std::make_unique<PreparedSight>(r, std::move(bounds));
}

std::shared_ptr<const ObstacleSight> MakeObstacleSight(const Venue &venue)
{
    if (venue.Obstacles.empty())
        return nullptr;
    return std::make_shared<const ObstacleSight>(venue.Obstacles);
}
