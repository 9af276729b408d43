/*
 * Turns mouse and key events on the plot widget, caught by an event filter, into edits of the room
 * model. The free functions map pixels to metres and return a changed copy of a radiator, which
 * the handlers pass to the model only if a field differs. A press sets FDrag, moves act on it and
 * a release clears it; FSelected serves both mouse and keys, and RoomChanged corrects it when the
 * list shifts. SetFrame must have given the frame last drawn, or pixels map to the wrong metres.
 */
#include "room/PlotGestures.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "room/ModelName.h"
#include "room/RoomModel.h"

namespace {

constexpr double DegreesPerRadian = 180 / std::numbers::pi;
// Half the marker's dot (9 pixels), and a pixel more to make it easy to hit.
constexpr int HitReach = 5;

// Rounded to nine decimals: steps of 0.1 m leave no binary dust (10.000000000000002).
double Tidy(double metres)
{
    // Above a million the scaled value comes near 2^53, where a double has no decimals left to
    // round. A NaN fails the test as well and comes back as it is.
    return std::abs(metres) < 1e6 ? std::round(metres * 1e9) / 1e9 : metres;
}

double WithinRoom(double value, double roomValue)
{
    // A room of no extent, or none that is a number, sets no upper limit.
    const double upper = std::isfinite(roomValue) && roomValue > 0 ? roomValue : 0;
    // In a room 10 m long 12.3 becomes 10 and -0.4 becomes 0. std::clamp needs an upper bound no
    // lower than the lower one, so upper must never be negative.
    return std::clamp(value, 0.0, upper);
}

// Field by field, so that a step that changes nothing pushes no undo step.
// By value, not SameRadiator's bits: a drag just left of X 0 rounds to -0,
// which is no change the planner can see or the file keeps.
bool SameFields(const TRadiatorInfo &a, const TRadiatorInfo &b)
{
    return a.RType == b.RType && a.RHeight == b.RHeight && a.PosX == b.PosX && a.PosY == b.PosY && a.Alpha == b.Alpha &&
           a.Beta == b.Beta;
}

QString Fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

int RadiatorAtPixel(const RoomState &room, const PlotFrame &frame, QPoint pixel)
{
    const TRadiatorList &list = room.RadiatorList;
    // Walks back from the end so that the topmost of overlapping markers wins; i is an int because
    // an unsigned index could not drop below 0 to end the loop.
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        const TRadiatorInfo &r = *list[std::size_t(i)];
        if (std::abs(MapX(frame, r.PosX) - pixel.x()) <= HitReach &&
            std::abs(MapY(frame, r.PosY) - pixel.y()) <= HitReach)
            return i;
    }
    return -1;
}

double PlotMetresX(const PlotFrame &frame, double pixelX)
{
    return (pixelX - frame.OriginX) / frame.PixelsPerMetre;
}

// Pixel rows grow downwards and metres upwards, hence the reversed subtraction: with OriginY 400
// and 50 pixels per metre, row 150 is 5 m.
double PlotMetresY(const PlotFrame &frame, double pixelY)
{
    return (frame.OriginY - pixelY) / frame.PixelsPerMetre;
}

TRadiatorInfo MovedRadiator(const TRadiatorInfo &radiator, double x, double y, const RoomState &room, bool exact)
{
    TRadiatorInfo moved = radiator;
    if (!exact) {
        x = Tidy(std::round(x * 10) / 10);
        y = Tidy(std::round(y * 10) / 10);
    }
    // The limit comes after the rounding, so a radiator can stand at a wall that is off the 0.1 m
    // steps: in a room 4.25 m long, 4.31 rounds to 4.3 and ends at 4.25.
    moved.PosX = WithinRoom(x, room.RoomLength);
    moved.PosY = WithinRoom(y, room.RoomWidth);
    return moved;
}

TRadiatorInfo AimedRadiator(const TRadiatorInfo &radiator, double x, double y)
{
    TRadiatorInfo aimed = radiator;
    const double dx = x - radiator.PosX, dy = y - radiator.PosY;
    // atan2(0, 0) gives 0 and would turn the radiator along the X axis, so the old angle stays.
    if (dx == 0 && dy == 0)
        return aimed;
    // Rounded in degrees, then stored in radians: a point 1 m right and 2 m up lies at 63.43
    // degrees and gives 63.
    const double degrees = std::round(std::atan2(dy, dx) * DegreesPerRadian);
    aimed.Alpha = degrees / DegreesPerRadian;
    return aimed;
}

TRadiatorInfo NudgedRadiator(const TRadiatorInfo &radiator, double dx, double dy, const RoomState &room)
{
    TRadiatorInfo moved = radiator;
    // The step is added to the present position without snapping to 0.1 m, so 2.34 goes to 2.44.
    moved.PosX = WithinRoom(Tidy(radiator.PosX + dx), room.RoomLength);
    moved.PosY = WithinRoom(Tidy(radiator.PosY + dy), room.RoomWidth);
    return moved;
}

