#include "cabling/DelayGeometry.h"

#include "cabling/ColumnPaths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A footprint with what the pair searches ask of it again and again: its box
// inside the room and where its lower and upper edges turn.
struct Shape {
    std::uint32_t Index;
    const FloorFootprint *F;
    double XLo, XHi, YLo, YHi; // box, clipped to the room
    double XLowest, XHighest;  // X of the lowest and the highest point of the ellipse

    FloorSpan Span(double x) const
    {
        const auto span = ColumnSpan(*F, std::clamp(x, F->XStart, F->XEnd));
        return span ? *span : FloorSpan{F->PosY, F->PosY};
    }
    // The lower edge is convex and the upper one concave: their extremes over
    // x1..x2 lie at the turning point or the nearer end.
    double LowestIn(double x1, double x2) const { return Span(std::clamp(XLowest, x1, x2)).Lo; }
    double HighestIn(double x1, double x2) const { return Span(std::clamp(XHighest, x1, x2)).Hi; }
};

std::optional<Shape> MakeShape(std::uint32_t index, const FloorFootprint &f, double length, double width)
{
    // y = y0 + P cos t + K sin t, x = PosX + um + ur cos t traces the ellipse.
    const double um = 0.5 * (f.XStart + f.XEnd) - f.PosX;
    const double ur = 0.5 * (f.XEnd - f.XStart);
    const double y0 = f.PosY - (f.QB0 + f.QB1 * um) * f.InvQA;
    const double P = -f.QB1 * f.InvQA * ur;
    const double K = std::sqrt(std::max(0.0, -f.D2)) * ur * f.InvQA;
    const double R = std::hypot(P, K);
    Shape s{index,
            &f,
            std::max(f.XStart, 0.0),
            std::min(f.XEnd, length),
            std::max(y0 - R, 0.0),
            std::min(y0 + R, width),
            f.PosX + um,
            f.PosX + um};
    if (R > 0) {
        s.XLowest = f.PosX + um - ur * P / R;
        s.XHighest = f.PosX + um + ur * P / R;
    }
    const bool finite = std::isfinite(s.XLo) && std::isfinite(s.XHi) && std::isfinite(s.YLo) && std::isfinite(s.YHi) &&
                        std::isfinite(s.XLowest) && std::isfinite(s.XHighest);
    if (!finite || !(s.XHi >= s.XLo) || !(s.YHi >= s.YLo))
        return std::nullopt;
    return s;
}

// The floor two footprints share inside the room: convex, one interval of Y
// per column.
struct Overlap {
    const Shape &I, &J;
    double Width;

    void Column(double x, double &lo, double &hi) const
    {
        const FloorSpan i = I.Span(x), j = J.Span(x);
        lo = std::max({i.Lo, j.Lo, 0.0});
        hi = std::min({i.Hi, j.Hi, Width});
    }
    double Height(double x) const
    {
        double lo, hi;
        Column(x, lo, hi);
        return hi - lo;
    }
};

// The X extent where the column height (concave) is positive, within x1..x2.
bool OverlapExtent(const Overlap &z, double x1, double x2, OverlapPair &pair)
{
    // Golden section finds the tallest column; bisection each end.
    constexpr double invPhi = 0.6180339887498949;
    double a = x1, b = x2;
    double c = b - invPhi * (b - a), d = a + invPhi * (b - a);
    double hc = z.Height(c), hd = z.Height(d);
    for (int k = 0; k < 200 && b - a > 1e-9 * (1 + std::abs(a) + std::abs(b)); ++k) {
        if (hc < hd) {
            a = c;
            c = d;
            hc = hd;
            d = a + invPhi * (b - a);
            hd = z.Height(d);
        } else {
            b = d;
            d = c;
            hd = hc;
            c = b - invPhi * (b - a);
            hc = z.Height(c);
        }
    }
    double top = 0.5 * (a + b);
    double topHeight = z.Height(top);
    for (double x : {x1, x2}) {
        const double h = z.Height(x);
        if (h > topHeight) {
            top = x;
            topHeight = h;
        }
    }
    if (!(topHeight > 0))
        return false;
    const auto edge = [&](double outside, double inside) {
        if (z.Height(outside) >= 0)
            return outside;
        for (int k = 0; k < 200 && std::abs(inside - outside) > 1e-9 * (1 + std::abs(inside)); ++k) {
            const double mid = 0.5 * (outside + inside);
            (z.Height(mid) >= 0 ? inside : outside) = mid;
        }
        return inside;
    };
    pair.XLo = edge(x1, top);
    pair.XHi = edge(x2, top);
    pair.Tallest = topHeight;
    return true;
}

