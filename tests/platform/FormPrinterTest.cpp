#include "platform/FormPrinter.h"

#include "platform/Prompts.h"

#include <QFile>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{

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

TEST_P(PrintPlacement, ScalesKeepingTheAspectAtTheTopLeft)
{
    const PlacementCase &c = GetParam();
    EXPECT_EQ(ComputePrintPlacement(c.image, c.page, c.printerDpi, c.screenDpi, c.scale), c.expected);
}

constexpr PrintScale Proportional = PrintScale::Proportional;
constexpr PrintScale Fit = PrintScale::FitToPage;

INSTANTIATE_TEST_SUITE_P(
    Table, PrintPlacement,
    ::testing::Values(
        // 1200 / 96 = 12.5 printer pixels for every screen pixel.
        PlacementCase{"ProportionalFits", {300, 200}, {0, 0, 4000, 6000}, 1200, 96, Proportional, {0, 0, 3750, 2500}},
        PlacementCase{"ProportionalHighDpiScreen", {300, 200}, {0, 0, 4000, 6000}, 1200, 192, Proportional,
                      {0, 0, 1875, 1250}},
        PlacementCase{"ProportionalUnknownScreenIs96", {300, 200}, {0, 0, 4000, 6000}, 1200, 0, Proportional,
                      {0, 0, 3750, 2500}},
        PlacementCase{"ProportionalRoundsHalfToEven", {3, 1}, {0, 0, 100, 100}, 150, 100, Proportional,
                      {0, 0, 4, 2}},
        // Too wide at 12.5: shrunk until the width fits.
        PlacementCase{"ProportionalTooWideShrinks", {1000, 500}, {0, 0, 4000, 10000}, 1200, 96, Proportional,
                      {0, 0, 4000, 2000}},
        PlacementCase{"ProportionalTooHighShrinks", {200, 1000}, {0, 0, 10000, 4000}, 1200, 96, Proportional,
                      {0, 0, 800, 4000}},
        PlacementCase{"ProportionalKeepsThePageOrigin", {300, 200}, {50, 60, 4000, 6000}, 1200, 96, Proportional,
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
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        form.resize(300, 200);
        form.setAutoFillBackground(true);
        QPalette palette = form.palette();
        palette.setColor(QPalette::Window, QColor(200, 30, 60));
        form.setPalette(palette);
    }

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
        const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 (\\d+(?:\\.\\d+)?) (\\d+(?:\\.\\d+)?)\\]"));
        const QRegularExpressionMatch match = box.match(QString::fromLatin1(pdf));
        if (!match.hasMatch())
            return {};
        return {qRound(match.captured(1).toDouble()), qRound(match.captured(2).toDouble())};
    }

    QTemporaryDir dir;
    QWidget form;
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
    EXPECT_EQ(prompts.asked.size(), 0u);
}

struct OrientationCase {
    const char *name;
    PrintSettings settings;
    QSize mediaBox; // A4 in points
};

class PdfOrientation : public PdfPrintTest, public ::testing::WithParamInterface<OrientationCase>
{
};

TEST_P(PdfOrientation, SetsThePageOrientation)
{
    EXPECT_EQ(MediaBox(PrintAndRead(GetParam().settings)), GetParam().mediaBox);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PdfOrientation,
    ::testing::Values(
        OrientationCase{"CurrentKeepsPortrait", {PrintOrientation::Current, PrintScale::Proportional}, {595, 842}},
        OrientationCase{"Landscape", {PrintOrientation::Landscape, PrintScale::FitToPage}, {842, 595}},
        OrientationCase{"Portrait", {PrintOrientation::Portrait, PrintScale::FitToPage}, {595, 842}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PdfPrintTest, UnwritableFileShowsTheErrorPrompt)
{
    QGuiApplication::setApplicationDisplayName("Coverplot (For One Room)");
    PdfFormPrinter printer(dir.filePath("missing/page.pdf"));
    EXPECT_FALSE(printer.Print(&form, {}, prompts));
    EXPECT_EQ(printer.pages, 0);
    ASSERT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 1);
    EXPECT_EQ(prompts.asked[0].caption, "Coverplot (For One Room)");
    EXPECT_TRUE(prompts.asked[0].text.contains("page.pdf")) << prompts.asked[0].text.toStdString();
    QGuiApplication::setApplicationDisplayName(QString());
}

TEST_F(PdfPrintTest, NoPrinterReportsTheMissingPrinter)
{
    QGuiApplication::setApplicationDisplayName("Coverplot (For One Radiator");
    NoFormPrinter printer;
    EXPECT_FALSE(printer.Print(&form, {PrintOrientation::Landscape, PrintScale::FitToPage}, prompts));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, ScriptedPrompts::Asked::Error);
    EXPECT_EQ(prompts.asked[0].caption, "Coverplot (For One Radiator");
    EXPECT_EQ(prompts.asked[0].text, "No printer is installed. Install a printer and try again.");
    QGuiApplication::setApplicationDisplayName(QString());
}

TEST_F(PdfPrintTest, DefaultPrinterWithoutAnyPrinterSaysSo)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer; nothing is sent to it";
    DefaultFormPrinter printer;
    EXPECT_FALSE(printer.Print(&form, {}, prompts));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, ScriptedPrompts::Asked::Error);
    EXPECT_EQ(prompts.asked[0].text, NoPrinterText());
}

} // namespace
