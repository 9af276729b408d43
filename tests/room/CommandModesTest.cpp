/*
 * Calls the coverage, delays and report modes as plain functions and checks what a caller would
 * see: the status, the text on each stream and the files left behind. Project files are written
 * into a temporary folder, a mode runs on one of them, and the captured strings are compared.
 * Success is status 0 with nothing on the error stream; a refusal is status 1 with a message
 * there. The captured strings live in the fixture: the coverage helper empties them before each
 * run, while tests that call the report mode directly let them accumulate or clear them by hand.
 */
#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <numbers>

#include <sys/stat.h>

#include "room/CommandModes.h"
#include "room/DelaysMode.h"

namespace {

class CommandModes : public ::testing::Test
{
protected:
    QString Write(const QString &name, const QByteArray &content) { return WriteTestFile(dir, name, content); }

    // Empties both strings first, so a check after the call sees the output of this run alone,
    // even inside a loop.
    int Coverage(const QString &file)
    {
        outText.clear();
        errText.clear();
        QTextStream out(&outText), err(&errText);
        return RunCoverageMode(file, out, err);
    }

    // gtest builds a new fixture for each test, so files of the same name in different tests never
    // meet.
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
    // The exact circle area as a share of the floor: the squared radius is 64 * 0.51 = 32.64, the
    // area about 102.54 m², and over 1200 m² that gives 8.55 %. The computed coverage has to agree
    // to both printed decimals.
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
        {"WholeRoom",
         "[Room]\nRoomLength=4\nRoomWidth=4\nRadiatorCnt=1\n[Radiators]\nRHeight1=6\nPosX1=2\nPosY1=2\n"
         "Alpha1=0\nBeta1=90\n",
         QStringLiteral("Covered: 100.00 % of 16.00 m\u00b2\n")},
    };
    // The separator is '.' whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case &c : cases) {
        // These checks are EXPECT, not ASSERT, so a failing case still lets the loop finish and
        // the locale be put back.
        EXPECT_EQ(Coverage(Write(QStringLiteral("%1.Ini").arg(c.label), c.content)), 0) << c.label;
        EXPECT_EQ(outText, c.line) << c.label;
        EXPECT_TRUE(errText.isEmpty()) << c.label;
    }
    // The default locale belongs to the whole process; left German, it would leak into tests that
    // run later.
    QLocale::setDefault(QLocale::c());
}

TEST_F(CommandModes, UnreadableProjectIsAnErrorOnTheErrorStream)
{
    const QString notAProject = Write("notes.txt", "shopping list\n");
    // Three different causes: no such file, a folder, and a readable file whose content is not a
    // project.
    for (const QString &file : {dir.filePath("missing.Ini"), dir.path(), notAProject}) {
        EXPECT_EQ(Coverage(file), 1) << file.toStdString();
        EXPECT_TRUE(outText.isEmpty());
        EXPECT_TRUE(errText.contains(file)) << errText.toStdString();
    }
}

// Every mode that reads a project tells why it could not in the same words.
TEST_F(CommandModes, ModesRefuseAProjectInTheSameSentence)
{
    const struct {
        const char *name;
        QString file;
    } cases[] = {
        {"Missing", dir.filePath("missing.Ini")},
        {"Folder", dir.path()},
        {"NotAProject", Write("notes.txt", "shopping list\n")},
        {"TooManyRadiators", Write("huge.Ini", "[Room]\nRadiatorCnt=10001\n[Cabling]\nDelayPerMeter=5\n")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Coverage(c.file), 1) << c.name;
        const QString coverage = errText;
        QString delays;
        // The delays text gets a string of its own, so it can be compared whole with the coverage
        // text.
        QTextStream out(&outText), err(&delays);
        EXPECT_EQ(RunDelaysMode(c.file, false, out, err), 1) << c.name;
        EXPECT_TRUE(coverage.startsWith(QStringLiteral("roomspan: "))) << c.name;
        EXPECT_EQ(coverage.count(QLatin1Char('\n')), 1) << c.name;
        EXPECT_EQ(delays, coverage) << c.name;
    }
}