// The largest |p - a| - |p - b| over the overlap, to PathTolerance.
class PathDifference
{
public:
    PathDifference(const Overlap &z, const DelayRadiator &a, const DelayRadiator &b) : z(z), a(a), b(b) {}

    double MaxOver(double xlo, double xhi) const
    {
        // Evenly spaced columns: a first value, and where to look further.
        double best = -INFINITY;
        int bestK = 0;
        for (int k = 0; k <= Samples; ++k) {
            const double f = ColumnBest(SampleX(xlo, xhi, k));
            if (f > best) {
                best = f;
                bestK = k;
            }
        }
        return best > 0 ? Peak(xlo, xhi, bestK, best) : Search(xlo, xhi, best);
    }

private:
    static constexpr int Samples = 8;

    struct Strip {
        double X1, X2, Ub;
        bool operator<(const Strip &other) const { return Ub < other.Ub; }
    };

    static double SampleX(double xlo, double xhi, int k)
    {
        return k >= Samples ? xhi : xlo + (xhi - xlo) * k / Samples;
    }

    // Where the path difference exceeds some k > 0 is the inside of one sheet
    // of a hyperboloid with the radiators as foci: convex, and so is its
    // intersection with the overlap. So the columns whose best exceeds k form
    // one interval, for every k > 0: from a sampled column with a positive
    // best, the largest is the one peak around it, which lies between that
    // column's neighbours and is found by golden section.
    double Peak(double xlo, double xhi, int bestK, double best) const
    {
        double a = SampleX(xlo, xhi, std::max(bestK - 1, 0));
        double b = SampleX(xlo, xhi, bestK);
        double c = SampleX(xlo, xhi, bestK + 1);
        constexpr double Golden = 0.3819660112501051;
        for (int n = 0; n < 100 && c - a > 1e-7 * (1 + std::abs(a) + std::abs(c)); ++n) {
            const bool right = c - b > b - a;
            const double x = right ? b + Golden * (c - b) : b - Golden * (b - a);
            const double f = ColumnBest(x);
            if (f > best) {
                (right ? a : c) = b;
                b = x;
                best = f;
            } else {
                (right ? c : a) = x;
            }
        }
        return best;
    }

    // The best of one column of the overlap.
    double ColumnBest(double x) const
    {
        double lo, hi;
        z.Column(x, lo, hi);
        return ColumnPaths(a, b, x).MaxOver(lo, std::max(lo, hi));
    }

    // Branch and bound over strips of columns, for the overlaps where the
    // difference stays at or below 0, starting from the best column known.
    double Search(double xlo, double xhi, double best) const
    {
        std::vector<Strip> heap;
        const auto push = [&](double x1, double x2) {
            double value = -INFINITY;
            const double ub = Bound(x1, x2, best + PathTolerance, value);
            best = std::max(best, value);
            if (ub > best + PathTolerance) {
                heap.push_back({x1, x2, ub});
                std::push_heap(heap.begin(), heap.end());
            }
        };
        constexpr int Seeds = 8;
        const double step = (xhi - xlo) / Seeds;
        for (int k = 0; k < Seeds; ++k)
            push(xlo + k * step, k + 1 == Seeds ? xhi : xlo + (k + 1) * step);
        // Each split halves a strip; the bound's excess shrinks with the
        // strip, so this ends long before the limit, which only guards
        // against a bound that does not.
        for (int k = 0; k < 100000 && !heap.empty(); ++k) {
            std::pop_heap(heap.begin(), heap.end());
            const Strip top = heap.back();
            heap.pop_back();
            if (top.Ub <= best + PathTolerance)
                break;
            const double mid = 0.5 * (top.X1 + top.X2);
            if (!(mid > top.X1 && mid < top.X2))
                continue;
            push(top.X1, mid);
            push(mid, top.X2);
        }
        return best;
    }

