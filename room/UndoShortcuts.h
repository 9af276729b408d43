#pragma once
// The undo keys of roomspan's windows: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y
// redo, on the room's one history, wherever the focus is in the window. A
// box's own text undo would otherwise take the keys while it has the focus.

class QEvent;
class QUndoStack;
class QWidget;

void AddUndoShortcuts(QWidget *window, QUndoStack &stack);

// Whether the event is a shortcut override for one of the undo keys; a box's
// event filter lets such an event pass to the window's shortcuts.
bool IsUndoKeyOverride(const QEvent *event);

// Installs on a box a filter that leaves the undo keys to the window.
void PassUndoKeysToWindow(QWidget *box);
