/*
 * Checks what a room turns into when it is exported: CSV tables of the schedule, the bill of
 * materials and the seats, a DXF drawing, and the bill on the printed report. Most tests build one
 * cabled hall in memory, render it and read the bytes back: with a strict CSV parser written here,
 * with dxflib, with the floor-plan reader, or with ezdxf where it is installed. What was read is
 * compared with the room or with sums worked out by hand. Further tests cover which existing files
 * an export may replace and how a failed export reports itself.
 */
#include <gtest/gtest.h>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

#include "floorplan/DxfReader.h"
#include "floorplan/PlanPlacement.h"
#include "footprint/FootprintEllipse.h"
#include "footprint/RadiatorColors.h"
#include "reception/Venue.h"
#include "room/BillOfMaterials.h"
#include "room/CsvExport.h"
#include "room/DxfExport.h"
#include "room/ExportMode.h"
#include "room/PlanReport.h"
#include "room/ProjectFile.h"
#include "tests/support/TestFiles.h"

namespace {

// Turns degrees into radians by multiplication, as the radiators keep their angles in radians.
constexpr double Deg = std::numbers::pi / 180;

// A 30 x 20 m hall: two radiators on the side walls, one on the back wall
// of the other model; radiator 1's cable typed, the others estimated,
// radiator 2's switch chosen.
RoomState CabledHall()
{
    // With the transmitter at (15, 0) the estimated cables come to 12.5 + 10 + 5.25 + 2 = 29.75 m
    // for radiator 2 and 0 + 19.5 + 6 + 2 = 27.5 m for radiator 3; with the typed 42.5 m that is
    // 99.75 m in all. The tests below lean on these numbers, so a change here moves their expected
    // texts too.
    RoomState room;
    room.RoomLength = 30;
    room.RoomWidth = 20;
    room.RoomHeight = 8;
    room.Channels = 8;
    room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 6, 2.5, 10, 0, 30 * Deg}));
    room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 5.25, 27.5, 10, 180 * Deg, 35 * Deg}));
    room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{2, 6, 15, 19.5, -90 * Deg, 40 * Deg}));
    CablingPlan plan;
    plan.TransmitterX = 15;
    plan.TransmitterY = 0;
    // One entry for each radiator; the third stays empty, so its cable is estimated and its switch
    // follows the rule.
    plan.Radiators.resize(3);
    plan.Radiators[0].CableLength = 42.5;
    plan.Radiators[1].Switch = 7;
    room.Cabling = plan;
    return room;
}

// An RFC 4180 reader, as strict as the format: quoted fields with doubled
// quotes, records ended by CR LF. A stray quote or a bare line end fails.
struct CsvRead {
    bool Ok = true;
    std::vector<std::vector<QString>> Records;
};

// Walks the text one character at a time. inQuotes says that the position is inside quotes, where
// commas and line ends are data; quoted says that the field began with a quote, so nothing but a
// comma or a line end may follow its closing one. A comma closes the field, CR LF closes the field
// and the record.
CsvRead ReadCsv(const QByteArray &bytes)
{
    CsvRead out;
    const QString text = QString::fromUtf8(bytes);
    std::vector<QString> record;
    QString field;
    bool quoted = false, inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"') {
                // Two quotes in a row stand for one in the data, and both are consumed; a single
                // one closes the quoted part. So "a""b" gives the field a"b.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"') {
            // A quote may open a field only at its very start: ab"c" fails because the field
            // already has text, and a second quoted part after a closed one fails because quoted
            // is still set.
            if (!field.isEmpty() || quoted)
                out.Ok = false;
            inQuotes = quoted = true;
        } else if (c == u',') {
            record.push_back(field);
            field.clear();
            quoted = false;
        } else if (c == u'\r') {
            // CR counts only as the first half of CR LF; the extra step then passes over the LF,
            // which would otherwise be taken for a bare line end.
            if (i + 1 >= text.size() || text[i + 1] != u'\n')
                out.Ok = false;
            ++i;
            record.push_back(field);
            out.Records.push_back(record);
            record.clear();
            field.clear();
            quoted = false;
        } else if (c == u'\n') {
            out.Ok = false;
        } else {
            if (quoted)
                out.Ok = false;
            field += c;
        }
    }
    if (inQuotes || !field.isEmpty() || !record.empty())
        out.Ok = false; // the last record has no line end
    return out;
}

double Number(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok); // C locale: "." only
    // An EXPECT, since an ASSERT cannot leave a function that returns a value; a text that is no
    // number is reported here and counts as 0 from then on. A decimal comma fails too, which is
    // how the schedule test notices a locale that reached the file.
    EXPECT_TRUE(ok) << text.toStdString();
    return value;
}

// The cable an installer measures by hand: along X, along Y, up, and 2 m.
double EstimatedCable(const TRadiatorInfo &r, const CablingPlan &plan)
{
    return std::fabs(r.PosX - plan.TransmitterX) + std::fabs(r.PosY - plan.TransmitterY) + r.RHeight + 2;
}

// ---- CSV fields ----------------------------------------------------------------

