#pragma once
// Where a floor plan lies in the room: the similarity (scale, rotation,
// shift) from plan coordinates to room metres, found from two points the
// planner clicks on the plan and the room coordinates typed for each.
//
// Room coordinates are metres with X to the right and Y upward on the
// screen: the room plot draws a point at (OriginX + X * PixelsPerMetre,
// OriginY - Y * PixelsPerMetre), so room Y grows toward the top of the window.
//
// Plan coordinates come in two orientations. Images, SVG and PDF pages have
// Y growing downward (pixels, user units, points); DXF drawings have Y
// growing upward. So that a plan appears as drawn (never mirrored), the
// placement of a Y-down plan turns its Y axis over: plan-to-room is a
// reflection followed by a proper similarity, and plan-to-screen is then a
// proper similarity for both orientations.

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <optional>
#include <vector>

enum class PlanAxis {
    YDown, // images, SVG, PDF
    YUp    // DXF
};

// room = Shift + Scale * Rotate(Rotation) * (x, y or -y)
struct PlanPlacement {
    PlanAxis Axis = PlanAxis::YDown;
    double Scale = 1;    // metres per plan unit, > 0
    double Rotation = 0; // radians, counter-clockwise in the room
    double ShiftX = 0;   // metres: where plan (0, 0) lies in the room
    double ShiftY = 0;
};

// The placement taking plan1 to room1 and plan2 to room2; nullopt when the
// two plan points or the two room points coincide, or any value is not
// finite, or the scale found is not (zero, infinite).
std::optional<PlanPlacement> CalibratePlan(PlanAxis axis, QPointF plan1, QPointF room1, QPointF plan2, QPointF room2);

// A drawing that states its unit: drawing (0, 0) at room (0, 0), one
// drawing unit = metresPerUnit metres.
PlanPlacement UnitPlacement(PlanAxis axis, double metresPerUnit);

// A plan not yet calibrated, shown whole inside the room's rectangle
// (0..length, 0..width) with its top-left corner at the room's top-left,
// keeping its proportions. Falls back to 1 unit = 1 m when the bounds or the
// room are empty or not finite.
PlanPlacement FitPlacement(PlanAxis axis, const QRectF &planBounds, double roomLength, double roomWidth);

// How a placed plan sits against the room's rectangle (0..length, 0..width).
// A unit that contradicts the drawing shows as a plan far smaller than the
// room (under a tenth of its extent) or far larger (over 20 times), or as a
// plan that mostly misses the room (less than half of the smaller of the two
// overlaps the other).
enum class PlanFit { Fits, FarSmaller, FarLarger, MostlyOutside };
PlanFit CheckPlanFit(const PlanPlacement &placement, const QRectF &planBounds, double roomLength, double roomWidth);

// The units drawings are made in.
struct DrawingUnit {
    const char *Name; // plural, as a sentence names it
    double Metres;    // one unit in metres
};
const std::vector<DrawingUnit> &DrawingUnits();
// The name of a unit of that many metres; empty when it is none of them.
const char *DrawingUnitName(double metresPerUnit);
// The drawing unit, other than stated, in which a plan placed from the
// drawing's origin fits the room by size; nullopt when none does.
std::optional<DrawingUnit> LikelyUnit(PlanAxis axis, const QRectF &planBounds, double statedMetres, double roomLength,
                                      double roomWidth);

QPointF PlanToRoom(const PlanPlacement &placement, QPointF plan);
QPointF RoomToPlan(const PlanPlacement &placement, QPointF room);

// The same mapping as a QTransform (points map as row vectors: p * T).
QTransform PlanToRoomTransform(const PlanPlacement &placement);

// Room metres to the plot's device pixels, as the room plot maps them.
QTransform RoomToDevice(double originX, double originY, double pixelsPerMetre);

// Plan coordinates to device pixels: what FloorPlan::Draw takes.
QTransform PlanToDevice(const PlanPlacement &placement, const QTransform &roomToDevice);
