/*
 * Checks how a widget is placed on a printed page and what comes out when the page goes to a
 * printer, to a PDF file, or to a machine that has no printer. A table covers the plain scaling
 * arithmetic; the other tests share a fixture holding a coloured widget, a temporary folder and
 * scripted prompts. Prints end up as PDF files in that folder, which are read back as raw bytes
 * and searched for page size, image size and drawing operators. File names have to be queued in
 * the prompts before printing, and the recorded prompts are looked at afterwards. The application
 * display name and the default locale belong to the whole process, so a change left behind would
 * reach later tests.
 */
#include "platform/FormPrinter.h"
#include "testing/PdfFormPrinter.h"
#include "testing/ScriptedPrompts.h"

#include "platform/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

// One row of the placement table. The image is measured in screen pixels, the page and the
// expected rectangle in printer pixels. The two resolutions link them: a proportional print
// multiplies by printerDpi / screenDpi.
struct PlacementCase {
    const char *name;
    QSize image;
    QRect page;
    double printerDpi;
    double screenDpi;
    PrintScale scale;
    QRect expected;
};

class PrintPlacement : public ::testing::TestWithParam<PlacementCase>
{
};

// The rectangles are compared exactly, so a rounding change of one pixel shows up. The page's
// corner carries over into the result, and an empty image or page gives a default QRect.
TEST_P(PrintPlacement, ScalesKeepingTheAspectAtTheTopLeft)
{
    const PlacementCase &c = GetParam();
    EXPECT_EQ(ComputePrintPlacement(c.image, c.page, c.printerDpi, c.screenDpi, c.scale), c.expected);
}

constexpr PrintScale Proportional = PrintScale::Proportional;
constexpr PrintScale Fit = PrintScale::FitToPage;

