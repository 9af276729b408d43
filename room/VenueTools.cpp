/*
 * Turns mouse and key events on the plot into edits of the room's venue. VenueTools filters the
 * plot's events; an edit copies the venue with Current, changes the copy through free functions
 * such as MovedVenuePart, and hands it to the model through Set. Clicked corners gather in FDraft
 * until Close makes a polygon of them, while a dragged part is kept in FDragging from press to
 * release. The model's Changed signal comes back to RoomChanged, which drops a selection whose
 * index is gone.
 */
#include "room/VenueTools.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>
#include <cmath>

#include "room/PlotGestures.h"
#include "room/RoomModel.h"
#include "room/VenueLayer.h"

namespace {

// Line ends closer than this many pixels take the corner.
constexpr int SnapPixels = 6;

// Rounds to tenths of a metre, halves away from zero: 2.34 becomes 2.3, and 2.25 becomes 2.3 as
// well.
double Tenth(double v)
{
    return std::round(v * 10) / 10;
}

// Points into the venue passed in, so the result holds until that venue's vectors change. Null for
// a seat, for no hit and for an index out of range; callers rely on that as their index check.
VenuePolygon *PolygonOf(Venue &venue, const VenueHit &hit)
{
    switch (hit.kind) {
    case VenueHit::Outline:
        return &venue.Outline;
    case VenueHit::Area:
        return hit.Index >= 0 && std::size_t(hit.Index) < venue.Areas.size()
                   ? &venue.Areas[std::size_t(hit.Index)].Corners
                   : nullptr;
    case VenueHit::Obstacle:
        return hit.Index >= 0 && std::size_t(hit.Index) < venue.Obstacles.size()
                   ? &venue.Obstacles[std::size_t(hit.Index)].Corners
                   : nullptr;
    default:
        return nullptr;
    }
}

// The nearest corner within reach pixels, or -1. Squares are compared, so no root is needed: with
// a reach of 6, a corner 6 pixels to the side counts (36 <= 36), one at 4 and 5 does not (41). Of
// two equally near corners the later one wins.
int CornerAt(const VenuePolygon &polygon, const VenueCanvas &canvas, QPoint pixel, int reach)
{
    int best = -1;
    double bestDistance = double(reach) * reach;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const QPointF at = canvas.At(polygon[i].X, polygon[i].Y);
        const double dx = at.x() - pixel.x(), dy = at.y() - pixel.y();
        if (dx * dx + dy * dy <= bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = int(i);
        }
    }
    return best;
}

// The word that completes the edit texts "Move %1" and "Remove %1".
QString PartName(const VenueHit &hit)
{
    switch (hit.kind) {
    case VenueHit::Outline:
        return QStringLiteral("outline");
    case VenueHit::Area:
        return QStringLiteral("area");
    case VenueHit::Obstacle:
        return QStringLiteral("obstacle");
    case VenueHit::Seat:
        return QStringLiteral("seat");
    default:
        return QString();
    }
}

} // namespace

// Tries the line ends first, then the exact point, then the rounded one. Coordinates, ends and
// reach are all in metres.
VenuePoint SnapVenuePoint(double x, double y, bool exact, const std::vector<QPointF> &ends, double reach)
{
    const QPointF *best = nullptr;
    double bestDistance = reach * reach;
    for (const QPointF &end : ends) {
        const double dx = end.x() - x, dy = end.y() - y;
        if (dx * dx + dy * dy <= bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = &end;
        }
    }
    // An end in reach wins even over exact, so holding Shift switches off the rounding but not the
    // snapping.
    if (best)
        return {best->x(), best->y()};
    if (exact)
        return {x, y};
    return {Tenth(x), Tenth(y)};
}