    // A bound over the whole strip: the mid column's extreme over every Y
    // the strip's columns reach, plus the largest X slope times half the
    // strip. The mid column's own value too, where the bound exceeds what is
    // already known.
    double Bound(double x1, double x2, double known, double &value) const
    {
        const double xm = 0.5 * (x1 + x2);
        double lo, hi;
        z.Column(xm, lo, hi);
        hi = std::max(lo, hi);
        const ColumnPaths paths(a, b, xm);
        const double ylo = std::min(std::max({z.I.LowestIn(x1, x2), z.J.LowestIn(x1, x2), 0.0}), lo);
        const double yhi = std::max(std::min({z.I.HighestIn(x1, x2), z.J.HighestIn(x1, x2), z.Width}), hi);
        const auto slope = [&](const DelayRadiator &r) {
            const double m = std::max(std::abs(x1 - r.X), std::abs(x2 - r.X));
            const double q = r.Y < ylo ? ylo - r.Y : (r.Y > yhi ? r.Y - yhi : 0.0);
            const double rest = r.Height * r.Height + q * q;
            return m > 0 ? m / std::sqrt(m * m + rest) : 0.0;
        };
        const double ub = paths.MaxOver(ylo, yhi) + (slope(a) + slope(b)) * 0.5 * (x2 - x1);
        if (ub > known)
            value = paths.MaxOver(lo, hi);
        return ub;
    }

    const Overlap &z;
    const DelayRadiator &a, &b;
};

} // namespace

DelayGeometry PrepareDelayGeometry(DelayRoom room)
{
    DelayGeometry geometry;
    geometry.Room = std::move(room);
    const DelayRoom &r = geometry.Room;
    if (!(r.Length > 0) || !(r.Width > 0) || !std::isfinite(r.Length) || !std::isfinite(r.Width))
        return geometry;

    std::vector<Shape> shapes;
    for (std::size_t n = 0; n < r.Radiators.size(); ++n) {
        const DelayRadiator &radiator = r.Radiators[n];
        if (!radiator.Footprint || !std::isfinite(radiator.Height))
            continue;
        if (auto shape = MakeShape(std::uint32_t(n), *radiator.Footprint, r.Length, r.Width))
            shapes.push_back(*shape);
    }
    std::sort(shapes.begin(), shapes.end(), [](const Shape &l, const Shape &m) { return l.XLo < m.XLo; });

    for (std::size_t p = 0; p < shapes.size(); ++p) {
        for (std::size_t q = p + 1; q < shapes.size() && shapes[q].XLo <= shapes[p].XHi; ++q) {
            const Shape &s = shapes[p].Index < shapes[q].Index ? shapes[p] : shapes[q];
            const Shape &t = shapes[p].Index < shapes[q].Index ? shapes[q] : shapes[p];
            if (s.YLo > t.YHi || t.YLo > s.YHi)
                continue;
            const Overlap z{s, t, r.Width};
            OverlapPair pair;
            if (!OverlapExtent(z, std::max(s.XLo, t.XLo), std::min(s.XHi, t.XHi), pair))
                continue;
            const DelayRadiator &first = r.Radiators[s.Index];
            const DelayRadiator &second = r.Radiators[t.Index];
            pair.First = s.Index;
            pair.Second = t.Index;
            pair.MaxPath = PathDifference(z, first, second).MaxOver(pair.XLo, pair.XHi);
            pair.MinPath = -PathDifference(z, second, first).MaxOver(pair.XLo, pair.XHi);
            geometry.Pairs.push_back(pair);
        }
    }
    std::sort(geometry.Pairs.begin(), geometry.Pairs.end(),
              [](const OverlapPair &l, const OverlapPair &m) { return l.XLo < m.XLo; });
    return geometry;
}

std::optional<FloorSpan> OverlapColumn(const DelayRoom &room, const OverlapPair &pair, double x)
{
    if (!(x >= pair.XLo && x <= pair.XHi))
        return std::nullopt;
    const auto &radiators = room.Radiators;
    const auto a = ColumnSpan(*radiators[pair.First].Footprint, x);
    const auto b = ColumnSpan(*radiators[pair.Second].Footprint, x);
    if (!a || !b)
        return std::nullopt;
    const double lo = std::max({a->Lo, b->Lo, 0.0});
    const double hi = std::min({a->Hi, b->Hi, room.Width});
    if (!(hi >= lo))
        return std::nullopt;
    return FloorSpan{lo, hi};
}
