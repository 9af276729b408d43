#pragma once
// The floor plan as a layer of the plot, on any device: where it lies in the
// room and how it is drawn, for the window, the report and the command line
// alike (defined in PlanUnderlay.cpp). The window's button, status and
// background reading are PlanUnderlay's.

#include <QString>
#include <QTransform>

#include <functional>
#include <memory>

#include "floorplan/FloorPlan.h"
#include "floorplan/FloorPlanSettings.h"
#include "floorplan/PlanPlacement.h"
#include "room/RoomState.h"

class QPainter;
struct VectorPlotView;

// Paints a plan under a vector plot, as VectorPlotStyle::Underlay takes it.
using PlanUnderlayPainter = std::function<void(QPainter &, const VectorPlotView &)>;

// Where the plan lies in the room: its calibration, else its own unit
// (DXF with $INSUNITS), else fitted into the room's rectangle.
PlanPlacement PlacementFor(const FloorPlan &plan, const FloorPlanSettings &settings, double roomLength,
                           double roomWidth);

// Where a plan placed by its stated unit contradicts the room (far smaller,
// far larger, mostly outside it): one sentence naming the unit and, where
// one fits, the likely unit. Empty when the plan is calibrated, fitted, or
// lies where the room is.
QString PlanUnitNote(const FloorPlan &plan, const FloorPlanSettings &settings, double roomLength, double roomWidth);

// How the plan is drawn on a device whose metres map by roomToDevice.
FloorPlanView ViewFor(const FloorPlan &plan, const FloorPlanSettings &settings, double roomLength, double roomWidth,
                      const QTransform &roomToDevice);

// The plan under the report's plot, placed by the plot's own metres.
PlanUnderlayPainter VectorUnderlayFor(std::shared_ptr<const FloorPlan> plan, const FloorPlanSettings &settings,
                                      double roomLength, double roomWidth);

// For the command-line modes: reads the room's plan on this thread. Empty
// when the room has none or it is hidden; when it cannot be read, empty with
// the one-line reason in *problem. A plan whose stated unit contradicts the
// room is drawn, with PlanUnitNote's sentence in *note.
PlanUnderlayPainter LoadVectorUnderlay(const RoomState &room, QString *problem, QString *note = nullptr);
