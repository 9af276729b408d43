#pragma once
// The exports of a room to other people's tools, as the command line and the
// window's exports write them: a DXF drawing, and as CSV the radiator
// schedule, the bill of materials and the seats' verdicts. Each is made in memory and written through
// the checked write path, never onto the room's project or floor plan, and
// never over a file of another kind.

#include <QByteArray>
#include <QString>
#include <QTextStream>

#include <optional>

#include "room/RoomState.h"

enum class ExportKind { Dxf, Schedule, Bill, Seats };

struct ExportOptions {
    double SparePercent = 10; // the bill's allowance on the cable metres
};

// The file's bytes; empty with the reason in *error when none can be made.
QByteArray RenderExport(ExportKind kind, const RoomState &room, const ExportOptions &options, QString *error);

// Whether an export may be written to outFile: not the project, not the
// plan, and where a file stands there, only one of the export's kind (a DXF
// over an ASCII DXF, a CSV over a text that is no project and no drawing).
bool CheckExportTarget(ExportKind kind, const QString &outFile, const QString &projectFile, QString *error,
                       const QString &planFile = QString());

// Checks the target, renders and writes; false with the reason, the old file unchanged.
bool WriteExport(ExportKind kind, const QString &outFile, const RoomState &room, const ExportOptions &options,
                 const QString &projectFile, QString *error);

// The bill's allowance for a project: spareText when given (the command
// line's), else the project's own, else the default. None, after a sentence
// on err, when one that is given is no percentage.
std::optional<double> SparePercentFor(const QString &projectFile, const std::optional<QString> &spareText,
                                      QTextStream &err);

// roomspan --dxf, --schedule, --bom, --seat-table: 0 when written, else one sentence on err and 1.
int RunExportMode(ExportKind kind, const QString &projectFile, const QString &outFile,
                  const std::optional<QString> &spareText, QTextStream &err);
