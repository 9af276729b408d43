/*
 * Builds rooms, renders each into a plan PDF and checks the result in two ways. The raw bytes show
 * page count, paper size and pictures, while the list of texts the renderer hands back, each with
 * its page, box and font, shows what is printed and where. The room makers supply the input, Info
 * the title block, and Render joins the two and returns bytes and texts together. Page 1 is the
 * plan, and the radiator schedule follows it. Expected page counts come from the report's own
 * geometry, so most tests hold for whatever number of rows fits a page.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <numbers>

#include "cabling/BestSettings.h"
#include "room/CablingInput.h"
#include "room/PlanReport.h"
#include "testing/FailingDisk.h"

namespace {

// Radiators hold their angles in radians and the schedule prints degrees, so -45 * Deg comes out
// as "-45.0".
constexpr double Deg = std::numbers::pi / 180;

// X runs through 0 to 39 and Y through 0 to 29, so positions repeat after 120 radiators: number
// 121 lies exactly on number 1. A room of 300 therefore has radiators on top of each other, which
// the crowd cases need.
RoomState RoomWith(std::size_t radiators)
{
    RoomState room;
    for (std::size_t i = 0; i < radiators; ++i) {
        auto r = MakeDefaultRadiator(double(i % 30));
        r->PosX = double(i % 40);
        room.RadiatorList.push_back(std::move(r));
    }
    // The room's measures and channels stay at RoomState's defaults, so a test that depends on
    // them has to set them itself.
    return room;
}

// The hall the report was tried on: 50 x 35 m, 16 radiators on the walls, 32 channels.
RoomState Hall()
{
    RoomState room;
    room.RoomLength = 50;
    room.RoomWidth = 35;
    room.RoomHeight = 8;
    room.Channels = 32;
    // x runs from 4 to 4 + 5 * 8.4 = 46, inside the 50 m length. Each turn adds one radiator on
    // the lower wall and one on the upper, so these twelve alternate in the schedule.
    for (int k = 0; k < 6; ++k) {
        const double x = 4 + k * 8.4;
        // The values are model type, height, X, Y, horizontal angle and vertical angle, in that
        // order. The horizontal angle turns each radiator into the room: 90 degrees from the wall
        // at Y 0, -90 from the wall at Y 35.
        room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 6, x, 0, 90 * Deg, 45 * Deg}));
        room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 6, x, 35, -90 * Deg, 45 * Deg}));
    }
    // Two more on each end wall bring the hall to 16, a number the legend and cabling tests count
    // on.
    for (const double y : {10.0, 25.0}) {
        room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 6, 0, y, 0, 45 * Deg}));
        room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 6, 50, y, 180 * Deg, 45 * Deg}));
    }
    return room;
}

// The hall cabled from the middle of its lower wall: radiator 1 on a very
// long cable, so that the short ones need settings beyond the switch;
// radiator 2's length typed, the others estimated.
RoomState CabledHall()
{
    RoomState room = Hall();
    CablingPlan plan;
    plan.TransmitterX = 25;
    plan.TransmitterY = 0;
    // The plan matches radiators by index, so it needs one entry for each. The 14 entries whose
    // length is not set below are printed as estimated.
    plan.Radiators.resize(room.RadiatorList.size());
    plan.Radiators[0].CableLength = 600;
    plan.Radiators[1].CableLength = 30;
    room.Cabling = plan;
    return room;
}

// A room 2,000 m long with radiators along both walls.
RoomState LongRoom()
{
    RoomState room;
    room.RoomLength = 2000;
    room.RoomWidth = 60;
    room.Channels = 8;
    // The last pair stands at 40 + 23 * 83 = 1949 m, still inside the room; the loop makes 48
    // radiators in all.
    for (int k = 0; k < 24; ++k) {
        room.RadiatorList.push_back(
            std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 8, 40 + k * 83.0, 0, 90 * Deg, 30 * Deg}));
        room.RadiatorList.push_back(
            std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 8, 40 + k * 83.0, 60, -90 * Deg, 30 * Deg}));
    }
    return room;
}

// Numbers as wide as the schedule must print whole, and values no room has.
RoomState WideNumbers()
{
    RoomState room;
    room.RoomLength = 99999.99;
    room.RoomWidth = 1250;
    // The first three rows test column width with the longest ordinary numbers, including negative
    // ones. The last two hold an overflow-sized height, NaN, infinity, an absurd angle and a large
    // negative model type, which must still print inside their boxes.
    const TRadiatorInfo radiators[] = {
        {1, 99999.99, 99999.99, 99999.99, -179.9 * Deg, 89.9 * Deg},
        {1, 1250, 1250, 1250, 0, 30 * Deg},
        {0, -99999.99, -99999.99, -99999.99, 0, 0},
        {2, 1e308, NAN, -INFINITY, 1e300, 0},
        {-2147483647, 6, 10, 10, 0, 0},
    };
    for (const TRadiatorInfo &r : radiators)
        room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(r));
    return room;
}

PlanReportInfo Info(QPageSize::PageSizeId page = QPageSize::A4)
{
    PlanReportInfo info;
    info.Fields = {QStringLiteral("Conference hall refit"), QStringLiteral("Messe Nord, Hall 3"),
                   QStringLiteral("A. Installer"), QStringLiteral("B")};
    // The folder and the odd spelling of the suffix matter: the title block must show "hall.Ini"
    // without its path, and "hall" where the file stands in for the project's name.
    info.ProjectFile = QStringLiteral("/some/where/hall.Ini");
    // A fixed day keeps the printed date the same on every run.
    info.Date = QDate(2026, 12, 15);
    info.Page = page;
    return info;
}

// A file that can't be opened gives empty bytes, so a missing report fails the caller's check for
// "%PDF" or its comparison instead of stopping here.
QByteArray Read(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Page objects of a PDF (not the /Pages tree).
int PageCount(const QByteArray &pdf)
{
    // Latin-1 turns each byte into one character, so the binary streams in the PDF pass through
    // without conversion errors. The count relies on the page dictionaries standing in the file as
    // plain text.
    return int(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

// Looks for the dictionary entry that marks an embedded picture; vector paths and text have none.
bool HasImage(const QByteArray &pdf)
{
    return QString::fromLatin1(pdf).contains(QRegularExpression(QStringLiteral("/Subtype\\s*/Image")));
}

