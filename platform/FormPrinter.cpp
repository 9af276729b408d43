/*
 * Draws a widget's image on one page and sends it to a printer or into a PDF file. Print asks its
 * PrinterLookup for a printer; with one it goes through PrintOrReport, without one it asks for a
 * file name and calls WriteFormAsPdf. Both ways end in RenderFormOnPage, which sets the
 * orientation, grabs the widget and places the image with ComputePrintPlacement, so paper and PDF
 * share one layout rule.
 */
#include "platform/FormPrinter.h"

#include "platform/FileAccess.h"
#include "platform/Prompts.h"
#include "platform/Rounding.h"
#include "platform/SaveAs.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QWidget>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cmath>

namespace {

constexpr double DefaultScreenDpi = 96;
// What QPrinter::HighResolution gives a PDF, so the saved page matches a print.
constexpr int PdfResolution = 1200;
constexpr double PdfMarginPoints = 10;

QPageSize LocalePaper()
{
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

// DefaultFormPrinter keeps only a reference to its lookup, so the object must outlive it; a
// function-local static does, and is built on first use.
const SystemPrinterLookup &SystemPrinters()
{
    static const SystemPrinterLookup printers;
    return printers;
}

const NoPrinterLookup &NoPrinters()
{
    static const NoPrinterLookup printers;
    return printers;
}

} // namespace

// An 800 x 600 image at 96 dpi on a 600 dpi printer gets the factor 6.25 and would be 5000 x 3750.
// On a page 4760 wide and 6700 high that is too wide, so the fitting factor 5.95 applies and the
// result is 4760 x 3570.
QRect ComputePrintPlacement(QSize imageSize, QRect pageRect, double printerDpi, double screenDpi, PrintScale scale)
{
    if (imageSize.isEmpty() || pageRect.isEmpty())
        return {};
    // Written as a negated comparison so that NaN fails it as well as zero and negative values.
    if (!(screenDpi > 0) || !std::isfinite(screenDpi))
        screenDpi = DefaultScreenDpi;
    // With the screen's value in its place the proportional factor becomes 1.
    if (!(printerDpi > 0) || !std::isfinite(printerDpi))
        printerDpi = screenDpi;
    const double w = imageSize.width();
    const double h = imageSize.height();
    const double fit = std::min(pageRect.width() / w, pageRect.height() / h);
    double factor = fit;
    if (scale == PrintScale::Proportional) {
        factor = printerDpi / screenDpi;
        // Shrunk to the page rather than clipped: the same picture, never a cut print.
        if (w * factor > pageRect.width() || h * factor > pageRect.height())
            factor = fit;
    }
    // A very thin image can round to zero, and a fitted one can round past the page edge; the
    // clamp keeps each side between 1 and the page's own side.
    const int width = std::clamp(RoundToPixel(w * factor), 1, pageRect.width());
    const int height = std::clamp(RoundToPixel(h * factor), 1, pageRect.height());
    return {pageRect.topLeft(), QSize(width, height)};
}

double ScreenDpiOf(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        return DefaultScreenDpi;
    const double dpi = screen->logicalDotsPerInch();
    return dpi > 0 ? dpi : DefaultScreenDpi;
}

// The orientation is set before the painter begins, because it decides the page rectangle that the
// placement is computed from. With PrintOrientation::Current the device keeps the layout it came
// with.
bool RenderFormOnPage(QWidget *form, QPagedPaintDevice &device, const PrintSettings &settings)
{
    if (!form)
        return false;
    if (settings.orientation == PrintOrientation::Portrait)
        device.setPageOrientation(QPageLayout::Portrait);
    else if (settings.orientation == PrintOrientation::Landscape)
        device.setPageOrientation(QPageLayout::Landscape);

    const QPixmap image = form->grab();
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The painter's origin is the top left of the printable area; a printer's
    // and a PDF writer's logical dpi are their resolution.
    const int resolution = device.logicalDpiX();
    const QRect page(QPoint(0, 0), device.pageLayout().paintRectPixels(resolution).size());
    // The device-independent size undoes the screen's scaling: a grab of 1600 x 1200 pixels at
    // ratio 2 counts as 800 x 600, which matches the logical dpi from ScreenDpiOf. The drawn
    // pixmap still has its full detail.
    const QRect target = ComputePrintPlacement(image.deviceIndependentSize().toSize(), page, resolution,
                                               ScreenDpiOf(form), settings.scale);
    if (!target.isEmpty())
        painter.drawPixmap(target, image);
    return painter.end();
}

QString SaveAsPdfTitle()
{
    return QStringLiteral("No printer is installed: save the page as PDF");
}

QByteArray RenderFormAsPdf(QWidget *form, const PrintSettings &settings)
{
    if (!form)
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Kept outside the inner block because the writer must be destroyed, and so done with the
    // buffer, before the data is taken.
    bool rendered = false;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(PdfResolution);
        // Portrait is only the starting point; RenderFormOnPage changes it when the settings name
        // an orientation. The margin of 10 points is about 167 pixels at 1200 dpi.
        writer.setPageLayout(QPageLayout(LocalePaper(), QPageLayout::Portrait,
                                         QMarginsF(PdfMarginPoints, PdfMarginPoints, PdfMarginPoints, PdfMarginPoints),
                                         QPageLayout::Point));
        writer.setCreator(ApplicationCaption());
        rendered = RenderFormOnPage(form, writer, settings);
    }
    return rendered ? buffer.data() : QByteArray();
}

