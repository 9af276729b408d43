/*
 * Treats points as complex numbers, so that scale and rotation are one factor a and the shift is
 * one summand b. A PlanPlacement is made from two clicked points, from a known unit or by fitting
 * the bounds into the room; the mapping functions then apply it to points or turn it into a
 * QTransform. The fit check judges a placement by its mapped bounds, and the unit search runs that
 * check on each candidate unit. Nothing is kept between calls but the constant unit tables.
 */
#include "floorplan/PlanPlacement.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>
#include <string_view>

namespace {

using Complex = std::complex<double>;

// A Y-down plan point turned over, so that only a proper similarity is left.
Complex Upright(PlanAxis axis, QPointF p)
{
    return {p.x(), axis == PlanAxis::YDown ? -p.y() : p.y()};
}

bool Finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

std::optional<PlanPlacement> CalibratePlan(PlanAxis axis, QPointF plan1, QPointF room1, QPointF plan2, QPointF room2)
{
    if (!Finite(plan1) || !Finite(plan2) || !Finite(room1) || !Finite(room2))
        return std::nullopt;
    const Complex p1 = Upright(axis, plan1), p2 = Upright(axis, plan2);
    const Complex r1(room1.x(), room1.y()), r2(room2.x(), room2.y());
    if (p1 == p2 || r1 == r2)
        return std::nullopt;
    // room = a * plan + b, with a = scale * e^(i rotation).
    const Complex a = (r2 - r1) / (p2 - p1);
    // With Y-down points (0, 0) to room (1, 1) and (100, 0) to room (1, 6), a is 5i / 100 = 0.05i:
    // scale 0.05, a quarter turn counter-clockwise, shift (1, 1).
    const Complex b = r1 - a * p1;
    const double scale = std::abs(a);
    // Distinct finite points can still overflow or underflow in the division, so the outcome is
    // checked as well.
    if (!std::isfinite(scale) || scale <= 0 || !std::isfinite(b.real()) || !std::isfinite(b.imag()))
        return std::nullopt;
    PlanPlacement placement;
    placement.Axis = axis;
    placement.Scale = scale;
    placement.Rotation = std::arg(a);
    placement.ShiftX = b.real();
    placement.ShiftY = b.imag();
    return placement;
}

PlanPlacement UnitPlacement(PlanAxis axis, double metresPerUnit)
{
    PlanPlacement placement;
    placement.Axis = axis;
    placement.Scale = std::isfinite(metresPerUnit) && metresPerUnit > 0 ? metresPerUnit : 1;
    return placement;
}

PlanPlacement FitPlacement(PlanAxis axis, const QRectF &planBounds, double roomLength, double roomWidth)
{
    PlanPlacement placement;
    placement.Axis = axis;
    const double w = planBounds.width(), h = planBounds.height();
    // A plan of 1000 by 500 in a room of 10 by 4 gets min(0.01, 0.008) = 0.008 and covers 8 by 4
    // metres. A zero width or height gives infinity or NaN here, which the next test turns away;
    // its negated form catches NaN too.
    const double scale = std::min(roomLength / w, roomWidth / h);
    if (!(w > 0) || !(h > 0) || !std::isfinite(scale) || !(scale > 0))
        return placement;
    placement.Scale = scale;
    // The plan's top-left corner goes to the room's top-left, (0, width).
    if (axis == PlanAxis::YDown) {
        placement.ShiftX = -scale * planBounds.left();
        // The flip makes room Y = ShiftY - scale * y, which is roomWidth at the top edge.
        placement.ShiftY = roomWidth + scale * planBounds.top();
    } else {
        placement.ShiftX = -scale * planBounds.left();
        // With Y upward the upper edge is the largest y, which QRectF calls bottom().
        placement.ShiftY = roomWidth - scale * planBounds.bottom();
    }
    return placement;
}

PlanFit CheckPlanFit(const PlanPlacement &placement, const QRectF &planBounds, double roomLength, double roomWidth)
{
    // Without a usable room or any plan extent there is nothing to compare, so no misfit is
    // reported. One positive side is enough to go on.
    if (!(roomLength > 0) || !(roomWidth > 0) || !std::isfinite(roomLength) || !std::isfinite(roomWidth) ||
        !(planBounds.width() > 0 || planBounds.height() > 0))
        return PlanFit::Fits;
    const QRectF placed = PlanToRoomTransform(placement).mapRect(planBounds);
    const double extent = std::max(placed.width(), placed.height());
    const double roomExtent = std::max(roomLength, roomWidth);
    // Must come before the size tests: NaN would fail both comparisons and slip through.
    if (!std::isfinite(extent) || !std::isfinite(placed.left()) || !std::isfinite(placed.top()))
        return PlanFit::FarLarger;
    if (extent < roomExtent / 10)
        return PlanFit::FarSmaller;
    if (extent > roomExtent * 20)
        return PlanFit::FarLarger;
    // A plan drawn as a line has no area: its extent stands in for its width.
    const QRectF room(0, 0, roomLength, roomWidth);
    // QRectF counts a rectangle of no height as empty, so a line would never overlap the room; a
    // 10 m line is made 0.01 m thick.
    const double w = std::max(placed.width(), extent * 1e-3), h = std::max(placed.height(), extent * 1e-3);
    const QRectF plan(placed.center().x() - w / 2, placed.center().y() - h / 2, w, h);
    const QRectF common = plan.intersected(room);
    const double overlap = common.isEmpty() ? 0 : common.width() * common.height();
    // Measuring against the smaller area lets a small plan in a big room pass, and also a big plan
    // that covers the room. For a room of 50 square metres and a plan of 200, the overlap must
    // reach 25.
    if (overlap < 0.5 * std::min(w * h, roomLength * roomWidth))
        return PlanFit::MostlyOutside;
    return PlanFit::Fits;
}

const std::vector<DrawingUnit> &DrawingUnits()
{
    static const std::vector<DrawingUnit> units = {
        {"millimetres", 0.001},
        {"centimetres", 0.01},
        {"decimetres", 0.1},
        {"metres", 1},
        {"kilometres", 1000},
        {"inches", 0.0254},
        {"feet", 0.3048},
        {"yards", 0.9144},
        {"miles", 1609.344},
        {"microns", 1e-6},
        {"US survey feet", 1200.0 / 3937.0},
    };
    return units;
}

const char *DrawingUnitName(double metresPerUnit)
{
    // The tolerance is relative, and tight enough to keep feet apart from US survey feet, which
    // differ by about two parts in a million.
    for (const DrawingUnit &unit : DrawingUnits())
        if (std::abs(metresPerUnit - unit.Metres) <= 1e-9 * unit.Metres)
            return unit.Name;
    return "";
}

std::optional<DrawingUnit> LikelyUnit(PlanAxis axis, const QRectF &planBounds, double statedMetres, double roomLength,
                                      double roomWidth)
{
    const double roomExtent = std::max(roomLength, roomWidth);
    const double extent = std::max(planBounds.width(), planBounds.height());
    if (!(roomExtent > 0) || !(extent > 0) || !std::isfinite(roomExtent) || !std::isfinite(extent))
        return std::nullopt;
    // The units architects draw in, nearest by size first.
    static const char *const usual[] = {"millimetres", "centimetres", "metres", "inches", "feet"};
    std::optional<DrawingUnit> best;
    double bestDistance = 0;
    for (const DrawingUnit &unit : DrawingUnits()) {
        // Matched by the text of the name: a unit renamed in DrawingUnits alone would silently
        // stop being proposed.
        if (std::find_if(std::begin(usual), std::end(usual),
                         [&](const char *name) { return std::string_view(name) == unit.Name; }) == std::end(usual))
            continue;
        if (std::abs(unit.Metres - statedMetres) <= 1e-9 * unit.Metres)
            continue;
        // Only size rules a unit out. MostlyOutside is accepted, since a drawing may lie far from
        // its own origin.
        const PlanFit fit = CheckPlanFit(UnitPlacement(axis, unit.Metres), planBounds, roomLength, roomWidth);
        if (fit == PlanFit::FarSmaller || fit == PlanFit::FarLarger)
            continue;
        // The logarithm rates twice too large and twice too small alike. For an extent of 12000
        // and a 10 m room, millimetres give 12 m and distance 0.18, centimetres 120 m and 2.48, so
        // millimetres win.
        const double distance = std::abs(std::log(extent * unit.Metres / roomExtent));
        if (!best || distance < bestDistance) {
            best = unit;
            bestDistance = distance;
        }
    }
    return best;
}

QPointF PlanToRoom(const PlanPlacement &placement, QPointF plan)
{
    // std::polar needs a Scale that is not negative.
    const Complex a = std::polar(placement.Scale, placement.Rotation);
    const Complex r = a * Upright(placement.Axis, plan) + Complex(placement.ShiftX, placement.ShiftY);
    return {r.real(), r.imag()};
}

QPointF RoomToPlan(const PlanPlacement &placement, QPointF room)
{
    const Complex a = std::polar(placement.Scale, placement.Rotation);
    // Undoes PlanToRoom in reverse order: shift, then scale and rotation, then the flip. Scale
    // must not be zero.
    const Complex p = (Complex(room.x(), room.y()) - Complex(placement.ShiftX, placement.ShiftY)) / a;
    return {p.real(), placement.Axis == PlanAxis::YDown ? -p.imag() : p.imag()};
}

QTransform PlanToRoomTransform(const PlanPlacement &placement)
{
    const double c = placement.Scale * std::cos(placement.Rotation);
    const double s = placement.Scale * std::sin(placement.Rotation);
    const double flip = placement.Axis == PlanAxis::YDown ? -1 : 1;
    // x' = c x - s (flip y) + dx;  y' = s x + c (flip y) + dy
    return QTransform(c, s, -s * flip, c * flip, placement.ShiftX, placement.ShiftY);
}

QTransform RoomToDevice(double originX, double originY, double pixelsPerMetre)
{
    // The negative Y factor turns room Y downward: with origin (50, 450) and 100 pixels per metre,
    // room (2, 1) lands on (250, 350).
    return QTransform(pixelsPerMetre, 0, 0, -pixelsPerMetre, originX, originY);
}

QTransform PlanToDevice(const PlanPlacement &placement, const QTransform &roomToDevice)
{
    // With row vectors the left factor acts first, so the order cannot be swapped.
    return PlanToRoomTransform(placement) * roomToDevice;
}
