/*
 * Builds tables of cells from a room or its bill and renders them as comma-separated UTF-8 text.
 * Each cell carries a flag that tells numbers from text, and only text is guarded against being
 * read as a formula. The table functions therefore store plain values and leave guarding and
 * quoting to RenderCsv, which passes each cell through CsvField. The schedule takes its cabling
 * from ExportRadiators, and the seat table its results from RoomSeatVerdicts.
 */
#include "room/CsvExport.h"

#include <cmath>
#include <numbers>

#include "cabling/BestSettings.h"
#include "platform/NumberText.h"
#include "reception/ReceptionCrowding.h"
#include "room/DelayFigureCache.h"
#include "room/PlanReport.h"
#include "room/ReceptionInput.h"

CsvCell CsvCell::Of(double value)
{
    // "-INF" would start a formula: a value that is no number is text.
    if (!std::isfinite(value))
        return {FormatProjectReal(value, u'.'), false};
    // Marked as a number, -2.5 keeps its leading minus without an apostrophe.
    return {FormatProjectReal(value, u'.'), true};
}

// Spreadsheets may take text that starts with one of these characters as a formula; the apostrophe
// makes "=A1" into "'=A1". The emptiness test must come first, because front() needs a character.
QString NeutralisedText(const QString &text)
{
    if (!text.isEmpty()) {
        const QChar first = text.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            return QLatin1Char('\'') + text;
    }
    return text;
}

// Guarding comes before quoting, so that the test sees the text's real first character and not a
// quotation mark: =1,2 becomes "'=1,2" with the quotes. A quotation mark inside is doubled, so 5"
// pipe becomes "5"" pipe".
QString CsvField(const CsvCell &cell)
{
    const QString text = cell.Number ? cell.Text : NeutralisedText(cell.Text);
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The header takes the same path as the rows, so its names are guarded and quoted too. Each line
// ends in CR LF, the last one included.
QByteArray RenderCsv(const CsvTable &table)
{
    QString text;
    const auto line = [&text](const std::vector<CsvCell> &cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += u',';
            text += CsvField(cells[i]);
        }
        text += QLatin1String("\r\n");
    };
    std::vector<CsvCell> header;
    for (const QString &name : table.Header)
        header.push_back(CsvCell::Of(name));
    line(header);
    for (const auto &row : table.Rows)
        line(row);
    return text.toUtf8();
}

// Gives one entry per radiator in list order, with or without cabling, so that callers can index
// the result by the radiator's position. Without cabling only the numbers are filled.
std::vector<ExportRadiator> ExportRadiators(const RoomState &room)
{
    std::vector<ExportRadiator> out(room.RadiatorList.size());
    for (std::size_t n = 0; n < out.size(); ++n)
        out[n].Number = int(n + 1);
    if (!room.Cabling)
        return out;
    // The cache has to stay in scope for the whole loop, since figures may refer to what it holds.
    DelayFigureCache cache;
    const WindowDelayFigures &figures = cache.Figures(room, *room.Cabling);
    // Either list may be shorter than the radiator list; a radiator beyond its end keeps no cable
    // or no setting.
    for (std::size_t n = 0; n < out.size(); ++n) {
        if (n < figures.Cables.size())
            out[n].Cable = figures.Cables[n];
        if (n < figures.Settings.size() && figures.Settings[n]) {
            out[n].Setting = *figures.Settings[n];
            out[n].BeyondSwitch = *out[n].Setting > HighestSwitchSetting;
        }
    }
    return out;
}

namespace {

double Degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

} // namespace

// Each row must hold its cells in the header's order. The first seven are given at once and the
// last four are added one by one; an unknown value still adds an empty cell, or the cells after it
// would slide one column to the left.
CsvTable ScheduleTable(const RoomState &room)
{
    CsvTable table;
    table.Header = {QStringLiteral("Number"),
                    QStringLiteral("Model"),
                    QStringLiteral("Height (m)"),
                    QStringLiteral("X (m)"),
                    QStringLiteral("Y (m)"),
                    QStringLiteral("Horizontal angle (deg)"),
                    QStringLiteral("Vertical angle (deg)"),
                    QStringLiteral("Cable (m)"),
                    QStringLiteral("Cable length"),
                    QStringLiteral("Switch"),
                    QStringLiteral("Beyond the switch")};
    const std::vector<ExportRadiator> cabling = ExportRadiators(room);
    for (std::size_t n = 0; n < room.RadiatorList.size(); ++n) {
        const TRadiatorInfo &r = *room.RadiatorList[n];
        const ExportRadiator &c = cabling[n];
        std::vector<CsvCell> row{CsvCell::Of(std::int64_t(c.Number)),
                                 CsvCell::Of(ModelName(r.RType)),
                                 CsvCell::Of(r.RHeight),
                                 CsvCell::Of(r.PosX),
                                 CsvCell::Of(r.PosY),
                                 CsvCell::Of(Degrees(r.Alpha)),
                                 CsvCell::Of(Degrees(r.Beta))};
        // A length that is not finite leaves this cell empty, but the next column still says
        // whether it was typed or estimated.
        if (c.Cable && std::isfinite(c.Cable->Metres))
            row.push_back(CsvCell::Of(c.Cable->Metres));
        else
            row.push_back(CsvCell::Of(QString()));
        row.push_back(CsvCell::Of(!c.Cable             ? QString()
                                  : c.Cable->Estimated ? QStringLiteral("estimated")
                                                       : QStringLiteral("typed")));
        row.push_back(c.Setting ? CsvCell::Of(*c.Setting) : CsvCell::Of(QString()));
        row.push_back(CsvCell::Of(c.BeyondSwitch ? QStringLiteral("yes") : QString()));
        table.Rows.push_back(std::move(row));
    }
    return table;
}

