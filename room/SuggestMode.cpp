/*
 * Turns a room and the planner's options into the input of the placement search, and the search's
 * result back into a room. MakePlacementInput gathers the input; RoomWithPlacement builds a new
 * room from the result, while ApplyPlacement edits the live model. Both take their cabling plan
 * from PlanWithPlacement, so they give the same entries and switch settings. One order holds
 * throughout: kept radiators first, then the suggested ones, with cables and settings matched by
 * that index. RunSuggestMode reads, checks, searches, writes and reports, returning 1 at the first
 * failure.
 */
#include "room/SuggestMode.h"
#include "room/CommandModes.h"

#include <QFileInfo>
#include <QTextStream>
#include <QUndoStack>

#include <cmath>

#include "platform/FileAccess.h"
#include "platform/NumberText.h"
#include "reception/ReceptionCrowding.h"
#include "reception/ReceptionShares.h"
#include "reception/SeatVerdict.h"
#include "reception/VenueShares.h"
#include "room/ProjectFile.h"
#include "room/ReceptionInput.h"
#include "room/RoomModel.h"

namespace {

// Flushed at once, so the sentence is out before the caller returns its exit code.
void Fail(QTextStream &err, const QString &sentence)
{
    err << "roomspan: " << sentence << '\n';
    err.flush();
}

QString Fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// A suggestion replaces only a project: never its own input, nor notes or a
// drawing that happen to bear the name.
bool CheckSuggestTarget(const QString &outFile, const QString &projectFile, QString *error)
{
    // Returns false itself, so a check can refuse in one statement; a null error only drops the
    // reason.
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Tested first: the input reads as a project and would pass the last check below.
    if (IsSameFile(outFile, projectFile))
        return refuse(QStringLiteral("it is the project itself, which a suggestion never replaces"));
    if (!CheckWriteTarget(outFile, error))
        return false;
    const QFileInfo info(outFile);
    // A new or empty file holds nothing to lose; any other must read as a project.
    if (info.exists() && info.size() > 0) {
        RoomState existing;
        if (ReadProjectFile(outFile, existing) != ProjectReadResult::Ok)
            return refuse(QStringLiteral("it is not a room project, and a suggestion replaces only a project"));
    }
    return true;
}

} // namespace

std::vector<PlacementSegment> SuggestWalls(const RoomState &room)
{
    const VenuePolygon floor = VenueFloor(room.Venue.value_or(Venue{}), room.RoomLength, room.RoomWidth);
    std::vector<PlacementSegment> walls;
    // The modulo closes the ring: with four corners, edge 3 runs from corner 3 back to corner 0.
    // An empty floor gives no walls.
    for (std::size_t i = 0; i < floor.size(); ++i)
        walls.push_back({floor[i], floor[(i + 1) % floor.size()]});
    return walls;
}

PlacementInput MakePlacementInput(const RoomState &room, const SuggestOptions &options)
{
    PlacementInput in;
    in.Length = room.RoomLength;
    in.Width = room.RoomWidth;
    in.RoomHeight = room.RoomHeight;
    in.Venue = room.Venue.value_or(Venue{});
    in.Channels = room.Channels;
    in.CarriersMHz = CarrierFrequencies(RoomReceptionSettings(room), room.Channels);
    in.Ambient = AmbientFactor(RoomReceptionSettings(room));
    in.MarginDb = options.MarginDb;
    in.MinHeight = options.MinHeight;
    in.MaxHeight = options.MaxHeight;
    in.AnglesDeg = options.AnglesDeg;
    in.TiltsDeg = options.TiltsDeg;
    const auto walls = SuggestWalls(room);
    // The search gets the excluded walls as segments, not numbers. A number past the last wall is
    // ignored: with four walls, 4 excludes nothing.
    for (std::size_t w : options.ExcludedWalls)
        if (w < walls.size())
            in.Excluded.push_back(walls[w]);
    in.Lines = options.Lines;
    in.Points = options.Points;
    const VenuePoint transmitter = options.Transmitter.value_or(
        room.Cabling ? VenuePoint{room.Cabling->TransmitterX, room.Cabling->TransmitterY} : VenuePoint{});
    in.TransmitterX = transmitter.X;
    in.TransmitterY = transmitter.Y;
    // Out of range, the delay keeps the default of PlacementInput, which PlanWithPlacement then
    // writes into the new plan.
    if (room.Cabling && DelayPerMeterInRange(room.Cabling->DelayPerMeter))
        in.DelayPerMetre = room.Cabling->DelayPerMeter;
    // Both lists grow together, one cable slot per kept radiator, empty where the room has no
    // plan. When replacing, both stay empty.
    if (!options.Replace) {
        for (std::size_t n = 0; n < room.RadiatorList.size(); ++n) {
            in.Kept.push_back(*room.RadiatorList[n]);
            in.KeptCables.push_back(room.Cabling ? CablingEntryAt(*room.Cabling, n).CableLength : std::nullopt);
        }
    }
    in.BoundSeconds = options.BoundSeconds;
    return in;
}