TEST(CsvExport, FieldsAreQuotedAndFormulaStartersDisarmed)
{
    struct Case {
        const char *label;
        CsvCell cell;
        const char *written;
    };
    // Two rules meet here. A comma, a quote, a CR or an LF puts the field in quotes with its inner
    // quotes doubled; a text that starts with =, +, -, @, tab or CR gets an apostrophe in front.
    // Both apply to the HYPERLINK case, while a tab alone needs no quotes. The kind of cell
    // matters: the text -2+3 is disarmed and the number -3.5 is not, but minus infinity has no
    // digits to write and gets the apostrophe like a text.
    const Case cases[] = {
        {"plain text", CsvCell::Of(QStringLiteral("Stalls")), "Stalls"},
        {"comma", CsvCell::Of(QStringLiteral("Row A, seat 1")), "\"Row A, seat 1\""},
        {"quote", CsvCell::Of(QStringLiteral("the \"box\"")), "\"the \"\"box\"\"\""},
        {"line break", CsvCell::Of(QStringLiteral("two\nlines")), "\"two\nlines\""},
        {"equals", CsvCell::Of(QStringLiteral("=HYPERLINK(\"x\")")), "\"'=HYPERLINK(\"\"x\"\")\""},
        {"plus", CsvCell::Of(QStringLiteral("+1")), "'+1"},
        {"minus", CsvCell::Of(QStringLiteral("-2+3")), "'-2+3"},
        {"at", CsvCell::Of(QStringLiteral("@SUM(A1)")), "'@SUM(A1)"},
        {"tab", CsvCell::Of(QStringLiteral("\t=1")), "'\t=1"},
        {"carriage return", CsvCell::Of(QStringLiteral("\r=1")), "\"'\r=1\""},
        {"starter later on", CsvCell::Of(QStringLiteral("A=B")), "A=B"},
        {"negative number", CsvCell::Of(-3.5), "-3.5"},
        {"small number", CsvCell::Of(1e-5), "1E-5"},
        {"not a number", CsvCell::Of(-INFINITY), "'-INF"},
        {"whole number", CsvCell::Of(std::int64_t(-7)), "-7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CsvField(c.cell).toStdString(), c.written) << c.label;
}

TEST(CsvExport, ATableReadsBackFieldForField)
{
    CsvTable table;
    table.Header = {QStringLiteral("A"), QStringLiteral("B, quoted"), QStringLiteral("C")};
    table.Rows.push_back({CsvCell::Of(QStringLiteral("Bühne \"Nord\"")), CsvCell::Of(12.25),
                          CsvCell::Of(QStringLiteral("line\r\nbreak"))});
    table.Rows.push_back({CsvCell::Of(QString()), CsvCell::Of(-0.5), CsvCell::Of(QStringLiteral("=1+1"))});
    const QByteArray bytes = RenderCsv(table);
    // No byte order mark stands in front, which a reader could take for part of the first header.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    const CsvRead read = ReadCsv(bytes);
    ASSERT_TRUE(read.Ok) << bytes.toStdString();
    // The apostrophe comes back as part of the text: =1+1 reads as '=1+1, since disarming is no
    // CSV escape that a reader would undo. The line break in the first row stays CR LF inside its
    // field.
    const std::vector<std::vector<QString>> expected{
        {"A", "B, quoted", "C"}, {"Bühne \"Nord\"", "12.25", "line\r\nbreak"}, {"", "-0.5", "'=1+1"}};
    EXPECT_EQ(read.Records, expected);
}

// ---- the schedule ------------------------------------------------------------

// Read back, every value is the room's as the project file writes it, in a
// locale that writes "," decimals too.
TEST(CsvExport, ScheduleRoundTripsEveryValue)
{
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // A default-constructed QLocale is a copy of the current default, so this holds what has
        // to be put back. That happens right after the rendering and ahead of the first ASSERT,
        // which could otherwise leave the test with the other locale still set.
        const QLocale before;
        QLocale::setDefault(locale);
        const RoomState room = CabledHall();
        const CsvRead read = ReadCsv(RenderCsv(ScheduleTable(room)));
        QLocale::setDefault(before);
        ASSERT_TRUE(read.Ok);
        ASSERT_EQ(read.Records.size(), 4u);
        EXPECT_EQ(read.Records[0].front(), QStringLiteral("Number"));
        for (std::size_t n = 0; n < 3; ++n) {
            SCOPED_TRACE(n + 1);
            const std::vector<QString> &row = read.Records[n + 1];
            ASSERT_EQ(row.size(), read.Records[0].size());
            const TRadiatorInfo &r = *room.RadiatorList[n];
            EXPECT_EQ(row[0], QString::number(n + 1));
            EXPECT_EQ(row[1], ModelName(r.RType));
            EXPECT_EQ(Number(row[2]), r.RHeight);
            EXPECT_EQ(Number(row[3]), r.PosX);
            EXPECT_EQ(Number(row[4]), r.PosY);
        }
        // The angles as typed, not as radians turned back into degrees.
        const double typed[3][2] = {{0, 30}, {180, 35}, {-90, 40}};
        for (std::size_t n = 0; n < 3; ++n) {
            EXPECT_EQ(Number(read.Records[n + 1][5]), typed[n][0]);
            EXPECT_EQ(Number(read.Records[n + 1][6]), typed[n][1]);
        }
        // Cables: typed as typed, the others by hand; switches: 2's chosen,
        // the others by the rule (the longest cable gets 0).
        const CablingPlan &plan = *room.Cabling;
        // Column 7 is the cable's length, 8 says where it comes from, 9 is the switch and 10 the
        // mark for a setting beyond the switch.
        EXPECT_EQ(Number(read.Records[1][7]), 42.5);
        EXPECT_EQ(read.Records[1][8], QStringLiteral("typed"));
        EXPECT_DOUBLE_EQ(Number(read.Records[2][7]), EstimatedCable(*room.RadiatorList[1], plan));
        EXPECT_EQ(read.Records[2][8], QStringLiteral("estimated"));
        EXPECT_DOUBLE_EQ(Number(read.Records[3][7]), EstimatedCable(*room.RadiatorList[2], plan));
        EXPECT_EQ(read.Records[1][9], QStringLiteral("0"));
        // The rule would give (42.5 - 29.75) x 5 / 25 = 2.55, so 3; the 7 shows that a chosen
        // switch wins over it.
        EXPECT_EQ(read.Records[2][9], QStringLiteral("7"));
        // 27.5 m against 42.5 m: 15 m at 5 ns/m is 3 steps of 25 ns.
        EXPECT_EQ(read.Records[3][9], QStringLiteral("3"));
        for (std::size_t n = 1; n < 4; ++n)
            EXPECT_EQ(read.Records[n][10], QString());
    }
}

TEST(CsvExport, ScheduleOfARoomWithoutCablingLeavesTheCableColumnsEmpty)
{
    RoomState room = CabledHall();
    // Without a cabling plan there is nothing to estimate from, so the four cable columns stay in
    // the table but hold nothing, not even an estimate.
    room.Cabling.reset();
    const CsvRead read = ReadCsv(RenderCsv(ScheduleTable(room)));
    ASSERT_TRUE(read.Ok);
    ASSERT_EQ(read.Records.size(), 4u);
    for (std::size_t n = 1; n < 4; ++n) {
        for (std::size_t c = 7; c < 11; ++c)
            EXPECT_EQ(read.Records[n][c], QString()) << n << ", " << c;
    }
}

TEST(CsvExport, ASettingBeyondTheSwitchIsFlagged)
{
    RoomState room = CabledHall();
    room.Cabling->Radiators[0].CableLength = 900; // 870 m longer: 174 steps
    const CsvRead read = ReadCsv(RenderCsv(ScheduleTable(room)));
    ASSERT_TRUE(read.Ok);
    EXPECT_EQ(read.Records[1][10], QString());
    // The chosen switch stays 7 although the rule would now ask for (900 - 29.75) x 5 / 25, about
    // 174 steps.
    EXPECT_EQ(read.Records[2][9], QStringLiteral("7"));
    // Radiator 3 has no chosen switch and gets the rule's full count, not one cut down to the
    // switch's range; the last column then marks it. Any count above 99 passes, so the rounding of
    // the steps does not matter here.
    EXPECT_GT(read.Records[3][9].toInt(), 99);
    EXPECT_EQ(read.Records[3][10], QStringLiteral("yes"));
}

// ---- the bill of materials ---------------------------------------------------

TEST(BillOfMaterials, CountsModelsAndSumsTheCables)
{
    const RoomState room = CabledHall();
    // The second argument is the spare allowance in percent: 12.5 % of 99.75 m is 12.46875 m of
    // spare, which makes 112.21875 m to order. The bill keeps these in full; the rounding to
    // centimetres shows in its table.
    const BillOfMaterials bill = ComputeBillOfMaterials(room, 12.5);
    ASSERT_EQ(bill.Models.size(), 2u);
    EXPECT_EQ(bill.Models[0].RType, 1);
    EXPECT_EQ(bill.Models[0].Count, 2);
    EXPECT_EQ(bill.Models[1].RType, 2);
    EXPECT_EQ(bill.Models[1].Count, 1);
    EXPECT_EQ(bill.Radiators, 3);
    EXPECT_EQ(bill.Transmitters, 1);
    const CablingPlan &plan = *room.Cabling;
    const double estimated = EstimatedCable(*room.RadiatorList[1], plan) + EstimatedCable(*room.RadiatorList[2], plan);
    EXPECT_EQ(bill.TypedMetres, 42.5);
    EXPECT_DOUBLE_EQ(bill.EstimatedMetres, estimated);
    EXPECT_EQ(bill.TypedCables, 1);
    EXPECT_EQ(bill.EstimatedCables, 2);
    EXPECT_DOUBLE_EQ(bill.SpareMetres(), (42.5 + estimated) * 0.125);
    EXPECT_DOUBLE_EQ(bill.OrderMetres(), (42.5 + estimated) * 1.125);

    RoomState plain = CabledHall();
    plain.Cabling.reset();
    // Without cabling there is no transmitter to count and no cable, and without a given allowance
    // the default is recorded even though it is a percentage of nothing.
    const BillOfMaterials none = ComputeBillOfMaterials(plain);
    EXPECT_EQ(none.Transmitters, 0);
    EXPECT_EQ(none.TotalMetres(), 0);
    EXPECT_EQ(none.SparePercent, DefaultSparePercent);
}

TEST(BillOfMaterials, TheCsvHoldsTheBillsFiguresToTheCentimetre)
{
    const RoomState room = CabledHall();
    const BillOfMaterials bill = ComputeBillOfMaterials(room, 12.5);
    const CsvRead read = ReadCsv(RenderCsv(BillTable(bill)));
    ASSERT_TRUE(read.Ok);
    // Keyed by the item's text, so the checks do not depend on the order of the rows. An item that
    // is missing gives a pair of empty texts and fails its comparison.
    std::map<QString, std::pair<QString, QString>> items;
    for (std::size_t n = 1; n < read.Records.size(); ++n) {
        ASSERT_EQ(read.Records[n].size(), 3u);
        items[read.Records[n][0]] = {read.Records[n][1], read.Records[n][2]};
    }
    using Item = std::pair<QString, QString>;
    EXPECT_EQ(items[QStringLiteral("Radiator Orvane QB25")], Item("2", "pcs"));
    EXPECT_EQ(items[QStringLiteral("Radiator Type 2")], Item("1", "pcs"));
    EXPECT_EQ(items[QStringLiteral("Transmitter")], Item("1", "pcs"));
    EXPECT_EQ(items[QStringLiteral("Cable typed (1 cable)")], Item("42.50", "m"));
    // 29.75 m and 27.5 m estimated, 99.75 m in all, 12.5 % of it 12.47 m.
    EXPECT_EQ(items[QStringLiteral("Cable estimated (2 cables)")], Item("57.25", "m"));
    EXPECT_EQ(items[QStringLiteral("Cable in all")], Item("99.75", "m"));
    EXPECT_EQ(items[QStringLiteral("Spare allowance (12.5 %)")], Item("12.47", "m"));
    EXPECT_EQ(items[QStringLiteral("Cable to order")], Item("112.22", "m"));
}

TEST(BillOfMaterials, TheAllowanceComesFromTheCommandLineTheProjectOrTheDefault)
{
    QTemporaryDir dir;
    const QString withKey = WriteTestFile(dir, "with.ini", "[Room]\nRadiatorCnt=0\n[Materials]\nSparePercent=7,5\n");
    const QString without = WriteTestFile(dir, "without.ini", "[Room]\nRadiatorCnt=0\n");
    const QString bad = WriteTestFile(dir, "bad.ini", "[Room]\nRadiatorCnt=0\n[Materials]\nSparePercent=lots\n");
    struct Case {
        const char *label;
        QString project;
        std::optional<QString> given;
        std::optional<double> expected;
    };
    // The command line wins even with 0, which is a value and not the same as nothing given. A
    // negative number, one above 1000, nan and a word are refused rather than replaced by the
    // default, and so is a project whose own allowance is no number. The 7,5 in the project reads
    // as 7.5.
    const Case cases[] = {
        {"the project's", withKey, std::nullopt, 7.5},
        {"the default", without, std::nullopt, 10},
        {"the command line's over the project's", withKey, QStringLiteral("0"), 0},
        {"a decimal point", without, QStringLiteral("12.5"), 12.5},
        {"negative", without, QStringLiteral("-1"), std::nullopt},
        {"beyond 1000", without, QStringLiteral("1000.5"), std::nullopt},
        {"no number", without, QStringLiteral("ten"), std::nullopt},
        {"not a number", without, QStringLiteral("nan"), std::nullopt},
        {"the project's is no number", bad, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        QString messages;
        QTextStream err(&messages);
        EXPECT_EQ(SparePercentFor(c.project, c.given, err), c.expected) << c.label;
        EXPECT_EQ(messages.isEmpty(), c.expected.has_value()) << c.label << ": " << messages.toStdString();
    }
}

// ---- the DXF drawing ---------------------------------------------------------

// What dxflib finds in a drawing.
struct DxfContent : DL_CreationAdapter {
    struct Insert {
        std::string Block, Layer;
        double X, Y, Angle, Scale;
        std::map<std::string, std::string> Attributes;
    };
    struct Polyline {
        std::string Layer;
        bool Closed;
        int Colour24;
        std::vector<std::pair<double, double>> Points;
    };
    std::optional<int> Units;
    std::string Version;
    std::vector<std::string> Layers;
    std::vector<Insert> Inserts;
    std::vector<Polyline> Polylines;
    std::vector<std::pair<std::string, std::string>> Texts; // layer, text
    struct Point {
        std::string Layer;
        double X, Y;
        int Colour24;
    };
    std::vector<Point> Points;
    int Lines = 0;
    // Set between addBlock and endBlock. The shapes in a block's definition show only where the
    // block is inserted and are no part of the drawing by themselves, so the entity callbacks
    // below skip them; otherwise a symbol's own shapes would be counted with the room's.
    bool InBlock = false;

    void setVariableInt(const std::string &key, int value, int) override
    {
        if (key == "$INSUNITS")
            Units = value;
    }
    void setVariableString(const std::string &key, const std::string &value, int) override
    {
        if (key == "$ACADVER")
            Version = value;
    }
    void addLayer(const DL_LayerData &data) override { Layers.push_back(data.name); }
    void addBlock(const DL_BlockData &) override { InBlock = true; }
    void endBlock() override { InBlock = false; }
    void addInsert(const DL_InsertData &data) override
    {
        // attributes is the base class's record of the current entity's layer and colour. The next
        // entity replaces it, so what is needed is copied here.
        if (!InBlock)
            Inserts.push_back({data.name, attributes.getLayer(), data.ipx, data.ipy, data.angle, data.sx, {}});
    }
    void addAttribute(const DL_AttributeData &data) override
    {
        // An attribute belongs to the latest insert, as the insert is reported before its
        // attributes; with no insert yet there is nothing to attach it to.
        if (!InBlock && !Inserts.empty())
            Inserts.back().Attributes[data.tag] = data.text;
    }
    void addPolyline(const DL_PolylineData &data) override
    {
        // The value 1 in the flags marks a closed polyline. Its corners come afterwards through
        // addVertex, so the list starts out empty.
        if (!InBlock)
            Polylines.push_back({attributes.getLayer(), (data.flags & 1) != 0, attributes.getColor24(), {}});
    }
    void addVertex(const DL_VertexData &data) override
    {
        if (!InBlock && !Polylines.empty())
            Polylines.back().Points.emplace_back(data.x, data.y);
    }
    void addPoint(const DL_PointData &data) override
    {
        if (!InBlock)
            Points.push_back({attributes.getLayer(), data.x, data.y, attributes.getColor24()});
    }
    void addLine(const DL_LineData &) override
    {
        if (!InBlock)
            ++Lines;
    }
    void addText(const DL_TextData &data) override
    {
        if (!InBlock)
            Texts.emplace_back(attributes.getLayer(), data.text);
    }
};

DxfContent ReadBack(const QByteArray &bytes)
{
    DxfContent content;
    DL_Dxf dxf;
    std::istringstream stream(bytes.toStdString());
    // An EXPECT does not leave the function, so after a failure the test goes on with whatever was
    // read and may report more errors than this one.
    EXPECT_TRUE(dxf.in(stream, &content));
    return content;
}

TEST(DxfExport, DxflibReadsUnitsLayersAndEveryRadiatorsAttributes)
{
    const RoomState room = CabledHall();
    QString error;
    const QByteArray bytes = RenderRoomDxf(room, &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    const DxfContent dxf = ReadBack(bytes);
    // In a DXF header AC1015 stands for the AutoCAD 2000 format, and unit 6 is the metre.
    EXPECT_EQ(dxf.Version, "AC1015");
    EXPECT_EQ(dxf.Units, 6);
    for (const char *layer : {"ROOM", "RADIATORS", "FOOTPRINTS", "TRANSMITTER", "CABLES", "TEXT"})
        EXPECT_NE(std::find(dxf.Layers.begin(), dxf.Layers.end(), layer), dxf.Layers.end()) << layer;

    std::vector<const DxfContent::Insert *> radiators;
    int transmitters = 0;
    for (const auto &insert : dxf.Inserts) {
        if (insert.Block == "RADIATOR") {
            EXPECT_EQ(insert.Layer, "RADIATORS");
            radiators.push_back(&insert);
        } else if (insert.Block == "TRANSMITTER") {
            ++transmitters;
            EXPECT_EQ(insert.Layer, "TRANSMITTER");
            EXPECT_EQ(insert.X, 15);
            EXPECT_EQ(insert.Y, 0);
        }
    }
    EXPECT_EQ(transmitters, 1);
    ASSERT_EQ(radiators.size(), 3u);
    struct Expected {
        const char *number, *model, *height, *alpha, *beta, *cable, *setting;
    };
    const Expected expected[] = {
        {"1", "Orvane QB25", "6", "0", "30", "42.5", "0"},
        {"2", "Orvane QB25", "5.25", "180", "35", "29.75 (estimated)", "7"},
        {"3", "Type 2", "6", "-90", "40", "27.5 (estimated)", "3"},
    };
    for (std::size_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n + 1);
        const TRadiatorInfo &r = *room.RadiatorList[n];
        EXPECT_EQ(radiators[n]->X, r.PosX);
        EXPECT_EQ(radiators[n]->Y, r.PosY);
        // Alpha is kept in radians and turned back into degrees here, which may cost the last
        // digit; the positions above need no conversion and are compared exactly.
        EXPECT_NEAR(radiators[n]->Angle, r.Alpha / Deg, 1e-12);
        const std::map<std::string, std::string> attributes{
            {"NUMBER", expected[n].number}, {"MODEL", expected[n].model}, {"HEIGHT", expected[n].height},
            {"ALPHA", expected[n].alpha},   {"BETA", expected[n].beta},   {"CABLE", expected[n].cable},
            {"SWITCH", expected[n].setting}};
        // Compares whole maps, so a missing tag and one too many both fail.
        EXPECT_EQ(radiators[n]->Attributes, attributes);
    }
    // The numbers on their own layer; the typed cable's length beside its line.
    std::vector<std::string> numbers;
    for (const auto &[layer, text] : dxf.Texts)
        if (layer == "TEXT")
            numbers.push_back(text);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_NE(std::find(dxf.Texts.begin(), dxf.Texts.end(), std::pair<std::string, std::string>("CABLES", "42.5 m")),
              dxf.Texts.end());
}

// Each footprint is one closed polyline in its radiator's colour whose every
// corner lies on the footprint's edge as the coverage geometry gives it.
TEST(DxfExport, FootprintsAreClosedOnTheirLayerAndOnTheFootprintsEdge)
{
    const RoomState room = CabledHall();
    const DxfContent dxf = ReadBack(RenderRoomDxf(room));
    std::vector<const DxfContent::Polyline *> footprints;
    for (const auto &polyline : dxf.Polylines)
        if (polyline.Layer == "FOOTPRINTS")
            footprints.push_back(&polyline);
    ASSERT_EQ(footprints.size(), room.RadiatorList.size());
    for (std::size_t n = 0; n < footprints.size(); ++n) {
        SCOPED_TRACE(n + 1);
        const DxfContent::Polyline &f = *footprints[n];
        EXPECT_TRUE(f.Closed);
        // The mask drops the alpha byte that rgb() puts on top and leaves the 24 bits of red,
        // green and blue that the drawing holds. Colours go by the radiator's number, which starts
        // at 1.
        EXPECT_EQ(f.Colour24, int(ToQColor(RadiatorColor(int(n + 1))).rgb() & 0xFFFFFF));
        // A polygon with few corners could have them all on the edge and still cut straight across
        // the footprint, which the distance check below would not see.
        EXPECT_GT(f.Points.size(), 100u);
        const auto ellipse = FootprintEllipse(*room.RadiatorList[n], room.Channels);
        ASSERT_TRUE(ellipse);
        double worst = 0;
        for (const auto &[x, y] : f.Points) {
            // A corner rounded to the micrometre may lie a hair outside the ellipse's X extent;
            // clamped, it is measured at the nearest column that has a span.
            const auto span = ColumnSpan(*ellipse, std::clamp(x, ellipse->XStart, ellipse->XEnd));
            ASSERT_TRUE(span);
            // A column crosses the edge twice, at Lo and at Hi, and a corner lies on one of the
            // two, so the smaller distance counts.
            worst = std::max(worst, std::min(std::fabs(y - span->Lo), std::fabs(y - span->Hi)));
        }
        // Corners are kept to the micrometre; where the edge runs steep, near
        // the ends, that moves a corner's Y off the column by a few more.
        EXPECT_LT(worst, 2e-5);
        // Around the whole footprint: from one end of its X extent to the other.
        double lo = 1e300, hi = -1e300;
        for (const auto &p : f.Points) {
            lo = std::min(lo, p.first);
            hi = std::max(hi, p.first);
        }
        const double width = ellipse->XEnd - ellipse->XStart;
        // The outline may miss each end by one per cent of the width at most; one that stopped
        // halfway along X would pass the edge check but fail here.
        EXPECT_LT(lo - ellipse->XStart, width / 100);
        EXPECT_LT(ellipse->XEnd - hi, width / 100);
    }
    // The room's rectangle, and an estimated route along X, then Y.
    const auto roomOutline =
        std::find_if(dxf.Polylines.begin(), dxf.Polylines.end(), [](const auto &p) { return p.Layer == "ROOM"; });
    ASSERT_NE(roomOutline, dxf.Polylines.end());
    EXPECT_TRUE(roomOutline->Closed);
    // Goes round from the origin without repeating the corner (0, 0) at the end, because the
    // closed flag already draws the last side.
    EXPECT_EQ(roomOutline->Points, (std::vector<std::pair<double, double>>{{0, 0}, {30, 0}, {30, 20}, {0, 20}}));
    std::vector<std::vector<std::pair<double, double>>> routes;
    for (const auto &p : dxf.Polylines)
        if (p.Layer == "CABLES")
            routes.push_back(p.Points);
    // Radiator 3 shares the transmitter's X of 15, so its route is one straight piece with no leg
    // of zero length in it. Radiator 1's cable is typed and has no route among these polylines.
    EXPECT_EQ(routes, (std::vector<std::vector<std::pair<double, double>>>{{{15, 0}, {27.5, 0}, {27.5, 10}},
                                                                           {{15, 0}, {15, 19.5}}}));
}

// Opened as a floor plan, the drawing lies on the room: each radiator's
// circle is centred on its marker, its aim line points along its angle.
TEST(DxfExport, OpenedAsAFloorPlanEveryMarkLiesOnItsMarker)
{
    RoomState room = CabledHall();
    // A fourth radiator away from the walls, at uneven coordinates and turned by 45 degrees: an
    // exchanged X and Y, or a Y turned upside down, would put its mark or its aim elsewhere.
    room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 4, 7.25, 3.125, 45 * Deg, 30 * Deg}));
    const DxfReadResult read = ReadDxf(RenderRoomDxf(room), DxfLimits{});
    ASSERT_TRUE(read.Drawing) << read.Error.toStdString();
    ASSERT_TRUE(read.Drawing->MetresPerUnit());
    EXPECT_EQ(*read.Drawing->MetresPerUnit(), 1.0);
    const PlanPlacement placement = UnitPlacement(PlanAxis::YUp, *read.Drawing->MetresPerUnit());
    // A stroke names its layer by the index in Layers(); -1 stays when the name is not found, and
    // the ASSERT then stops the test.
    int radiatorLayer = -1;
    for (std::size_t i = 0; i < read.Drawing->Layers().size(); ++i)
        if (read.Drawing->Layers()[i].Name == QLatin1String("RADIATORS"))
            radiatorLayer = int(i);
    ASSERT_GE(radiatorLayer, 0);
    std::vector<QPolygonF> circles, lines;
    for (const DxfDrawing::Strokes &s : read.Drawing->Paths()) {
        if (s.Layer != radiatorLayer)
            continue;
        // One path may hold several shapes, so it is taken apart into its pieces: a flattened
        // circle has many points and an aim line few, and a count above 4 tells them apart.
        for (const QPolygonF &polygon : s.Path.toSubpathPolygons())
            (polygon.size() > 4 ? circles : lines).push_back(polygon);
    }
    ASSERT_EQ(circles.size(), room.RadiatorList.size());
    ASSERT_EQ(lines.size(), room.RadiatorList.size());
    // The length of an aim line; the circle's radius is a quarter of it, and the tolerances for
    // the circle are fractions of it as well.
    const double mark = DxfMarkSize(room);
    for (std::size_t n = 0; n < room.RadiatorList.size(); ++n) {
        SCOPED_TRACE(n + 1);
        const TRadiatorInfo &r = *room.RadiatorList[n];
        // This centre comes from the bounding box of a flattened circle, which is less exact than
        // the points themselves, hence the wider tolerance.
        const QPointF centre = PlanToRoom(placement, circles[n].boundingRect().center());
        EXPECT_NEAR(centre.x(), r.PosX, 1e-3 * mark);
        EXPECT_NEAR(centre.y(), r.PosY, 1e-3 * mark);
        for (const QPointF &p : circles[n]) {
            const QPointF at = PlanToRoom(placement, p);
            EXPECT_NEAR(std::hypot(at.x() - r.PosX, at.y() - r.PosY), mark / 4, 1e-6 * mark);
        }
        const QPointF from = PlanToRoom(placement, lines[n].front()), to = PlanToRoom(placement, lines[n].back());
        EXPECT_NEAR(from.x(), r.PosX, 1e-9);
        EXPECT_NEAR(from.y(), r.PosY, 1e-9);
        EXPECT_NEAR(to.x(), r.PosX + mark * std::cos(r.Alpha), 1e-9);
        EXPECT_NEAR(to.y(), r.PosY + mark * std::sin(r.Alpha), 1e-9);
    }
}

