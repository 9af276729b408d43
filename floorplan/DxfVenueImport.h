#pragma once
// The venue taken from an architect's DXF drawing: closed polylines of a
// chosen layer become audience areas or obstacles, block inserts of a
// chosen block name (or points of a chosen layer) become seats, their
// rotation the facing when asked. Only model space counts; arcs of a
// polyline are taken by their chords. Every import is all or nothing.

#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "reception/Venue.h"

struct DxfVenueShape {
    std::string Layer;
    VenuePolygon Corners; // drawing units
};

struct DxfVenueMark {
    std::string Layer;
    std::string Block; // empty for a point
    double X = 0, Y = 0;
    double RotationDeg = 0;
};

// What the drawing holds that a venue can use.
struct DxfVenueContent {
    std::vector<DxfVenueShape> Closed;
    std::vector<DxfVenueMark> Inserts;
    std::vector<DxfVenueMark> Points;
    QString Error; // one sentence when the drawing could not be read; everything else empty
    // The names found, each once, in the drawing's order: for a choice offered to the planner.
    std::vector<std::string> ClosedLayers() const;
    std::vector<std::string> InsertBlocks() const;
    std::vector<std::string> PointLayers() const;
};

// More than this many vertices, inserts and points together: refused.
inline constexpr std::size_t MaxDxfVenueItems = 2'000'000;

DxfVenueContent ReadDxfVenue(const QByteArray &bytes);
DxfVenueContent ReadDxfVenueFile(const QString &path);

// Drawing units to room metres: rotated by RotationDeg about the drawing's
// origin, scaled, then shifted (room = offset + scale * R * drawing).
struct DxfToRoom {
    double Scale = 1;
    double RotationDeg = 0;
    double OffsetX = 0, OffsetY = 0;
};

template <class T>
struct DxfVenueImport {
    std::vector<T> Items; // empty when Error is not
    std::string Error;    // one sentence
    bool Ok() const { return Error.empty(); }
};

// Layer and block names match without regard to case, as CAD takes them.
// Areas are named "<layer> <n>" in the drawing's order.
DxfVenueImport<AudienceArea> DxfAreas(const DxfVenueContent &content, const std::string &layer,
                                      const DxfToRoom &toRoom = {});
DxfVenueImport<Obstacle> DxfObstacles(const DxfVenueContent &content, const std::string &layer, double bottom,
                                      double top, const DxfToRoom &toRoom = {});

struct DxfSeatSource {
    bool FromBlocks = true; // inserts of the block Name; else points on the layer Name
    std::string Name;
    bool RotationAsFacing = false; // the insert's rotation (plus the placement's) as the seat's facing
    std::size_t FirstNumber = 1;   // the first seat's label
};
DxfVenueImport<VenueSeat> DxfSeats(const DxfVenueContent &content, const DxfSeatSource &source,
                                   const DxfToRoom &toRoom = {});
