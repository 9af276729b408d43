/*
 * Prints reception figures for a project file on the command line, either for the room as saved or
 * for the best switch settings found. Both modes take the same path: read and check the room,
 * refuse a crowded one, build the field, print the shares and flush. Each step that fails writes
 * its own sentence to the error stream, and the mode then returns 1 without adding another.
 */
#include "room/ReceptionMode.h"
#include "room/CablingPlan.h"
#include "room/CommandModes.h"

#include <QTextStream>

#include "cabling/BestSettings.h"
#include "reception/ReceptionCrowding.h"
#include "reception/ReceptionShares.h"
#include "room/CablingInput.h"
#include "room/ProjectFile.h"
#include "room/ReceptionInput.h"
#include "room/SeatsMode.h"

namespace {

// Returns false so that a check can report and give up in one return statement.
bool Fail(QTextStream &err, const QString &sentence)
{
    err << "roomspan: " << sentence << '\n';
    err.flush();
    return false;
}

bool ReadRoom(const QString &projectFile, RoomState &room, bool needCabling, QTextStream &err)
{
    if (!ReadModeRoom(projectFile, room, err))
        return false;
    if (needCabling && !room.Cabling)
        return Fail(
            err,
            QStringLiteral("\"%1\" has no cabling; set it up with Cabling... in roomspan and save").arg(projectFile));
    // Checked in both modes whenever there is cabling, because the plain figures also turn cable
    // lengths into offsets with this delay.
    if (room.Cabling && !DelayPerMeterInRange(room.Cabling->DelayPerMeter))
        return Fail(
            err, QStringLiteral("the delay per metre in \"%1\" must lie %2").arg(projectFile, DelayRangeBetweenText()));
    return true;
}

bool Crowded(const ReceptionRoom &room, const QString &projectFile, QTextStream &err)
{
    // True means refused, the opposite sense of ReadRoom; that is why the result of Fail is not
    // passed on.
    if (!ReceptionTooCrowded(room))
        return false;
    Fail(err, QStringLiteral("\"%1\" has too many radiators lighting the same floor for reception figures (more "
                             "than %2 overlapping pairs of footprints, or %3 radiators at one point)")
                  .arg(projectFile)
                  .arg(MaxReceptionPairs)
                  .arg(MaxRadiatorsAtAPoint));
    return true;
}

QString Fixed(double value)
{
    // Used for the carrier frequencies as well as the percentages, so both print in the same form.
    return QString::fromStdString(PercentText(value));
}

void PrintShares(const ReceptionRoom &room, const ReceptionShares &shares, QTextStream &out, const RoomState &state,
                 const ReceptionField &field)
{
    for (std::size_t k = 0; k < shares.CarrierPercent.size(); ++k)
        out << "Carrier " << (k + 1) << " (" << Fixed(room.CarriersMHz[k])
            << " MHz): " << Fixed(shares.CarrierPercent[k]) << " % of the room\n";
    out << "All carriers: " << Fixed(shares.AllPercent) << " % of the room\n";
    if (state.Venue)
        PrintAreaShares(field, *state.Venue, out);
}

int Finish(QTextStream &out, QTextStream &err)
{
    // The stream buffers its text, so a failed write may show only after the flush; testing the
    // status earlier could miss it.
    out.flush();
    // Figures that never reached their reader (a full disk, a closed pipe) are no success.
    if (out.status() != QTextStream::Ok) {
        Fail(err, QStringLiteral("the figures could not be written"));
        return 1;
    }
    return 0;
}

} // namespace

int RunReceptionMode(const QString &projectFile, QTextStream &out, QTextStream &err)
{
    RoomState room;
    if (!ReadRoom(projectFile, room, false, err))
        return 1;
    ReceptionRoom reception = MakeRoomReception(room);
    if (Crowded(reception, projectFile, err))
        return 1;
    // The room is moved into the field, so from here on it is read through field.Room().
    const ReceptionField field(std::move(reception));
    PrintShares(field.Room(), ComputeReceptionShares(field), out, room, field);
    return Finish(out, err);
}

int RunBestReceptionMode(const QString &projectFile, QTextStream &out, QTextStream &err)
{
    RoomState room;
    if (!ReadRoom(projectFile, room, true, err))
        return 1;
    // Before the search's starting points: the least worst delay difference of a pile takes minutes.
    if (Crowded(MakeRoomReception(room), projectFile, err))
        return 1;
    // ReadRoom was told to require cabling, so the plan can be dereferenced here and below.
    const BestReceptionInput input = MakeBestReceptionInput(room);
    const BestReceptionResult best = BestReceptionSettings(input);
    const std::vector<CableLength> cables = RadiatorCables(room, *room.Cabling);
    for (std::size_t n = 0; n < cables.size(); ++n) {
        out << "Radiator " << (n + 1) << ": ";
        const auto &setting = best.Settings[n];
        // A radiator without a setting still gets its line, which keeps the numbering in step with
        // the room's list.
        if (!setting) {
            out << "cable unknown, switch none\n";
            continue;
        }
        // QString::number writes '.' whatever the locale.
        out << "cable " << QString::number(cables[n].Metres, 'f', 2) << " m"
            << (cables[n].Estimated ? " (estimated)" : "") << ", switch " << QString::number(*setting) << '\n';
    }
    // The settings found are laid over the room for this field alone: neither the room nor the
    // project file is changed, and the shares printed are those of the settings listed above.
    const ReceptionField field(MakeRoomReception(room, best.Settings));
    PrintShares(field.Room(), ComputeReceptionShares(field), out, room, field);
    return Finish(out, err);
}