// A common CAD reader where one is installed: ezdxf, through Debian's Python.
TEST(DxfExport, EzdxfReadsAttributesFootprintsAndUnits)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // execute returns the exit status, so anything but 0 means that the module could not be
    // imported or Python did not start. Such a machine skips the test instead of failing it.
    if (!QFileInfo(python).isExecutable() ||
        QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import ezdxf")}) != 0)
        GTEST_SKIP() << "no ezdxf for /usr/bin/python3";
    QTemporaryDir dir;
    const RoomState room = CabledHall();
    const QString file = WriteTestFile(dir, "hall.dxf", RenderRoomDxf(room));
    // Prints one line for each fact in a fixed order: the version, the units, the radiators, the
    // footprints. The attributes are picked by tag and joined with |, so their order in the file
    // does not matter to the comparison below.
    const char *script = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print("version", doc.dxfversion)
print("units", doc.header.get("$INSUNITS"))
msp = doc.modelspace()
for e in msp.query("INSERT[name=='RADIATOR']"):
    a = {x.dxf.tag: x.dxf.text for x in e.attribs}
    print("radiator", e.dxf.layer, "%g %g %g" % (e.dxf.insert.x, e.dxf.insert.y, e.dxf.rotation),
          "|".join(a[t] for t in ("NUMBER", "MODEL", "HEIGHT", "ALPHA", "BETA", "CABLE", "SWITCH")))
for e in msp.query("LWPOLYLINE[layer=='FOOTPRINTS']"):
    print("footprint", e.closed, e.dxf.true_color)
)";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), file});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QStringList expected{QStringLiteral("version AC1015"), QStringLiteral("units 6"),
                         QStringLiteral("radiator RADIATORS 2.5 10 0 1|Orvane QB25|6|0|30|42.5|0"),
                         QStringLiteral("radiator RADIATORS 27.5 10 180 2|Orvane QB25|5.25|180|35|29.75 (estimated)|7"),
                         QStringLiteral("radiator RADIATORS 15 19.5 -90 3|Type 2|6|-90|40|27.5 (estimated)|3")};
    for (int n = 1; n <= 3; ++n)
        expected << QStringLiteral("footprint True %1").arg(ToQColor(RadiatorColor(n)).rgb() & 0xFFFFFF);
    EXPECT_EQ(lines, expected);
}

