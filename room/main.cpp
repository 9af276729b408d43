#include <QApplication>
#include <QScreen>

#include "platform/AppIcon.h"
#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "platform/SuiteFonts.h"
#include "room/RoomState.h"
#include "room/TForm1.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Coverplot (For One Room)"));
    QGuiApplication::setDesktopFileName(QStringLiteral("roomspan"));
    LoadSuiteFonts();
    QApplication::setWindowIcon(LoadAppIcon(QStringLiteral(":/icons/roomspan.svg")));

    RoomState room;
    QtPrompts prompts;
    DefaultFormPrinter printer;
    TForm1 form(room, prompts, printer);
    if (const QScreen *screen = form.screen()) {
        const QRect area = screen->availableGeometry();
        form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
    }
    form.show();
    return app.exec();
}
