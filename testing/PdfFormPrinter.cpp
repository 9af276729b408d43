/*
 * Renders a form to an A4 PDF at the given path and hands the print routine a message naming that
 * file.
 */
#include "testing/PdfFormPrinter.h"

#include <QDir>
#include <QPageSize>
#include <QPrinter>

bool PdfFormPrinter::Print(QWidget *form, const PrintSettings &settings, Prompts &prompts)
{
    if (!form)
        return false;
    // Stored before printing, so a failed print still leaves its settings here, while pages counts
    // successes alone.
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