// A 192 dpi screen halves the factor to 6.25, so 300 x 200 becomes 1875 x 1250, and a resolution
// of 0 counts as 96. Halves go to the even neighbour: 3 x 1 at 1.5 gives 4.5 and 1.5, which become
// 4 and 2. The 200 x 1000 image would be 12500 high at 12.5; limited to 4000, its factor is 4 and
// its width 800.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintPlacement,
    ::testing::Values(
        // 1200 / 96 = 12.5 printer pixels for every screen pixel.
        PlacementCase{"ProportionalFits", {300, 200}, {0, 0, 4000, 6000}, 1200, 96, Proportional, {0, 0, 3750, 2500}},
        PlacementCase{
            "ProportionalHighDpiScreen", {300, 200}, {0, 0, 4000, 6000}, 1200, 192, Proportional, {0, 0, 1875, 1250}},
        PlacementCase{
            "ProportionalUnknownScreenIs96", {300, 200}, {0, 0, 4000, 6000}, 1200, 0, Proportional, {0, 0, 3750, 2500}},
        PlacementCase{"ProportionalRoundsHalfToEven", {3, 1}, {0, 0, 100, 100}, 150, 100, Proportional, {0, 0, 4, 2}},
        // Too wide at 12.5: shrunk until the width fits.
        PlacementCase{
            "ProportionalTooWideShrinks", {1000, 500}, {0, 0, 4000, 10000}, 1200, 96, Proportional, {0, 0, 4000, 2000}},
        PlacementCase{
            "ProportionalTooHighShrinks", {200, 1000}, {0, 0, 10000, 4000}, 1200, 96, Proportional, {0, 0, 800, 4000}},
        PlacementCase{"ProportionalKeepsThePageOrigin",
                      {300, 200},
                      {50, 60, 4000, 6000},
                      1200,
                      96,
                      Proportional,
                      {50, 60, 3750, 2500}},
        PlacementCase{"FitGrowsToTheWidth", {100, 50}, {0, 0, 4000, 4000}, 1200, 96, Fit, {0, 0, 4000, 2000}},
        PlacementCase{"FitGrowsToTheHeight", {50, 100}, {0, 0, 4000, 4000}, 1200, 96, Fit, {0, 0, 2000, 4000}},
        PlacementCase{"FitShrinksLargeImage", {1024, 768}, {10, 20, 512, 512}, 1200, 96, Fit, {10, 20, 512, 384}},
        PlacementCase{"FitRoundsTheShortSide", {3, 2}, {0, 0, 100, 100}, 1200, 96, Fit, {0, 0, 100, 67}},
        PlacementCase{"FitNeverVanishes", {10000, 1}, {0, 0, 100, 100}, 1200, 96, Fit, {0, 0, 100, 1}},
        PlacementCase{"EmptyImage", {0, 200}, {0, 0, 4000, 6000}, 1200, 96, Fit, {}},
        PlacementCase{"EmptyPage", {300, 200}, {0, 0, 0, 0}, 1200, 96, Proportional, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A form of known size and colour, and a PDF file in a temporary folder.
class PdfPrintTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so no test prints into a folder that
    // does not exist.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The PDF tests search for this size as /Width 300 and /Height 200, so the numbers have to
        // change together.
        form.resize(300, 200);
        form.setAutoFillBackground(true);
        QPalette palette = form.palette();
        palette.setColor(QPalette::Window, QColor(200, 30, 60));
        form.setPalette(palette);
    }

    // Prints the form to page.pdf in the test folder and returns the file's bytes. The checks are
    // EXPECT because ASSERT needs a function returning void; if the file cannot be opened, the
    // result is empty and the caller's own checks fail. The file stays in the folder after the
    // call.
    QByteArray PrintAndRead(const PrintSettings &settings)
    {
        PdfFormPrinter printer(dir.filePath("page.pdf"));
        EXPECT_TRUE(printer.Print(&form, settings, prompts));
        EXPECT_EQ(printer.pages, 1);
        EXPECT_EQ(printer.lastSettings.orientation, settings.orientation);
        EXPECT_EQ(printer.lastSettings.scale, settings.scale);
        QFile file(dir.filePath("page.pdf"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The page's width and height in points from its MediaBox.
    static QSize MediaBox(const QByteArray &pdf)
    {
        // The numbers may carry decimals, which are rounded below to whole points. The first
        // MediaBox in the file is the one that counts. Without a match the result is an invalid
        // QSize, which equals none of the sizes the tests expect.
        const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 (\\d+(?:\\.\\d+)?) (\\d+(?:\\.\\d+)?)\\]"));
        const QRegularExpressionMatch match = box.match(QString::fromLatin1(pdf));
        if (!match.hasMatch())
            return {};
        return {qRound(match.captured(1).toDouble()), qRound(match.captured(2).toDouble())};
    }

    // Every test runs on a new fixture object and so gets its own empty folder, which
    // QTemporaryDir deletes together with its content when the fixture goes away.
    QTemporaryDir dir;
    QWidget form;
    // Answers come from the lists a test fills in beforehand. With no file name queued, a file
    // dialog counts as cancelled.
    ScriptedPrompts prompts;
};

TEST_F(PdfPrintTest, PrintsTheFormImageOnOnePage)
{
    const QByteArray pdf = PrintAndRead({});
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The grabbed client area is embedded at its own size.
    EXPECT_TRUE(pdf.contains("/Width 300")) << "no image of the form";
    EXPECT_TRUE(pdf.contains("/Height 200"));
    // A print that succeeds asks nothing and reports nothing.
    EXPECT_EQ(prompts.asked.size(), 0u);
}

// A pair of print settings and the page size they must lead to. The orientation tests and the
// comparison of saved with printed pages both use it.
struct OrientationCase {
    const char *name;
    PrintSettings settings;
    QSize mediaBox; // A4 in points
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PdfOrientation : public PdfPrintTest, public ::testing::WithParamInterface<OrientationCase>
{
};

TEST_P(PdfOrientation, SetsThePageOrientation)
{
    EXPECT_EQ(MediaBox(PrintAndRead(GetParam().settings)), GetParam().mediaBox);
}

// Current leaves the printer's own orientation alone, which is portrait for this new PDF printer.
// Landscape swaps the sides, 595 x 842 to 842 x 595. The row names become part of the test names
// and must therefore be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, PdfOrientation,
    ::testing::Values(
        OrientationCase{"CurrentKeepsPortrait", {PrintOrientation::Current, PrintScale::Proportional}, {595, 842}},
        OrientationCase{"Landscape", {PrintOrientation::Landscape, PrintScale::FitToPage}, {842, 595}},
        OrientationCase{"Portrait", {PrintOrientation::Portrait, PrintScale::FitToPage}, {595, 842}}),
    [](const auto &info) { return std::string(info.param.name); });

// The folder "missing" is not created, so the PDF cannot be opened for writing. Print must then
// return false, count no page and show one error with the display name as its caption.
TEST_F(PdfPrintTest, UnwritableFileShowsTheErrorPrompt)
{
    QGuiApplication::setApplicationDisplayName("Coverplot (For One Room)");
    PdfFormPrinter printer(dir.filePath("missing/page.pdf"));
    EXPECT_FALSE(printer.Print(&form, {}, prompts));
    EXPECT_EQ(printer.pages, 0);
    // ASSERT, because the next lines index into the recorded prompts.
    ASSERT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 1);
    EXPECT_EQ(prompts.asked[0].caption, "Coverplot (For One Room)");
    EXPECT_TRUE(prompts.asked[0].text.contains("page.pdf")) << prompts.asked[0].text.toStdString();
    QGuiApplication::setApplicationDisplayName(QString());
}

// A machine whose default printer writes into a file: the direct print path
// without a real printer.
class FilePrinterLookup : public PrinterLookup
{
public:
    explicit FilePrinterLookup(QString fileName) : FFileName(std::move(fileName)) {}
    // Builds a new printer on each call and hands it to the caller, with nothing but the file name
    // and the counter kept here.
    std::unique_ptr<QPrinter> DefaultPrinter() const override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(FFileName);
        // The paper is set explicitly so that the expected 842 x 595 does not depend on the locale
        // or the machine.
        printer->setPageSize(QPageSize(QPageSize::A4));
        ++lookups;
        return printer;
    }
    // Mutable because the lookup method is const. The test reads it to see that one print looks
    // for the printer once.
    mutable int lookups = 0;

private:
    QString FFileName;
};