// One report as both the file's bytes and the texts drawn into it. Checks on wording and layout
// use Texts, so they needn't decode the PDF's streams.
struct Rendered {
    QByteArray Pdf;
    std::vector<PlanReportText> Texts;
};

// A failed render is recorded with the renderer's message but doesn't end the test, because a
// fatal gtest assertion can't be used in a function that returns a value. Callers that go on to
// need content must assert it themselves.
Rendered Render(const RoomState &room, const PlanReportInfo &info = Info())
{
    Rendered r;
    QString error;
    r.Pdf = RenderPlanReport(room, info, &error, &r.Texts);
    EXPECT_FALSE(r.Pdf.isEmpty()) << error.toStdString();
    return r;
}

// Pages count from 1. The order of drawing is kept, which HasContaining needs to join wrapped
// lines.
std::vector<QString> TextsOnPage(const Rendered &r, int page)
{
    std::vector<QString> texts;
    for (const PlanReportText &t : r.Texts)
        if (t.Page == page)
            texts.push_back(t.Text);
    return texts;
}

// Compares whole texts, so "Cable" is not satisfied by "Cable length". Use HasContaining for a
// phrase inside a sentence.
bool Has(const std::vector<QString> &texts, const QString &text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Whether the texts, read in the order written (a wrapped sentence line by
// line), hold part.
bool HasContaining(const std::vector<QString> &texts, const QString &part)
{
    // Each text is followed by one space, so a sentence broken into "listed from" and "page 2."
    // reads as one. For the same reason a part may match across two neighbouring texts.
    QString all;
    for (const QString &t : texts)
        all += t + u' ';
    return all.contains(part);
}

// Widths of text as the PDF sets it, in points.
class Measure
{
public:
    Measure()
    {
        FBuffer.open(QIODevice::WriteOnly);
        // Width and Height divide by this same 1200, so the three must change together. The fine
        // resolution keeps rounding well below the tolerances the tests allow.
        FWriter.setResolution(1200);
    }
    double Width(const QString &text, const QFont &font)
    {
        // The metrics count in dots of 1/1200 inch, and a point is 1/72 inch: 600 dots give 600 *
        // 72 / 1200 = 36 points.
        return QFontMetricsF(font, &FWriter).horizontalAdvance(text) * 72 / 1200;
    }
    double Height(const QFont &font) { return QFontMetricsF(font, &FWriter).height() * 72 / 1200; }

private:
    // Declared before the writer, which is built with a pointer to it. Members are destroyed in
    // reverse order, so the buffer also outlives the writer.
    QBuffer FBuffer;
    QPdfWriter FWriter{&FBuffer};
};

} // namespace

// Pins the exact wording of the schedule's cells, apart from any layout: two decimals for lengths,
// one for angles, and fallbacks for values that have no ordinary form.
TEST(PlanReport, RowsGiveEveryRadiatorInSetupsOrderWithAPoint)
{
    RoomState room;
    room.RadiatorList.push_back(MakeDefaultRadiator(10));
    room.RadiatorList.push_back(
        std::make_unique<TRadiatorInfo>(TRadiatorInfo{2, 7.25, 12.5, 3.125, -45 * Deg, 90 * Deg}));
    room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{9, NAN, 0, 0, 0, 0}));
    room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 1250, 99999.99, -99999.99, 0, 0}));
    room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{1, 1e308, 0, 0, 0, 0}));

    // With German as the default, a number formatted through the default locale would read "7,25".
    // The rows must keep the decimal point, and the default goes back to C before any assertion
    // can leave the test.
    QLocale::setDefault(QLocale(QLocale::German));
    const std::vector<PlanReportRow> rows = PlanReportRows(room);
    QLocale::setDefault(QLocale::c());
    // Must be fatal, since the loop below indexes expected by the number of rows returned.
    ASSERT_EQ(rows.size(), 5u);
    struct Expected {
        int number;
        const char *model, *height, *x, *y, *vertical, *horizontal;
    };
    // 3.125 rounds to "3.13", an unknown type prints its number, and a NaN height becomes "-".
    // 99999.99 is still written in full, while 1e308 switches to exponent form instead of printing
    // hundreds of digits.
    const Expected expected[] = {
        {1, "Orvane QB25", "6.00", "0.00", "10.00", "30.0", "0.0"},
        {2, "Type 2", "7.25", "12.50", "3.13", "90.0", "-45.0"},
        {3, "Type 9 (no model)", "-", "0.00", "0.00", "0.0", "0.0"},
        {4, "Orvane QB25", "1250.00", "99999.99", "-99999.99", "0.0", "0.0"},
        {5, "Orvane QB25", "1e+308", "0.00", "0.00", "0.0", "0.0"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const Expected &e = expected[i];
        EXPECT_EQ(rows[i].Number, e.number);
        EXPECT_EQ(rows[i].Model, e.model);
        EXPECT_EQ(rows[i].Height, e.height);
        EXPECT_EQ(rows[i].X, e.x);
        EXPECT_EQ(rows[i].Y, e.y);
        EXPECT_EQ(rows[i].Vertical, e.vertical);
        EXPECT_EQ(rows[i].Horizontal, e.horizontal);
    }
}

