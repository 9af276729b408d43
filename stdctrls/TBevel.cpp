/*
 * Paints two one-pixel lines along the edge chosen at construction, measured from the current size
 * at each paint.
 */
#include "stdctrls/TBevel.h"

#include "platform/TColor.h"

#include <QPainter>

TBevel::TBevel(TBevelShape shape, QWidget *parent) : QWidget(parent), FShape(shape)
{
    setFocusPolicy(Qt::NoFocus);
}

void TBevel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor shadow = ToQColor(clBtnShadow);
    const QColor highlight = ToQColor(clBtnHighlight);
    const int w = width();
    const int h = height();
    // One-pixel lines as exact rectangles, so no pen rounding shifts them.
    switch (FShape) {
    case bsTopLine:
        painter.fillRect(0, 0, w, 1, shadow);
        painter.fillRect(0, 1, w, 1, highlight);
        break;
    // The far edges count back from the size: with h = 10 the shadow fills row 8 and the highlight
    // row 9, the last one inside the box.
    case bsBottomLine:
        painter.fillRect(0, h - 2, w, 1, shadow);
        painter.fillRect(0, h - 1, w, 1, highlight);
        break;
    case bsLeftLine:
        painter.fillRect(0, 0, 1, h, shadow);
        painter.fillRect(1, 0, 1, h, highlight);
        break;
    // The shadow stays left of the highlight here too, so the line looks lowered on either side.
    case bsRightLine:
        painter.fillRect(w - 2, 0, 1, h, shadow);
        painter.fillRect(w - 1, 0, 1, h, highlight);
        break;
    }
}
