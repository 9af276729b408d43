#pragma once
// The windows draw with the design's fixed colours (button face, white plot,
// blue desktop); a dark desktop theme would put its light texts and dark
// fields among them. The suite therefore brings its own light palette, made
// from the same system-colour table, and uses it whatever the theme.

#include <QPalette>

// Every role of every colour group set, so nothing of the desktop's palette
// shows through, now or after a change of theme while the program runs.
QPalette SuitePalette();

// Makes SuitePalette the application's palette.
void ApplySuitePalette();

class QStyle;

// Whether a style draws the controls' faces with the palette's colours, so
// that the palette's texts stay readable on them: a button's bevel and a
// field's panel, each against the text drawn on it. A style that paints its
// own dark bevels under the palette's black text fails.
bool StyleKeepsContrast(QStyle &style, const QPalette &palette);

// Makes SuitePalette the application's palette, and where the style in force
// (QT_STYLE_OVERRIDE, the desktop's) does not keep its texts readable with
// it, the built-in Fusion style, which draws with the palette throughout.
// Returns whether the style was replaced.
bool ApplySuiteLook();