// Tests small targets before large ones: corners, then seats, then the insides of obstacles and
// areas. A Corner of -1 means the part as a whole. The loops run from the last element to the
// first, and i-- > 0 also copes with an empty vector, where size() - 1 would wrap round.
VenueHit VenueHitAt(const Venue &venue, const PlotFrame &frame, QPoint pixel, int reach)
{
    const VenueCanvas canvas = VenueCanvas::OfFrame(frame);
    // Corners of what is drawn on top first: obstacles, areas, the outline.
    for (std::size_t i = venue.Obstacles.size(); i-- > 0;)
        if (const int c = CornerAt(venue.Obstacles[i].Corners, canvas, pixel, reach); c >= 0)
            return {VenueHit::Obstacle, int(i), c};
    for (std::size_t i = venue.Areas.size(); i-- > 0;)
        if (const int c = CornerAt(venue.Areas[i].Corners, canvas, pixel, reach); c >= 0)
            return {VenueHit::Area, int(i), c};
    if (const int c = CornerAt(venue.Outline, canvas, pixel, reach); c >= 0)
        return {VenueHit::Outline, -1, c};
    // Seats usually stand inside an area, so testing the insides first would make them
    // unreachable.
    if (const int seat = SeatAtPixel(venue, frame, pixel, reach); seat >= 0)
        return {VenueHit::Seat, seat, -1};
    // From here on the test is in metres, the unit of the corners themselves.
    const double x = PlotMetresX(frame, pixel.x()), y = PlotMetresY(frame, pixel.y());
    for (std::size_t i = venue.Obstacles.size(); i-- > 0;)
        if (PolygonContains(venue.Obstacles[i].Corners, x, y))
            return {VenueHit::Obstacle, int(i), -1};
    for (std::size_t i = venue.Areas.size(); i-- > 0;)
        if (PolygonContains(venue.Areas[i].Corners, x, y))
            return {VenueHit::Area, int(i), -1};
    // The inside of the outline is no hit; otherwise no floor in the room would count as empty.
    return {};
}

// Moves the whole part and ignores hit.Corner. An index out of range gives back an unchanged copy.
Venue MovedVenuePart(const Venue &venue, const VenueHit &hit, double dx, double dy)
{
    Venue moved = venue;
    if (hit.kind == VenueHit::Seat) {
        if (hit.Index >= 0 && std::size_t(hit.Index) < moved.Seats.size()) {
            moved.Seats[std::size_t(hit.Index)].X += dx;
            moved.Seats[std::size_t(hit.Index)].Y += dy;
        }
    } else if (VenuePolygon *polygon = PolygonOf(moved, hit)) {
        for (VenuePoint &p : *polygon) {
            p.X += dx;
            p.Y += dy;
        }
    }
    return moved;
}

// Without a corner in the hit, or with one past the end, the copy comes back unchanged.
Venue MovedVenueCorner(const Venue &venue, const VenueHit &hit, VenuePoint to)
{
    Venue moved = venue;
    if (VenuePolygon *polygon = PolygonOf(moved, hit);
        polygon && hit.Corner >= 0 && std::size_t(hit.Corner) < polygon->size())
        (*polygon)[std::size_t(hit.Corner)] = to;
    return moved;
}

// Takes away a single corner where the polygon can spare it, otherwise the whole part. Later parts
// move down by one index, so indexes held from before must be dropped or checked again.
Venue RemovedVenuePart(const Venue &venue, const VenueHit &hit)
{
    Venue removed = venue;
    if (hit.kind == VenueHit::Seat) {
        if (hit.Index >= 0 && std::size_t(hit.Index) < removed.Seats.size())
            removed.Seats.erase(removed.Seats.begin() + hit.Index);
        return removed;
    }
    VenuePolygon *polygon = PolygonOf(removed, hit);
    // Also covers the erase calls below: PolygonOf has already checked hit.Index for areas and
    // obstacles.
    if (!polygon)
        return removed;
    // A polygon needs three corners. Removing a corner of a four-cornered area leaves a triangle;
    // removing one more takes the area itself.
    if (hit.Corner >= 0 && std::size_t(hit.Corner) < polygon->size() && polygon->size() > 3) {
        polygon->erase(polygon->begin() + hit.Corner);
        return removed;
    }
    if (hit.kind == VenueHit::Outline)
        removed.Outline.clear();
    else if (hit.kind == VenueHit::Area)
        removed.Areas.erase(removed.Areas.begin() + hit.Index);
    else if (hit.kind == VenueHit::Obstacle)
        removed.Obstacles.erase(removed.Obstacles.begin() + hit.Index);
    return removed;
}

VenueTools::VenueTools(RoomModel &model, QWidget *plot, QObject *parent) : QObject(parent), FModel(model), FPlot(plot)
{
    // Qt shows the filter each event before the plot handles it, and a true result keeps it from
    // the plot.
    FPlot->installEventFilter(this);
    connect(&FModel, &RoomModel::Changed, this, &VenueTools::RoomChanged);
}