namespace {

// Starts from the room's own plan, so whatever is not set here survives. Transmitter and delay
// come from the input, so the plan states what the search worked with.
CablingPlan PlanWithPlacement(const RoomState &room, const SuggestOptions &options, const PlacementResult &result,
                              const PlacementInput &input)
{
    CablingPlan plan = room.Cabling.value_or(CablingPlan{});
    plan.TransmitterX = input.TransmitterX;
    plan.TransmitterY = input.TransmitterY;
    plan.DelayPerMeter = input.DelayPerMetre;
    std::vector<CablingEntry> entries;
    if (!options.Replace)
        for (std::size_t n = 0; n < room.RadiatorList.size(); ++n)
            entries.push_back(CablingEntryAt(plan, n));
    // The new radiators' cables are estimated: none is typed.
    entries.resize(entries.size() + result.Radiators.size());
    // The index runs over kept, then new radiators: with 2 kept and 3 suggested, entries 0 and 1
    // are kept and 2 to 4 new. An entry without a setting in the result has its switch cleared,
    // even if a kept radiator had one.
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const auto s = n < result.Settings.size() ? result.Settings[n] : std::nullopt;
        entries[n].Switch = s ? std::optional<std::int32_t>(std::int32_t(*s)) : std::nullopt;
    }
    plan.Radiators = entries;
    return plan;
}

} // namespace

// Copies field by field, so a field added to RoomState reaches the result only if it is copied
// here too. The radiators are duplicated; the given room stays unchanged.
RoomState RoomWithPlacement(const RoomState &room, const SuggestOptions &options, const PlacementResult &result)
{
    RoomState out;
    out.RoomLength = room.RoomLength;
    out.RoomWidth = room.RoomWidth;
    out.RoomHeight = room.RoomHeight;
    out.Channels = room.Channels;
    out.Report = room.Report;
    out.Plan = room.Plan;
    out.Reception = room.Reception;
    out.Venue = room.Venue;
    if (!options.Replace)
        for (const auto &r : room.RadiatorList)
            out.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(*r));
    for (const auto &r : result.Radiators)
        out.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(r));
    out.Cabling = PlanWithPlacement(room, options, result, MakePlacementInput(room, options));
    out.ParamsSaved = false;
    return out;
}

void ApplyPlacement(RoomModel &model, const SuggestOptions &options, const PlacementResult &result)
{
    // Input and plan are made before the first edit, since both read the model's radiators. After
    // adding 3 to 2 kept ones, the plan would count 5 as kept and end with 8 entries instead of 5.
    const PlacementInput input = MakePlacementInput(model.State(), options);
    const CablingPlan plan = PlanWithPlacement(model.State(), options, result, input);
    QUndoStack &undo = model.UndoStack();
    // Everything up to endMacro undoes as one step; a return in between would leave the macro
    // open.
    undo.beginMacro(QStringLiteral("Suggest"));
    if (options.Replace)
        for (int n = model.Count() - 1; n >= 0; --n)
            model.DeleteRadiator(n);
    for (const auto &r : result.Radiators)
        model.AddRadiator(r);
    model.SetCabling(plan);
    undo.endMacro();
}

// The count is of radiators suggested, without those kept. Only 1 drops the plural: "1 radiator",
// but "0 radiators".
QString PlacementSentence(const PlacementResult &result, bool seats)
{
    const std::size_t n = result.Radiators.size();
    const QString what = seats ? QStringLiteral("seat") : QStringLiteral("target");
    const QString sentence = QStringLiteral("%1 radiator%2").arg(n).arg(n == 1 ? "" : "s");
    return sentence + QStringLiteral("; no layout from these mounts serves every %1 with fewer than %2")
                          .arg(what)
                          .arg(result.Bound.Bound);
}

