#pragma once
// What every program of the suite does between creating its application
// object and running its message loop.

#include <QString>

class QWidget;

// Names the program for the desktop (its .desktop entry and icon are called
// so), makes the suite's fonts known, sets the suite's light palette and the
// window icon from the program's resources (":/icons/<name>.svg").
void PrepareProgram(const QString &desktopName);

// Shows the window centred on its screen, as the windows are laid out, and
// inside the screen's available area (ShowInsideScreen).
void ShowCentred(QWidget &window);
