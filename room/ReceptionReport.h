#pragma once
// What the plan report's reception page shows: the margin map as a picture
// of the floor, the received share of each carrier and of all of them, and
// the settings they were computed with.

#include <QImage>
#include <QString>
#include <QStringList>

#include "room/RoomState.h"

struct ReceptionReportData {
    bool TooCrowded = false;  // no figures and no map
    QStringList CarrierLines; // "Carrier 1 (2.50 MHz): 97.30 % of the room"
    QString AllLine;          // "All carriers: 95.40 % of the room"
    QString Figure;           // "Received: 95.40 % on all 2 carriers"
    QStringList Settings;     // the carriers, the ambient factor, the cables and switches
};

ReceptionReportData MakeReceptionReport(const RoomState &room);

// The floor as a picture, 0..RoomLength x 0..RoomWidth from its top left
// corner at pixelsPerMetre (less where it would exceed maxPixels), each pixel
// in its class colour, transparent beyond the floor; null when the room is
// too crowded or has no floor. The picture covers whole pixels: its width
// in metres is width() / *scale, which it returns.
QImage ReceptionMapImage(const RoomState &room, double pixelsPerMetre, double *scale, double maxPixels = 12e6);

// Whether a report of the room shows its reception: asked for, or the room
// has reception settings of its own.
bool ReportShowsReception(const RoomState &room, bool asked);