// A radiator without a model keeps its mark; one whose position is no
// number has none (the schedule lists it), and no "nan" reaches the file.
TEST(DxfExport, OddValuesLeaveNoNumberThatIsNone)
{
    RoomState room = CabledHall();
    room.RadiatorList[0]->RType = 7; // no model: "Type 7 (no model)", no footprint
    room.RadiatorList[1]->PosX = std::nan("");
    const QByteArray bytes = RenderRoomDxf(room);
    const DxfContent dxf = ReadBack(bytes);
    std::vector<std::string> numbers, models;
    for (const auto &insert : dxf.Inserts)
        if (insert.Block == "RADIATOR") {
            // at() throws when the tag is absent, which fails the test instead of adding an empty
            // text.
            numbers.push_back(insert.Attributes.at("NUMBER"));
            models.push_back(insert.Attributes.at("MODEL"));
        }
    // Radiator 3 keeps its number although 2 is not drawn, so the marks still match the rows of
    // the schedule.
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(models, (std::vector<std::string>{"Type 7 (no model)", "Type 2"}));
    EXPECT_FALSE(bytes.contains("nan"));
    EXPECT_FALSE(bytes.contains("inf"));
    std::size_t footprints = 0;
    for (const auto &p : dxf.Polylines)
        footprints += p.Layer == "FOOTPRINTS";
    EXPECT_EQ(footprints, 1u); // only radiator 3 has a model and a position
}

