#pragma once
// What roomspan does for its command-line options that need no window:
// print a project's coverage, or write its plan report.

#include <QString>

#include <optional>

class QTextStream;
struct RoomState;

// Reads a project for a mode; false after one sentence on err.
bool ReadModeRoom(const QString &projectFile, RoomState &room, QTextStream &err);

// "Covered: 87.34 % of 1200.00 m²" on out and 0; a project that cannot be
// read: a message on err and 1.
int RunCoverageMode(const QString &projectFile, QTextStream &out, QTextStream &err);

// The plan report of a project as a PDF; 0 when written, else a message on err
// and 1. Needs a QGuiApplication (fonts, PDF), but no display. spareText: the
// bill's allowance from the command line, over the project's own.
int RunReportMode(const QString &projectFile, const QString &pdfFile, QTextStream &err,
                  const std::optional<QString> &spareText = std::nullopt);
