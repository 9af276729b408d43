/*
 * Hands each paint event to the owner's OnPaint handler, with a painter carrying the widget's own
 * font.
 */
#include "platform/TPaintBox.h"

#include <QPainter>

TPaintBox::TPaintBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void TPaintBox::paintEvent(QPaintEvent *)
{
    if (!OnPaint)
        return;
    QPainter painter(this);
    painter.setFont(font());
    OnPaint(painter);
}
