/*
 * Turns seats from a CSV text, or from an area and its pitches, into a SeatImport that carries
 * either seats or problems, not both. ImportSeatsCsv has ParseCsv cut the whole text into records
 * first, and a syntax error there ends the import with that one problem; after that, bad rows add
 * up so that they are reported together. GenerateSeatRows works in axes turned to the row
 * direction, walks a lattice over the area's extent there and turns each kept point back. In both,
 * the seats gather in a local list that moves to the result as the last step.
 */
#include "reception/VenueImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace {

// One record of the file: its fields and the line it starts on.
struct Record {
    std::vector<std::string> Fields;
    // Whether each field stood in quotes, index for index with Fields. It tells a line holding
    // just "" from a blank line.
    std::vector<bool> Quoted;
    std::size_t Line = 0;
};

// Splits the text into records; a quote left open is a problem at the line it opened.
bool ParseCsv(std::string_view text, std::vector<Record> &records, ImportProblem &problem)
{
    // The line count grows at the end of a record and at a line feed inside quotes, so the record
    // after a field that spans two lines still gets its true number.
    std::size_t line = 1, i = 0;
    const std::size_t n = text.size();
    // A line break at the very end of the text opens no further record, since the loop ends at i
    // == n. An empty line before that gives a record of one empty field.
    while (i < n) {
        Record record;
        record.Line = line;
        std::string field;
        bool quoted = false;
        for (;;) {
            // A quote opens a quoted field only while the field is empty, so ab"c goes on to the
            // refusal further down.
            if (i < n && text[i] == '"' && field.empty() && !quoted) {
                const std::size_t opened = line;
                quoted = true;
                ++i;
                for (;;) {
                    if (i >= n) {
                        problem = {opened, "A quoted field is never closed."};
                        return false;
                    }
                    const char c = text[i];
                    if (c == '"') {
                        // Two quotes in a row stand for one: "a""b" gives a"b.
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (c == '\n')
                        ++line;
                    field += c;
                    ++i;
                }
                // Only a separator or the end of the record may follow the closing quote.
                if (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                    problem = {line, "Text follows a quoted field."};
                    return false;
                }
                continue;
            }
            // The end of the text closes a field as a separator does, so 1,2, gives three fields,
            // the last one empty.
            if (i >= n || text[i] == ',' || text[i] == '\r' || text[i] == '\n') {
                record.Fields.push_back(std::move(field));
                record.Quoted.push_back(quoted);
                // A moved-from string has no defined content, so it is emptied before the next
                // field gathers in it.
                field.clear();
                quoted = false;
                if (i < n && text[i] == ',') {
                    ++i;
                    continue;
                }
                // CR LF, LF or a lone CR end the record.
                if (i < n && text[i] == '\r')
                    ++i;
                if (i < n && text[i] == '\n')
                    ++i;
                ++line;
                break;
            }
            if (text[i] == '"') {
                problem = {line, "A quote stands inside a field that is not quoted."};
                return false;
            }
            field += text[i++];
        }
        records.push_back(std::move(record));
    }
    return true;
}

// Cuts spaces and tabs from both ends. A text of nothing else returns early, as substr would throw
// on npos as its start.
std::string Trimmed(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A finite number with "." or "," before its fraction; nothing else.
std::optional<double> Number(const std::string &field)
{
    std::string t = Trimmed(field);
    if (t.empty())
        return std::nullopt;
    // Two marks are refused, so 1,234.5 fails instead of being read with a guessed thousands mark;
    // 12,5 passes and becomes 12.5.
    if (std::count(t.begin(), t.end(), ',') + std::count(t.begin(), t.end(), '.') > 1)
        return std::nullopt;
    std::replace(t.begin(), t.end(), ',', '.');
    // from_chars takes a leading minus but no plus.
    if (t.front() == '+')
        t.erase(0, 1);
    double value = 0;
    const auto end = t.data() + t.size();
    const auto [ptr, ec] = std::from_chars(t.data(), end, value, std::chars_format::general);
    // The end test refuses trailing text such as 12.5m, and isfinite refuses inf and nan, which
    // from_chars reads as numbers.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string LineText(std::size_t line)
{
    return std::to_string(line);
}

} // namespace

SeatImport ImportSeatsCsv(std::string_view text, std::size_t firstNumber)
{
    SeatImport out;
    // Left in place, the mark would cling to the first field and keep its x from being read as a
    // number.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<Record> records;
    ImportProblem problem;
    if (!ParseCsv(text, records, problem)) {
        out.Problems.push_back(problem);
        return out;
    }
    std::vector<VenueSeat> seats;
    bool first = true;
    for (const Record &r : records) {
        const bool blank = r.Fields.size() == 1 && !r.Quoted[0] && Trimmed(r.Fields[0]).empty();
        if (blank)
            continue;
        const auto x = r.Fields.size() >= 1 ? Number(r.Fields[0]) : std::nullopt;
        const auto y = r.Fields.size() >= 2 ? Number(r.Fields[1]) : std::nullopt;
        // Only the first record that is not blank can be a header, and neither of its fields may
        // be a number: x,y is skipped, while x,2.5 goes on and is reported for its x.
        if (first && !x && !y) {
            first = false; // a header
            continue;
        }
        first = false;
        if (r.Fields.size() < 2 || r.Fields.size() > 4) {
            const std::size_t count = r.Fields.size();
            out.Problems.push_back({r.Line, "Line " + LineText(r.Line) + " has " + std::to_string(count) +
                                                (count == 1 ? " field" : " fields") +
                                                "; a seat takes x, y, and optionally a label and a facing."});
            continue;
        }
        if (!x || !y) {
            out.Problems.push_back(
                {r.Line, "Line " + LineText(r.Line) + ": " + (x ? "y" : "x") + " is not a number of metres."});
            continue;
        }
        VenueSeat seat{*x, *y, r.Fields.size() >= 3 ? Trimmed(r.Fields[2]) : std::string(), std::nullopt};
        // An empty fourth field counts as none, and the facing stays unset.
        if (r.Fields.size() == 4 && !Trimmed(r.Fields[3]).empty()) {
            seat.FacingDeg = Number(r.Fields[3]);
            if (!seat.FacingDeg) {
                out.Problems.push_back(
                    {r.Line, "Line " + LineText(r.Line) + ": the facing is not a number of degrees."});
                continue;
            }
        }
        // The number counts labelled seats too: from firstNumber 1, three seats of which the
        // second is labelled A become 1, A and 3.
        if (seat.Label.empty())
            seat.Label = std::to_string(firstNumber + seats.size());
        seats.push_back(std::move(seat));
    }
    // This check and the next concern the whole file and wait until no row was refused. A file
    // with nothing but a header ends at the second.
    if (out.Problems.empty() && seats.size() > MaxVenueSeats)
        out.Problems.push_back({0, "The file holds " + std::to_string(seats.size()) + " seats, more than the " +
                                       std::to_string(MaxVenueSeats) + " a venue may have."});
    if (out.Problems.empty() && seats.empty())
        out.Problems.push_back({0, "The file holds no seats."});
    if (out.Problems.empty())
        out.Seats = std::move(seats);
    return out;
}

SeatImport GenerateSeatRows(const VenuePolygon &area, const SeatRows &rows)
{
    SeatImport out;
    // Written as !(x > 0) so that a NaN pitch is refused as well.
    if (!(rows.SeatPitch > 0) || !(rows.RowPitch > 0) || !std::isfinite(rows.SeatPitch) ||
        !std::isfinite(rows.RowPitch) || !std::isfinite(rows.DirectionDeg) ||
        (rows.FacingDeg && !std::isfinite(*rows.FacingDeg))) {
        out.Problems.push_back({0, "Seat and row pitch must be numbers above 0, and the angles numbers."});
        return out;
    }
    // Only these two flaws are asked for; an area with another one goes on if its size is above 0.
    if (PolygonFlawOf(area) == PolygonFlaw::TooFewCorners || PolygonFlawOf(area) == PolygonFlaw::NotFinite ||
        !(PolygonArea(area) > 0)) {
        out.Problems.push_back({0, "The area encloses no floor."});
        return out;
    }
    // u along the rows, v across them.
    const double a = rows.DirectionDeg * std::numbers::pi / 180;
    // (ux, uy) points along the rows and (-uy, ux) across them: at 0 degrees u is x and v is y, at
    // 90 degrees u is y and v is -x.
    const double ux = std::cos(a), uy = std::sin(a);
    double uLo = INFINITY, uHi = -INFINITY, vLo = INFINITY, vHi = -INFINITY;
    for (const VenuePoint &p : area) {
        const double u = p.X * ux + p.Y * uy, v = -p.X * uy + p.Y * ux;
        uLo = std::min(uLo, u), uHi = std::max(uHi, u);
        vLo = std::min(vLo, v), vHi = std::max(vHi, v);
    }
    // The + 1 admits a last point that may still fall inside: an extent of 10.5 at a pitch of 0.9
    // gives floor(11.67) + 1 = 12 points, the last at 0.9 * 11.5 = 10.35. With an extent of 10
    // that point lies outside and the loops drop it.
    const double seatsAlong = std::floor((uHi - uLo) / rows.SeatPitch) + 1;
    const double rowsAcross = std::floor((vHi - vLo) / rows.RowPitch) + 1;
    // The lattice covers the whole extent, of which the polygon may fill a part, so more points
    // than MaxVenueSeats may be tried. Counting in doubles keeps a tiny pitch from overflowing
    // long before this test, and the negated form refuses a NaN too.
    if (!(seatsAlong * rowsAcross <= 4.0 * double(MaxVenueSeats))) {
        out.Problems.push_back(
            {0, "Those pitches put more than " + std::to_string(MaxVenueSeats) + " seats in the area."});
        return out;
    }
    // Rows count from the front: the side across the rows the facing looks to.
    bool fromHigh = false;
    if (rows.FacingDeg) {
        const double f = *rows.FacingDeg * std::numbers::pi / 180;
        // The part of the facing that points across the rows. Above 0 the listeners look towards
        // high v, so the front row is the highest: rows along 0 degrees with a facing of 90 give
        // 1.
        fromHigh = -std::cos(f) * uy + std::sin(f) * ux > 0;
    }
    std::vector<VenueSeat> seats;
    const long nRows = long(rowsAcross), nSeats = long(seatsAlong);
    int rowNumber = 0;
    for (long jj = 0; jj < nRows; ++jj) {
        const long j = fromHigh ? nRows - 1 - jj : jj;
        const double v = vLo + rows.RowPitch * (double(j) + 0.5);
        // Not a break: when counting from the high side, the row outside comes first and the rest
        // still follow.
        if (v > vHi)
            continue;
        int seatNumber = 0;
        std::vector<VenueSeat> row;
        for (long i = 0; i < nSeats; ++i) {
            const double u = uLo + rows.SeatPitch * (double(i) + 0.5);
            if (u > uHi)
                break;
            // Turns the lattice point back to the floor's axes, the inverse of the projection
            // above.
            const double x = u * ux - v * uy, y = u * uy + v * ux;
            if (!PolygonContainsStrictly(area, x, y))
                continue;
            row.push_back({x, y, std::string(), rows.FacingDeg});
        }
        if (row.empty())
            continue;
        // Rows without a seat take no number, and points left out within a row take none either,
        // so the labels run on without holes.
        ++rowNumber;
        for (VenueSeat &seat : row)
            seat.Label = std::to_string(rowNumber) + "-" + std::to_string(++seatNumber);
        seats.insert(seats.end(), row.begin(), row.end());
    }
    // The real count decides here, as the lattice test let through up to four times the limit.
    if (seats.size() > MaxVenueSeats) {
        out.Problems.push_back(
            {0, "Those pitches put more than " + std::to_string(MaxVenueSeats) + " seats in the area."});
        return out;
    }
    if (seats.empty()) {
        out.Problems.push_back({0, "No seat fits in the area at those pitches."});
        return out;
    }
    out.Seats = std::move(seats);
    return out;
}
