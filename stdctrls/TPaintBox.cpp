#include "stdctrls/TPaintBox.h"

#include <QPainter>

TPaintBox::TPaintBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent *)
{
    if (FBuffer.size() != size())
        FBuffer = QImage(size(), QImage::Format_RGB32);
    if (FBuffer.isNull())
        return;
    const QWidget *under = parentWidget() ? parentWidget() : this;
    FBuffer.fill(under->palette().color(QPalette::Window));
    if (OnPaint)
        OnPaint(FBuffer);
    QPainter painter(this);
    painter.drawImage(0, 0, FBuffer);
}
