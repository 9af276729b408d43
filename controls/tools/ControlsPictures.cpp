// Renders the Calculate button of the delay calculator up and held down, offscreen,
// into PNG files: controls_pictures <folder>.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <cstdio>

#include "controls/TButtonComp.h"
#include "platform/SuiteFonts.h"

namespace {

// The button as the calculator's window lays it out, on the window's colour.
void Render(bool down, const QString &path)
{
    // The window lives on the stack and owns the button, which is deleted with it when the
    // function returns.
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    // The button fills no background of its own, so this colour shows wherever its face leaves the
    // window visible.
    palette.setColor(QPalette::Window, ToQColor(clBackground));
    window.setPalette(palette);
    // Leaves a margin of 10 pixels on each side: 10 + 105 + 10 = 125 and 10 + 233 + 10 = 253.
    window.resize(125, 253);
    auto *button = new TButtonComp(&window);
    button->setGeometry(10, 10, 105, 233);
    button->SetShape(TButtonShape::shRoundRect);
    button->SetXCorner(30);
    button->SetYCorner(30);
    button->SetBorderStyle(TButtonBorderStyle::bsShaded);
    button->SetBorderWidth1(10);
    button->SetBorderContrast(75);
    button->SetBackColor1(clBtnFace);
    button->SetBackColor2(clLime);
    button->SetTextColor1(clBlue);
    button->SetTextColor2(clBlue);
    button->SetFrameWidth(1);
    button->SetFrameColor(clBackground);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(19);
    button->setFont(font);
    const QString text = QStringLiteral("Calculate\rDelay\rSwitch");
    button->SetText1(text);
    button->SetText2(text);
    button->SetIsDown(down);
    // grab draws the window and its child without showing them. A failed write is reported, but
    // the exit code stays 0.
    if (!window.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    // The platform must be chosen before QApplication is constructed; a value already in the
    // environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Comes after the application object, which Qt's font database needs, and before any text is
    // drawn.
    LoadSuiteFonts();
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }
    Render(false, folder.filePath(QStringLiteral("calculate-button-up.png")));
    Render(true, folder.filePath(QStringLiteral("calculate-button-down.png")));
    return 0;
}
