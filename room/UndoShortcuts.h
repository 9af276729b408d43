#pragma once
// The undo keys of roomspan's windows: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y
// redo, on the room's one history, wherever the focus is in the window. A
// box's own text undo would otherwise take the keys while it has the focus.

class QEvent;
class QObject;
class QUndoStack;
class QWidget;
class RoomModel;

void AddUndoShortcuts(QWidget *window, QUndoStack &stack);

// Whether the event is a shortcut override for one of the undo keys; a box's
// event filter lets such an event pass to the window's shortcuts.
bool IsUndoKeyOverride(const QEvent *event);

// Installs on a box a filter that leaves the undo keys to the window.
void PassUndoKeysToWindow(QWidget *box);

// A run of typing in one box: its edits carry one merge key, so the run is
// one undo step. Another box, or the focus coming back, starts a new run.
class TypingRun
{
public:
    int KeyFor(QObject *box, RoomModel &model);
    void End() { FKey = 0; }
    // For the boxes' event filter: true when the event belongs to the
    // window's undo keys and must pass the box; a focus-in ends the run.
    bool Filter(QEvent *event);

private:
    QObject *FBox = nullptr;
    int FKey = 0;
};