// ---- the venue -------------------------------------------------------------------

// The cabled hall with a venue: stalls, a pillar, and four seats whose labels
// a spreadsheet would take for formulas or split at their comma.
RoomState HallWithSeats()
{
    RoomState room = CabledHall();
    Venue venue;
    venue.Outline = {{0, 0}, {30, 0}, {30, 20}, {0, 20}};
    venue.Areas.push_back({"Stalls", {{5, 3}, {25, 3}, {25, 17}, {5, 17}}});
    venue.Obstacles.push_back({{{14, 9}, {15, 9}, {15, 10}, {14, 10}}, 0, 9});
    venue.Seats = {{10, 10, "A1", std::nullopt},
                   {20.5, 10, "=HYPERLINK(\"http://x\")", 90.0},
                   {14.5, 15, "-3", std::nullopt},
                   {29, 1, "Box, \"B\"", 180.0},
                   {7.25, 16.125, "@A1", -45.5}};
    room.Venue = venue;
    return room;
}

TEST(CsvExport, SeatTableHoldsEveryVerdictAndDisarmsItsLabels)
{
    const RoomState room = HallWithSeats();
    const auto verdicts = RoomSeatVerdicts(room);
    ASSERT_TRUE(verdicts);
    const auto table = SeatTable(room);
    ASSERT_TRUE(table);
    const CsvRead read = ReadCsv(RenderCsv(*table));
    ASSERT_TRUE(read.Ok);
    ASSERT_EQ(read.Records.size(), room.Venue->Seats.size() + 1);
    EXPECT_EQ(read.Records[0],
              (std::vector<QString>{"Label", "X (m)", "Y (m)", "Facing (deg)", "Received", "Margin (dB)",
                                    "Weakest carrier", "Strongest radiator", "Overlap"}));
    const char *labels[] = {"A1", "'=HYPERLINK(\"http://x\")", "'-3", "Box, \"B\"", "'@A1"};
    bool someReceived = false, someNot = false;
    for (std::size_t i = 0; i < room.Venue->Seats.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const VenueSeat &seat = room.Venue->Seats[i];
        const SeatVerdict &v = (*verdicts)[i];
        const std::vector<QString> &row = read.Records[i + 1];
        ASSERT_EQ(row.size(), 9u);
        EXPECT_EQ(row[0], QString::fromUtf8(labels[i]));
        EXPECT_EQ(Number(row[1]), seat.X);
        EXPECT_EQ(Number(row[2]), seat.Y);
        // A seat without a facing gives an empty field and not 0, which would be a direction.
        if (seat.FacingDeg)
            EXPECT_EQ(Number(row[3]), *seat.FacingDeg);
        else
            EXPECT_EQ(row[3], QString());
        EXPECT_EQ(row[4], v.Received ? QStringLiteral("yes") : QStringLiteral("no"));
        // The margin, the carrier and the radiator are filled in only for a seat that something
        // reaches, so this has to hold before they are compared.
        ASSERT_TRUE(v.Reached());
        // Fifteen digits, as the project file keeps reals.
        EXPECT_NEAR(Number(row[5]), v.Margin, 1e-13 * std::max(1.0, std::fabs(v.Margin)));
        EXPECT_EQ(row[6], QString::number(v.WeakestCarrier));
        EXPECT_EQ(row[7], QString::number(v.StrongestRadiator));
        EXPECT_EQ(row[8], v.Overlap ? QStringLiteral("yes") : QStringLiteral("no"));
        (v.Received ? someReceived : someNot) = true;
    }
    EXPECT_TRUE(someReceived && someNot); // the hall tells both apart

    RoomState empty = CabledHall();
    QString error;
    // A room without a venue gives no table at all, not one with a bare header, and the reason is
    // left in error.
    EXPECT_FALSE(SeatTable(empty, &error));
    EXPECT_EQ(error, QStringLiteral("the room has no seats"));
}

