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
    ApplySuiteLook();
    QGuiApplication::setWindowIcon(LoadAppIcon(QStringLiteral(":/icons/%1.svg").arg(desktopName)));
}

std::unique_ptr<ScrollingHost> ShowCentred(QWidget &window)
{
    auto host = HostIfOversize(window);
    QWidget &shown = host ? static_cast<QWidget &>(*host) : window;
    if (host)
        window.show();
    ShowInsideScreen(shown);
    // A window manager would give the new window the keyboard; on a bare X
    // server nobody does, and its first keys and tooltips would go nowhere.
    shown.activateWindow();
    return host;
}