CsvTable BillTable(const BillOfMaterials &bill)
{
    CsvTable table;
    table.Header = {QStringLiteral("Item"), QStringLiteral("Quantity"), QStringLiteral("Unit")};
    // The quantity is text already. The flag sends it out without an apostrophe, though a comma in
    // it would still be quoted.
    for (const BillLine &line : BillLines(bill))
        table.Rows.push_back({CsvCell::Of(line.Item), CsvCell{line.Quantity, true}, CsvCell::Of(line.Unit)});
    return table;
}

// None means that there are no verdicts to show, with the reason in error when the caller passed
// one; a null error is allowed.
std::optional<std::vector<SeatVerdict>> RoomSeatVerdicts(const RoomState &room, QString *error)
{
    if (!room.Venue || room.Venue->Seats.empty()) {
        if (error)
            *error = QStringLiteral("the room has no seats");
        return std::nullopt;
    }
    ReceptionRoom reception = MakeRoomReception(room);
    // Tested before the verdicts are computed, so a room with too many overlapping pairs is turned
    // down without that work.
    if (ReceptionTooCrowded(reception)) {
        if (error)
            *error = QStringLiteral("its footprints overlap in more than %1 pairs, too many for reception figures")
                         .arg(MaxReceptionPairs);
        return std::nullopt;
    }
    // reception is moved from here and must not be used afterwards. Compute has to run before
    // Verdicts is read.
    SeatVerdicts verdicts(std::move(reception), *room.Venue);
    verdicts.Compute();
    return verdicts.Verdicts();
}

// Fails only where RoomSeatVerdicts does, which has then set the error text.
std::optional<CsvTable> SeatTable(const RoomState &room, QString *error)
{
    const auto verdicts = RoomSeatVerdicts(room, error);
    if (!verdicts)
        return std::nullopt;
    CsvTable table;
    table.Header = {QStringLiteral("Label"),           QStringLiteral("X (m)"),
                    QStringLiteral("Y (m)"),           QStringLiteral("Facing (deg)"),
                    QStringLiteral("Received"),        QStringLiteral("Margin (dB)"),
                    QStringLiteral("Weakest carrier"), QStringLiteral("Strongest radiator"),
                    QStringLiteral("Overlap")};
    const std::vector<VenueSeat> &seats = room.Venue->Seats;
    const QString yes = QStringLiteral("yes"), no = QStringLiteral("no"), none;
    // Seats and verdicts are matched by position, so this relies on one verdict per seat in the
    // venue's order.
    for (std::size_t i = 0; i < seats.size(); ++i) {
        const VenueSeat &seat = seats[i];
        const SeatVerdict &v = (*verdicts)[i];
        // A seat that no signal reaches leaves margin, carrier and radiator empty instead of
        // showing numbers without meaning, while Received and Overlap are filled for each seat. A
        // reached seat with a margin of 0 still shows its 0.
        table.Rows.push_back({CsvCell::Of(QString::fromStdString(seat.Label)), CsvCell::Of(seat.X), CsvCell::Of(seat.Y),
                              seat.FacingDeg ? CsvCell::Of(*seat.FacingDeg) : CsvCell::Of(none),
                              CsvCell::Of(v.Received ? yes : no),
                              v.Reached() ? CsvCell::Of(v.Margin) : CsvCell::Of(none),
                              v.Reached() ? CsvCell::Of(std::int64_t(v.WeakestCarrier)) : CsvCell::Of(none),
                              v.Reached() ? CsvCell::Of(std::int64_t(v.StrongestRadiator)) : CsvCell::Of(none),
                              CsvCell::Of(v.Overlap ? yes : no)});
    }
    return table;
}
