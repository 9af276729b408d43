/*
 * Estimates what percentage of a set of polygons receives each carrier, and all carriers together,
 * by testing the centres of grid cells. ComputePolygonShares lays one box round the polygons, has
 * CountGrid count the points in it and repeats with cells a third as wide until the percentages
 * settle or the next grid would be too large. CountGrid splits the grid's rows among parts that
 * each fill a tally of their own, then adds these up. ComputeFloorShares sends the venue's floor
 * down the same path as a single polygon.
 */
#include "reception/VenueShares.h"

#include <algorithm>
#include <cmath>

#include "footprint/PaintCrew.h"

namespace {

// Counts of the grid points that lie in a polygon. Whole numbers stay exact in a double up to
// 2^53, far above MostPoints, so the sums do not depend on how the rows were split.
struct Tally {
    std::vector<double> Carrier;
    double All = 0, Points = 0;
};

Tally CountGrid(const ReceptionField &field, const std::vector<VenuePolygon> &polygons, const VenueBox &box, long nx,
                long ny, unsigned threads)
{
    const std::size_t carriers = field.Carriers();
    const double hx = (box.XHi - box.XLo) / double(nx), hy = (box.YHi - box.YLo) / double(ny);
    // 0 threads stands for the crew's size. There are no more parts than rows, and ny must be at
    // least 1 or clamp's bounds would cross.
    const unsigned parts = std::clamp(threads ? threads : PaintCrew::Size(), 1u, unsigned(std::min(ny, 64L)));
    std::vector<Tally> tallies(parts, Tally{std::vector<double>(carriers, 0.0), 0, 0});
    PaintCrew::Run(parts, [&](unsigned part) {
        Tally &mine = tallies[part];
        std::uint8_t received[MaxCarriers];
        // Part 1 of 4 takes rows 1, 5, 9 and so on, which spreads slow regions over the parts.
        // Each part writes to its own tally and needs no lock; the sum below relies on Run
        // returning after the last part is done.
        for (long j = long(part); j < ny; j += long(parts)) {
            const double y = box.YLo + (double(j) + 0.5) * hy;
            for (long i = 0; i < nx; ++i) {
                const double x = box.XLo + (double(i) + 0.5) * hx;
                if (std::none_of(polygons.begin(), polygons.end(),
                                 [&](const VenuePolygon &p) { return PolygonContains(p, x, y); }))
                    continue;
                mine.Points += 1;
                // ClassAt also fills received, which the loop below reads, so it has to run for
                // each counted point.
                if (field.ClassAt(x, y, received) != MarginClass::NotReceived)
                    mine.All += 1;
                for (std::size_t k = 0; k < carriers; ++k)
                    mine.Carrier[k] += received[k];
            }
        }
    });
    Tally sum{std::vector<double>(carriers, 0.0), 0, 0};
    for (const Tally &t : tallies) {
        sum.All += t.All;
        sum.Points += t.Points;
        for (std::size_t k = 0; k < carriers; ++k)
            sum.Carrier[k] += t.Carrier[k];
    }
    return sum;
}

// In percentage points, for each figure on its own.
constexpr double Agreement = 0.05;
constexpr double StartPoints = 2000;
constexpr double MostPoints = 2.5e7;

} // namespace

PolygonShares ComputePolygonShares(const ReceptionField &field, const std::vector<VenuePolygon> &polygons,
                                   unsigned threads)
{
    PolygonShares shares;
    // Sized before the early return, so that the caller finds a 0 for each carrier even then.
    shares.CarrierPercent.assign(field.Carriers(), 0.0);
    VenueBox box;
    double area = 0;
    for (const VenuePolygon &p : polygons) {
        const VenueBox b = PolygonBox(p);
        bool finite =
            !b.Empty() && std::isfinite(b.XLo) && std::isfinite(b.XHi) && std::isfinite(b.YLo) && std::isfinite(b.YHi);
        if (!finite || p.size() < 3)
            continue;
        area += PolygonArea(p);
        if (box.Empty()) {
            box = b;
        } else {
            box.XLo = std::min(box.XLo, b.XLo);
            box.XHi = std::max(box.XHi, b.XHi);
            box.YLo = std::min(box.YLo, b.YLo);
            box.YHi = std::max(box.YHi, b.YHi);
        }
    }
    const double boxArea = box.Empty() ? 0 : (box.XHi - box.XLo) * (box.YHi - box.YLo);
    if (!(boxArea > 0) || !std::isfinite(boxArea) || !(area > 0))
        return shares;
    // Cells about square, StartPoints of them inside at first.
    const double side = std::sqrt(std::min(boxArea, area) / StartPoints);
    // A box of 20 by 10 with an area of 50 gives a side of sqrt(50 / 2000) = 0.158, so 127 by 64
    // cells, a quarter of them inside. Overlapping areas can add up to more than the box, hence
    // the smaller of the two.
    long nx = std::clamp(long(std::ceil((box.XHi - box.XLo) / side)), 1L, long(StartPoints * 4));
    long ny = std::clamp(long(std::ceil((box.YHi - box.YLo) / side)), 1L, long(StartPoints * 4));
    std::vector<double> previous, current;
    Tally tally;
    // Entry 0 is the share of all carriers together and entry k + 1 that of carrier k; the reads
    // after the loop rely on this order.
    const auto percents = [&] {
        std::vector<double> p{tally.Points > 0 ? 100 * tally.All / tally.Points : 0.0};
        for (const double c : tally.Carrier)
            p.push_back(tally.Points > 0 ? 100 * c / tally.Points : 0.0);
        return p;
    };
    for (int level = 0;; ++level) {
        tally = CountGrid(field, polygons, box, nx, ny, threads);
        previous = std::move(current);
        current = percents();
        // Level 2 is the first to be judged, against level 1, as two coarse grids may agree by
        // chance.
        bool agree = level >= 2;
        for (std::size_t m = 0; agree && m < current.size(); ++m)
            agree = std::abs(current[m] - previous[m]) <= Agreement;
        // Each step has nine times the cells: 2048 grow to 18432, 165888, 1492992 and 13436928,
        // where the loop ends even without agreement and the last figures stand.
        if (agree || double(nx) * double(ny) * 9 > MostPoints)
            break;
        nx *= 3;
        ny *= 3;
    }
    // One polygon's area is exact; where several overlap, the points tell the union's.
    shares.Area = polygons.size() == 1 ? area : tally.Points * boxArea / (double(nx) * double(ny));
    shares.AllPercent = current[0];
    for (std::size_t k = 0; k < shares.CarrierPercent.size(); ++k)
        shares.CarrierPercent[k] = current[k + 1];
    return shares;
}

PolygonShares ComputeFloorShares(const ReceptionField &field, const Venue &venue, unsigned threads)
{
    return ComputePolygonShares(field, {VenueFloor(venue, field.Room().Length, field.Room().Width)}, threads);
}
