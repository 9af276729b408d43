#pragma once
// Measures how thick a window's bold labels are drawn under the suite's
// synthetic-bold style.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <gtest/gtest.h>

#include "platform/SyntheticBold.h"

// Installs the style for one test and puts the previous style back after.
class ScopedSyntheticBold
{
public:
    ScopedSyntheticBold() : FPrevious(QApplication::style()->name()) { UseSyntheticBold(); }
    ~ScopedSyntheticBold() { QApplication::setStyle(FPrevious); }
    ScopedSyntheticBold(const ScopedSyntheticBold &) = delete;
    ScopedSyntheticBold &operator=(const ScopedSyntheticBold &) = delete;

private:
    QString FPrevious;
};

inline int DarkPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return count;
}

// The text in the font drawn by the application style onto a light ground
// wide enough that nothing is cut.
inline QImage UnclippedText(const QString &text, const QFont &font, int flags)
{
    const QFontMetrics metrics(font);
    const QRect box = metrics.boundingRect(QRect(0, 0, 2000, 2000), flags, text);
    QImage image(box.width() + 40, box.height() + 40, QImage::Format_RGB32);
    image.fill(QColor(212, 208, 200));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    QApplication::style()->drawItemText(&painter, QRect(20, 20, box.width(), box.height()), flags,
                                        QApplication::palette(), true, text, QPalette::WindowText);
    return image;
}

inline int LabelInk(QLabel *label)
{
    return DarkPixels(label->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// Every bold label of the window, as the window draws it, is clearly thicker
// than its regular self, and its text with the bold copy's extra pixel fits
// the label's box in the font actually drawn.
inline void ExpectBoldLabelsThickAndWhole(QWidget *window)
{
    int checked = 0;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->font().bold() || label->text().isEmpty() || !label->isVisibleTo(window))
            continue;
        ++checked;
        SCOPED_TRACE(label->text().toStdString());
        QFont regular = label->font();
        regular.setBold(false);
        const int flags = int(label->alignment());
        const int thin = DarkPixels(UnclippedText(label->text(), regular, flags));
        const int drawn = LabelInk(label);
        EXPECT_GE(drawn * 4, thin * 5) << "regular " << thin << ", bold as drawn " << drawn;

        const QRect box = label->contentsRect();
        const QRect text = label->style()->itemTextRect(QFontMetrics(label->font()), box, flags, true, label->text());
        EXPECT_GE(text.left(), box.left());
        EXPECT_LE(text.right() + 1, box.right());
        EXPECT_GE(text.top(), box.top());
        EXPECT_LE(text.bottom(), box.bottom());
    }
    EXPECT_GT(checked, 0);
}
