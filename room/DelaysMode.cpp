/*
 * Prints the switch settings and delay figures of a project file as text and returns the exit
 * code. ReadRoomAndPlan loads the file, the room and its cabling; ComputeCablingFigures then works
 * out the settings, by the rule or as the best ones, and what follows from them. Each obstacle
 * ends the run with one sentence on err through Fail. The checks on the figures come before the
 * first write to out, so a refused project leaves no half-printed result there.
 */
#include "room/DelaysMode.h"

#include <QTextStream>

#include "cabling/BestSettings.h"
#include "cabling/OverlapBound.h"
#include "platform/NumberText.h"
#include "room/CablingInput.h"
#include "room/ProjectFile.h"
#include "room/ProjectReadError.h"

namespace {

// Returns false so that ReadRoomAndPlan can pass it straight on; RunDelaysMode discards it with a
// comma and returns 1.
bool Fail(QTextStream &err, const QString &sentence)
{
    err << "roomspan: " << sentence << '\n';
    err.flush();
    return false;
}

bool ReadRoomAndPlan(const QString &projectFile, RoomState &room, CablingPlan &plan, QTextStream &err)
{
    // The steps build on each other: the room is read from the loaded file, and the cabling needs
    // the room's radiator count.
    const TIniFile ini(projectFile);
    if (ini.Status() != TIniFile::LoadStatus::Loaded)
        return Fail(err, ProjectReadErrorText(ProjectReadResult::CannotRead, projectFile, ini.LoadError(),
                                              ReadErrorFor::CommandLine));
    if (const ProjectReadResult result = ReadProject(ini, room); result != ProjectReadResult::Ok)
        return Fail(err, ProjectReadErrorText(result, projectFile, ini.LoadError(), ReadErrorFor::CommandLine));
    const auto read = ReadCablingPlan(ini, std::int32_t(room.RadiatorList.size()));
    if (!read)
        return Fail(
            err,
            QStringLiteral("\"%1\" has no cabling; set it up with Cabling... in roomspan and save").arg(projectFile));
    if (!DelayPerMeterInRange(read->DelayPerMeter))
        return Fail(
            err, QStringLiteral("the delay per metre in \"%1\" must lie %2").arg(projectFile, DelayRangeBetweenText()));
    // Set only once all checks have passed; on failure the caller's plan is untouched, though room
    // may already have been handed to ReadProject.
    plan = *read;
    return true;
}

} // namespace

int RunDelaysMode(const QString &projectFile, bool best, QTextStream &out, QTextStream &err)
{
    RoomState room;
    CablingPlan plan;
    if (!ReadRoomAndPlan(projectFile, room, plan, err))
        return 1;
    const CablingFigures figures = ComputeCablingFigures(room, plan, best ? SwitchChoice::Best : SwitchChoice::Rule);
    // TooLongCable is an index from 0, while the messages and the list count radiators from 1:
    // index 2 is reported as radiator 3.
    if (figures.TooLongCable)
        return Fail(err, QStringLiteral("the delays of \"%1\" cannot be computed: the cable of radiator %2 is "
                                        "longer than %3 m")
                             .arg(projectFile)
                             .arg(*figures.TooLongCable + 1)
                             .arg(FormatProjectReal(MaxCableMetres, u'.'))),
               1;
    if (figures.AreaTooLarge)
        return Fail(err, QStringLiteral("the delays of \"%1\" cannot be computed: its area (RoomLength %2 m times "
                                        "RoomWidth %3 m) is too large")
                             .arg(projectFile, QString::number(room.RoomLength), QString::number(room.RoomWidth))),
               1;
    // As the window says "too many overlaps" instead of computing for minutes.
    if (figures.TooCrowded)
        return Fail(err, QStringLiteral("the radiators of \"%1\" overlap in more than %2 pairs, too many for the "
                                        "delay figures")
                             .arg(projectFile)
                             .arg(MaxDelayPairs)),
               1;

    // QString::number writes '.' whatever the locale.
    for (std::size_t n = 0; n < figures.Cables.size(); ++n) {
        const CableLength &cable = figures.Cables[n];
        // Empty where no setting could be worked out; the radiator still gets its line, so the
        // numbering has no gaps.
        const auto &setting = figures.Settings[n];
        out << "Radiator " << (n + 1) << ": ";
        if (!setting) {
            // Only a position or height that is no number leaves no length.
            out << "cable unknown, switch none\n";
            continue;
        }
        // An estimated cable of 12.5 m with setting 104 reads "cable 12.50 m (estimated), switch
        // 104 (beyond the switch)". The highest setting itself gets no remark.
        out << "cable " << QString::number(cable.Metres, 'f', 2) << " m" << (cable.Estimated ? " (estimated)" : "")
            << ", switch " << QString::number(*setting)
            << (*setting > HighestSwitchSetting ? " (beyond the switch)" : "") << '\n';
    }
    out << "Worst delay difference: " << QString::number(figures.Worst.Ns, 'f', 1) << " ns\n";
    // The limit is written in full as the project file has it, not rounded like the figures, so
    // that the line names the limit that was applied.
    out << "Above " << FormatProjectReal(plan.MaxDelayDifference, u'.')
        << " ns: " << QString::number(figures.SharePercent, 'f', 2) << " % of the room\n";
    // The stream buffers its text, so a failed write may show in status() only after the flush.
    out.flush();
    // Figures that never reached their reader (a full disk, a closed pipe) are no success.
    if (out.status() != QTextStream::Ok)
        return Fail(err, QStringLiteral("the figures could not be written")), 1;
    return 0;
}
