#pragma once
// What every program of the suite does between creating its application
// object and running its message loop.

#include <QFont>
#include <QString>

#include <functional>
#include <memory>

#include "platform/ScrollingHost.h"

class CommandLine;
class QWidget;

// Names the program for the desktop (its .desktop entry and icon are called
// so), makes the suite's fonts known, sets the suite's light palette (and
// the Fusion style where the style in force would not keep its texts
// readable with it) and the window icon from the program's resources (":/icons/<name>.svg").
void PrepareProgram(const QString &desktopName);

// Shows the window centred on its screen, as the windows are laid out, and
// inside the screen's available area (ShowInsideScreen). A window that cannot
// shrink to the screen is shown in a scrolling host, which is returned; keep
// it until the window goes (declared after it).
[[nodiscard]] std::unique_ptr<ScrollingHost> ShowCentred(QWidget &window);

// A program's window with whatever it needs beside it (prompts, printer,
// its state): made once the application exists, kept until its loop ends.
class ProgramWindow
{
public:
    virtual ~ProgramWindow() = default;
    virtual QWidget &Window() = 0;
    // Called once the window is on the screen; a file named on the command
    // line opens here, so that a message about it has a window to sit over.
    virtual void Shown() {}
};

struct WindowProgramStart {
    QString DesktopName;     // as PrepareProgram takes it
    QString ApplicationName; // the title the task bar shows; empty: Qt's own
    // The font the whole program uses, with bold texts drawn thicker
    // (UseSyntheticBold); none: the style's own font and drawing.
    std::function<QFont()> BoldFont;
};

// The start the three programs share once their command line is parsed:
// without a usable display one sentence and CommandLine::NoDisplay; else the
// application object (the platform's messages held back until it stands),
// PrepareProgram, the window from makeWindow shown centred, and the message
// loop, whose status is returned. argc must outlive the application, as Qt
// requires.
int RunWindowProgram(int &argc, char **argv, CommandLine &commandLine, const WindowProgramStart &start,
                     const std::function<std::unique_ptr<ProgramWindow>()> &makeWindow);