TEST(PlanReport, PaperFollowsTheLocalesMeasure)
{
    EXPECT_EQ(ReportPageSize(QLocale(QLocale::English, QLocale::UnitedStates)), QPageSize::Letter);
    // QLocale gives the United Kingdom an imperial system of its own, so choosing Letter for
    // everything that isn't metric would fail here.
    EXPECT_EQ(ReportPageSize(QLocale(QLocale::English, QLocale::UnitedKingdom)), QPageSize::A4);
    EXPECT_EQ(ReportPageSize(QLocale(QLocale::German, QLocale::Germany)), QPageSize::A4);
    EXPECT_EQ(ReportPageSize(QLocale::c()), QPageSize::A4);
}

// At least 45 rows a page on either paper, so 10,000 radiators take at most
// 230 pages; the plot page comes first, then full pages.
TEST(PlanReport, ScheduleFillsPagesOfAtLeast45Rows)
{
    for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::Letter}) {
        SCOPED_TRACE(QPageSize(paper).name().toStdString());
        const int per = ReportGeometry(paper).RowsPerPage;
        EXPECT_GE(per, 45);
        // The count is one plot page plus the rows divided by per, rounded up. With per at 50, 50
        // radiators need 2 pages, 51 need 3 and 500 need 11; no radiators leave the plot page
        // alone.
        const std::pair<std::size_t, int> cases[] = {
            {0, 1}, {1, 2}, {std::size_t(per), 2}, {std::size_t(per + 1), 3}, {std::size_t(10 * per), 11},
        };
        for (const auto &[radiators, pages] : cases)
            EXPECT_EQ(PlanReportPages(radiators, paper), pages) << radiators << " radiators";
        // At the minimum of 45 rows, 10,000 radiators need 223 schedule pages and the plot page,
        // 224 in all.
        EXPECT_LE(PlanReportPages(10000, paper), 230);
    }
    // The rows fit the page below the heading and the table's heads.
    const PlanReportGeometry g = ReportGeometry(QPageSize::A4);
    EXPECT_EQ(g.Page, QSizeF(842, 595));
    // The margin counts twice, for the top and the bottom of the page.
    EXPECT_LE(2 * g.Margin + g.HeadingHeight + g.TableHeadHeight + g.RowsPerPage * g.RowPitch, g.Page.height());
}

