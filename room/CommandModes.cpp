/*
 * Runs a project through one task without a window and returns the exit code, 0 or 1. Both modes
 * first load the room through ReadModeRoom and stop if that fails. The coverage mode then prints
 * one line, while the report mode gathers the report's details, checks the target and writes the
 * PDF. Messages go to err and are flushed at once.
 */
#include "room/CommandModes.h"

#include <QDate>
#include <QFileInfo>
#include <QTextStream>

#include "footprint/Coverage.h"
#include "room/CablingInput.h"
#include "room/ExportMode.h"
#include "room/PlanLayer.h"
#include "room/PlanReport.h"
#include "room/ProjectFile.h"
#include "room/ProjectReadError.h"
#include "room/ReportFields.h"

bool ReadModeRoom(const QString &projectFile, RoomState &room, QTextStream &err)
{
    QString error;
    const ProjectReadResult result = ReadProjectFile(projectFile, room, &error);
    if (result == ProjectReadResult::Ok)
        return true;
    err << "roomspan: " << ProjectReadErrorText(result, projectFile, error, ReadErrorFor::CommandLine) << '\n';
    err.flush();
    return false;
}

int RunCoverageMode(const QString &projectFile, QTextStream &out, QTextStream &err)
{
    RoomState room;
    if (!ReadModeRoom(projectFile, room, err))
        return 1;
    // The floor comes from the room itself, so the figure follows an outline or shadows as the
    // window's does.
    const RoomCoverage coverage =
        ComputeCoverage(room.RadiatorList, room.Channels, room.RoomLength, room.RoomWidth, MakeFigureFloor(room));
    if (coverage.AreaTooLarge) {
        err << QStringLiteral("roomspan: the coverage of \"%1\" cannot be computed: its area (RoomLength %2 m "
                              "times RoomWidth %3 m) is too large\n")
                   .arg(projectFile, QString::number(room.RoomLength, 'g', 6), QString::number(room.RoomWidth, 'g', 6));
        err.flush();
        return 1;
    }
    out << QString::fromStdString(CoverageText(coverage)) << '\n';
    // The stream buffers its text, so a failed write may show in the status only after this flush.
    out.flush();
    // A figure that never reached its reader (a full disk, a closed pipe) is no success.
    if (out.status() != QTextStream::Ok) {
        err << QStringLiteral("roomspan: the figure could not be written\n");
        err.flush();
        return 1;
    }
    return 0;
}

int RunReportMode(const QString &projectFile, const QString &pdfFile, QTextStream &err,
                  const std::optional<QString> &spareText)
{
    RoomState room;
    if (!ReadModeRoom(projectFile, room, err))
        return 1;
    // Without a usable allowance the run ends here, before the plan is loaded or the target is
    // touched.
    const auto spare = SparePercentFor(projectFile, spareText, err);
    if (!spare)
        return 1;
    PlanReportInfo info;
    info.SparePercent = *spare;
    info.Fields = ReadReportFieldsFile(projectFile);
    info.ProjectFile = projectFile;
    info.Date = QDate::currentDate();
    // A plan that cannot be read leaves the report without it, not unwritten.
    QString planProblem, planNote;
    // The two texts differ in weight: a problem means that the report has no floor plan, a note is
    // only passed on with the plan's file name. Neither changes the exit code.
    info.Underlay = LoadVectorUnderlay(room, &planProblem, &planNote);
    if (!planProblem.isEmpty()) {
        err << QStringLiteral("roomspan: the report shows no floor plan: %1\n").arg(planProblem);
        err.flush();
    }
    if (!planNote.isEmpty()) {
        err << QStringLiteral("roomspan: the floor plan %1: %2\n").arg(QFileInfo(room.Plan->File).fileName(), planNote);
        err.flush();
    }
    QString error;
    // The check has to stay first: it is given the project and plan files, and when it refuses the
    // target, WritePlanReport is not called. Whichever of the two fails leaves its reason in
    // error.
    if (!CheckReportTarget(pdfFile, projectFile, &error, room.Plan ? room.Plan->File : QString()) ||
        !WritePlanReport(pdfFile, room, info, &error)) {
        err << QStringLiteral("roomspan: cannot write \"%1\": %2\n").arg(pdfFile, error);
        err.flush();
        return 1;
    }
    return 0;
}
