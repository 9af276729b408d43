#include "platform/FormPrinter.h"

#include "platform/Prompts.h"
#include "platform/Rounding.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace
{

constexpr double DefaultScreenDpi = 96;

// Prints and, when the printer cannot be opened or finished, says so.
bool PrintOrReport(QWidget *form, QPrinter &printer, const PrintSettings &settings, Prompts &prompts,
                   const QString &failure)
{
    if (RenderFormOnPrinter(form, printer, settings))
        return true;
    prompts.Error(form, ApplicationCaption(), failure);
    return false;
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

bool RenderFormOnPrinter(QWidget *form, QPrinter &printer, const PrintSettings &settings)
{
    if (!form)
        return false;
    if (settings.orientation == PrintOrientation::Portrait)
        printer.setPageOrientation(QPageLayout::Portrait);
    else if (settings.orientation == PrintOrientation::Landscape)
        printer.setPageOrientation(QPageLayout::Landscape);

    const QPixmap image = form->grab();
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The painter's origin is the top left of the printable area.
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const QRect target = ComputePrintPlacement(image.deviceIndependentSize().toSize(), page, printer.resolution(),
                                               ScreenDpiOf(form), settings.scale);
    if (!target.isEmpty())
        painter.drawPixmap(target, image);
    return painter.end();
}

QString NoPrinterText()
{
    return QStringLiteral("No printer is installed. Install a printer and try again.");
}

bool DefaultFormPrinter::Print(QWidget *form, const PrintSettings &settings, Prompts &prompts)
{
    if (!form)
        return false;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        prompts.Error(form, ApplicationCaption(), NoPrinterText());
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return PrintOrReport(form, printer, settings, prompts,
                         QStringLiteral("Cannot print on \"%1\".").arg(info.printerName()));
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

bool NoFormPrinter::Print(QWidget *form, const PrintSettings &, Prompts &prompts)
{
    if (!form)
        return false;
    prompts.Error(form, ApplicationCaption(), NoPrinterText());
    return false;
}