// The page's drawing operators: every compressed stream that is not an
// image, inflated, with the image's object number left out. Equal content
// means the same paper, margins, scale and position.
QString PageContent(const QByteArray &pdf)
{
    QString content;
    // Captures the dictionary text in front of the stream keyword. That header then decides
    // whether the stream is skipped: image data, and anything not compressed with Flate, says
    // nothing about the placement.
    const QRegularExpression stream(QStringLiteral("<<([^>]*)>>\\s*stream\\r?\\n"));
    for (auto it = stream.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString header = match.captured(1);
        if (header.contains("/Image") || !header.contains("/FlateDecode"))
            continue;
        // The offset was found in the string but is used on the byte array. That works because
        // fromLatin1 turns each byte into exactly one character; a UTF-8 conversion would shift
        // the positions.
        const qsizetype begin = match.capturedEnd();
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            continue;
        // qUncompress wants the inflated size first; a generous guess will do.
        QByteArray zipped = pdf.mid(begin, end - begin);
        // The four bytes are a big-endian length, here 0x00100000 = 1048576 bytes.
        zipped.prepend(QByteArray::fromHex("00100000"));
        content += QString::fromLatin1(qUncompress(zipped));
    }
    // The object number may differ between two files with the same page, so /Im7 and /Im12 both
    // become /Im. Collapsing the white space lets a caller search for " cm /Im Do".
    return content.replace(QRegularExpression(QStringLiteral("/Im\\d+")), QStringLiteral("/Im")).simplified();
}

