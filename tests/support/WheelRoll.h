#pragma once
// Rolls the mouse wheel over a widget as the platform would: the event enters
// at the window and the application routes it (to the innermost widget under
// the cursor, up to the parents that want it, giving the focus to wheel-focus
// widgets). An event sent to a widget directly skips all of that.

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

// notches > 0 rolls away from the user (up), < 0 towards the user (down).
inline void RollWheel(QWidget *over, int notches)
{
    QWidget *top = over->window();
    const QPoint local = over->rect().center();
    QWindowSystemInterface::handleWheelEvent(top->windowHandle(), QPointF(over->mapTo(top, local)),
                                             QPointF(over->mapToGlobal(local)), QPoint(), QPoint(0, 120 * notches),
                                             Qt::NoModifier);
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}
