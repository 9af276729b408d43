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
//   TEXT         the radiators' numbers beside their marks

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
inline constexpr char TextLayer[] = "TEXT";
inline constexpr char RadiatorBlock[] = "RADIATOR";
inline constexpr char TransmitterBlock[] = "TRANSMITTER";
} // namespace dxf_export

// The drawing's bytes; empty with the reason in *error when it cannot be made.
QByteArray RenderRoomDxf(const RoomState &room, QString *error = nullptr);

// The size the marks are drawn at, metres: a radiator's circle is half of
// it across, its aim line as long. Grows with the room so that the marks of
// a hall and of a stadium read alike.
double DxfMarkSize(const RoomState &room);
