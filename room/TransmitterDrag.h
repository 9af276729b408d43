#pragma once
// Dragging the transmitter's symbol on the plot with the left button: it goes
// to the nearest 0.1 m (Shift: as the pointer stands), within the room, and
// one drag is one undo step. It takes the plot's mouse events before the
// radiators' gestures do, but only for a press on the symbol: the symbol is
// drawn on top, so it is what the pointer is on.

#include <QObject>
#include <QPoint>

#include "footprint/PlotFrame.h"
#include "room/CablingPlan.h"

class QEvent;
class QMouseEvent;
class QWidget;
class RoomModel;
struct RoomState;

// The plan with its transmitter at (x, y) metres: to the nearest 0.1 m unless
// exact, within 0..RoomLength and 0..RoomWidth.
CablingPlan MovedTransmitter(const CablingPlan &plan, double x, double y, const RoomState &room, bool exact);

class TransmitterDrag : public QObject
{
    Q_OBJECT
public:
    TransmitterDrag(RoomModel &model, QWidget *plot, QObject *parent = nullptr);

    // The frame the plot was drawn with last (set by each paint).
    void SetFrame(const PlotFrame &frame) { FFrame = frame; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool MousePress(QMouseEvent *event);
    bool MouseMove(QMouseEvent *event);

    RoomModel &FModel;
    QWidget *FPlot;
    PlotFrame FFrame;
    int FKey = 0; // the drag's merge key; 0 while none is under way
};
