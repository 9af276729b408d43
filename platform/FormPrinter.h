#pragma once
// Printing a window's client image without a dialog. The page setup the design
// asks for (orientation, scale) is shared; where the page goes is the seam:
// the default printer in the programs, a PDF file in tests. Which printers a
// machine has is a second seam, so the path without any printer runs in tests.

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QWidget;
class QPagedPaintDevice;
class QPrinter;
class Prompts;

enum class PrintOrientation { Current, Portrait, Landscape };
enum class PrintScale { Proportional, FitToPage };

struct PrintSettings {
    PrintOrientation orientation = PrintOrientation::Current;
    PrintScale scale = PrintScale::Proportional;
};

// Where an image of imageSize (screen pixels) goes on the printable area
// pageRect (printer pixels): Proportional scales by printerDpi / screenDpi and
// shrinks to fit only when that would leave the area, FitToPage takes the
// largest scale that fits; both keep the aspect ratio and sit at the top left.
QRect ComputePrintPlacement(QSize imageSize, QRect pageRect, double printerDpi, double screenDpi, PrintScale scale);

// The screen resolution a print scales from: the logical dpi of the widget's
// screen, 96 when there is none.
double ScreenDpiOf(const QWidget *widget);

// Renders the form's client area (QWidget::grab) on the page device (a
// printer or a PDF writer) as the settings say. Returns false when the device
// could not be opened or finished.
bool RenderFormOnPage(QWidget *form, QPagedPaintDevice &page, const PrintSettings &settings);

// The title of the file dialog that offers a PDF instead of the missing printer.
QString SaveAsPdfTitle();

// The page a print would give as a PDF document in memory; empty when it
// could not be drawn.
QByteArray RenderFormAsPdf(QWidget *form, const PrintSettings &settings);

// Writes the page a print would give as a PDF file, rendered whole first and
// written through the checked write path, so a failed write never leaves half
// a file in place of an old one. The paper
// is the locale's (Letter where the US system of measures is used, A4
// elsewhere). On failure *error holds the reason.
bool WriteFormAsPdf(QWidget *form, const PrintSettings &settings, const QString &fileName, QString *error);

// Renders on the printer and, when it cannot be opened or finished, shows the
// error prompt with failure.
bool PrintOrReport(QWidget *form, QPagedPaintDevice &printer, const PrintSettings &settings, Prompts &prompts,
                   const QString &failure);

// The machine's printers as the print path sees them.
class PrinterLookup
{
public:
    virtual ~PrinterLookup() = default;
    // The default printer set up to print, or nullptr when none is installed.
    virtual std::unique_ptr<QPrinter> DefaultPrinter() const = 0;
};

// The printers the system knows (QPrinterInfo).
class SystemPrinterLookup : public PrinterLookup
{
public:
    std::unique_ptr<QPrinter> DefaultPrinter() const override;
};

// A machine without any printer.
class NoPrinterLookup : public PrinterLookup
{
public:
    std::unique_ptr<QPrinter> DefaultPrinter() const override;
};

class FormPrinter
{
public:
    virtual ~FormPrinter() = default;
    // Prints the form; failures go to the error prompt. Returns whether it printed.
    virtual bool Print(QWidget *form, const PrintSettings &settings, Prompts &prompts) = 0;
};

// The default printer, directly; with none installed, offers to save the page
// as a PDF file instead (a file dialog through the prompts, the page set up
// as the print would be). Cancelling that dialog does nothing.
class DefaultFormPrinter : public FormPrinter
{
public:
    DefaultFormPrinter(); // the system's printers
    explicit DefaultFormPrinter(const PrinterLookup &printers) : FPrinters(printers) {}
    bool Print(QWidget *form, const PrintSettings &settings, Prompts &prompts) override;

private:
    const PrinterLookup &FPrinters;
};

// The programs' print path on a machine without any printer.
class NoFormPrinter : public DefaultFormPrinter
{
public:
    NoFormPrinter();
};