// A seat nothing reaches has no margin, carrier or radiator to give.
TEST(CsvExport, ASeatNothingReachesLeavesItsFiguresEmpty)
{
    RoomState room = HallWithSeats();
    // Radiator 1 alone, aimed along +X: a seat behind it gets nothing.
    room.RadiatorList.resize(1);
    room.Cabling->Radiators.resize(1);
    room.Venue->Seats = {{-500, -500, "far away", std::nullopt}};
    const auto table = SeatTable(room);
    ASSERT_TRUE(table);
    const CsvRead read = ReadCsv(RenderCsv(*table));
    ASSERT_TRUE(read.Ok);
    ASSERT_EQ(read.Records.size(), 2u);
    // Received and Overlap are still answered with no; the margin, the carrier and the radiator
    // are empty instead of 0, which could be read as a figure. The -500 is a number, so it gets no
    // apostrophe.
    EXPECT_EQ(read.Records[1], (std::vector<QString>{"far away", "-500", "-500", "", "no", "", "", "", "no"}));
}

TEST(DxfExport, VenueLayersHoldTheOutlineAreasObstaclesAndSeatsByVerdict)
{
    const RoomState room = HallWithSeats();
    const auto verdicts = RoomSeatVerdicts(room);
    ASSERT_TRUE(verdicts);
    const DxfContent dxf = ReadBack(RenderRoomDxf(room));
    for (const char *layer : {"AUDIENCE", "OBSTACLES", "SEATS"})
        EXPECT_NE(std::find(dxf.Layers.begin(), dxf.Layers.end(), layer), dxf.Layers.end()) << layer;
    std::map<std::string, std::vector<const DxfContent::Polyline *>> byLayer;
    for (const auto &p : dxf.Polylines)
        byLayer[p.Layer].push_back(&p);
    ASSERT_EQ(byLayer["ROOM"].size(), 2u); // the rectangle and the outline
    ASSERT_EQ(byLayer["AUDIENCE"].size(), 1u);
    ASSERT_EQ(byLayer["OBSTACLES"].size(), 1u);
    const auto corners = [](const VenuePolygon &polygon) {
        std::vector<std::pair<double, double>> out;
        for (const VenuePoint &p : polygon)
            out.emplace_back(p.X, p.Y);
        return out;
    };
    EXPECT_TRUE(byLayer["AUDIENCE"][0]->Closed);
    EXPECT_EQ(byLayer["AUDIENCE"][0]->Points, corners(room.Venue->Areas[0].Corners));
    EXPECT_TRUE(byLayer["OBSTACLES"][0]->Closed);
    EXPECT_EQ(byLayer["OBSTACLES"][0]->Points, corners(room.Venue->Obstacles[0].Corners));
    EXPECT_NE(std::find(dxf.Texts.begin(), dxf.Texts.end(), std::pair<std::string, std::string>("AUDIENCE", "Stalls")),
              dxf.Texts.end());
    ASSERT_EQ(dxf.Points.size(), room.Venue->Seats.size());
    for (std::size_t i = 0; i < dxf.Points.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(dxf.Points[i].Layer, "SEATS");
        EXPECT_EQ(dxf.Points[i].X, room.Venue->Seats[i].X);
        EXPECT_EQ(dxf.Points[i].Y, room.Venue->Seats[i].Y);
        // All seats share one layer, so the colour is what tells a received seat from the others
        // in the drawing.
        EXPECT_EQ(unsigned(dxf.Points[i].Colour24),
                  (*verdicts)[i].Received ? dxf_export::SeatReceivedColour : dxf_export::SeatNotReceivedColour);
    }
}

