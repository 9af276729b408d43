// Seats from CSV files and rows generated in an area: every path, every
// kind of bad row, and nothing kept from a file with one.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "reception/VenueImport.h"
#include "tests/support/CaseName.h"

namespace {

// One file that reads without a problem, and the seats expected of it in the order of its rows. A
// seat is given as x, y, label and facing; empty braces in the last place stand for no facing,
// which is not the same as a facing of 0.
struct CsvCase {
    const char *name;
    std::string text;
    std::vector<VenueSeat> seats;
};

class CsvGood : public testing::TestWithParam<CsvCase>
{
};

TEST_P(CsvGood, ReadsEverySeat)
{
    const CsvCase &c = GetParam();
    const SeatImport got = ImportSeatsCsv(c.text);
    // The message is built only when the assertion fails, so Problems[0] is not touched for a file
    // that read well.
    ASSERT_TRUE(got.Ok()) << c.name << ": " << got.Problems[0].Sentence;
    EXPECT_EQ(got.Seats, c.seats) << c.name;
}

// A row without a label takes its number among the seats, not its line in the file: in the case
// with line breaks, "5,6" stands on the fourth line end but is the third seat, so its label is
// "3". Header and blank lines take no number either, which is why "+3,.5" gets "2". A number may
// carry an exponent, so 4e1 reads as 40, and an empty last field leaves the facing unset.
INSTANTIATE_TEST_SUITE_P(Files, CsvGood,
                         testing::Values(CsvCase{"plain", "1,2\n3.5,4.25\n", {{1, 2, "1", {}}, {3.5, 4.25, "2", {}}}},
                                         CsvCase{"header and labels",
                                                 "x,y,label,facing\r\n1,2,A1,90\r\n-3,4e1,B 2,\r\n",
                                                 {{1, 2, "A1", 90}, {-3, 40, "B 2", {}}}},
                                         CsvCase{"decimal commas quoted",
                                                 "\"12,5\",\"7,25\",\"Row 1, seat 3\",\"-45,5\"\n",
                                                 {{12.5, 7.25, "Row 1, seat 3", -45.5}}},
                                         CsvCase{"quotes and line breaks in a label",
                                                 "1,2,\"say \"\"hi\"\"\"\n3,4,\"two\nlines\"\n5,6\n",
                                                 {{1, 2, "say \"hi\"", {}}, {3, 4, "two\nlines", {}}, {5, 6, "3", {}}}},
                                         CsvCase{"byte-order mark, blank lines, no final line end",
                                                 "\xEF\xBB\xBFx;y,label\n\n 1 , 2 ,A\n\n+3,.5",
                                                 {{1, 2, "A", {}}, {3, 0.5, "2", {}}}},
                                         CsvCase{"lone CR line ends", "1,2\r3,4\r", {{1, 2, "1", {}}, {3, 4, "2", {}}}},
                                         CsvCase{"empty label takes its number", "1,2,,10\n", {{1, 2, "1", 10}}}),
                         NameOfCase());

struct BadCase {
    const char *name;
    std::string text;
    std::vector<std::size_t> lines; // of the problems, in order
};

class CsvBad : public testing::TestWithParam<BadCase>
{
};

TEST_P(CsvBad, ReportsEveryBadRowAndKeepsNothing)
{
    const BadCase &c = GetParam();
    const SeatImport got = ImportSeatsCsv(c.text);
    // One bad row empties the whole result, also when the rows around it are good: a caller never
    // gets part of a file.
    EXPECT_TRUE(got.Seats.empty()) << c.name;
    // This one must stop the test, since the loop below indexes Problems by the expected count.
    ASSERT_EQ(got.Problems.size(), c.lines.size()) << c.name;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(got.Problems[i].Line, c.lines[i]) << c.name;
        const std::string &s = got.Problems[i].Sentence;
        EXPECT_EQ(s.back(), '.') << c.name << ": " << s;
        if (c.lines[i] > 0 && s.rfind("A ", 0) != 0 && s.rfind("Text", 0) != 0) {
            EXPECT_EQ(s.rfind("Line " + std::to_string(c.lines[i]), 0), 0u) << c.name << ": " << s;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CsvBad,
                         testing::Values(BadCase{"x not a number", "x,y\n1,2\nabc,3\n4,5\n", {3}},
                                         BadCase{"y not a number", "1,2\n3,four\n", {2}},
                                         BadCase{"two decimal marks", "1,2\n\"1,5.2\",3\n", {2}},
                                         BadCase{"unquoted decimal comma makes too many fields", "1,5,2,5,A,9\n", {1}},
                                         BadCase{"one field", "1,2\n7\n", {2}},
                                         BadCase{"facing not a number", "1,2,A,north\n", {1}},
                                         BadCase{"not finite", "1,2\ninf,3\n1,nan\n", {2, 3}},
                                         BadCase{"every bad row", "x,y\nbad,1\n1,2\n2,bad\n3\n", {2, 4, 5}},
                                         BadCase{"quote never closed", "1,2\n3,4,\"open\n5,6\n", {2}},
                                         BadCase{"text after a quote", "1,2,\"A\"B\n", {1}},
                                         BadCase{"quote inside a field", "1,2,A\"B\n", {1}},
                                         BadCase{"header only", "x,y,label\n", {0}}, BadCase{"empty", "", {0}}),
                         NameOfCase());

TEST(CsvSeats, MoreThanAVenueHoldsIsRefused)
{
    std::string text;
    // The loop runs up to and including MaxVenueSeats, so the text holds one row more than is
    // allowed. Each row is good by itself, so the one problem expected is about the count.
    for (std::size_t i = 0; i <= MaxVenueSeats; ++i)
        text += std::to_string(i % 30) + ",1\n";
    const SeatImport got = ImportSeatsCsv(text);
    EXPECT_TRUE(got.Seats.empty());
    ASSERT_EQ(got.Problems.size(), 1u);
    EXPECT_NE(got.Problems[0].Sentence.find("20000"), std::string::npos);
    // The numbers of seats without labels go on from the venue's.
    EXPECT_EQ(ImportSeatsCsv("1,2\n", 395).Seats.at(0).Label, "395");
}

// Rows in a rectangle, counted by hand: the lattice starts half a pitch in.
TEST(SeatRowsTest, FillTheAreaOnTheLattice)
{
    // The sides are whole multiples of the pitches used below, so the counts come out exact: 10 /
    // 0.5 = 20 seats and 4.5 / 0.9 = 5 rows make 100.
    const VenuePolygon hall{{0, 0}, {10, 0}, {10, 4.5}, {0, 4.5}};
    struct Case {
        const char *name;
        SeatRows rows;
        std::size_t seats;
        // The seat expected at the front of the list. Its label is the row, a dash and the place
        // in that row, both counted from 1.
        VenueSeat first;
    };
    // Half a pitch in gives 0.5 / 2 = 0.25 and 0.9 / 2 = 0.45 for the first seat. Facing up, row 1
    // is the top one, at 4.5 - 0.45 = 4.05. With rows along Y the first row lies half a row pitch
    // from the right wall, at 10 - 0.5 = 9.5.
    const Case cases[] = {
        // 20 seats across 10 m, 5 rows over 4.5 m.
        {"along X", {0.5, 0.9, 0, std::nullopt}, 100, {0.25, 0.45, "1-1", std::nullopt}},
        // The front row is the one the listeners face: at the top for +Y, at the bottom for -Y.
        {"facing up", {0.5, 0.9, 0, 90.0}, 100, {0.25, 4.05, "1-1", 90.0}},
        {"facing down", {0.5, 0.9, 0, -90.0}, 100, {0.25, 0.45, "1-1", -90.0}},
        // Rows along Y: 9 seats of 0.5 m over 4.5 m, rows 1 m apart over 10 m.
        {"along Y", {0.5, 1, 90, std::nullopt}, 90, {9.5, 0.25, "1-1", std::nullopt}},
    };
    for (const Case &c : cases) {
        const SeatImport got = GenerateSeatRows(hall, c.rows);
        ASSERT_TRUE(got.Ok()) << c.name << ": " << got.Problems[0].Sentence;
        EXPECT_EQ(got.Seats.size(), c.seats) << c.name;
        const VenueSeat &s = got.Seats.front();
        EXPECT_NEAR(s.X, c.first.X, 1e-9) << c.name;
        EXPECT_NEAR(s.Y, c.first.Y, 1e-9) << c.name;
        EXPECT_EQ(s.Label, c.first.Label) << c.name;
        EXPECT_EQ(s.FacingDeg, c.first.FacingDeg) << c.name;
        // The strict test also fails for a seat on a wall, not just for one beyond it.
        for (const VenueSeat &seat : got.Seats)
            ASSERT_TRUE(PolygonContainsStrictly(hall, seat.X, seat.Y)) << c.name;
    }
}

TEST(SeatRowsTest, ObliqueRowsKeepTheirPitchesAndStayInside)
{
    // A triangle, rows at 30 degrees: neighbours in a row lie a seat pitch
    // apart along the direction, and the seats' count follows the area.
    const VenuePolygon triangle{{0, 0}, {20, 0}, {0, 15}};
    // The facing of 120 degrees is square to the rows.
    const SeatRows rows{0.55, 0.95, 30, 30.0 + 90};
    const SeatImport got = GenerateSeatRows(triangle, rows);
    ASSERT_TRUE(got.Ok());
    // Each seat takes a cell of 0.55 x 0.95 = 0.5225 square metres, so 150 square metres give
    // about 287 seats. The rim cuts cells, hence the 6 % of room, about 17 seats either way.
    EXPECT_NEAR(double(got.Seats.size()), PolygonArea(triangle) / (0.55 * 0.95), 0.06 * 150 / (0.55 * 0.95));
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number on an empty
    // list.
    for (std::size_t i = 0; i + 1 < got.Seats.size(); ++i) {
        const VenueSeat &a = got.Seats[i], &b = got.Seats[i + 1];
        ASSERT_TRUE(PolygonContainsStrictly(triangle, a.X, a.Y));
        // The text before the dash is the row. A pair that straddles two rows has no pitch to
        // check.
        if (a.Label.substr(0, a.Label.find('-')) != b.Label.substr(0, b.Label.find('-')))
            continue;
        const double along =
            (b.X - a.X) * std::cos(std::numbers::pi / 6) + (b.Y - a.Y) * std::sin(std::numbers::pi / 6);
        // The distance may be any whole number of pitches. The tiny addition lifts a distance that
        // rounding left just under a multiple; without it fmod would give nearly 0.55 instead of
        // nearly 0.
        EXPECT_NEAR(std::fmod(along + 1e-9, 0.55), 0, 1e-6) << a.Label << " " << b.Label;
        // Places in a row must count up in the direction of the row.
        EXPECT_GT(along, 0);
    }
}

TEST(SeatRowsTest, RefusesWhatCannotBeSeated)
{
    const VenuePolygon hall{{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    struct Case {
        const char *name;
        VenuePolygon area;
        SeatRows rows;
    };
    // Each case gives one problem and no seats. The large square would need about 2000 x 1111
    // seats, far beyond the limit. The smallest one is a sound polygon, but half a pitch in is
    // already 0.25, past its side of 0.1. A facing of NAN is a value that is set and wrong, unlike
    // nullopt, which is allowed.
    const Case cases[] = {
        {"zero pitch", hall, {0, 1, 0, std::nullopt}},
        {"negative row pitch", hall, {0.5, -1, 0, std::nullopt}},
        {"pitch not a number", hall, {NAN, 1, 0, std::nullopt}},
        {"facing not a number", hall, {0.5, 1, 0, NAN}},
        {"too many seats", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, {0.5, 0.9, 0, std::nullopt}},
        {"no floor", {{0, 0}, {5, 5}, {10, 10}}, {0.5, 0.9, 0, std::nullopt}},
        {"two corners", {{0, 0}, {5, 5}}, {0.5, 0.9, 0, std::nullopt}},
        {"smaller than a seat", {{0, 0}, {0.1, 0}, {0.1, 0.1}, {0, 0.1}}, {0.5, 0.9, 0, std::nullopt}},
    };
    for (const Case &c : cases) {
        const SeatImport got = GenerateSeatRows(c.area, c.rows);
        EXPECT_TRUE(got.Seats.empty()) << c.name;
        ASSERT_EQ(got.Problems.size(), 1u) << c.name;
        EXPECT_EQ(got.Problems[0].Sentence.back(), '.') << c.name;
    }
}

} // namespace