TEST(PlanReport, WritesALandscapePdfOfThePagesTheScheduleNeeds)
{
    QTemporaryDir dir;
    const int per = ReportGeometry(QPageSize::A4).RowsPerPage;
    struct Case {
        std::size_t radiators;
        QPageSize::PageSizeId paper;
        const char *mediaBox;
    };
    const Case cases[] = {
        {0, QPageSize::A4, "842 595"},
        {5, QPageSize::A4, "842 595"},
        {std::size_t(per) + 1, QPageSize::A4, "842 595"},
        {5, QPageSize::Letter, "792 612"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radiators);
        SCOPED_TRACE(c.mediaBox);
        // The name holds only the count, so the Letter case writes over the A4 file with 5
        // radiators. That case therefore also shows that an existing report is replaced.
        const QString file = dir.filePath(QStringLiteral("plan%1.pdf").arg(c.radiators));
        QString error;
        ASSERT_TRUE(WritePlanReport(file, RoomWith(c.radiators), Info(c.paper), &error)) << error.toStdString();
        const QByteArray pdf = Read(file);
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        EXPECT_EQ(PageCount(pdf), PlanReportPages(c.radiators, c.paper));
        const QStringList box = QString::fromLatin1(c.mediaBox).split(u' ');
        // Accepts the size as "842" or "842.000", but not with any other fraction. The width comes
        // first, which makes the page landscape.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("/MediaBox \\[0 0 %1(\\.0+)? %2(\\.0+)?\\]").arg(box[0], box[1]))
                        .match(QString::fromLatin1(pdf))
                        .hasMatch());
        // Paths and text only: no picture without a floor plan.
        EXPECT_FALSE(HasImage(pdf));
    }
}

// The rules every text of the report keeps, on the three rooms it was tried
// on and on numbers no room has: nothing below 7 pt, nothing wider than its
// box, nothing off the page, no two texts over each other.
TEST(PlanReport, EveryTextIsReadableWholeAndOnThePage)
{
    struct Case {
        const char *label;
        RoomState room;
        QPageSize::PageSizeId paper;
    };
    Case cases[] = {
        {"hall", Hall(), QPageSize::A4},         {"hall on Letter", Hall(), QPageSize::Letter},
        {"2000 m", LongRoom(), QPageSize::A4},   {"wide numbers", WideNumbers(), QPageSize::A4},
        {"crowd", RoomWith(300), QPageSize::A4}, {"cabled hall", CabledHall(), QPageSize::A4},
    };
    Measure measure;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const Rendered r = Render(c.room, Info(c.paper));
        const QSizeF page = ReportGeometry(c.paper).Page;
        // Without any texts the checks below would all pass without testing anything.
        ASSERT_FALSE(r.Texts.empty());
        // Only texts on the same page can collide. The pointers stay valid because r is const and
        // lives until the end of this turn.
        std::map<int, std::vector<const PlanReportText *>> byPage;
        for (const PlanReportText &t : r.Texts) {
            SCOPED_TRACE(t.Text.toStdString());
            EXPECT_GE(t.Font.pointSizeF(), 7.0);
            // U+2026 is the ellipsis that shortened text ends in; a report has to wrap or shrink
            // text, not drop part of it.
            EXPECT_FALSE(t.Text.contains(QChar(0x2026))) << "cut short";
            // The small allowance takes up rounding between this measurement and the renderer's.
            EXPECT_LE(measure.Width(t.Text, t.Font), t.Box.width() + 0.01);
            EXPECT_LE(measure.Height(t.Font), t.Box.height() + 0.01);
            EXPECT_TRUE(QRectF(QPointF(0, 0), page).contains(t.Box));
            byPage[t.Page].push_back(&t);
        }
        for (const auto &[number, texts] : byPage)
            for (std::size_t i = 0; i < texts.size(); ++i)
                for (std::size_t j = i + 1; j < texts.size(); ++j) {
                    // Boxes may share an edge, not ink.
                    const QRectF a = texts[i]->Box.adjusted(0.05, 0.05, -0.05, -0.05);
                    EXPECT_FALSE(a.intersects(texts[j]->Box))
                        << "page " << number << ": \"" << texts[i]->Text.toStdString() << "\" and \""
                        << texts[j]->Text.toStdString() << "\"";
                }
    }
}

