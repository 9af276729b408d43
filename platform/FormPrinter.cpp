#include "platform/FormPrinter.h"

#include "platform/Prompts.h"
#include "platform/Rounding.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cmath>

namespace
{

constexpr double DefaultScreenDpi = 96;
// What QPrinter::HighResolution gives a PDF, so the saved page matches a print.
constexpr int PdfResolution = 1200;
constexpr double PdfMarginPoints = 10;

// Prints and, when the printer cannot be opened or finished, says so.
bool PrintOrReport(QWidget *form, QPrinter &printer, const PrintSettings &settings, Prompts &prompts,
                   const QString &failure)
{
    if (RenderFormOnPage(form, printer, settings))
        return true;
    prompts.Error(form, ApplicationCaption(), failure);
    return false;
}

QPageSize LocalePaper()
{
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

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

QRect ComputePrintPlacement(QSize imageSize, QRect pageRect, double printerDpi, double screenDpi, PrintScale scale)
{
    if (imageSize.isEmpty() || pageRect.isEmpty())
        return {};
    if (!(screenDpi > 0) || !std::isfinite(screenDpi))
        screenDpi = DefaultScreenDpi;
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

bool WriteFormAsPdf(QWidget *form, const PrintSettings &settings, const QString &fileName, QString *error)
{
    QString reason;
    const QFileInfo existing(fileName);
    // A file nobody may write stays as it is, as a read-only file would with
    // a direct write (QSaveFile would replace it).
    const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!form) {
        reason = QStringLiteral("there is no window to print");
    } else if (existing.exists() && existing.isFile() && !(existing.permissions() & writable)) {
        reason = QString::fromLocal8Bit(std::strerror(EACCES));
    } else {
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly)) {
            reason = file.errorString();
        } else {
            bool rendered = false;
            {
                QPdfWriter writer(&file);
                writer.setResolution(PdfResolution);
                writer.setPageLayout(QPageLayout(LocalePaper(), QPageLayout::Portrait,
                                                 QMarginsF(PdfMarginPoints, PdfMarginPoints, PdfMarginPoints,
                                                           PdfMarginPoints),
                                                 QPageLayout::Point));
                writer.setCreator(ApplicationCaption());
                rendered = RenderFormOnPage(form, writer, settings);
            }
            if (!rendered) {
                reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                              : QStringLiteral("the page could not be drawn");
                file.cancelWriting();
            } else if (!file.commit()) {
                reason = file.errorString();
            } else {
                return true;
            }
        }
    }
    if (error)
        *error = reason;
    return false;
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
    if (const std::unique_ptr<QPrinter> printer = FPrinters.DefaultPrinter())
        return PrintOrReport(form, *printer, settings, prompts,
                             QStringLiteral("Cannot print on \"%1\".").arg(printer->printerName()));

    FileDialogOptions options;
    options.title = SaveAsPdfTitle();
    options.filter = QStringLiteral("PDF document|*.pdf");
    options.defaultSuffix = QStringLiteral("pdf");
    options.confirmOverwrite = true;
    const auto chosen = prompts.SaveFileName(form, options);
    if (!chosen || chosen->isEmpty())
        return false;
    const QString fileName = ApplyDefaultSuffix(*chosen, options.defaultSuffix);
    QString reason;
    if (WriteFormAsPdf(form, settings, fileName, &reason))
        return true;
    prompts.Error(form, ApplicationCaption(),
                  QStringLiteral("Cannot save \"%1\": %2").arg(QDir::toNativeSeparators(fileName), reason));
    return false;
}

bool PdfFormPrinter::Print(QWidget *form, const PrintSettings &settings, Prompts &prompts)
{
    if (!form)
        return false;
    lastSettings = settings;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(FFileName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (!PrintOrReport(form, printer, settings, prompts,
                       QStringLiteral("Cannot print to \"%1\".").arg(QDir::toNativeSeparators(FFileName))))
        return false;
    ++pages;
    return true;
}

NoFormPrinter::NoFormPrinter() : DefaultFormPrinter(NoPrinters()) {}
