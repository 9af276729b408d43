#pragma once
// Seats from what the architect sends: a CSV file of seats, and rows of
// seats generated in an audience area. Every import is all or nothing: a
// bad row is reported by its line number and no seat of the file is kept.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reception/Venue.h"

struct ImportProblem {
    std::size_t Line = 0; // 1 for the first line; 0: the whole input
    std::string Sentence;
};

struct SeatImport {
    std::vector<VenueSeat> Seats;        // empty when Problems is not
    std::vector<ImportProblem> Problems; // in line order
    bool Ok() const { return Problems.empty(); }
};

// Rows of `x,y[,label[,facing]]` (metres, facing in degrees as Alpha),
// fields separated by commas and quoted as RFC 4180 has it (a field in
// double quotes may hold commas, line breaks and doubled quotes). A number
// takes "." or "," as its decimal mark, so "12,5" quoted is 12.5. The first
// line may be a header (its x and y are not numbers); blank lines are
// skipped; a UTF-8 byte-order mark is allowed. A seat without a label gets
// its number in the file's seats. `firstNumber` numbers the first one.
SeatImport ImportSeatsCsv(std::string_view text, std::size_t firstNumber = 1);

// Seats in rows over an area: rows run along `directionDeg` (as Alpha),
// `rowPitch` apart; seats `seatPitch` apart along each row; every lattice
// point strictly inside the area is a seat. The lattice starts half a pitch
// in from the area's extent in both directions. Rows are numbered from the
// side the listeners face (when facing is given; else from the lowest row
// across the direction), seats along each row: labels "<row>-<seat>".
struct SeatRows {
    double SeatPitch = 0.5;
    double RowPitch = 0.9;
    double DirectionDeg = 0;
    std::optional<double> FacingDeg;
};
SeatImport GenerateSeatRows(const VenuePolygon &area, const SeatRows &rows);