TEST(PlanReport, TitleBlockNamesTheProjectAndItsState)
{
    // The hall's 16 rows fit one schedule page, hence "1 of 2" below.
    const RoomState room = Hall();
    PlanReportInfo info = Info();
    std::vector<QString> first = TextsOnPage(Render(room, info), 1);
    for (const char *text : {"Conference hall refit", "Messe Nord, Hall 3", "A. Installer", "B", "2026-12-15",
                             "hall.Ini", "1 of 2", "Project", "Site", "Planner", "Revision", "Date", "File"})
        EXPECT_TRUE(HasContaining(first, QString::fromUtf8(text))) << text;
    EXPECT_FALSE(HasContaining(first, QStringLiteral("unsaved")));

    // The changes to info add up: the report stays unsaved through the rest of the test, also when
    // the fields and then the file name are emptied.
    info.Unsaved = true;
    first = TextsOnPage(Render(room, info), 1);
    EXPECT_TRUE(HasContaining(first, QStringLiteral("hall.Ini \u2014 unsaved changes")));

    // Without fields the file names the project; without a file, the room is unsaved.
    info.Fields = {};
    first = TextsOnPage(Render(room, info), 1);
    // Has asks for a text that is exactly "hall", so the file name "hall.Ini" elsewhere in the
    // block can't satisfy it.
    EXPECT_TRUE(Has(first, QStringLiteral("hall")));
    info.ProjectFile.clear();
    first = TextsOnPage(Render(room, info), 1);
    EXPECT_TRUE(Has(first, QStringLiteral("Unsaved room")));
    EXPECT_TRUE(HasContaining(first, QStringLiteral("not saved")));
}

TEST(PlanReport, LegendExplainsScaleTintChannelsAndTheFigure)
{
    // The scale and the percentage belong to this hall: at 1 : 250 its 50 m take 200 mm of A4's
    // 297. Changing Hall() or the way coverage is computed means working out both again.
    const std::vector<QString> first = TextsOnPage(Render(Hall()), 1);
    for (const char *text :
         {"Scale 1 : 250", "floor no footprint reaches at 32 channels", "Covered: 27.88 % of",
          "Coverage is the share of the room's floor area", "Channels: 32", "10 m", "above the receiver plane"})
        EXPECT_TRUE(HasContaining(first, QString::fromUtf8(text))) << text;
    EXPECT_FALSE(HasContaining(first, QStringLiteral("left out")));
    // A crowd says that some of its numbers had no room.
    EXPECT_TRUE(HasContaining(TextsOnPage(Render(RoomWith(300)), 1), QStringLiteral("numbers left out")));
}

