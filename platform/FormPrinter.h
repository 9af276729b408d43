#pragma once
// Printing a window's client image without a dialog. The page setup the design
// asks for (orientation, scale) is shared; where the page goes is the seam:
// the default printer in the programs, a PDF file in tests.

#include <QRect>
#include <QSize>
#include <QString>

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

// Renders the form's client area (QWidget::grab) on the printer as the settings
// say. Returns false when the printer could not be opened or finished.
bool RenderFormOnPrinter(QWidget *form, QPrinter &printer, const PrintSettings &settings);

// The text of the error prompt when no printer is installed.
QString NoPrinterText();

class FormPrinter
{
public:
    virtual ~FormPrinter() = default;
    // Prints the form; failures go to the error prompt. Returns whether it printed.
    virtual bool Print(QWidget *form, const PrintSettings &settings, Prompts &prompts) = 0;
};

// The system's default printer; with none installed, the error prompt says so.
class DefaultFormPrinter : public FormPrinter
{
public:
    bool Print(QWidget *form, const PrintSettings &settings, Prompts &prompts) override;
};

// A PDF file through the same rendering; tests use it to see what a print gives.
class PdfFormPrinter : public FormPrinter
{
public:
    explicit PdfFormPrinter(QString fileName) : FFileName(std::move(fileName)) {}
    bool Print(QWidget *form, const PrintSettings &settings, Prompts &prompts) override;
    int pages = 0;
    PrintSettings lastSettings;

private:
    QString FFileName;
};

// Stands for a machine without any printer: Print reports the missing printer.
class NoFormPrinter : public FormPrinter
{
public:
    bool Print(QWidget *form, const PrintSettings &settings, Prompts &prompts) override;
};