// Accepts -30 to 60, both ends included. On failure the margin is left as it was.
bool ParseSuggestMargin(const QString &text, double &margin)
{
    const auto value = ParseProjectReal(text.trimmed());
    if (!value || !std::isfinite(*value) || *value < -30 || *value > 60)
        return false;
    margin = *value;
    return true;
}

// Takes exactly two values, the lower above 0 and the upper not below it: "2.5,6" and "3,3" pass,
// "4" and "6,2.5" fail. The comma only separates, so "2,5,6" is three parts and fails. Both
// outputs are set together or not at all.
bool ParseMountHeights(const QString &text, double &minHeight, double &maxHeight)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        return false;
    const auto lo = ParseProjectReal(parts[0].trimmed()), hi = ParseProjectReal(parts[1].trimmed());
    if (!lo || !hi || !std::isfinite(*lo) || !std::isfinite(*hi) || !(*lo > 0) || *hi < *lo)
        return false;
    minHeight = *lo;
    maxHeight = *hi;
    return true;
}

int RunSuggestMode(const QString &projectFile, const QString &outFile, const SuggestOptions &options, QTextStream &out,
                   QTextStream &err)
{
    RoomState room;
    if (!ReadModeRoom(projectFile, room, err))
        return 1;
    QString error;
    // Checked before the search, so an unusable target costs no waiting.
    if (!CheckSuggestTarget(outFile, projectFile, &error)) {
        Fail(err, QStringLiteral("cannot write \"%1\": %2").arg(outFile, error));
        return 1;
    }
    const PlacementInput input = MakePlacementInput(room, options);
    if (input.CarriersMHz.empty() || PlacementCandidates(input).empty()) {
        Fail(err, QStringLiteral("\"%1\" offers no mount for a radiator between the mount heights").arg(projectFile));
        return 1;
    }
    const PlacementResult result = SuggestPlacement(input);
    const RoomState suggested = RoomWithPlacement(room, options, result);
    // Written before the figures: a failure further down returns 1 but leaves the new project in
    // place.
    if (!WriteProjectFile(outFile, suggested, &error)) {
        Fail(err, QStringLiteral("cannot write \"%1\": %2").arg(outFile, error));
        return 1;
    }
    out << "Suggested " << result.Radiators.size() << " radiators (lower bound " << result.Bound.Bound << ")\n";
    // Made from the suggested room, so the figures cover kept and new radiators together.
    ReceptionRoom reception = MakeRoomReception(suggested);
    const bool seats = suggested.Venue && !suggested.Venue->Seats.empty();
    if (ReceptionTooCrowded(reception)) {
        Fail(err, QStringLiteral("the footprints of the suggestion overlap in more than %1 pairs, too many for "
                                 "reception figures")
                      .arg(MaxReceptionPairs));
        return 1;
    }
    // Seats are known to exist here, so the division is never by zero: 45 of 48 prints as 93.75 %.
    if (seats) {
        SeatVerdicts verdicts(std::move(reception), *suggested.Venue);
        verdicts.Compute();
        const std::size_t received = verdicts.ReceivedCount(), all = suggested.Venue->Seats.size();
        out << "Seats received on all carriers: " << received << " of " << all << " ("
            << Fixed(100.0 * double(received) / double(all), 2) << " %)\n";
    } else {
        const ReceptionField field(std::move(reception));
        double percent = ComputeReceptionShares(field).AllPercent;
        // An outline of fewer than three corners encloses no floor, so the share of the whole
        // rectangle stands.
        if (suggested.Venue && suggested.Venue->Outline.size() >= 3)
            percent = ComputeFloorShares(field, *suggested.Venue).AllPercent;
        out << "All carriers: " << QString::fromStdString(PercentText(percent)) << " % of the room\n";
    }
    out << "Unreachable targets: " << result.Unreachable.size() << '\n';
    // The text is buffered, so a failed write shows in the status only after the flush.
    out.flush();
    if (out.status() != QTextStream::Ok) {
        Fail(err, QStringLiteral("the figures could not be written"));
        return 1;
    }
    return 0;
}
