#pragma once
// The room as a DXF drawing for the architect's and the electrician's CAD:
// AutoCAD 2000 text (AC1015), units metres ($INSUNITS 6), room coordinates
// as they are (room (0, 0) is drawing (0, 0), Y up), written with dxflib
// into memory. Layers:
//   ROOM         the room's rectangle
//   RADIATORS    an insert of block RADIATOR per radiator at its position,
//                turned by its horizontal angle, with attributes NUMBER,
//                MODEL, HEIGHT, ALPHA, BETA (degrees), CABLE and SWITCH
//   FOOTPRINTS   one closed polyline per footprint, in its radiator's colour
//   TRANSMITTER  an insert of block TRANSMITTER (a cabled room)
//   CABLES       per radiator the estimated route (along X, then Y) as a
//                polyline, or a typed length as a straight line with the
//                length as text
//   AUDIENCE     the venue's audience areas, closed, with their names
//   OBSTACLES    the venue's obstacles, closed
//   SEATS        a point per seat, green where it receives every carrier
//                and magenta where not (no verdict: the layer's colour)
//   TEXT         the radiators' numbers beside their marks
// ROOM also holds the venue's outline where it has one.

#include <QByteArray>
#include <QString>

#include "room/RoomState.h"

// Layer and block names, as CAD users select them.
namespace dxf_export {
inline constexpr char RoomLayer[] = "ROOM";
inline constexpr char RadiatorLayer[] = "RADIATORS";
inline constexpr char FootprintLayer[] = "FOOTPRINTS";
inline constexpr char TransmitterLayer[] = "TRANSMITTER";
inline constexpr char CableLayer[] = "CABLES";
inline constexpr char AudienceLayer[] = "AUDIENCE";
inline constexpr char ObstacleLayer[] = "OBSTACLES";
inline constexpr char SeatLayer[] = "SEATS";
inline constexpr char TextLayer[] = "TEXT";
// Colours no radiator has.
inline constexpr unsigned SeatReceivedColour = 0x00A000;
inline constexpr unsigned SeatNotReceivedColour = 0xFF00FF;
inline constexpr char RadiatorBlock[] = "RADIATOR";
inline constexpr char TransmitterBlock[] = "TRANSMITTER";
} // namespace dxf_export

// The drawing's bytes; empty with the reason in *error when it cannot be made.
QByteArray RenderRoomDxf(const RoomState &room, QString *error = nullptr);

// The size the marks are drawn at, metres: a radiator's circle is half of
// it across, its aim line as long. Grows with the room so that the marks of
// a hall and of a stadium read alike.
double DxfMarkSize(const RoomState &room);
