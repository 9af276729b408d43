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

void ShowCentred(QWidget &window)
{
    ShowInsideScreen(window);
}
