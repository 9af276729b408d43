#pragma once
// The project file's section "Venue": the room's outline, audience areas,
// obstacles, seats and the receivers' tilt and half angle. A project without
// the section has no venue; a room without a venue writes none, so older
// files open and save byte for byte as they were.
//
//   OutlineCnt, OutlineX<i>, OutlineY<i>
//   AreaCnt, Area<j>Name, Area<j>Cnt, Area<j>X<i>, Area<j>Y<i>
//   ObstacleCnt, Obstacle<j>Cnt, Obstacle<j>X<i>, Obstacle<j>Y<i>, Obstacle<j>Bottom, Obstacle<j>Top
//   SeatCnt, Seat<i>X, Seat<i>Y, Seat<i>Label (missing: its number), Seat<i>Facing (empty: none)
//   ReceiverTilt, ReceiverHalfAngle (degrees)
//
// Numbering starts at 1; numbers are written as the project writes reals.

#include <optional>

#include <QString>

#include "platform/IniFile.h"
#include "reception/Venue.h"

struct VenueRead {
    std::optional<Venue> Read; // none: no section (or refused, see Error)
    QString Error;             // one sentence when the section is refused
};

// Refused beyond MaxVenueSeats seats, MaxVenueObstacles obstacles,
// MaxVenueAreas areas or MaxPolygonCorners corners of any polygon (a count
// in any spelling, "1e9" too). Polygons are kept as typed, flaws and all.
VenueRead ReadVenue(const TIniFile &ini, const QString &regionalSeparator);

// Writes every key of the venue, but leaves out a key the file lacks where
// its absence reads the same (a count of none, a label that is the seat's
// number, no facing, the default tilt and half angle). A key whose value already reads as the
// venue's stays as typed, so a file saved unchanged keeps its bytes. False
// when the file refuses a value.
bool WriteVenue(TIniFile &ini, const Venue &venue);