// The plan's legend names the page the schedule starts on, which the
// reception page pushes back, and no page at all for a room without radiators.
TEST(PlanReport, LegendPointsToThePageTheScheduleStartsOn)
{
    struct Case {
        const char *Name;
        // A plain function pointer, which lambdas without captures convert to. Each case thus
        // builds a fresh room when its turn comes.
        RoomState (*Make)();
        bool Reception;
        const char *Count;
    };
    const Case cases[] = {
        {"bare room", [] { return RoomWith(0); }, false, "0 radiators"},
        {"bare room with reception", [] { return RoomWith(0); }, true, "0 radiators"},
        {"hall", Hall, false, "16 radiators"},
        {"hall with reception", Hall, true, "16 radiators"},
        {"cabled hall with reception", CabledHall, true, "16 radiators"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PlanReportInfo info = Info();
        info.Reception = c.Reception;
        const Rendered r = Render(c.Make(), info);
        // Stays 0 if no schedule is found; otherwise it ends as the lowest page with such a
        // heading, whatever order the texts come in.
        int schedulePage = 0;
        for (const PlanReportText &t : r.Texts)
            if (t.Text.startsWith(QStringLiteral("Radiator schedule")) && (!schedulePage || t.Page < schedulePage))
                schedulePage = t.Page;
        const std::vector<QString> first = TextsOnPage(r, 1);
        EXPECT_TRUE(HasContaining(first, QString::fromLatin1(c.Count)));
        if (schedulePage) {
            EXPECT_GT(schedulePage, 1);
            // The page is read from the report itself, so the legend is checked against where the
            // schedule really landed.
            EXPECT_TRUE(HasContaining(first, QStringLiteral("listed from page %1.").arg(schedulePage)));
        } else {
            EXPECT_FALSE(HasContaining(first, QStringLiteral("listed from page")));
        }
        // Without this, a hall whose schedule went missing would pass through the else branch
        // above.
        EXPECT_EQ(schedulePage == 0, QString::fromLatin1(c.Count).startsWith(u'0'));
    }
}

// The schedule: heads on every page, Setup's column order, rows in order and
// whole, pages full but the last.
TEST(PlanReport, ScheduleRepeatsItsHeadsAndPrintsEveryNumberWhole)
{
    const int per = ReportGeometry(QPageSize::A4).RowsPerPage;
    // Fills two schedule pages and puts 3 rows on a third, which makes 4 pages with the plan.
    RoomState room = RoomWith(std::size_t(2 * per + 3));
    // Index per is the first row of page 3, so the wide numbers stand on a page after the first
    // schedule page.
    room.RadiatorList[std::size_t(per)]->PosX = 1250;
    room.RadiatorList[std::size_t(per) + 1]->PosY = -99999.99;
    room.RadiatorList[std::size_t(per) + 2]->RHeight = 99999.99;
    const Rendered r = Render(room);
    const std::vector<PlanReportRow> rows = PlanReportRows(room);
    ASSERT_EQ(PageCount(r.Pdf), 4);

    std::size_t row = 0;
    for (int page = 2; page <= 4; ++page) {
        SCOPED_TRACE(page);
        std::vector<const PlanReportText *> texts;
        for (const PlanReportText &t : r.Texts)
            if (t.Page == page)
                texts.push_back(&t);
        // The heads in Setup's order, left to right.
        double left = -1;
        for (const char *head :
             {"No.", "Radiator Model", "Height", "X Position", "Y Position", "Vertical angle", "Horizontal angle"}) {
            const auto found =
                std::find_if(texts.begin(), texts.end(), [&](const PlanReportText *t) { return t->Text == head; });
            // Fatal because found is dereferenced on the next lines.
            ASSERT_NE(found, texts.end()) << head;
            EXPECT_GT((*found)->Box.left(), left) << head;
            left = (*found)->Box.left();
        }
        const std::size_t onPage = page < 4 ? std::size_t(per) : 3;
        // row runs on across the pages while k starts again, so each page is checked against its
        // own stretch of the rows. A cell may stand anywhere on its page; its place in the row is
        // not tested.
        for (std::size_t k = 0; k < onPage; ++k, ++row) {
            for (const QString &cell : {QString::number(rows[row].Number), rows[row].Height, rows[row].X, rows[row].Y,
                                        rows[row].Vertical, rows[row].Horizontal})
                EXPECT_TRUE(
                    std::any_of(texts.begin(), texts.end(), [&](const PlanReportText *t) { return t->Text == cell; }))
                    << "row " << rows[row].Number << ": " << cell.toStdString();
        }
    }
    EXPECT_EQ(row, rows.size());
    for (const char *whole : {"1250.00", "-99999.99", "99999.99"})
        EXPECT_TRUE(std::any_of(r.Texts.begin(), r.Texts.end(), [&](const PlanReportText &t) {
            return t.Text == whole;
        })) << whole;
}

TEST(PlanReport, HostileRoomsStillMakeAReport)
{
    struct Case {
        const char *label;
        double length, width;
    };
    // These sizes would break a scale got by simple division: zero and NaN give no usable ratio,
    // 1e308 overflows once multiplied, and the thin room is two million times as long as it is
    // wide.
    const Case cases[] = {
        {"huge", 1e308, 1e308}, {"NaN", NAN, NAN},    {"zero", 0, 0},
        {"negative", -5, 10},   {"tiny", 0.01, 0.01}, {"thin", 1e6, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The radiators keep their ordinary places, so in the tiny room two of the three lie far
        // outside the floor.
        RoomState room = RoomWith(3);
        room.RoomLength = c.length;
        room.RoomWidth = c.width;
        const Rendered r = Render(room);
        EXPECT_TRUE(r.Pdf.startsWith("%PDF"));
        for (const PlanReportText &t : r.Texts)
            EXPECT_TRUE(QRectF(QPointF(0, 0), ReportGeometry(QPageSize::A4).Page).contains(t.Box))
                << t.Text.toStdString();
    }
}

// Title-block fields as a hostile project holds them: each stays in its box,
// shows no control character, and no mark in it turns the text around it.
TEST(PlanReport, HostileTitleBlockFieldsStayInTheirBoxesAndTheirDirection)
{
    struct Case {
        const char *label;
        QString value;
    };
    // One visible letter made of 100,001 characters: it takes hardly any width, so fitting by
    // width alone would let all of it through.
    const QString combining = u'a' + QString(100000, QChar(0x0301));
    // Both megabyte cases hold 1,048,576 characters, one with no place to break and one with a
    // space every eight. U+0085 and U+009B are control characters above ASCII, which a check for
    // codes below 32 would let pass.
    const Case cases[] = {
        {"a megabyte in one word", QString(1 << 20, u'W')},
        {"a megabyte of words", QStringLiteral("Planner ").repeated(1 << 17)},
        {"a flood of accents", combining},
        {"control characters", QStringLiteral("Hall\u0001\u0007\u001b[31m 3\u0085\u009b")},
        {"override", QStringLiteral("Hall \u202Efdp.exe")},
        {"embedding left open", QStringLiteral("\u202B\u05E9\u05DC\u05D5\u05DD \u2067Hall")},
    };
    Measure measure;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        PlanReportInfo info = Info();
        info.Fields = {c.value, c.value, c.value, c.value};
        const Rendered r = Render(Hall(), info);
        ASSERT_TRUE(r.Pdf.startsWith("%PDF"));
        // Counts texts that hold an isolated value. The hall has a single schedule page and so a
        // single heading; more pages would raise the number.
        int fields = 0;
        for (const PlanReportText &t : r.Texts) {
            SCOPED_TRACE(t.Text.left(80).toStdString());
            EXPECT_LE(measure.Width(t.Text, t.Font), t.Box.width() + 0.01);
            EXPECT_TRUE(QRectF(QPointF(0, 0), ReportGeometry(QPageSize::A4).Page).contains(t.Box));
            // Bounds the text handed to the PDF, since the width check says nothing about
            // characters that take no width.
            EXPECT_LE(t.Text.size(), 1100);
            // U+202A to U+202E are the embeddings and overrides, U+2066 and U+2067 isolates with a
            // forced direction. U+2068 and U+2069 are not refused here, because the report itself
            // sets them around a value.
            for (const QChar ch : t.Text) {
                EXPECT_NE(ch.category(), QChar::Other_Control) << std::hex << int(ch.unicode());
                EXPECT_FALSE((ch.unicode() >= 0x202A && ch.unicode() <= 0x202E) || ch.unicode() == 0x2066 ||
                             ch.unicode() == 0x2067)
                    << std::hex << int(ch.unicode());
            }
            // A field's value, and the project's name in a heading, set apart.
            const qsizetype open = t.Text.indexOf(QChar(0x2068));
            if (open < 0)
                continue;
            ++fields;
            // The closing mark must end the text, while words such as a heading's may stand before
            // the opening one. Exactly one of each means that a value brought none of its own.
            EXPECT_EQ(t.Text.back(), QChar(0x2069));
            EXPECT_EQ(t.Text.count(QChar(0x2068)), 1);
            EXPECT_EQ(t.Text.count(QChar(0x2069)), 1);
        }
        // Project, site, planner and revision in the block; the heading of the schedule's page.
        EXPECT_EQ(fields, 5);
    }
}

TEST(PlanReport, UnwritableFileIsAnErrorAndTheOldReportStays)
{
    QTemporaryDir dir;
    QString error;
    // The missing folders are not created on the way; the call fails and says why.
    EXPECT_FALSE(WritePlanReport(dir.filePath("no/such/folder/plan.pdf"), RoomWith(2), Info(), &error));
    EXPECT_FALSE(error.isEmpty());

    const QString file = dir.filePath("plan.pdf");
    ASSERT_TRUE(WritePlanReport(file, RoomWith(2), Info(), &error));
    // The reports below have 5 radiators instead of 2, so even a completed replacement would show
    // up as different bytes.
    const QByteArray old = Read(file);
    for (const FailingDisk::Step step :
         {FailingDisk::Step::ShortWrite, FailingDisk::Step::Sync, FailingDisk::Step::Rename}) {
        SCOPED_TRACE(FailingDisk::Name(step));
        // Lives to the end of the turn, so the file is compared while the failure is still in
        // force, and the next step starts with a disk of its own.
        FailingDisk disk(step);
        // Otherwise the message left from the step before could satisfy the check.
        error.clear();
        EXPECT_FALSE(WritePlanReport(file, RoomWith(5), Info(), &error));
        EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
        EXPECT_EQ(Read(file), old);
    }
}

TEST(PlanReport, CabledRoomAddsCablesSwitchesAndTheDelayMap)
{
    const RoomState room = CabledHall();
    const Rendered r = Render(room);
    // The cabling adds columns and legend lines but no page: plan and schedule still make 2.
    ASSERT_EQ(PlanReportPages(room.RadiatorList.size(), QPageSize::A4), 2);
    EXPECT_EQ(PageCount(r.Pdf), 2);
    const std::vector<QString> first = TextsOnPage(r, 1);
    EXPECT_TRUE(HasContaining(first, "Hatched green: floor where the radiators' signals arrive more than 50 ns apart"));
    EXPECT_TRUE(HasContaining(first, "The transmitter, at X 25.00 m, Y 0.00 m"));

    // Cables and switches close the radiators' rows, after Setup's columns.
    const std::vector<QString> schedule = TextsOnPage(r, 2);
    EXPECT_TRUE(HasContaining(schedule, "Radiator schedule"));
    for (const char *head : {"No.", "Horizontal angle", "Cable", "Cable length", "Switch", "setting"})
        EXPECT_TRUE(Has(schedule, head)) << head;
    // A missing head gives -1, which would pass as the left side of a comparison; the loop above
    // has already asked for each head compared here.
    const auto headAt = [&](const char *head) {
        for (const PlanReportText &t : r.Texts)
            if (t.Page == 2 && t.Text == QLatin1String(head))
                return t.Box.left();
        return -1.0;
    };
    EXPECT_LT(headAt("Horizontal angle"), headAt("Cable"));
    EXPECT_LT(headAt("Cable"), headAt("Cable length"));
    EXPECT_LT(headAt("Cable length"), headAt("Switch"));
    // The expected cells come from the same computation on the same plan, so this test checks that
    // the report prints the figures, not that the figures are right.
    const CablingFigures figures = ComputeCablingFigures(room, *room.Cabling, SwitchChoice::Rule);
    int beyond = 0;
    for (std::size_t n = 0; n < figures.Cables.size(); ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_TRUE(Has(schedule, QString::number(figures.Cables[n].Metres, 'f', 2)));
        // Fatal because the setting is optional and is read on the next lines.
        ASSERT_TRUE(figures.Settings[n]);
        EXPECT_TRUE(Has(schedule, QString::number(*figures.Settings[n])));
        beyond += *figures.Settings[n] > HighestSwitchSetting;
    }
    EXPECT_TRUE(Has(schedule, "600.00"));
    EXPECT_EQ(std::count(schedule.begin(), schedule.end(), QStringLiteral("typed")), 2);
    EXPECT_EQ(std::count(schedule.begin(), schedule.end(), QStringLiteral("estimated")), 14);
    // Makes sure the 600 m cable still pushes some setting past the switch; with none, the count
    // below would compare 0 with 0.
    EXPECT_GT(beyond, 0);
    EXPECT_EQ(std::count(schedule.begin(), schedule.end(), QStringLiteral("(beyond the switch)")), beyond);

    // Without cabling, the report is the one it was.
    const Rendered plain = Render(Hall());
    // The same hall without a plan must give the same number of pages and no word of cabling.
    EXPECT_EQ(PageCount(plain.Pdf), 2);
    for (const PlanReportText &t : plain.Texts) {
        EXPECT_FALSE(t.Text.contains("Cabling")) << t.Text.toStdString();
        EXPECT_FALSE(t.Text.contains("transmitter")) << t.Text.toStdString();
    }
}

TEST(PlanReport, CabledScheduleRepeatsItsHeadsOnFullPages)
{
    const int per = ReportGeometry(QPageSize::A4).RowsPerPage;
    ASSERT_GE(per, 45);
    RoomState room = RoomWith(std::size_t(2 * per + 3));
    // A plan with no length typed, so each row prints "estimated" exactly once, and counting that
    // word counts the rows.
    room.Cabling = CablingPlan{};
    room.Cabling->Radiators.resize(room.RadiatorList.size());
    const Rendered r = Render(room);
    ASSERT_EQ(PageCount(r.Pdf), 4);
    for (int page = 2; page <= 4; ++page) {
        SCOPED_TRACE(page);
        const std::vector<QString> texts = TextsOnPage(r, page);
        EXPECT_TRUE(HasContaining(texts, "Radiator schedule"));
        EXPECT_TRUE(HasContaining(texts, QStringLiteral("Page %1 of 4").arg(page)));
        EXPECT_TRUE(Has(texts, "Switch"));
        const auto rows = std::count(texts.begin(), texts.end(), QStringLiteral("estimated"));
        // Cable columns must not cost any rows: the first two schedule pages hold as many as
        // without cabling, and the last holds the 3 left over.
        EXPECT_EQ(rows, page < 4 ? per : 3);
    }
}
