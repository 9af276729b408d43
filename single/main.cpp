#include <QApplication>
#include <QScreen>

#include "platform/AppIcon.h"
#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "platform/SuiteFonts.h"
#include "single/TForm1.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The title the task bar shows; it really lacks the closing parenthesis.
    QApplication::setApplicationName(QStringLiteral("Coverplot (For One Radiator"));
    QGuiApplication::setDesktopFileName(QStringLiteral("beamspot"));
    LoadSuiteFonts();
    QApplication::setWindowIcon(LoadAppIcon(QStringLiteral(":/icons/beamspot.svg")));

    QtPrompts prompts;
    DefaultFormPrinter printer;
    TForm1 form(prompts, printer);
    if (const QScreen *screen = form.screen()) {
        const QRect area = screen->availableGeometry();
        form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
    }
    form.show();
    return app.exec();
}
