/*
 * Routes the undo and redo keys to one undo stack even while an edit box has the focus. Qt first
 * offers such a key to the focused widget as a shortcut override; the filters here leave that
 * event ignored and stop it there, so the window's shortcut can fire. TypingRun also hands out the
 * merge keys that join the edits of one box.
 */
#include "room/UndoShortcuts.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QUndoStack>
#include <QWidget>

#include "room/RoomModel.h"

namespace {

const QKeySequence UndoKey(Qt::CTRL | Qt::Key_Z);
const QKeySequence RedoKeys[] = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};

class UndoKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!IsUndoKeyOverride(event))
            return false;
        event->ignore(); // not the box's: the window's shortcut takes it
        return true;
    }
};

} // namespace

// The lambdas hold the stack by reference, so it must outlive the window, which owns the
// shortcuts. Call this once per window: Qt treats two shortcuts on the same keys as ambiguous and
// activates neither.
void AddUndoShortcuts(QWidget *window, QUndoStack &stack)
{
    new QShortcut(UndoKey, window, [&stack] { stack.undo(); });
    for (const QKeySequence &keys : RedoKeys)
        new QShortcut(keys, window, [&stack] { stack.redo(); });
}

bool IsUndoKeyOverride(const QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    const QKeySequence pressed(key->keyCombination());
    if (pressed == UndoKey)
        return true;
    for (const QKeySequence &keys : RedoKeys)
        if (pressed == keys)
            return true;
    return false;
}

void PassUndoKeysToWindow(QWidget *box)
{
    box->installEventFilter(new UndoKeyFilter(box));
}

int TypingRun::KeyFor(QObject *box, RoomModel &model)
{
    // FBox is only compared, never followed. Key 0 means that no run is open, so NewMergeKey must
    // not return it.
    if (box != FBox || FKey == 0) {
        FBox = box;
        FKey = model.NewMergeKey();
    }
    return FKey;
}

bool TypingRun::Filter(QEvent *event)
{
    if (IsUndoKeyOverride(event)) {
        event->ignore(); // the room's history, not the box's text, takes these keys
        return true;
    }
    if (event->type() == QEvent::FocusIn)
        End();
    return false;
}
