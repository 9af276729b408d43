/*
 * Takes a program from its parsed command line to its message loop. RunWindowProgram sets the
 * order: the display check comes before QApplication is created, PrepareProgram once it exists,
 * and ShowCentred after makeWindow has delivered the window.
 */
#include "platform/ProgramStart.h"

#include <QApplication>
#include <QWidget>

#include "platform/AppIcon.h"
#include "platform/CommandLine.h"
#include "platform/ScreenPlacement.h"
#include "platform/SuiteFonts.h"
#include "platform/SuitePalette.h"
#include "platform/SyntheticBold.h"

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
    // From here on shown is the outermost widget, the host if there is one; it is the one placed
    // and activated.
    QWidget &shown = host ? static_cast<QWidget &>(*host) : window;
    if (host)
        window.show();
    ShowInsideScreen(shown);
    // A window manager would give the new window the keyboard; on a bare X
    // server nobody does, and its first keys and tooltips would go nowhere.
    shown.activateWindow();
    return host;
}

int RunWindowProgram(int &argc, char **argv, CommandLine &commandLine, const WindowProgramStart &start,
                     const std::function<std::unique_ptr<ProgramWindow>()> &makeWindow)
{
    if (const auto status = commandLine.RequireDisplay())
        return *status;
    PlatformStartGuard guard(start.DesktopName);
    QApplication app(argc, argv);
    guard.Release();
    if (!start.ApplicationName.isEmpty())
        QApplication::setApplicationName(start.ApplicationName);
    PrepareProgram(start.DesktopName);
    if (start.BoldFont) {
        UseSyntheticBold();
        QApplication::setFont(start.BoldFont());
    }
    // Locals are destroyed in reverse order: the host goes before the program that owns the
    // window, and both go before the QApplication.
    const std::unique_ptr<ProgramWindow> program = makeWindow();
    const auto host = ShowCentred(program->Window());
    program->Shown();
    return app.exec();
}
