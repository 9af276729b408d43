#include "platform/ProgramStart.h"

#include <QGuiApplication>
#include <QWidget>

#include "platform/AppIcon.h"
#include "platform/ScreenPlacement.h"
#include "platform/SuiteFonts.h"
#include "platform/SuitePalette.h"

void PrepareProgram(const QString &desktopName)
{
    QGuiApplication::setDesktopFileName(desktopName);
    LoadSuiteFonts();
    ApplySuitePalette();
    QGuiApplication::setWindowIcon(LoadAppIcon(QStringLiteral(":/icons/%1.svg").arg(desktopName)));
}

std::unique_ptr<ScrollingHost> ShowCentred(QWidget &window)
{
    auto host = HostIfOversize(window);
    if (host) {
        window.show();
        ShowInsideScreen(*host);
    } else {
        ShowInsideScreen(window);
    }
    return host;
}
