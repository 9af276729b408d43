#pragma once
// The room project file: INI text with a section "Room" (size, channels,
// radiator count), a section "Radiators" (six keys per radiator, numbered
// from 1) and, when the room has them, "Cabling", "Report", "Reception", "Venue" and
// "FloorPlan". Angles are degrees in the file and radians in memory. Reading
// never half-changes a room: it fills a new RoomState and moves it in only
// when the whole file could be taken.

#include "platform/IniFile.h"
#include "room/RoomState.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

enum class ProjectReadResult {
    Ok,              // the room holds the file's content and ParamsSaved is true
    CannotRead,      // the file could not be read; the room is unchanged
    NotAProject,     // no "Room" section with a key of its own; the room is unchanged
    TooManyRadiators // "RadiatorCnt" above MaxProjectRadiators, in any spelling; the room is unchanged
};

// More than any room holds, and few enough that opening stays quick.
constexpr std::int32_t MaxProjectRadiators = 10000;

// Whether the text is a project: a "Room" section holding at least one of its keys.
bool IsProject(const TIniFile &ini);

ProjectReadResult ReadProjectFile(const QString &path, RoomState &room, QString *error = nullptr);
ProjectReadResult ReadProjectBytes(const QByteArray &bytes, RoomState &room);
ProjectReadResult ReadProject(const TIniFile &ini, RoomState &room);
// The same; a section refused for its size (the venue's) gives CannotRead
// with the sentence in *error.
ProjectReadResult ReadProject(const TIniFile &ini, RoomState &room, QString *error);

// Updates an existing file in place (its other keys, sections, comments and
// line ends stay) or creates it; the file on disk is either the old one or
// the complete new one. "Room" and "Radiators" are updated key by key and
// keep keys the room does not write; "Cabling", "Report" and "FloorPlan"
// hold exactly the room's keys afterwards, and are removed when the room has
// none of them. A file larger than a project may be to open is not written. Does not touch room.ParamsSaved: the caller
// marks the room saved when this returns true. On failure *error holds the reason.
bool WriteProjectFile(const QString &path, const RoomState &room, QString *error = nullptr);
// projectFileName places the floor plan's "File" key; empty = the INI's own name.
bool WriteProject(TIniFile &ini, const RoomState &room, const QString &projectFileName = QString());
