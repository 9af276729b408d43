/*
 * Excluded keys give no character, then the event's own text decides, and a Ctrl+letter code is
 * computed only when that text is empty.
 */
#include "stdctrls/KeyText.h"

std::optional<QChar> TypedChar(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        return std::nullopt;
    case Qt::Key_Backspace:
        return QChar(8);
    default:
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty())
        return text.front();
    const int key = event->key();
    // Ctrl+A gives 1 and Ctrl+Z gives 26.
    if ((event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(key - Qt::Key_A + 1);
    return std::nullopt;
}
