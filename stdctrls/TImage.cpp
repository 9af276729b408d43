/*
 * Fits a picture into the widget's box. The target rectangle is worked out afresh at each paint,
 * so a resize needs no stored state, and a null picture paints nothing.
 */
#include "stdctrls/TImage.h"

#include <QPainter>

QRect ProportionalDestRect(QSize picture, QSize client)
{
    const int pw = picture.width();
    const int ph = picture.height();
    const int cw = client.width();
    const int ch = client.height();
    // An empty picture has no proportions; returning here also keeps the divisions below away from
    // zero.
    if (pw <= 0 || ph <= 0)
        return QRect(0, 0, cw, ch);
    const double aspect = double(pw) / double(ph);
    int w = 0;
    int h = 0;
    // A 200x100 picture in a 300x100 box first gets w = 300, h = 150; that is too high, so h
    // becomes 100 and w 200.
    if (pw > ph) {
        w = cw;
        h = int(cw / aspect);
        if (h > ch) {
            h = ch;
            w = int(ch * aspect);
        }
    } else {
        h = ch;
        w = int(ch * aspect);
        if (w > cw) {
            w = cw;
            h = int(cw / aspect);
        }
    }
    return QRect(0, 0, w, h);
}

TImage::TImage(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TImage::SetPicture(const QImage &picture)
{
    FPicture = picture;
    update();
}

QRect TImage::DestRect() const
{
    return ProportionalDestRect(FPicture.size(), size());
}

void TImage::paintEvent(QPaintEvent *)
{
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(DestRect(), FPicture);
}
