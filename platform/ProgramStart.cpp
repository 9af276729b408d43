#include "platform/ProgramStart.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/AppIcon.h"
#include "platform/SuiteFonts.h"

void PrepareProgram(const QString &desktopName)
{
    QGuiApplication::setDesktopFileName(desktopName);
    LoadSuiteFonts();
    QGuiApplication::setWindowIcon(LoadAppIcon(QStringLiteral(":/icons/%1.svg").arg(desktopName)));
}

void ShowCentred(QWidget &window)
{
    if (const QScreen *screen = window.screen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
    }
    window.show();
}
