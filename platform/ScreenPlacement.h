#pragma once
// Top-level windows stay inside the screen's available area, also when a
// scale factor makes them larger than the screen: centring alone would put
// their title bar at negative coordinates, out of reach.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The client geometry for a window whose client area wants `size` and whose
// frame adds `frame`, in `area`: centred when the framed window fits; else it
// shrinks to the area, but never below `minimum` nor above `maximum`; what
// still does not fit starts at the area's top left, so the title bar and the
// window's top-left controls stay reachable.
QRect PlaceInArea(const QRect &area, QSize size, QMargins frame, QSize minimum, QSize maximum);

// The client height a window whose client area wants `wanted` pixels gets in
// `area` with its frame: all of it when the framed window fits, else what
// fits, never below `least` (the part that does not scroll and one row).
int FitHeightInArea(const QRect &area, QMargins frame, int wanted, int least);

// FitHeightInArea on the available area of the window's screen. Before the
// window is first shown it has no frame yet; its parent window's frame
// stands in for it, as a dialog gets the same decoration.
int HeightInsideScreen(const QWidget &window, int wanted, int least);

// Places the window by PlaceInArea on its screen's available area, with the
// frame it has now (none before it is first shown).
void PlaceInsideScreen(QWidget &window);

// A dialog about to be shown that would not fit its screen's available area
// (its parent's frame standing in for its own) is shrunk and placed inside
// it as PlaceInsideScreen does; one that fits is left where the window
// system puts it.
void FitDialogInsideScreen(QWidget &dialog);

// PlaceInsideScreen and show; once shown, the frame the window system gave is
// taken into account.
void ShowInsideScreen(QWidget &window);
