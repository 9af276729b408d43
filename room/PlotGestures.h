#pragma once
// The room plot as a place to edit the room. Left-drag a radiator's marker to
// move it (to the nearest 0.1 m, Shift: as the pointer stands), click a marker
// to select it, click the floor or press Esc to clear the selection; with one
// selected, the arrow keys move it by 0.1 m (Shift: 1 m), Delete removes it,
// and a drag with the right button (or Alt + left) aims it. Hovering a marker
// tells its radiator. The plot takes the focus by Tab too: there Tab and
// Shift+Tab step through the radiators (past the last, the focus goes on;
// Ctrl+Tab leaves at once), [ and ] or Ctrl+Left and Ctrl+Right turn the
// selected one by 1 degree (Shift: 15), Ctrl+Up and Ctrl+Down tilt it by 1
// degree (Shift: 10) within 0..90. Every change goes through the room model; one drag is
// one undo step. Nothing here draws: the plot follows the model.

#include <QObject>
#include <QPoint>

#include "footprint/PlotFrame.h"
#include "footprint/TRadiatorInfo.h"

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;
class RoomModel;
struct RoomChange;
struct RoomState;

// The radiator whose marker is at a pixel: the highest number among the
// markers there (the one drawn on top), -1 for none.
int RadiatorAtPixel(const RoomState &room, const PlotFrame &frame, QPoint pixel);

// The plot's point in metres at a pixel.
double PlotMetresX(const PlotFrame &frame, double pixelX);
double PlotMetresY(const PlotFrame &frame, double pixelY);

// Where a dragged radiator goes for a pointer at (x, y) metres: to the
// nearest 0.1 m unless exact, within 0..RoomLength and 0..RoomWidth.
TRadiatorInfo MovedRadiator(const TRadiatorInfo &radiator, double x, double y, const RoomState &room, bool exact);

// The radiator aimed at a point: its horizontal angle the direction from it
// to the point in whole degrees; unchanged when the point is the radiator's own.
TRadiatorInfo AimedRadiator(const TRadiatorInfo &radiator, double x, double y);

// The radiator moved by (dx, dy) metres, within the room as a drag is.
TRadiatorInfo NudgedRadiator(const TRadiatorInfo &radiator, double dx, double dy, const RoomState &room);

// The radiator turned by degrees (counter-clockwise), its horizontal angle
// kept within -180..180 as Setup shows it.
TRadiatorInfo TurnedRadiator(const TRadiatorInfo &radiator, double degrees);

// The radiator tilted down by degrees, within Setup's 0..90; a tilt already
// outside that range only comes back into it.
TRadiatorInfo TiltedRadiator(const TRadiatorInfo &radiator, double degrees);

// The radiator Tab (forward) or Shift+Tab selects after selected (-1: none)
// among count; -1 past either end, where the focus goes on.
int SteppedSelection(int selected, int count, bool forward);

// What the tooltip of a marker says.
QString RadiatorTip(const TRadiatorInfo &radiator, int number);

class PlotGestures : public QObject
{
    Q_OBJECT
public:
    PlotGestures(RoomModel &model, QWidget *plot, QObject *parent = nullptr);

    // The selected radiator's position, -1 for none.
    int Selected() const { return FSelected; }
    void Select(int index);
    // The frame the plot was drawn with last (set by each paint).
    void SetFrame(const PlotFrame &frame) { FFrame = frame; }

signals:
    void SelectionChanged(int index);
    // The plot took or lost the keyboard focus: its frame shows it.
    void FocusChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Drag { None, Pending, Move, Aim };

    bool MousePress(QMouseEvent *event);
    bool MouseMove(QMouseEvent *event);
    bool MouseRelease(QMouseEvent *event);
    bool KeyPress(QKeyEvent *event);
    bool TabPress(QKeyEvent *event);
    void EditSelected(const TRadiatorInfo &next);
    void RoomChanged(const RoomChange &change);

    RoomModel &FModel;
    QWidget *FPlot;
    PlotFrame FFrame;
    int FSelected = -1;
    Drag FDrag = Drag::None;
    Drag FPendingKind = Drag::None;
    QPoint FPressAt;
    int FDragIndex = -1;
    int FDragKey = 0;
    bool FPassTab = false; // a Tab sent on to the window's focus chain
};
