#pragma once
// What every program of the suite does between creating its application
// object and running its message loop.

#include <QString>

#include <memory>

#include "platform/ScrollingHost.h"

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
