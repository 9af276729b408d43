#pragma once
// Tables for spreadsheets: RFC 4180 CSV in UTF-8 (no byte-order mark),
// fields separated by "," and records ended by CR LF, a header line first.
// Numbers are written with "." whatever the locale, to 15 significant digits
// as the project file writes them, so a value reads back as the planner
// typed it. A text beginning with "=", "+", "-", "@", a tab or a carriage
// return gets an apostrophe in front, so that no spreadsheet runs it as a
// formula; numbers are never touched.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "cabling/CableEstimate.h"
#include "reception/SeatVerdict.h"
#include "room/BillOfMaterials.h"
#include "room/RoomState.h"

struct CsvCell {
    QString Text;
    bool Number = false; // written as it stands, never neutralised

    static CsvCell Of(const QString &text) { return {text, false}; }
    static CsvCell Of(double value);
    static CsvCell Of(std::int64_t value) { return {QString::number(value), true}; }
};

struct CsvTable {
    QStringList Header;
    std::vector<std::vector<CsvCell>> Rows;
};

// A text as a spreadsheet may take it: formula starters disarmed.
QString NeutralisedText(const QString &text);
// One field as written: quoted where it holds ",", '"', CR or LF.
QString CsvField(const CsvCell &cell);
QByteArray RenderCsv(const CsvTable &table);

// What the exports say of one radiator's cable and switch.
struct ExportRadiator {
    int Number = 0;
    std::optional<CableLength> Cable;    // a cabled room only
    std::optional<std::int64_t> Setting; // the one in use: chosen, else the rule's
    bool BeyondSwitch = false;           // a setting above the switch's highest
};
std::vector<ExportRadiator> ExportRadiators(const RoomState &room);

// One row per radiator: number, model, height, X, Y, horizontal and vertical
// angle (degrees), cable (m), "typed" or "estimated", switch, "yes" where
// the setting lies beyond the switch. Cable columns are empty without cabling.
CsvTable ScheduleTable(const RoomState &room);

// The verdict of every seat of the venue, in the file's order; none, with the
// reason in *error, for a room without seats or one too crowded for
// reception figures.
std::optional<std::vector<SeatVerdict>> RoomSeatVerdicts(const RoomState &room, QString *error = nullptr);

// One row per seat: label, X, Y, facing (degrees, empty: none), received
// ("yes"/"no"), margin (dB, empty where nothing reaches), weakest carrier,
// strongest radiator (empty where nothing reaches), overlap ("yes"/"no").
std::optional<CsvTable> SeatTable(const RoomState &room, QString *error = nullptr);

// Item, quantity, unit: the lines of BillLines.
CsvTable BillTable(const BillOfMaterials &bill);