// Choosing the tool already in use changes nothing, so a draft survives it. A real change drops
// draft, drag and selection before the signals go out, so listeners find the new state complete.
void VenueTools::SetTool(VenueTool tool)
{
    if (tool == FTool)
        return;
    FTool = tool;
    FDraft.clear();
    FPointer.reset();
    FDragging = {};
    FSelected = {};
    // Drawing takes clicks and keys on the plot: it wants the focus.
    if (tool != VenueTool::None && FPlot->isVisible())
        FPlot->setFocus(Qt::OtherFocusReason);
    emit ToolChanged(tool);
    emit SelectionChanged();
    emit DraftChanged();
}

// An index out of range, such as -1, clears the selection. An unchanged selection emits nothing,
// which keeps a listener that selects the same seat in reply from going round in circles.
void VenueTools::SelectSeat(int index)
{
    const Venue venue = Current();
    const VenueHit hit =
        index >= 0 && std::size_t(index) < venue.Seats.size() ? VenueHit{VenueHit::Seat, index, -1} : VenueHit{};
    if (hit == FSelected)
        return;
    FSelected = hit;
    emit SelectionChanged();
}

// A copy the caller may change freely. A room without a venue gives an empty one, so the first
// part drawn needs no special case.
Venue VenueTools::Current() const
{
    return FModel.State().Venue.value_or(Venue{});
}

// The edits of this class all reach the model here. A drag passes the same key with each of its
// moves, so that they can merge into one step.
void VenueTools::Set(const Venue &venue, const QString &text, int mergeKey)
{
    FModel.SetVenue(venue, text, mergeKey);
}

// The snapping distance is fixed in pixels and converted by the scale: at 50 pixels per metre, 6
// pixels are 0.12 m. It therefore feels the same at any zoom.
VenuePoint VenueTools::PointerPoint(QPointF pixel, bool exact) const
{
    const double x = PlotMetresX(FFrame, pixel.x()), y = PlotMetresY(FFrame, pixel.y());
    return SnapVenuePoint(x, y, exact, FEnds, double(SnapPixels) / FFrame.PixelsPerMetre);
}

