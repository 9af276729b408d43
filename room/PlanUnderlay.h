#pragma once
// The floor plan under the room window's plot: the "Floor plan..." button
// and the one-line status beside it in the strip's free row, the plan read
// for the room's settings, and its paint under the tint, grid and outlines.
//
// The settings live in the room (RoomState::Plan, changed only through the
// model); this layer follows them: when the file or page changes it reads
// the plan in the background, and until the plan arrives, or when it cannot
// be read, the plot shows none and the status says why. Without a plan
// nothing is painted and the window looks as it does without this layer.

#include <QObject>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <memory>

#include "floorplan/FloorPlan.h"
#include "floorplan/FloorPlanCache.h"
#include "floorplan/FloorPlanLoad.h"
#include "footprint/PlotFrame.h"
#include "room/PlanLayer.h"
#include "room/RoomModel.h"

class QLabel;
class QPainter;
class QPushButton;
class QWidget;
class FloorPlanLoader;
class Prompts;

class PlanUnderlay : public QObject
{
    Q_OBJECT
public:
    // repaint asks the plot for a new paint; projectName gives the project's
    // file, where the file dialog starts.
    PlanUnderlay(QWidget *window, RoomModel &model, Prompts &prompts, std::function<void()> repaint,
                 std::function<QString()> projectName);
    ~PlanUnderlay() override;

    QPushButton *Button_FloorPlan;
    QLabel *Label_PlanStatus; // elided; the whole text is its tooltip

    // A plan is read for the room's settings and visible.
    bool Shown() const;
    // The plan read, whether shown or not; null while none is.
    const std::shared_ptr<const FloorPlan> &Plan() const { return FPlan; }
    // The status line's whole text.
    const QString &Status() const { return FStatus; }

    // First on the plot's image, which holds `background`: the plan when
    // shown, else nothing at all.
    void Paint(QImage &image, const PlotFrame &frame, QRgb background);
    // The plan under the report's plot; empty when none is shown.
    PlanUnderlayPainter VectorUnderlay() const;

    // The dialog; OK makes its settings the room's, one undo step.
    void Button_FloorPlanClick();
    // The status takes the width the window gives it.
    void LayOut();

    // Blocks until a running load has delivered (tests); false on timeout.
    bool WaitLoaded(int msecs);
    // Paints that drew the plan rather than copying the kept picture: tests.
    std::uint64_t PlanDraws() const { return FCache.Draws(); }

    // Opens the dialog: tests put in one that answers by itself.
    std::function<void(class FloorPlanDialog &)> RunDialog;

private:
    void RoomChanged(const RoomChange &change);
    // Reads the plan the settings name, unless it is the one held or loading.
    void Follow();
    void Loaded(const FloorPlanLoadResult &result);
    void SetStatus(const QString &text);
    QString ShownStatus() const;

    QWidget *FWindow;
    RoomModel &FModel;
    Prompts &FPrompts;
    std::function<void()> FRepaint;
    std::function<QString()> FProjectName;
    FloorPlanLoader *FLoader;
    std::shared_ptr<const FloorPlan> FPlan;
    FloorPlanRequest FHeld;    // what FPlan was read from
    FloorPlanRequest FLoading; // what the running load reads; empty file when none
    QString FStatus;
    FloorPlanCache FCache;
};
