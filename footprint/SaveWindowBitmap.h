#pragma once
// "Save to bmp" of the footprint tools and the setup dialog: asks for a file
// name, lets the screen settle, and writes the window's client area.

class QWidget;
class Prompts;

// paintBox, when given, is repainted before the grab so that nothing of the
// closed dialog remains on it. Returns whether a file was written.
bool SaveWindowBitmap(QWidget *window, QWidget *paintBox, Prompts &prompts);
