#pragma once
// Drawing the venue on the plot. One tool at a time; with none, the plot's
// radiator gestures work as ever and this only tells a hovered seat's verdict.
//  - Outline, Area, Obstacle: click the corners; a double-click or Enter
//    closes the polygon, Esc cancels it (Esc with no corner leaves the tool),
//    Backspace takes the last corner back.
//  - Seats: a click on the floor places a seat; drag a seat to move it;
//    Delete or a right-click removes the seat under the pointer or selected.
//  - Edit: drag a corner, or a shape by its inside (seats too); a right-click
//    on a corner removes the corner (a shape left with fewer than three goes
//    whole); Delete removes the selected shape.
// Corners and seats go to the nearest 0.1 m (Shift: as the pointer stands),
// or to the floor plan's line end where one lies within a few pixels. Every
// edit is one undo step of the room model; one drag is one step.

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "footprint/PlotFrame.h"
#include "reception/SeatVerdict.h"
#include "reception/Venue.h"

class QEvent;
class QImage;
class QKeyEvent;
class QMouseEvent;
class QWidget;
class RoomModel;
struct RoomChange;

enum class VenueTool { None, Outline, Area, Obstacle, Seats, Edit };

// A point the pointer gives: the nearest of ends within reach metres, else
// to the nearest 0.1 m unless exact.
VenuePoint SnapVenuePoint(double x, double y, bool exact, const std::vector<QPointF> &ends, double reach);

// What lies under a pixel of the plot, for the Edit tool.
struct VenueHit {
    enum Kind { Nothing, Outline, Area, Obstacle, Seat } kind = Nothing;
    int Index = -1;  // the area, obstacle or seat
    int Corner = -1; // a polygon's corner; -1: the whole shape
    friend bool operator==(const VenueHit &, const VenueHit &) = default;
};
// Corners first (within reach pixels), then seats, obstacles, areas (the
// last drawn first), then the outline's corners only.
VenueHit VenueHitAt(const Venue &venue, const PlotFrame &frame, QPoint pixel, int reach = 5);

// The venue with the shape or seat hit moved by (dx, dy) metres, or its
// corner put at (x, y) where a corner is hit.
Venue MovedVenuePart(const Venue &venue, const VenueHit &hit, double dx, double dy);
Venue MovedVenueCorner(const Venue &venue, const VenueHit &hit, VenuePoint to);
// The venue without the part hit (a corner, or the whole shape where it would
// keep fewer than three corners; the outline goes back to the rectangle).
Venue RemovedVenuePart(const Venue &venue, const VenueHit &hit);

class VenueTools : public QObject
{
    Q_OBJECT
public:
    VenueTools(RoomModel &model, QWidget *plot, QObject *parent = nullptr);

    VenueTool Tool() const { return FTool; }
    void SetTool(VenueTool tool);
    void SetFrame(const PlotFrame &frame) { FFrame = frame; }
    // The floor plan's line ends, room metres; corners snap to them.
    void SetLineEnds(std::vector<QPointF> ends) { FEnds = std::move(ends); }
    // What a closed obstacle gets.
    double ObstacleBottom = 0;
    double ObstacleTop = 0; // 0: the room's height
    // The verdicts a hovered seat tells (unset or none: only its label).
    std::function<const std::optional<std::vector<SeatVerdict>> &()> Verdicts;

    const VenuePolygon &Draft() const { return FDraft; }
    int SelectedSeat() const { return FSelected.kind == VenueHit::Seat ? FSelected.Index : -1; }
    const VenueHit &Selected() const { return FSelected; }
    void SelectSeat(int index);

    // The polygon being drawn and its rubber band to the pointer.
    void PaintDraft(QImage &image, const PlotFrame &frame) const;

signals:
    void ToolChanged(VenueTool tool);
    void SelectionChanged();
    void DraftChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool MousePress(QMouseEvent *event);
    bool MouseMove(QMouseEvent *event);
    bool MouseRelease(QMouseEvent *event);
    bool DoubleClick(QMouseEvent *event);
    bool KeyPress(QKeyEvent *event);
    bool ToolTip(QEvent *event);
    VenuePoint PointerPoint(QPointF pixel, bool exact) const;
    Venue Current() const;
    void Close();
    void Cancel();
    void Set(const Venue &venue, const QString &text, int mergeKey = 0);
    void RoomChanged(const RoomChange &change);

    RoomModel &FModel;
    QWidget *FPlot;
    PlotFrame FFrame;
    VenueTool FTool = VenueTool::None;
    std::vector<QPointF> FEnds;
    VenuePolygon FDraft;
    std::optional<VenuePoint> FPointer; // the rubber band's end
    VenueHit FSelected;
    VenueHit FDragging;
    VenuePoint FDragFrom;
    int FDragKey = 0;
};