TRadiatorInfo TurnedRadiator(const TRadiatorInfo &radiator, double degrees)
{
    TRadiatorInfo turned = radiator;
    if (!std::isfinite(radiator.Alpha))
        return turned;
    // Tidy takes off the dust of the radian round trip, which could push an exact 180 just over
    // the limit and flip its sign. fmod leaves less than a full turn either way, so one correction
    // is enough: 175 + 15 = 190 becomes -170.
    double direction = std::fmod(Tidy(radiator.Alpha * DegreesPerRadian + degrees), 360.0);
    if (direction > 180)
        direction -= 360;
    else if (direction < -180)
        direction += 360;
    turned.Alpha = direction / DegreesPerRadian;
    return turned;
}

TRadiatorInfo TiltedRadiator(const TRadiatorInfo &radiator, double degrees)
{
    TRadiatorInfo tilted = radiator;
    const double now = radiator.Beta * DegreesPerRadian;
    if (!std::isfinite(now))
        return tilted;
    double next = Tidy(now + degrees);
    // Out of range already: a key towards the range brings it in, one away leaves it.
    if ((now > 90 && next >= now) || (now < 0 && next <= now))
        return tilted;
    next = std::clamp(next, 0.0, 90.0);
    tilted.Beta = next / DegreesPerRadian;
    return tilted;
}

int SteppedSelection(int selected, int count, bool forward)
{
    if (count <= 0)
        return -1;
    if (selected < 0 || selected >= count)
        return forward ? 0 : count - 1;
    const int next = selected + (forward ? 1 : -1);
    return next >= 0 && next < count ? next : -1;
}

QString RadiatorTip(const TRadiatorInfo &r, int number)
{
    // The six texts go in with one arg call, so a percent sign in a model name is not taken for a
    // placeholder.
    return QStringLiteral(
               "Radiator %1: %2\nHeight %3 m, X %4 m, Y %5 m\nVertical angle %6\u00b0, horizontal angle %7\u00b0")
        .arg(number)
        .arg(ModelName(r.RType), Fixed(r.RHeight, 2), Fixed(r.PosX, 2), Fixed(r.PosY, 2),
             Fixed(r.Beta * DegreesPerRadian, 0), Fixed(r.Alpha * DegreesPerRadian, 0));
}

PlotGestures::PlotGestures(RoomModel &model, QWidget *plot, QObject *parent)
    : QObject(parent), FModel(model), FPlot(plot)
{
    plot->setFocusPolicy(Qt::StrongFocus);
    plot->setMouseTracking(false);
    plot->installEventFilter(this);
    connect(&model, &RoomModel::Changed, this, &PlotGestures::RoomChanged);
}

void PlotGestures::Select(int index)
{
    if (index < -1 || index >= FModel.Count())
        index = -1;
    if (index == FSelected)
        return;
    FSelected = index;
    emit SelectionChanged(index);
}

// True keeps the event from the plot, false lets the plot handle it as usual; focus changes are
// only reported and go on.
bool PlotGestures::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FPlot)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return MousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return MouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return MouseRelease(static_cast<QMouseEvent *>(event));
    case QEvent::KeyPress:
        return KeyPress(static_cast<QKeyEvent *>(event));
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        emit FocusChanged();
        return false;
    case QEvent::ToolTip: {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int index = RadiatorAtPixel(FModel.State(), FFrame, help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), RadiatorTip(FModel.At(index), index + 1), FPlot);
        else
            QToolTip::hideText();
        return true;
    }
    default:
        return false;
    }
}

bool PlotGestures::MousePress(QMouseEvent *event)
{
    if (FDrag != Drag::None)
        return true;
    const QPoint at = event->position().toPoint();
    const int hit = RadiatorAtPixel(FModel.State(), FFrame, at);
    const bool aim = event->button() == Qt::RightButton ||
                     (event->button() == Qt::LeftButton && (event->modifiers() & Qt::AltModifier));
    // Aiming works from any point of the plot: a marker under the pointer is selected first,
    // otherwise the present selection is aimed.
    if (aim) {
        if (hit >= 0)
            Select(hit);
        if (FSelected < 0)
            return true;
        FDrag = Drag::Aim;
        FDragIndex = FSelected;
        FDragKey = FModel.NewMergeKey();
        // Aims at once, so a press without any movement can already turn the radiator.
        return MouseMove(event);
    }
    if (event->button() != Qt::LeftButton)
        return false;
    Select(hit); // a click on the floor clears the selection
    if (hit >= 0) {
        // Only pending: the radiator stays put until the pointer has gone Qt's drag distance, so a
        // click that selects does not move it.
        FDrag = Drag::Pending;
        FDragIndex = hit;
        FPressAt = at;
    }
    return true;
}

