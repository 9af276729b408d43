/*
 * Wraps the line edit's key, text and focus handling so that optional callbacks run around it; an
 * unset callback is skipped.
 */
#include "stdctrls/TEdit.h"

#include "stdctrls/KeyText.h"

#include <QFocusEvent>

TEdit::TEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
}

void TEdit::keyPressEvent(QKeyEvent *event)
{
    if (const auto typed = TypedChar(event); typed && OnKeyPress) {
        QChar key = *typed;
        OnKeyPress(key);
        // A null key swallows the press before the edit sees it. Any other value lets the original
        // event through, not the changed key.
        if (key.isNull()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Switching to another window or opening a menu does not leave the field.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && OnExit)
        OnExit();
}
