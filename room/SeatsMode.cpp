/*
 * Prints reception verdicts as text. RunSeatsMode() reads the project, checks for seats, checks
 * for crowding, computes and prints, in that order; a step that fails ends it with exit code 1.
 * Figures go to out and complaints to err, so the two can be redirected apart. PrintAreaShares()
 * stands beside this path: it takes a ready ReceptionField and prints shares for the audience
 * areas.
 */
#include "room/SeatsMode.h"

#include <QTextStream>

#include "reception/ReceptionCrowding.h"
#include "reception/ReceptionShares.h"
#include "reception/SeatVerdict.h"
#include "reception/VenueShares.h"
#include "room/ProjectFile.h"
#include "room/ReceptionInput.h"

namespace {

// Returns false so that a caller can report and give up in one return statement.
bool Fail(QTextStream &err, const QString &sentence)
{
    err << "roomspan: " << sentence << '\n';
    err.flush();
    return false;
}

bool ReadRoom(const QString &projectFile, RoomState &room, QTextStream &err)
{
    QString error;
    switch (ReadProjectFile(projectFile, room, &error)) {
    case ProjectReadResult::Ok:
        return true;
    case ProjectReadResult::TooManyRadiators:
        return Fail(err, QStringLiteral("\"%1\" names more radiators than roomspan supports (at most %2)")
                             .arg(projectFile)
                             .arg(MaxProjectRadiators));
    case ProjectReadResult::NotAProject:
        return Fail(err, QStringLiteral("\"%1\" is not a room project").arg(projectFile));
    case ProjectReadResult::CannotRead:
        return Fail(err, QStringLiteral("cannot read \"%1\": %2").arg(projectFile, error));
    }
    // Only a value that matches no case gets here, and it counts as a failure.
    return false;
}

// QString::number writes '.' whatever the locale.
QString Fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

int RunSeatsMode(const QString &projectFile, QTextStream &out, QTextStream &err)
{
    RoomState room;
    if (!ReadRoom(projectFile, room, err))
        return 1;
    // Stopping on zero seats also keeps the percentage at the end from dividing by zero.
    if (!room.Venue || room.Venue->Seats.empty()) {
        Fail(err, QStringLiteral("\"%1\" has no seats; place or import them in roomspan and save").arg(projectFile));
        return 1;
    }
    ReceptionRoom reception = MakeRoomReception(room);
    // Tested before the verdicts are computed and while reception still holds its data; the next
    // step moves it away.
    if (ReceptionTooCrowded(reception)) {
        Fail(err,
             QStringLiteral("the footprints in \"%1\" overlap in more than %2 pairs, too many for reception figures")
                 .arg(projectFile)
                 .arg(MaxReceptionPairs));
        return 1;
    }
    SeatVerdicts verdicts(std::move(reception), *room.Venue);
    verdicts.Compute();
    const std::vector<VenueSeat> &seats = room.Venue->Seats;
    for (std::size_t i = 0; i < seats.size(); ++i) {
        // Verdicts are matched to seats by index, so both lists must keep the same order.
        const SeatVerdict &v = verdicts.Verdicts()[i];
        out << "Seat " << QString::fromStdString(seats[i].Label) << ": X " << Fixed(seats[i].X, 2) << " m, Y "
            << Fixed(seats[i].Y, 2) << " m, margin ";
        if (!v.Reached())
            out << "none\n";
        else
            out << Fixed(v.Margin, 1) << " dB, weakest carrier " << v.WeakestCarrier << ", radiator "
                << v.StrongestRadiator << '\n';
    }
    const std::size_t received = verdicts.ReceivedCount();
    // For example, 3 received seats of 8 print as "3 of 8 (37.50 %)".
    out << "Seats received on all carriers: " << received << " of " << seats.size() << " ("
        << Fixed(100.0 * double(received) / double(seats.size()), 2) << " %)\n";
    // The stream buffers, so a failed write may show in status() only after this flush.
    out.flush();
    // Figures that never reached their reader (a full disk, a closed pipe) are no success.
    if (out.status() != QTextStream::Ok) {
        Fail(err, QStringLiteral("the figures could not be written"));
        return 1;
    }
    return 0;
}

void PrintAreaShares(const ReceptionField &field, const Venue &venue, QTextStream &out)
{
    if (venue.Areas.empty())
        return;
    std::vector<VenuePolygon> all;
    for (const AudienceArea &area : venue.Areas) {
        out << "Area " << QString::fromStdString(area.Name) << ": "
            << QString::fromStdString(PercentText(ComputePolygonShares(field, {area.Corners}).AllPercent))
            << " % received on all carriers\n";
        all.push_back(area.Corners);
    }
    // The audience figure comes from one computation over the collected polygons, not from
    // averaging the percentages above, which would give a small area the weight of a large one.
    out << "Audience: " << QString::fromStdString(PercentText(ComputePolygonShares(field, all).AllPercent))
        << " % received on all carriers\n";
}