bool PlotGestures::MouseMove(QMouseEvent *event)
{
    if (FDrag == Drag::None || FDragIndex < 0 || FDragIndex >= FModel.Count())
        return false;
    const QPointF at = event->position();
    if (FDrag == Drag::Pending) {
        if ((at.toPoint() - FPressAt).manhattanLength() < QApplication::startDragDistance())
            return true;
        FDrag = Drag::Move;
        FDragKey = FModel.NewMergeKey();
    }
    const double x = PlotMetresX(FFrame, at.x()), y = PlotMetresY(FFrame, at.y());
    const TRadiatorInfo &now = FModel.At(FDragIndex);
    const TRadiatorInfo next = FDrag == Drag::Move
                                   ? MovedRadiator(now, x, y, FModel.State(), event->modifiers() & Qt::ShiftModifier)
                                   : AimedRadiator(now, x, y);
    // Moves within the same 0.1 m step change nothing and are left out; the others carry the
    // drag's one key, which ties them into one undo step.
    if (!SameFields(next, now))
        FModel.EditRadiator(FDragIndex, next, FDragKey);
    return true;
}

bool PlotGestures::MouseRelease(QMouseEvent *)
{
    if (FDrag == Drag::None)
        return false;
    // One drag, one undo step: the next drag starts a new one.
    FDrag = Drag::None;
    FDragKey = 0;
    FDragIndex = -1;
    return true;
}

bool PlotGestures::TabPress(QKeyEvent *event)
{
    if (FPassTab)
        return false;
    // Shift+Tab may arrive as Backtab or as Tab with Shift held; both step backwards.
    const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
    if (event->modifiers() & Qt::ControlModifier) {
        // Leaves the plot at once, as a plain Tab past the last radiator does.
        Select(-1);
        QKeyEvent plain(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        // sendEvent comes back through eventFilter to this method. Without the flag the plain Tab
        // would find no selection and pick a radiator instead of reaching the plot, whose own
        // handling moves the focus.
        FPassTab = true;
        QCoreApplication::sendEvent(FPlot, &plain);
        FPassTab = false;
        return true;
    }
    const int next = SteppedSelection(FSelected, FModel.Count(), forward);
    Select(next);
    // Past either end the window moves the focus on.
    return next >= 0;
}

void PlotGestures::EditSelected(const TRadiatorInfo &next)
{
    if (!SameFields(next, FModel.At(FSelected)))
        FModel.EditRadiator(FSelected, next);
}

bool PlotGestures::KeyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return !(event->modifiers() & Qt::AltModifier) && TabPress(event);
    if (event->key() == Qt::Key_Escape) {
        Select(-1);
        return true;
    }
    if (FSelected < 0)
        return false;
    if (event->key() == Qt::Key_Delete) {
        const int index = FSelected;
        // The index is saved first because clearing the selection overwrites FSelected. With
        // nothing selected, RoomChanged has no selection to correct when it hears of the deletion.
        Select(-1);
        FModel.DeleteRadiator(index);
        return true;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const TRadiatorInfo &now = FModel.At(FSelected);
    const double turn = shift ? 15 : 1, tilt = shift ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: // Shift+[ on most layouts
        EditSelected(TurnedRadiator(now, turn));
        return true;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        EditSelected(TurnedRadiator(now, -turn));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (control) {
            EditSelected(TurnedRadiator(now, event->key() == Qt::Key_Left ? turn : -turn));
            return true;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (control) {
            // Up raises the beam towards the horizontal, as it reaches farther.
            EditSelected(TiltedRadiator(now, event->key() == Qt::Key_Up ? -tilt : tilt));
            return true;
        }
        break;
    default:
        break;
    }
    const double step = shift ? 1.0 : 0.1;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = step;
        break; // Y grows up the plot
    case Qt::Key_Down:
        dy = -step;
        break;
    default:
        return false;
    }
    EditSelected(NudgedRadiator(now, dx, dy, FModel.State()));
    // The key counts as handled even when a wall stops the move, so it does not go on to the plot.
    return true;
}

void PlotGestures::RoomChanged(const RoomChange &change)
{
    if (change.kind == RoomChange::Reset) {
        FDrag = Drag::None;
        Select(-1);
        return;
    }
    if (change.kind != RoomChange::List)
        return;
    // A drag ends with the list it began on.
    FDrag = Drag::None;
    FDragIndex = -1;
    if (FSelected < 0)
        return;
    // The selection follows its radiator: with index 4 selected, removing index 1 (Delta -1) makes
    // it 3, while a change behind it leaves it alone. Removing the selected one clears it.
    if (change.Delta < 0 && change.Index == FSelected)
        Select(-1);
    else if (change.Index <= FSelected) {
        FSelected += change.Delta;
        emit SelectionChanged(FSelected);
    }
}