// Names are typed text: beyond ASCII they are AutoCAD 2000's \U+XXXX, and a
// line break in one cannot end its line of the file.
TEST(DxfExport, NamesBeyondAsciiAndLineBreaksStayOneValue)
{
    RoomState room = HallWithSeats();
    room.Venue->Areas[0].Name = "B\xC3\xBChne\nNord \xE2\x82\xAC";
    const QByteArray bytes = RenderRoomDxf(room);
    // The u umlaut is U+00FC and the euro sign U+20AC, each written as a backslash, U+ and four
    // hex digits. The line break in the name becomes a blank, and the line ends on both sides show
    // that the name fills exactly one line.
    EXPECT_TRUE(bytes.contains("\nB\\U+00FChne Nord \\U+20AC\n")) << "the name as written";
    // Nothing but line feeds and printable ASCII from 0x20 to 0x7E may occur; a CR or a tab would
    // fail as well.
    for (const char c : bytes)
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
    const DxfContent dxf = ReadBack(bytes);
    // As many polylines as with a plain name: a break that ended the line early would throw the
    // pairs of code and value that follow out of step and change what is read.
    EXPECT_EQ(dxf.Polylines.size(), ReadBack(RenderRoomDxf(HallWithSeats())).Polylines.size());
}

// ---- where exports may be written ---------------------------------------

