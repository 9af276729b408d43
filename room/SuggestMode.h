#pragma once
// Suggested radiators for a room: the placement's input from the room and
// the planner's choices, the layout put into the room, and roomspan
// --suggest, which writes the room with the layout to another project file.

#include <optional>

#include <QString>

#include "reception/Placement.h"
#include "room/RoomState.h"

class QTextStream;
class RoomModel;

struct SuggestOptions {
    double MarginDb = DefaultPlacementMarginDb;
    double MinHeight = DefaultMinMountHeight;
    std::optional<double> MaxHeight; // none: the room's height
    std::vector<double> AnglesDeg{-30, 0, 30};
    std::vector<double> TiltsDeg{20, 35, 50};
    std::vector<std::size_t> ExcludedWalls; // edges of the floor, 0 for the first
    std::vector<PlacementMountLine> Lines;
    std::vector<PlacementMountPoint> Points;
    // Where the cables start; none: the room's cabling plan's transmitter, else (0, 0).
    std::optional<VenuePoint> Transmitter;
    bool Replace = true; // false: the room's radiators stay and the layout adds to them
    double BoundSeconds = 5;
};

// The floor's edges as walls: the outline's, else the rectangle's (y = 0,
// x = length, y = width, x = 0).
std::vector<PlacementSegment> SuggestWalls(const RoomState &room);

PlacementInput MakePlacementInput(const RoomState &room, const SuggestOptions &options);

// The room with the layout: its radiators (replacing or after the room's),
// a cabling plan whose new entries estimate their cables, and every
// radiator's switch setting.
RoomState RoomWithPlacement(const RoomState &room, const SuggestOptions &options, const PlacementResult &result);

// The same as one undo step of the model.
void ApplyPlacement(RoomModel &model, const SuggestOptions &options, const PlacementResult &result);

// "5 radiators; no layout from these mounts serves every seat with fewer than 4"
// ("every target" for a room without seats).
QString PlacementSentence(const PlacementResult &result, bool seats);

// roomspan --suggest FILE OUT: "Suggested <n> radiators (lower bound <b>)",
// then the seats' line of --seats (or the all-carriers line of --reception
// without seats), then "Unreachable targets: <u>"; 0. OUT is never FILE nor a
// file that is not a project. A problem: one sentence on err and 1.
int RunSuggestMode(const QString &projectFile, const QString &outFile, const SuggestOptions &options, QTextStream &out,
                   QTextStream &err);

// --margin and --mount-heights as typed ("3", "2.5,6"); false when a value is not a number.
bool ParseSuggestMargin(const QString &text, double &margin);
bool ParseMountHeights(const QString &text, double &minHeight, double &maxHeight);
