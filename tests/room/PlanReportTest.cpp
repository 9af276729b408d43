#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <numbers>

#include "room/PlanReport.h"

namespace {

constexpr double Deg = std::numbers::pi / 180;

RoomState RoomWith(std::size_t radiators)
{
    RoomState room;
    for (std::size_t i = 0; i < radiators; ++i) {
        auto r = MakeDefaultRadiator(double(i % 30));
        r->PosX = double(i % 40);
        room.RadiatorList.push_back(std::move(r));
    }
    return room;
}

QByteArray Read(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Page objects of a PDF (not the /Pages tree).
int PageCount(const QByteArray &pdf)
{
    return int(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

} // namespace

TEST(PlanReport, RowsGiveEveryRadiatorInDegreesWithAPoint)
{
    RoomState room;
    room.RadiatorList.push_back(MakeDefaultRadiator(10));
    auto other = std::make_unique<TRadiatorInfo>(TRadiatorInfo{2, 7.25, 12.5, 3.125, -45 * Deg, 90 * Deg});
    room.RadiatorList.push_back(std::move(other));
    room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(TRadiatorInfo{9, NAN, 0, 0, 0, 0}));

    QLocale::setDefault(QLocale(QLocale::German));
    const std::vector<PlanReportRow> rows = PlanReportRows(room);
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(rows.size(), 3u);
    struct Expected {
        int number;
        const char *model, *height, *x, *y, *horizontal, *vertical;
    };
    const Expected expected[] = {
        {1, "Orvane QB25", "6.00", "0.00", "10.00", "0.0", "30.0"},
        {2, "Type 2", "7.25", "12.50", "3.13", "-45.0", "90.0"},
        {3, "Type 9 (no model)", "-", "0.00", "0.00", "0.0", "0.0"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const Expected &e = expected[i];
        EXPECT_EQ(rows[i].Number, e.number);
        EXPECT_EQ(rows[i].Model, e.model);
        EXPECT_EQ(rows[i].Height, e.height);
        EXPECT_EQ(rows[i].X, e.x);
        EXPECT_EQ(rows[i].Y, e.y);
        EXPECT_EQ(rows[i].Horizontal, e.horizontal);
        EXPECT_EQ(rows[i].Vertical, e.vertical);
    }
}

TEST(PlanReport, PagesGrowWithTheTable)
{
    const int first = ReportPaging.FirstPageRows, per = ReportPaging.RowsPerPage;
    const std::pair<std::size_t, int> cases[] = {
        {0, 1}, {1, 1}, {std::size_t(first), 1}, {std::size_t(first + 1), 2}, {std::size_t(first + per), 2},
        {std::size_t(first + per + 1), 3}, {std::size_t(first + 10 * per), 11},
    };
    for (const auto &[radiators, pages] : cases)
        EXPECT_EQ(PlanReportPages(radiators), pages) << radiators << " radiators";
}

TEST(PlanReport, WritesALandscapeA4PdfWithThePagesTheTableNeeds)
{
    QTemporaryDir dir;
    for (const std::size_t radiators : {std::size_t(0), std::size_t(5), std::size_t(100)}) {
        SCOPED_TRACE(radiators);
        const RoomState room = RoomWith(radiators);
        const QString file = dir.filePath(QStringLiteral("plan%1.pdf").arg(radiators));
        QString error;
        ASSERT_TRUE(WritePlanReport(file, room, QStringLiteral("/some/where/hall.Ini"), QDate(2026, 12, 15), &error))
            << error.toStdString();
        const QByteArray pdf = Read(file);
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        EXPECT_EQ(PageCount(pdf), PlanReportPages(radiators));
        // A4 landscape in points: 842 x 595.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("/MediaBox \\[0 0 842(\\.0+)? 595(\\.0+)?\\]"))
                        .match(QString::fromLatin1(pdf))
                        .hasMatch());
    }
}

TEST(PlanReport, UnwritableFileIsAnError)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(WritePlanReport(dir.filePath("no/such/folder/plan.pdf"), RoomWith(2), QString(), QDate(2026, 1, 1),
                                 &error));
    EXPECT_FALSE(error.isEmpty());
}
