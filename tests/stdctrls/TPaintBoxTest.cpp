/*
 * Checks what a paint box hands to its two kinds of drawing handler, by forcing repaints and
 * recording the image, area and colour received. The box takes its background from the parent's
 * palette, so the helper sets a known window colour there before anything is shown. Handlers
 * capture the test's locals by reference and run inside repaint(), so results can be read straight
 * after it.
 */
#include "stdctrls/TPaintBox.h"

#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a parent holding a box of 240 by 160. The parent is declared first, as the box's
// initialiser needs it, and it deletes the box.
struct Shown {
    QWidget parent;
    TPaintBox *box = new TPaintBox(&parent);

    Shown()
    {
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColor(212, 208, 200));
        parent.setPalette(palette);
        parent.resize(300, 200);
        box->setGeometry(10, 20, 240, 160);
        parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
};

// A whole-box handler gets the image filled with the parent's colour; an
// area handler gets the repainted part, a pixel more each way within the
// box, and the colour to fill in itself.
TEST(TPaintBox, HandlersGetTheFilledBoxOrTheRepaintedArea)
{
    Shown shown;
    TPaintBox &box = *shown.box;
    EXPECT_EQ(box.Background(), qRgb(212, 208, 200));

    QImage seen;
    box.OnPaint = [&](QImage &image) {
        seen = image.copy();
        image.setPixel(5, 5, qRgb(1, 2, 3));
    };
    box.repaint();
    ASSERT_EQ(seen.size(), QSize(240, 160));
    EXPECT_EQ(seen.pixel(0, 0), qRgb(212, 208, 200));
    EXPECT_EQ(seen.pixel(239, 159), qRgb(212, 208, 200));
    EXPECT_EQ(seen.pixel(5, 5), qRgb(212, 208, 200)) << "filled again on every paint";
    box.repaint();
    EXPECT_EQ(seen.pixel(5, 5), qRgb(212, 208, 200));

    struct Call {
        QRect area;
        QRgb background;
    };
    std::vector<Call> calls;
    // Once this handler is set, repaints go to it although OnPaint is still assigned.
    box.OnPaintArea = [&](QImage &image, const QRect &area, QRgb background) {
        calls.push_back({area, background});
        image.fill(qRgb(0, 128, 0));
    };
    box.repaint(QRect(50, 40, 20, 10));
    box.repaint(QRect(0, 0, 5, 5));
    box.repaint();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].area, QRect(49, 39, 22, 12));
    EXPECT_EQ(calls[0].background, qRgb(212, 208, 200));
    EXPECT_EQ(calls[1].area, QRect(0, 0, 6, 6)) << "within the box";
    EXPECT_EQ(calls[2].area, box.rect());
    EXPECT_EQ(box.grab().toImage().pixel(100, 100), qRgb(0, 128, 0));
}

} // namespace
