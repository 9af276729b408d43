#pragma once
// What an installer orders for a room: its radiators counted by model, the
// transmitter, and the cable metres, typed and estimated, with a spare
// allowance on top. The CSV export, the command line and the plan report
// all take their figures from here.
//
// The allowance is a percentage the planner sets in the project file,
//   [Materials]
//   SparePercent=10
// or overrides on the command line; 10 % where neither sets one.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "room/RoomState.h"

inline constexpr double DefaultSparePercent = 10;
// An allowance beyond this is a typing mistake rather than a plan.
inline constexpr double MaxSparePercent = 1000;

struct BillOfMaterials {
    struct ModelCount {
        std::int32_t RType = 1;
        QString Model; // as the report names it
        int Count = 0;
    };
    std::vector<ModelCount> Models; // by model index
    int Radiators = 0;
    int Transmitters = 0; // one for a cabled room, none without cabling
    double TypedMetres = 0;
    double EstimatedMetres = 0;
    int TypedCables = 0;
    int EstimatedCables = 0;
    // Radiators whose cable has no length (a position that is no number):
    // their metres are in no sum.
    int UnknownCables = 0;
    double SparePercent = DefaultSparePercent;

    double TotalMetres() const { return TypedMetres + EstimatedMetres; }
    double SpareMetres() const { return TotalMetres() * SparePercent / 100; }
    double OrderMetres() const { return TotalMetres() + SpareMetres(); }
};

// The room's bill; a room without cabling has no transmitter and no cables.
BillOfMaterials ComputeBillOfMaterials(const RoomState &room, double sparePercent = DefaultSparePercent);

// A percentage as the planner writes it ("10", "12.5", "7,5"): a number from
// 0 to MaxSparePercent; none for anything else.
std::optional<double> ParseSparePercent(const QString &text);

// "SparePercent" of section "Materials" of a project file; none where the
// file, the section or the key is missing. A value that is not a percentage
// gives the reason in *error.
std::optional<double> ReadSparePercentFile(const QString &projectFile, QString *error = nullptr);

// One line of the bill as the report and the CSV show it.
struct BillLine {
    QString Item;
    QString Quantity; // '.' decimals
    QString Unit;     // "pcs" or "m"
};
std::vector<BillLine> BillLines(const BillOfMaterials &bill);
