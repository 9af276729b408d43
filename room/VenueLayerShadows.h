#pragma once
// The floor the obstacles put in shadow: inside a radiator's footprint, yet
// every radiator whose footprint holds the point is hidden from it by an
// obstacle. The coverage tint shows such floor as uncovered, on the window
// and in the report alike. A room without obstacles has no shadow, and its
// tint is painted exactly as before.

#include <QImage>
#include <QPainterPath>

#include "footprint/PlotFrame.h"
#include "reception/ReceptionRoom.h"

struct RoomState;

class ShadowFloor
{
public:
    explicit ShadowFloor(const RoomState &room);
    bool Empty() const { return !FRoom.Sight; }
    // (x, y) lies in a footprint and no radiator whose footprint holds it sees it.
    bool Shadowed(double x, double y) const;
    const ReceptionRoom &Room() const { return FRoom; }

private:
    ReceptionRoom FRoom;
};

// Tints the shadowed pixels of the room's rectangle as the coverage overlay
// tints uncovered ones (blended over a floor plan with seeThrough).
void DrawShadowTint(QImage &image, const PlotFrame &frame, const ShadowFloor &shadow, double roomLength,
                    double roomWidth, bool seeThrough);

// The shadowed floor as squares of cell metres (their centres decide), for
// the report's vector plot; empty without obstacles.
QPainterPath ShadowPath(const ShadowFloor &shadow, double roomLength, double roomWidth, double cell);