TEST(ExportMode, TargetsAreOnlyFilesOfTheExportsKind)
{
    QTemporaryDir dir;
    const QString project = WriteTestFile(dir, "hall.ini", "[Room]\nRadiatorCnt=0\n");
    const QString otherProject = WriteTestFile(dir, "other.csv", "[Room]\nRoomLength=40\n");
    const QString plan = WriteTestFile(dir, "plan.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
    const QString oldDxf = WriteTestFile(dir, "old.dxf", "999\ncomment\n  0\nSECTION\n");
    const QString oldCsv = WriteTestFile(dir, "old.csv", "Number,Model\r\n1,Orvane QB25\r\n");
    const QString pdf = WriteTestFile(dir, "report.csv", "%PDF-1.4\n");
    // The length of 10 is given because the bytes hold NULs, at which a plain C string would end.
    const QString binary = WriteTestFile(dir, "picture.csv", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
    const QString notes = WriteTestFile(dir, "notes.dxf", "Remember the milk\n");
    // No NUL in the head, which is all the first test looked for.
    const QString bareBinary = WriteTestFile(dir, "image.csv", "\x89PNG\r\n\x1a\n\x7f\x01\x02\xff");
    const QString latin1Csv = WriteTestFile(dir, "excel.csv", "Label,Z\xfcrich\r\nA1,1\r\n");
    const QString empty = WriteTestFile(dir, "empty.csv", "");
    struct Case {
        const char *label;
        ExportKind kind;
        QString target;
        bool allowed;
    };
    // A target that does not exist yet or is empty is allowed. One with content is judged by that
    // content and not by its ending: report.csv holds a PDF and other.csv a project, so both are
    // refused. The plan is refused although it is a DXF, since it is passed in as the room's own
    // floor plan. The table in an 8-bit code page passes although its bytes are not valid UTF-8.
    const Case cases[] = {
        {"a new DXF", ExportKind::Dxf, dir.filePath("new.dxf"), true},
        {"an old DXF", ExportKind::Dxf, oldDxf, true},
        {"notes as DXF", ExportKind::Dxf, notes, false},
        {"the project as DXF", ExportKind::Dxf, project, false},
        {"the plan", ExportKind::Dxf, plan, false},
        {"a new CSV", ExportKind::Schedule, dir.filePath("new.csv"), true},
        {"an old CSV", ExportKind::Bill, oldCsv, true},
        {"an empty file", ExportKind::Bill, empty, true},
        {"the project as CSV", ExportKind::Schedule, project, false},
        {"another project", ExportKind::Schedule, otherProject, false},
        {"a PDF", ExportKind::Bill, pdf, false},
        {"a picture", ExportKind::Schedule, binary, false},
        {"a picture without NUL", ExportKind::Schedule, bareBinary, false},
        {"a CSV in an 8-bit code page", ExportKind::Seats, latin1Csv, true},
        {"a drawing", ExportKind::Schedule, oldDxf, false},
        {"a folder", ExportKind::Schedule, dir.path(), false},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(CheckExportTarget(c.kind, c.target, project, &error, plan), c.allowed) << c.label;
        EXPECT_EQ(error.isEmpty(), c.allowed) << c.label << ": " << error.toStdString();
    }
}

TEST(ExportMode, WritesEachKindAndRefusesWithOneSentence)
{
    QTemporaryDir dir;
    QString text;
    RoomState room = CabledHall();
    const QString project = dir.filePath("hall.ini");
    ASSERT_TRUE(WriteProjectFile(project, room));
    const QByteArray projectBytes = ReadTestFile(project);
    struct Case {
        ExportKind kind;
        const char *name;
        const char *starts;
    };
    const Case cases[] = {{ExportKind::Dxf, "hall.dxf", "999\n"},
                          {ExportKind::Schedule, "hall.csv", "Number,Model,"},
                          {ExportKind::Bill, "bill.csv", "Item,Quantity,Unit\r\n"}};
    for (const Case &c : cases) {
        QString messages;
        QTextStream err(&messages);
        const QString out = dir.filePath(c.name);
        EXPECT_EQ(RunExportMode(c.kind, project, out, std::nullopt, err), 0) << messages.toStdString();
        EXPECT_TRUE(ReadTestFile(out).startsWith(c.starts)) << c.name;
        // Never over the project itself.
        messages.clear();
        EXPECT_EQ(RunExportMode(c.kind, project, project, std::nullopt, err), 1);
        err.flush();
        EXPECT_TRUE(messages.startsWith("roomspan: cannot write")) << messages.toStdString();
        EXPECT_EQ(messages.count(u'\n'), 1);
        EXPECT_EQ(ReadTestFile(project), projectBytes);
    }
    QString messages;
    QTextStream err(&messages);
    EXPECT_EQ(RunExportMode(ExportKind::Bill, dir.filePath("missing.ini"), dir.filePath("b.csv"), std::nullopt, err),
              1);
    EXPECT_EQ(RunExportMode(ExportKind::Bill, project, dir.filePath("b.csv"), QStringLiteral("x"), err), 1);
    err.flush();
    EXPECT_EQ(messages.count(u'\n'), 2) << messages.toStdString();
    // Neither refusal leaves a file behind, not even an empty one.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("b.csv")));
}

// ---- the report's bill -------------------------------------------------------

TEST(PlanReportBill, FollowsTheScheduleWithTheSameFigures)
{
    const RoomState room = CabledHall();
    PlanReportInfo info;
    info.Page = QPageSize::A4;
    info.SparePercent = 12.5;
    std::vector<PlanReportText> texts;
    QString error;
    const QByteArray pdf = RenderPlanReport(room, info, &error, &texts);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    const std::vector<BillLine> lines = BillLines(ComputeBillOfMaterials(room, 12.5));
    // billTop starts at -1, above the page, so a heading that is missing fails the comparison
    // below.
    double scheduleBottom = 0, billTop = -1;
    for (const PlanReportText &t : texts) {
        // Matches radiator 3's row, the last of the schedule; the bill's own item reads "Radiator
        // Type 2" and is not equal to this text.
        if (t.Page == 2 && t.Text == QLatin1String("Type 2"))
            scheduleBottom = std::max(scheduleBottom, t.Box.bottom());
        if (t.Page == 2 && t.Text == QLatin1String("Bill of materials"))
            billTop = t.Box.top();
    }
    EXPECT_GT(billTop, scheduleBottom);
    for (const BillLine &line : lines) {
        // Each item on page 2 with its quantity on the same line.
        const auto item = std::find_if(texts.begin(), texts.end(),
                                       [&](const PlanReportText &t) { return t.Page == 2 && t.Text == line.Item; });
        ASSERT_NE(item, texts.end()) << line.Item.toStdString();
        // Texts on one line have the same vertical centre to within 1, whatever their columns; the
        // same number elsewhere on the page does not count.
        const bool quantity = std::any_of(texts.begin(), texts.end(), [&](const PlanReportText &t) {
            return t.Page == 2 && t.Text == line.Quantity && std::fabs(t.Box.center().y() - item->Box.center().y()) < 1;
        });
        EXPECT_TRUE(quantity) << line.Item.toStdString();
    }
}

TEST(PlanReportBill, TakesAPageOfItsOwnOnlyWhereTheLastIsFull)
{
    const int per = ReportGeometry(QPageSize::A4).RowsPerPage;
    const auto room = [](int radiators) {
        RoomState r;
        for (int i = 0; i < radiators; ++i)
            r.RadiatorList.push_back(MakeDefaultRadiator(double(i % 30)));
        return r;
    };
    // Counted for a single radiator and used for the larger rooms too, which holds while the
    // default radiators share one model.
    const std::size_t lines = BillLines(ComputeBillOfMaterials(room(1))).size();
    struct Case {
        int radiators;
        int pages;
    };
    // Besides its lines the bill needs 3 rows, so it fits under the schedule for up to per - lines
    // - 3 radiators. With 40 rows a page and 5 lines that would be 32, and 33 push the bill to
    // page 3. A full page of per sends it there as well; with per + 1 the schedule itself runs on
    // to page 3, and the bill still fits below it. Without radiators there is one page and no
    // bill.
    const Case cases[] = {{0, 1}, {1, 2}, {per - int(lines) - 3, 2}, {per - int(lines) - 2, 3}, {per, 3}, {per + 1, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radiators);
        EXPECT_EQ(PlanReportPages(std::size_t(c.radiators), QPageSize::A4, false, c.radiators ? lines : 0), c.pages);
        PlanReportInfo info;
        info.Page = QPageSize::A4;
        std::vector<PlanReportText> texts;
        const QByteArray pdf = RenderPlanReport(room(c.radiators), info, nullptr, &texts);
        // Counts the page objects in the PDF's bytes; the (?!s) leaves out the /Pages node that
        // holds them. Latin-1 turns every byte into one character, so the binary parts cannot
        // upset the conversion.
        const int pdfPages =
            int(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
        EXPECT_EQ(pdfPages, c.pages);
        int billPage = 0;
        for (const PlanReportText &t : texts)
            if (t.Text == QLatin1String("Bill of materials"))
                billPage = t.Page;
        EXPECT_EQ(billPage, c.radiators ? c.pages : 0);
    }
}

} // namespace
