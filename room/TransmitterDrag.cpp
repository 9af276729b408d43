/*
 * Turns mouse events on the plot into moves of the cabling plan's transmitter. A left press on the
 * symbol takes a fresh merge key, each move while that key is set can write a new plan under it,
 * and the release clears it. Events outside a drag are passed on, so other handlers of the plot
 * still get them. FFrame has to match what is drawn, since both the hit test and the conversion to
 * metres go through it.
 */
#include "room/TransmitterDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "room/PlotGestures.h"
#include "room/RoomModel.h"
#include "room/TransmitterSymbol.h"

namespace {

// In a room 5.25 long, 3.14159 becomes 3.1, while 5.27 rounds to 5.3 and is then cut to 5.25. A
// room size that is not finite and positive gives an upper limit of 0, since std::clamp needs its
// bounds in order.
double Placed(double value, double roomValue, bool exact)
{
    // Rounded to nine decimals after the step: no binary dust (10.000000000000002).
    if (!exact && std::abs(value) < 1e6)
        value = std::round(std::round(value * 10) / 10 * 1e9) / 1e9;
    const double upper = std::isfinite(roomValue) && roomValue > 0 ? roomValue : 0;
    return std::clamp(value, 0.0, upper);
}

} // namespace

CablingPlan MovedTransmitter(const CablingPlan &plan, double x, double y, const RoomState &room, bool exact)
{
    CablingPlan moved = plan;
    // A coordinate that is not finite leaves the old one in place.
    if (std::isfinite(x))
        moved.TransmitterX = Placed(x, room.RoomLength, exact);
    if (std::isfinite(y))
        moved.TransmitterY = Placed(y, room.RoomWidth, exact);
    return moved;
}

TransmitterDrag::TransmitterDrag(RoomModel &model, QWidget *plot, QObject *parent)
    : QObject(parent), FModel(model), FPlot(plot)
{
    plot->installEventFilter(this);
}

bool TransmitterDrag::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FPlot)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return MousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return MouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        if (FKey == 0)
            return false;
        FKey = 0; // the next drag is another undo step
        return true;
    default:
        return false;
    }
}

bool TransmitterDrag::MousePress(QMouseEvent *event)
{
    const auto &plan = FModel.State().Cabling;
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::AltModifier) || !plan)
        return false;
    if (!OnTransmitter(FFrame, plan->TransmitterX, plan->TransmitterY, event->position().toPoint()))
        return false;
    FKey = FModel.NewMergeKey();
    return true;
}

bool TransmitterDrag::MouseMove(QMouseEvent *event)
{
    const auto &plan = FModel.State().Cabling;
    if (FKey == 0)
        return false;
    if (!plan) { // undone while the button was down
        FKey = 0;
        return true;
    }
    const QPointF at = event->position();
    const CablingPlan moved = MovedTransmitter(*plan, PlotMetresX(FFrame, at.x()), PlotMetresY(FFrame, at.y()),
                                               FModel.State(), event->modifiers() & Qt::ShiftModifier);
    // Small movements often round to the same tenth of a metre; those make no edit.
    if (moved != *plan)
        FModel.SetCabling(moved, FKey);
    return true;
}