bool VenueTools::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FPlot)
        return false;
    // Answered before the tool is looked at, so seats show their tips with no tool chosen as well.
    if (event->type() == QEvent::ToolTip)
        return ToolTip(event);
    if (FTool == VenueTool::None)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return MousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return MouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return MouseRelease(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonDblClick:
        return DoubleClick(static_cast<QMouseEvent *>(event));
    case QEvent::KeyPress:
        return KeyPress(static_cast<QKeyEvent *>(event));
    case QEvent::ShortcutOverride: {
        // Enter, Esc, Backspace and Delete belong to the tool, not to the window's shortcuts.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Backspace ||
            key == Qt::Key_Delete) {
            // Once accepted, Qt sends the key as an ordinary KeyPress, which comes back through
            // this filter to KeyPress.
            event->accept();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

bool VenueTools::ToolTip(QEvent *event)
{
    const auto *help = static_cast<QHelpEvent *>(event);
    if (RadiatorAtPixel(FModel.State(), FFrame, help->pos()) >= 0 || !FModel.State().Venue)
        return false; // the radiator's own tip
    const Venue &venue = *FModel.State().Venue;
    const int seat = SeatAtPixel(venue, FFrame, help->pos());
    if (seat < 0)
        return false;
    const VenueSeat &s = venue.Seats[std::size_t(seat)];
    QString tip;
    if (Verdicts) {
        const auto &verdicts = Verdicts();
        // Verdicts are matched to seats by index alone, so a list of another length is passed over
        // and the plain label shown instead.
        if (verdicts && verdicts->size() == venue.Seats.size())
            tip = SeatVerdictTip(s, (*verdicts)[std::size_t(seat)]);
    }
    if (tip.isEmpty())
        tip = QStringLiteral("Seat %1").arg(QString::fromStdString(s.Label));
    QToolTip::showText(help->globalPos(), tip, FPlot);
    return true;
}

// With a tool chosen, presses of every button are taken from the plot, even those that change
// nothing.
bool VenueTools::MousePress(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const bool exact = event->modifiers() & Qt::ShiftModifier;
    const Venue venue = Current();
    switch (FTool) {
    case VenueTool::Outline:
    case VenueTool::Area:
    case VenueTool::Obstacle:
        if (event->button() == Qt::LeftButton) {
            FDraft.push_back(PointerPoint(event->position(), exact));
            // Until the mouse moves, the dashed line to the pointer starts and ends at the new
            // corner.
            FPointer = FDraft.back();
            emit DraftChanged();
        }
        return true;
    case VenueTool::Seats:
    case VenueTool::Edit: {
        VenueHit hit = VenueHitAt(venue, FFrame, at);
        // For the seats tool a corner or an area under the pointer is bare floor, so a left click
        // there places a seat.
        if (FTool == VenueTool::Seats && hit.kind != VenueHit::Seat)
            hit = {};
        if (event->button() == Qt::RightButton) {
            if (hit.kind != VenueHit::Nothing) {
                Set(RemovedVenuePart(venue, hit), QStringLiteral("Remove %1").arg(PartName(hit)));
                // The index may now name the next part, or none.
                FSelected = {};
                emit SelectionChanged();
            }
            return true;
        }
        if (event->button() != Qt::LeftButton)
            return true;
        if (hit.kind == VenueHit::Nothing && FTool == VenueTool::Seats) {
            Venue next = venue;
            VenueSeat seat;
            const VenuePoint p = PointerPoint(event->position(), exact);
            seat.X = p.X;
            seat.Y = p.Y;
            // The thirteenth seat is labelled "13", its number in the file, so WriteVenue needs no
            // label key for it.
            seat.Label = std::to_string(next.Seats.size() + 1);
            next.Seats.push_back(seat);
            Set(next, QStringLiteral("Place seat"));
            // The new seat becomes the hit, so the same press selects it and can drag it on.
            hit = {VenueHit::Seat, int(next.Seats.size()) - 1, -1};
        }
        // A click on empty floor with the edit tool stores an empty hit and so clears the
        // selection.
        FSelected = hit;
        emit SelectionChanged();
        if (hit.kind != VenueHit::Nothing) {
            FDragging = hit;
            // Taken through PointerPoint like the later positions in MouseMove, so both ends of
            // the difference are snapped alike.
            FDragFrom = PointerPoint(event->position(), exact);
            FDragKey = FModel.NewMergeKey();
        }
        return true;
    }
    case VenueTool::None:
        break;
    }
    return false;
}

bool VenueTools::MouseMove(QMouseEvent *event)
{
    const bool exact = event->modifiers() & Qt::ShiftModifier;
    // While a draft is open, moving the mouse shifts just the loose end of its dashed line; the
    // model is not touched.
    if (!FDraft.empty()) {
        FPointer = PointerPoint(event->position(), exact);
        emit DraftChanged();
        return true;
    }
    if (FDragging.kind == VenueHit::Nothing)
        return FTool != VenueTool::None;
    const VenuePoint to = PointerPoint(event->position(), exact);
    const Venue venue = Current();
    Venue next;
    // A corner jumps to the pointer's point itself, whereas a whole part moves by the distance
    // from FDragFrom.
    if (FDragging.Corner >= 0) {
        next = MovedVenueCorner(venue, FDragging, to);
    } else {
        double dx = to.X - FDragFrom.X, dy = to.Y - FDragFrom.Y;
        if (!exact) {
            dx = Tenth(dx);
            dy = Tenth(dy);
        }
        // FDragFrom stays where it was, so small moves add up: from 1.0, a pointer at 1.04 gives
        // 0, and then at 1.08 gives 0.1.
        if (dx == 0 && dy == 0)
            return true;
        next = MovedVenuePart(venue, FDragging, dx, dy);
        // Advances by the distance applied, not to the pointer, so rounding errors do not pile up
        // over a long drag.
        FDragFrom.X += dx;
        FDragFrom.Y += dy;
    }
    Set(next, QStringLiteral("Move %1").arg(PartName(FDragging)), FDragKey);
    return true;
}

bool VenueTools::MouseRelease(QMouseEvent *)
{
    FDragging = {};
    FDragKey = 0; // the next drag is its own step
    return FTool != VenueTool::None;
}

bool VenueTools::DoubleClick(QMouseEvent *event)
{
    // Qt sends a double-click in place of the second press, so without a draft it has to act as a
    // press or that click would be lost.
    if (FDraft.empty())
        return MousePress(event);
    // The double-click's first press placed the last corner already.
    Close();
    return true;
}

bool VenueTools::KeyPress(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With nothing to close, Enter is left to the plot.
        if (FDraft.empty())
            return false;
        Close();
        return true;
    case Qt::Key_Escape:
        // Two stages: the first Esc drops the draft and keeps the tool, the next one leaves the
        // tool.
        if (!FDraft.empty())
            Cancel();
        else
            SetTool(VenueTool::None);
        return true;
    case Qt::Key_Backspace:
        if (!FDraft.empty()) {
            FDraft.pop_back();
            // With no corner left, the dashed line has nowhere to start from.
            if (FDraft.empty())
                FPointer.reset();
            emit DraftChanged();
        }
        return true;
    case Qt::Key_Delete:
        if (FSelected.kind != VenueHit::Nothing) {
            // Pressing on a corner selects the part together with that corner. Clearing it makes
            // Delete take the whole part, whereas a right click takes the corner.
            VenueHit whole = FSelected;
            if (whole.kind != VenueHit::Seat)
                whole.Corner = -1;
            Set(RemovedVenuePart(Current(), whole), QStringLiteral("Remove %1").arg(PartName(whole)));
            FSelected = {};
            emit SelectionChanged();
        }
        return true;
    default:
        return false;
    }
}

void VenueTools::Cancel()
{
    FDraft.clear();
    FPointer.reset();
    emit DraftChanged();
}

// Works on a copy of the draft, so drawing goes on untouched if too few corners remain: A, B, B
// shrinks to two and returns, while A, B, C, C closes as a triangle.
void VenueTools::Close()
{
    VenuePolygon corners = FDraft;
    // A double-click puts its corner twice; the press before the double-click
    // left the same point as the last corner.
    while (corners.size() >= 2 && corners.back() == corners[corners.size() - 2])
        corners.pop_back();
    if (corners.size() < 3)
        return; // keep drawing: three corners at least
    Venue next = Current();
    QString text;
    switch (FTool) {
    case VenueTool::Outline:
        next.Outline = corners;
        text = QStringLiteral("Draw outline");
        break;
    case VenueTool::Area:
        next.Areas.push_back({"Area " + std::to_string(next.Areas.size() + 1), corners});
        text = QStringLiteral("Draw area");
        break;
    case VenueTool::Obstacle: {
        Obstacle obstacle;
        obstacle.Corners = corners;
        obstacle.Bottom = ObstacleBottom;
        // A top that is not above the bottom, such as 0 and 0, makes the obstacle reach up to the
        // room's height.
        obstacle.Top = ObstacleTop > ObstacleBottom ? ObstacleTop : FModel.State().RoomHeight;
        next.Obstacles.push_back(obstacle);
        text = QStringLiteral("Draw obstacle");
        break;
    }
    default:
        return;
    }
    // Emptied before Set, so that a repaint on the model's change does not show the draft on top
    // of the finished polygon.
    FDraft.clear();
    FPointer.reset();
    Set(next, text);
    emit DraftChanged();
}

// Draws solid lines between the placed corners and a dashed one to the pointer. The closing side
// is not drawn, and positions follow the frame passed in, not FFrame.
void VenueTools::PaintDraft(QImage &image, const PlotFrame &frame) const
{
    if (FDraft.empty())
        return;
    const VenueCanvas canvas = VenueCanvas::OfFrame(frame);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(0x00, 0x00, 0x00), 1.5);
    painter.setPen(pen);
    for (std::size_t i = 1; i < FDraft.size(); ++i)
        painter.drawLine(canvas.At(FDraft[i - 1].X, FDraft[i - 1].Y), canvas.At(FDraft[i].X, FDraft[i].Y));
    if (FPointer) {
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(canvas.At(FDraft.back().X, FDraft.back().Y), canvas.At(FPointer->X, FPointer->Y));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0x00, 0x00));
    // Shifting by half the side centres each 5 pixel square on its corner.
    for (const VenuePoint &p : FDraft)
        painter.drawRect(QRectF(canvas.At(p.X, p.Y) - QPointF(2.5, 2.5), QSizeF(5, 5)));
}

void VenueTools::RoomChanged(const RoomChange &change)
{
    // Undo or Open may take away what is selected.
    if (change.kind != RoomChange::Venue && change.kind != RoomChange::Reset)
        return;
    const Venue venue = Current();
    // An index past the end drops the selection; one still in range is kept.
    if (FSelected.kind == VenueHit::Seat && std::size_t(FSelected.Index) >= venue.Seats.size())
        FSelected = {};
    else if (FSelected.kind == VenueHit::Area && std::size_t(FSelected.Index) >= venue.Areas.size())
        FSelected = {};
    else if (FSelected.kind == VenueHit::Obstacle && std::size_t(FSelected.Index) >= venue.Obstacles.size())
        FSelected = {};
    // An ordinary venue change, such as an undo, leaves a draft open. A reset drops it, as its
    // corners were placed in the room as it was before.
    if (change.kind == RoomChange::Reset) {
        FDraft.clear();
        FPointer.reset();
    }
}
