#pragma once
// The delay figures of a room for one set of signal offsets (d L + 25 s per
// radiator, DelayRoom.h): the worst delay difference over the floor and the
// floor whose delay difference exceeds a limit.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "cabling/ColumnPaths.h"
#include "cabling/DelayGeometry.h"
#include "cabling/FigureFloor.h"

struct WorstDelay {
    double Ns = 0;                     // the largest delay difference on the floor; 0 without overlap
    bool AnyOverlap = false;           // two radiators with a signal share some floor
    std::uint32_t Early = 0, Late = 0; // the pair that spreads most: Late's signal arrives last
};

// Exact to 0.01 ns, far within the 0.5 ns the figure is shown to.
WorstDelay WorstDelayDifference(const DelayGeometry &geometry, const std::vector<double> &offsets);

// The floor whose delay difference exceeds a limit, column by column in
// increasing X: within a pair's overlap t_i - t_j turns at most once along a
// column, so each pair gives at most two stretches, found to a micrometre.
class DelayLimitSweep
{
public:
    DelayLimitSweep(const DelayGeometry &geometry, const std::vector<double> &offsets, double limitNs);

    // The stretches of the column at x above the limit, sorted and disjoint.
    // Calls must come with x not decreasing; a smaller x starts over.
    const std::vector<FloorSpan> &AboveAt(double x);
    double AboveLengthAt(double x);

    // X range where any stretch can lie; empty when First() > Last().
    double First() const { return FFirst; }
    double Last() const { return FLast; }
    // The narrowest X extent of an overlap that can exceed the limit, leaving
    // out the smallest overlaps as long as all of them together hold no more
    // floor than `area`.
    double Narrowest(double area) const;

private:
    struct Hot {
        std::size_t Pair;
        // Above where the path difference (First minus Second) exceeds Over or
        // falls below Under, metres; NaN where that side cannot happen.
        double Over, Under;
    };

    // A radiator as the current column sees it: asked of many pairs.
    struct RadiatorColumn {
        double X = NAN; // the column it was computed for
        std::optional<FloorSpan> Span;
        ColumnPaths::Foot Foot;
    };

    void Restart();
    const RadiatorColumn &ColumnOf(std::uint32_t radiator, double x);
    // Adds the pair's stretches of the column to FMerged.
    void AddStretches(const Hot &hot, double x);
    // Adds s to FMerged, which stays sorted and disjoint.
    void Merge(FloorSpan s);

    const DelayGeometry &FGeometry;
    std::vector<Hot> FHot; // by XLo of their pair
    std::size_t FNext = 0;
    std::vector<std::size_t> FActive;
    std::vector<RadiatorColumn> FColumns;
    std::vector<FloorSpan> FStretches, FMerged;
    double FLastX;
    double FFirst, FLast;
};

// The share of the room's floor above the limit in percent of its area, exact
// to 0.05 percentage points; 0 for a room without area.
double ShareAboveLimit(const DelayGeometry &geometry, const std::vector<double> &offsets, double limitNs);

// The geometry with each pair's overlap cut down to the floor where both of
// its radiators light a point: a pair with no such floor leaves, and the
// others' path extremes are taken over what is left. A grid of 256 columns
// across each overlap, with rows as far apart, and the ends of every column
// samples it, so the extremes hold to about the grid's step (a few
// hundredths of a nanosecond across a 10 m overlap). Every figure made from
// the result (the worst difference, the best settings) then counts only
// floor that is lit; a plain floor gives the geometry back unchanged.
DelayGeometry RestrictDelayGeometry(DelayGeometry geometry, const FigureFloor &floor);

// ShareAboveLimit over a floor that is not the plain rectangle, in percent of
// the floor polygon's area: cells of a grid of 512 columns over the floor,
// each counted by its centre, where the lit radiators' spread exceeds the
// limit. A plain floor gives exactly ShareAboveLimit.
double ShareAboveLimit(const DelayGeometry &geometry, const std::vector<double> &offsets, double limitNs,
                       const FigureFloor &floor);

// Whether (x, y) lies on the floor and the arrival times of the radiators
// with a signal that cover and light it spread by more than limitNs.
bool SpreadAboveLimitAt(const DelayRoom &room, const std::vector<double> &offsets, double limitNs,
                        const FigureFloor &floor, double x, double y);
