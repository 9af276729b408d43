#include "stdctrls/TPaintBox.h"

#include <QPaintEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRgb TPaintBox::Background() const
{
    const QWidget *under = parentWidget() ? parentWidget() : this;
    return under->palette().color(QPalette::Window).rgb();
}

void TPaintBox::paintEvent(QPaintEvent *event)
{
    if (FBuffer.size() != size())
        FBuffer = QImage(size(), QImage::Format_RGB32);
    if (FBuffer.isNull())
        return;
    if (OnPaintArea) {
        // A pixel more each way: at a fractional scale the region's edge
        // pixels on the screen sample the image just outside it.
        const QRect area = event->rect().adjusted(-1, -1, 1, 1) & FBuffer.rect();
        OnPaintArea(FBuffer, area, Background());
    } else {
        FBuffer.fill(Background());
        if (OnPaint)
            OnPaint(FBuffer);
    }
    // Clipped to the event's region: only what was asked for is copied.
    QPainter painter(this);
    painter.drawImage(0, 0, FBuffer);
}
