#pragma once

class QDialog;

// Runs the dialog modally, then gives the keyboard back to the window it was
// opened from. Without a window manager (a bare X server, a kiosk session)
// nobody else does, and the next shortcut (Ctrl+Z after Save) would go nowhere.
int RunModal(QDialog &dialog);
