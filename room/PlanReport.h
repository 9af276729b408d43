#pragma once
// The plan report a planner hands over: an A4 landscape PDF with the plot and
// its uncovered parts, the coverage figure, the room's size and channel count
// and the table of radiators as text, the project's name and the date heading
// every page.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "room/RoomState.h"

// One line of the radiator table, as printed.
struct PlanReportRow {
    int Number;
    QString Model;
    QString Height, X, Y, Horizontal, Vertical; // metres and degrees, '.' as separator
};

std::vector<PlanReportRow> PlanReportRows(const RoomState &room);

// Name of a model index: the offered model by name, the others by index.
QString ModelName(std::int32_t rType);

// Table rows on the first page (beside the plot) and on each later page.
struct PlanReportPaging {
    int FirstPageRows;
    int RowsPerPage;
};
inline constexpr PlanReportPaging ReportPaging{30, 36};

// Pages the report takes for a number of radiators.
int PlanReportPages(std::size_t radiators);

// Whether a report may be written to pdfFile: never over its own project,
// nor over a file that is not a PDF; otherwise as the checked write path allows.
bool CheckReportTarget(const QString &pdfFile, const QString &projectFile, QString *error);

// The report as PDF bytes, made in memory; empty with the reason in *error
// when it could not be drawn. projectName heads each page ("Unsaved room"
// when empty).
QByteArray RenderPlanReport(const RoomState &room, const QString &projectName, const QDate &date, QString *error);

// Renders the report and writes it through the checked write path; false with
// the reason in *error when the file cannot be written, the old file unchanged.
bool WritePlanReport(const QString &pdfFile, const RoomState &room, const QString &projectName, const QDate &date,
                     QString *error);
