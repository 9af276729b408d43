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