TEST_F(PdfPrintTest, WithAPrinterPrintsDirectlyWithoutAnyDialog)
{
    FilePrinterLookup printers(dir.filePath("printed.pdf"));
    DefaultFormPrinter printer(printers);
    EXPECT_TRUE(printer.Print(&form, {PrintOrientation::Landscape, PrintScale::FitToPage}, prompts));
    EXPECT_EQ(printers.lookups, 1);
    EXPECT_TRUE(prompts.asked.empty());
    QFile file(dir.filePath("printed.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(MediaBox(file.readAll()), QSize(842, 595));
}

// With no printer found, the same Print call turns into a save dialog followed by a PDF file. The
// test checks the dialog's options, the file's content and what is left in the folder.
TEST_F(PdfPrintTest, WithoutAPrinterOffersThePageAsAPdfFile)
{
    QGuiApplication::setApplicationDisplayName("Coverplot (For One Room)");
    NoPrinterLookup none;
    DefaultFormPrinter printer(none);
    prompts.fileNames.push_back(dir.filePath("page")); // typed without a suffix
    EXPECT_TRUE(printer.Print(&form, {PrintOrientation::Landscape, PrintScale::FitToPage}, prompts));
    // Cleared ahead of the first ASSERT, so that a failing one cannot leave the name set for later
    // tests.
    QGuiApplication::setApplicationDisplayName(QString());

    ASSERT_EQ(prompts.asked.size(), 1u) << "a file dialog and nothing else";
    const ScriptedPrompts::Asked &asked = prompts.asked[0];
    EXPECT_EQ(asked.kind, ScriptedPrompts::Asked::SaveFile);
    EXPECT_EQ(asked.options.title, SaveAsPdfTitle());
    EXPECT_TRUE(asked.options.title.contains("No printer")) << asked.options.title.toStdString();
    EXPECT_EQ(asked.options.filter, "PDF document|*.pdf");
    EXPECT_EQ(asked.options.defaultSuffix, "pdf");
    EXPECT_TRUE(asked.options.confirmOverwrite);

    QFile file(dir.filePath("page.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pdf.contains("/Width 300")) << "no image of the form";
    EXPECT_TRUE(pdf.contains("/Height 200"));
    // The exact list also shows that the suffix was added: a file called plain "page" would appear
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"page.pdf"})) << "no temporary file left";
}

// The saved page is the page a print gives: paper, orientation and where the
// image sits, for each way the windows print.
class PdfInsteadOfPrint : public PdfPrintTest, public ::testing::WithParamInterface<OrientationCase>
{
};

// Makes the page twice with the same settings, as page.pdf through the test's PDF printer and as
// saved.pdf through the save dialog, then compares the paper size and the drawing operators.
TEST_P(PdfInsteadOfPrint, PlacesTheImageAsThePrintWould)
{
    const PrintSettings settings = GetParam().settings;
    const QByteArray printed = PrintAndRead(settings);

    NoFormPrinter none;
    prompts.fileNames.push_back(dir.filePath("saved.pdf"));
    ASSERT_TRUE(none.Print(&form, settings, prompts));
    QFile file(dir.filePath("saved.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();

    EXPECT_EQ(MediaBox(saved), GetParam().mediaBox);
    EXPECT_EQ(MediaBox(saved), MediaBox(printed));
    const QString content = PageContent(printed);
    // Without this check, two files in which no operators were found would compare as equal empty
    // strings.
    ASSERT_TRUE(content.contains(" cm /Im Do")) << "no placed image in the print:\n" << content.toStdString();
    EXPECT_EQ(PageContent(saved), content);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PdfInsteadOfPrint,
    ::testing::Values(
        OrientationCase{"ProportionalPortrait", {PrintOrientation::Current, PrintScale::Proportional}, {595, 842}},
        OrientationCase{"LandscapeFitToPage", {PrintOrientation::Landscape, PrintScale::FitToPage}, {842, 595}},
        OrientationCase{"PortraitFitToPage", {PrintOrientation::Portrait, PrintScale::FitToPage}, {595, 842}}),
    [](const auto &info) { return std::string(info.param.name); });

// The C and German locales give A4, 595 x 842 points; the United States give Letter, 8.5 x 11
// inches at 72 points each, 612 x 792.
TEST_F(PdfPrintTest, PdfPaperFollowsTheLocale)
{
    // A default-constructed QLocale takes on the current default, so this holds the value to put
    // back after the loop.
    const QLocale saved;
    for (const auto &[locale, paper] : {std::pair{QLocale::c(), QSize(595, 842)},
                                        std::pair{QLocale(QLocale::English, QLocale::UnitedStates), QSize(612, 792)},
                                        std::pair{QLocale(QLocale::German, QLocale::Germany), QSize(595, 842)}}) {
        QLocale::setDefault(locale);
        const QString fileName = dir.filePath(locale.name() + ".pdf");
        QString reason;
        EXPECT_TRUE(WriteFormAsPdf(&form, {}, fileName, &reason)) << reason.toStdString();
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(MediaBox(file.readAll()), paper) << locale.name().toStdString();
    }
    QLocale::setDefault(saved);
}

TEST_F(PdfPrintTest, CancellingThePdfDialogDoesNothing)
{
    NoFormPrinter none;
    EXPECT_FALSE(none.Print(&form, {}, prompts)); // empty script: cancelled
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 1);
    EXPECT_EQ(prompts.asked.size(), 1u) << "no error after a cancel";
    // Folders are listed as well as files, so a leftover of either kind would be noticed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

struct PdfFailureCase {
    const char *name;
    const char *target;                               // file name inside the test folder
    std::function<void(const QTemporaryDir &)> setUp; // what stands in the way
};

class PdfSaveFailure : public PdfPrintTest, public ::testing::WithParamInterface<PdfFailureCase>
{
};

// Every failure says which file and why, and leaves what was there.
TEST_P(PdfSaveFailure, ShowsTheErrorAndLeavesTheOldContent)
{
    const PdfFailureCase &c = GetParam();
    // The obstacle is put up before the folder is listed, so that the list taken next already
    // contains it and can be compared after the failed save.
    c.setUp(dir);
    const QString fileName = dir.filePath(c.target);
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QGuiApplication::setApplicationDisplayName("Coverplot (For One Radiator");
    NoFormPrinter none;
    prompts.fileNames.push_back(fileName);
    EXPECT_FALSE(none.Print(&form, {}, prompts));
    QGuiApplication::setApplicationDisplayName(QString());

    ASSERT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 1);
    // The file dialog was recorded first, so the error is the last entry.
    const ScriptedPrompts::Asked &error = prompts.asked.back();
    EXPECT_EQ(error.caption, "Coverplot (For One Radiator");
    const QString start = "Cannot save \"" + QDir::toNativeSeparators(fileName) + "\": ";
    EXPECT_TRUE(error.text.startsWith(start)) << error.text.toStdString();
    EXPECT_GT(error.text.size(), start.size()) << "the reason is missing";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QFile old(dir.filePath("page.pdf"));
    // Of the three rows only the read-only one has a regular file called page.pdf; in the others
    // it is absent or a folder, and there is no content to compare.
    if (QFileInfo(old).isFile()) {
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old content");
    }
}

// Permissions come last, since the file has to be writable while the content goes in.
void WriteOld(const QTemporaryDir &dir, QFile::Permissions permissions)
{
    QFile file(dir.filePath("page.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old content");
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

// In the read-only row the folder itself stays writable. A save that wrote a new file and renamed
// it over the old one would get through on that ground alone, yet the test demands a refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, PdfSaveFailure,
    ::testing::Values(PdfFailureCase{"MissingFolder", "missing/page.pdf", [](const QTemporaryDir &) {}},
                      PdfFailureCase{"ReadOnlyFile", "page.pdf",
                                     [](const QTemporaryDir &dir) {
                                         WriteOld(dir, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
                                     }},
                      PdfFailureCase{"FolderInTheWay", "page.pdf",
                                     [](const QTemporaryDir &dir) { QDir(dir.path()).mkdir("page.pdf"); }}),
    [](const auto &info) { return std::string(info.param.name); });

// The outcome depends on the machine. The lookup must agree with Qt on whether there is a default
// printer, and the rest runs only where there is none, so that no paper is used.
TEST_F(PdfPrintTest, SystemLookupFindsThisMachinesDefaultPrinter)
{
    const bool none = QPrinterInfo::defaultPrinter().isNull();
    EXPECT_EQ(SystemPrinterLookup().DefaultPrinter() == nullptr, none);
    if (!none)
        GTEST_SKIP() << "this machine has a printer; nothing is sent to it";
    // The programs' printer on this machine takes the path without a printer.
    DefaultFormPrinter printer;
    EXPECT_FALSE(printer.Print(&form, {}, prompts)); // empty script: cancelled
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, ScriptedPrompts::Asked::SaveFile);
    EXPECT_EQ(prompts.asked[0].options.title, SaveAsPdfTitle());
}

} // namespace