TEST_F(CommandModes, CoverageOfARoomWhoseAreaOverflowsIsRefused)
{
    // The area must be finite, not just the sides: 1e308 * 30 and 1e200 * 1e200 both exceed the
    // largest double, about 1.8e308, although each factor fits.
    for (const char *size :
         {"RoomLength=1e308\nRoomWidth=30", "RoomLength=INF\nRoomWidth=30", "RoomLength=1e200\nRoomWidth=1e200"}) {
        SCOPED_TRACE(size);
        const QString file = Write("huge.Ini", QByteArray("[Room]\n") + size + "\nRadiatorCnt=0\n");
        EXPECT_EQ(Coverage(file), 1);
        EXPECT_TRUE(outText.isEmpty()) << outText.toStdString();
        EXPECT_TRUE(errText.contains(QStringLiteral("cannot be computed"))) << errText.toStdString();
        EXPECT_TRUE(errText.contains(file)) << errText.toStdString();
        EXPECT_EQ(errText.count(QLatin1Char('\n')), 1);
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

    // The error string was checked for emptiness above because the failing calls from here on
    // append to it.
    EXPECT_EQ(RunReportMode(dir.filePath("missing.Ini"), dir.filePath("other.pdf"), err), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("other.pdf")));
    EXPECT_EQ(RunReportMode(project, dir.filePath("no/folder/x.pdf"), err), 1);
    EXPECT_TRUE(errText.contains("no/folder/x.pdf"));
}

// What a report may never write over, each refused at once with one line and
// status 1, the target as it was.
TEST_F(CommandModes, ReportRefusesTargetsItMustNotReplace)
{
    const QString project = Write("hall.Ini", OneCircle);
    const QString notes = Write("notes.txt", "my notes\n");
    ASSERT_TRUE(QFile::link(notes, dir.filePath("link.pdf")));
    ASSERT_TRUE(QFile::link(project, dir.filePath("project-link.pdf")));
    const QByteArray fifo = QFile::encodeName(dir.filePath("out.fifo"));
    // Opening a FIFO for writing alone blocks until a reader appears, so a mode that simply opened
    // its target would hang here.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);

    struct Case {
        const char *label;
        QString target;
        const char *says;
    };
    // The project is no PDF either, so its own message has to win over "not a PDF". The link to
    // the notes ends in .pdf, which shows that the content decides and not the name.
    const Case cases[] = {
        {"its own project", project, "the project itself"},
        {"its project through a link", dir.filePath("project-link.pdf"), "the project itself"},
        {"a link to notes", dir.filePath("link.pdf"), "not a PDF"},
        {"a FIFO", dir.filePath("out.fifo"), "Not a regular file"},
        {"a full disk's device", QStringLiteral("/dev/full"), "Not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        errText.clear();
        QTextStream err(&errText);
        EXPECT_EQ(RunReportMode(project, c.target, err), 1);
        EXPECT_TRUE(errText.contains(c.says)) << errText.toStdString();
        EXPECT_EQ(errText.count('\n'), 1) << "one line";
    }
    EXPECT_EQ(ReadTestFile(project), OneCircle);
    EXPECT_EQ(ReadTestFile(notes), "my notes\n");
    EXPECT_TRUE(QFileInfo(dir.filePath("out.fifo")).exists());

    // An old report is replaced.
    const QString pdf = dir.filePath("hall.pdf");
    errText.clear();
    QTextStream err(&errText);
    // The first run creates the PDF that the second finds in its way, the one kind of existing
    // file accepted here.
    ASSERT_EQ(RunReportMode(project, pdf, err), 0);
    const QByteArray first = ReadTestFile(pdf);
    ASSERT_TRUE(first.startsWith("%PDF-"));
    EXPECT_EQ(RunReportMode(project, pdf, err), 0) << errText.toStdString();
}

TEST_F(CommandModes, AFigureThatCannotBeWrittenIsAFailure)
{
    // This Linux device opens normally but fails each write as if the disk were full. The text
    // stream holds its text back in a buffer, so the mode can notice the failure only by flushing
    // before it chooses its status.
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QTextStream out(&full), err(&errText);
    EXPECT_EQ(RunCoverageMode(Write("hall.Ini", OneCircle), out, err), 1);
    EXPECT_FALSE(errText.isEmpty());
}
