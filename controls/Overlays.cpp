/*
 * Draws number labels and a padlock with a caller's QPainter. Both number functions reduce their
 * area to one edge and a bottom line for DrawNumberCell, and the painter's state is saved and
 * restored around each mark.
 */
#include "controls/Overlays.h"

#include <QFontMetrics>

namespace {

// Only one of right and left counts, chosen by alignRight; callers pass 0 for the other. With
// right = 58 and a text 12 pixels wide, the cell starts at 46.
void DrawNumberCell(QPainter &canvas, int right, int left, int bottom, int number, TColor color, bool bold,
                    bool alignRight)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    const QString text = QString::number(number);
    // Measuring for the canvas's device makes the cell match the text at that resolution.
    const QFontMetrics metrics(font, canvas.device());
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    const QRect cell(alignRight ? right - w : left, bottom - h, w, h);
    canvas.save();
    canvas.setFont(font);
    canvas.fillRect(cell, Qt::white);
    canvas.setPen(ToQColor(color));
    canvas.drawText(cell, Qt::AlignLeft | Qt::AlignTop, text);
    canvas.restore();
}

} // namespace

void DrawNumberRight(QPainter &canvas, int x, int y, int width, int height, int number, TColor color, bool bold)
{
    DrawNumberCell(canvas, x + width - 2, 0, y + height - 2, number, color, bold, true);
}

void DrawNumberLeft(QPainter &canvas, int x, int y, int /*width*/, int height, int number, TColor color)
{
    DrawNumberCell(canvas, 0, x + 2, y + height - 2, number, color, false, false);
}

void DrawLockMark(QPainter &canvas, int width, int height)
{
    const int cx = width / 2;
    const int cy = height / 2;
    const int left = cx - 5;
    const int top = cy - 7;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setBrush(Qt::NoBrush);
    // Shackle: white outline with a black one inside it.
    canvas.setPen(Qt::white);
    canvas.drawEllipse(QRect(left + 1, top, 7, 9));
    canvas.setPen(Qt::black);
    canvas.drawEllipse(QRect(left + 2, top + 1, 5, 7));
    // Body over the shackle's lower part, and its keyhole.
    canvas.setPen(Qt::white);
    canvas.setBrush(Qt::black);
    // A one-pixel outline covers one more column and row than its QRect, so this body is 10 by 10
    // pixels and the keyhole 2 by 2.
    canvas.drawRect(QRect(left, top + 5, 9, 9));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(QRect(left + 4, top + 9, 1, 1));
    canvas.restore();
}