bool WriteFormAsPdf(QWidget *form, const PrintSettings &settings, const QString &fileName, QString *error)
{
    // Refused before the page is drawn: a FIFO, a device or a read-only file.
    if (!CheckWriteTarget(fileName, error))
        return false;
    const QByteArray pdf = RenderFormAsPdf(form, settings);
    // An empty array stands for every drawing failure, so the target file is not touched unless
    // there is a document to write.
    if (pdf.isEmpty()) {
        if (error)
            *error =
                form ? QStringLiteral("the page could not be drawn") : QStringLiteral("there is no window to print");
        return false;
    }
    return WriteFileAtomically(fileName, pdf, error);
}

std::unique_ptr<QPrinter> SystemPrinterLookup::DefaultPrinter() const
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

std::unique_ptr<QPrinter> NoPrinterLookup::DefaultPrinter() const
{
    return nullptr;
}

DefaultFormPrinter::DefaultFormPrinter() : FPrinters(SystemPrinters()) {}

bool DefaultFormPrinter::Print(QWidget *form, const PrintSettings &settings, Prompts &prompts)
{
    if (!form)
        return false;
    // The printer lives only for this statement, and the call returns its result directly, so a
    // failed print does not go on to the PDF dialog.
    if (const std::unique_ptr<QPrinter> printer = FPrinters.DefaultPrinter())
        return PrintOrReport(form, *printer, settings, prompts,
                             QStringLiteral("Cannot print on \"%1\".").arg(printer->printerName()));

    FileDialogOptions options;
    options.title = SaveAsPdfTitle();
    options.filter = QStringLiteral("PDF document|*.pdf");
    options.defaultSuffix = QStringLiteral("pdf");
    options.confirmOverwrite = true;
    return SaveAsWithDialog(
               form, prompts, options,
               [&](const QString &fileName, QString *error) { return WriteFormAsPdf(form, settings, fileName, error); })
        .has_value();
}

bool PrintOrReport(QWidget *form, QPagedPaintDevice &printer, const PrintSettings &settings, Prompts &prompts,
                   const QString &failure)
{
    if (RenderFormOnPage(form, printer, settings))
        return true;
    prompts.Error(form, ApplicationCaption(), failure);
    return false;
}

// Passing a lookup that returns nullptr sends Print down its PDF path on any machine.
NoFormPrinter::NoFormPrinter() : DefaultFormPrinter(NoPrinters()) {}
