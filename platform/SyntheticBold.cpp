/*
 * Thickens bold item texts by drawing them a second time, in a proxy style laid over the
 * application's current one.
 */
#include "platform/SyntheticBold.h"

#include <QApplication>
#include <QPainter>

void SyntheticBoldStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &pal,
                                      bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
    if (painter->font().bold())
        QProxyStyle::drawItemText(painter, rect.translated(1, 0), flags, pal, enabled, text, textRole);
}

void UseSyntheticBold()
{
    if (dynamic_cast<SyntheticBoldStyle *>(QApplication::style()))
        return;
    // Passed by name, so the proxy creates its own base style; setStyle deletes the old
    // application style.
    QApplication::setStyle(new SyntheticBoldStyle(QApplication::style()->name()));
}
