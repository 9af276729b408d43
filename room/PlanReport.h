#pragma once
// The plan report a planner hands to a customer: a landscape PDF (A4, or
// Letter where the locale measures in inches), all vectors and real text.
// Page 1: the room's plot at a stated scale with a scale bar, a legend that
// explains markers, footprints, the tint and the coverage figure, and a title
// block (project, site, planner, revision, date, file, unsaved changes).
// Then the radiator schedule in Setup's column order, filled top to bottom
// with its heading on every page. A cabled room's plot also shows the
// transmitter and the delay map, and its cabling schedule follows. With
// reception, a page with the margin map, its legend and figures comes second.
// The bill of materials closes the schedule.

#include <QByteArray>
#include <QDate>
#include <QFont>
#include <QLocale>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

#include "room/ModelName.h"
#include "room/ReportFields.h"
#include "room/RoomState.h"

class QPainter;
struct VectorPlotView;

// One line of the radiator schedule, as printed.
struct PlanReportRow {
    int Number;
    QString Model;
    QString Height, X, Y, Vertical, Horizontal; // metres and degrees, '.' as separator
};

std::vector<PlanReportRow> PlanReportRows(const RoomState &room);

// A4, or Letter where the locale measures in US inches.
QPageSize::PageSizeId ReportPageSize(const QLocale &locale = QLocale());

// The fixed measures of the report's pages, in points (1/72 inch), landscape.
struct PlanReportGeometry {
    QSizeF Page;
    double Margin;
    double HeadingHeight;   // the heading line and its rule on every page
    double TableHeadHeight; // the schedule's two-line column heads
    double RowPitch;        // one row of the schedule
    int RowsPerPage;        // schedule rows on each page after the first
};
PlanReportGeometry ReportGeometry(QPageSize::PageSizeId page);

// Pages the report takes: the plot page, the reception page where there is
// one, then the schedule (a cabled room's cables and switches in the same
// rows), then the bill of materials of billLines lines on the schedule's last
// page, or on a page of its own where that is full.
int PlanReportPages(std::size_t radiators, QPageSize::PageSizeId page = QPageSize::A4, bool reception = false,
                    std::size_t billLines = 0);

// What the title block says besides the room.
struct PlanReportInfo {
    ReportFields Fields;
    QString ProjectFile;  // where the room was opened from or saved to; empty when never saved
    bool Unsaved = false; // the room has changes its file does not hold
    QDate Date;
    QPageSize::PageSizeId Page = ReportPageSize();
    double SparePercent = 10; // the bill of materials' allowance on the cable metres
    // The floor plan under the plot, placed by the plot's metres; the tint
    // then lets it show through. Empty: no plan.
    std::function<void(QPainter &, const VectorPlotView &)> Underlay;
    // Adds the reception page (its map, legend and figures). A room with
    // reception settings has it anyway.
    bool Reception = false;
};

// A text the report wrote: its page (from 1), its box in points from the
// page's top left, and its font. Tests read these for sizes and clipping.
struct PlanReportText {
    int Page;
    QRectF Box;
    QString Text;
    QFont Font;
};

// Whether a report may be written to pdfFile: never over its own project,
// nor over a file that is not a PDF; otherwise as the checked write path allows.
// Nor over the floor plan (planFile) the room lies on, a PDF too as often as not.
bool CheckReportTarget(const QString &pdfFile, const QString &projectFile, QString *error,
                       const QString &planFile = QString());

// The report as PDF bytes, made in memory; empty with the reason in *error
// when it could not be drawn. Every text written goes into *texts when given.
QByteArray RenderPlanReport(const RoomState &room, const PlanReportInfo &info, QString *error,
                            std::vector<PlanReportText> *texts = nullptr);

// Renders the report and writes it through the checked write path; false with
// the reason in *error when the file cannot be written, the old file unchanged.
bool WritePlanReport(const QString &pdfFile, const RoomState &room, const PlanReportInfo &info, QString *error);
