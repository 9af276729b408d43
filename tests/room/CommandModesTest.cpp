#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <numbers>

#include "room/CommandModes.h"

namespace {

class CommandModes : public ::testing::Test
{
protected:
    QString Write(const QString &name, const QByteArray &content) { return WriteTestFile(dir, name, content); }

    int Coverage(const QString &file)
    {
        outText.clear();
        errText.clear();
        QTextStream out(&outText), err(&errText);
        return RunCoverageMode(file, out, err);
    }

    QTemporaryDir dir;
    QString outText, errText;
};

// A 40 x 30 m room with one radiator pointing straight down from 6 m at its
// centre: a circle of radius 8 * sqrt(1 - 0.7²) for 4 channels.
const QByteArray OneCircle = "[Room]\nRoomLength=40\nRoomWidth=30\nChannels=4\nRadiatorCnt=1\n"
                             "[Radiators]\nRType1=1\nRHeight1=6\nPosX1=20\nPosY1=15\nAlpha1=0\nBeta1=90\n";

} // namespace

TEST_F(CommandModes, CoveragePrintsOneLineWithTwoDecimals)
{
    const double percent = 100 * std::numbers::pi * 64 * (1 - 0.49) / 1200;
    struct Case {
        const char *label;
        QByteArray content;
        QString line;
    };
    const Case cases[] = {
        {"OneCircle", OneCircle,
         QStringLiteral("Covered: %1 % of 1200.00 m\u00b2\n").arg(QString::number(percent, 'f', 2))},
        {"NoRadiators", "[Room]\nRoomLength=12.5\nRoomWidth=8\nRadiatorCnt=0\n",
         QStringLiteral("Covered: 0.00 % of 100.00 m\u00b2\n")},
        {"WholeRoom", "[Room]\nRoomLength=4\nRoomWidth=4\nRadiatorCnt=1\n[Radiators]\nRHeight1=6\nPosX1=2\nPosY1=2\n"
                      "Alpha1=0\nBeta1=90\n",
         QStringLiteral("Covered: 100.00 % of 16.00 m\u00b2\n")},
    };
    // The separator is '.' whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case &c : cases) {
        EXPECT_EQ(Coverage(Write(QStringLiteral("%1.Ini").arg(c.label), c.content)), 0) << c.label;
        EXPECT_EQ(outText, c.line) << c.label;
        EXPECT_TRUE(errText.isEmpty()) << c.label;
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(CommandModes, UnreadableProjectIsAnErrorOnTheErrorStream)
{
    const QString notAProject = Write("notes.txt", "shopping list\n");
    for (const QString &file : {dir.filePath("missing.Ini"), dir.path(), notAProject}) {
        EXPECT_EQ(Coverage(file), 1) << file.toStdString();
        EXPECT_TRUE(outText.isEmpty());
        EXPECT_TRUE(errText.contains(file)) << errText.toStdString();
    }
}

TEST_F(CommandModes, ReportWritesThePdf)
{
    const QString project = Write("hall.Ini", OneCircle);
    QTextStream err(&errText);
    const QString pdf = dir.filePath("hall.pdf");
    EXPECT_EQ(RunReportMode(project, pdf, err), 0);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    EXPECT_TRUE(errText.isEmpty());

    EXPECT_EQ(RunReportMode(dir.filePath("missing.Ini"), dir.filePath("other.pdf"), err), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("other.pdf")));
    EXPECT_EQ(RunReportMode(project, dir.filePath("no/folder/x.pdf"), err), 1);
    EXPECT_TRUE(errText.contains("no/folder/x.pdf"));
}
