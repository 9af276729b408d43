#pragma once
// A drawing surface painted by its owner's OnPaint handler. The handler draws
// into an image of the box's size that starts as the parent's background (the
// box has none of its own), so drawing code may write pixels directly; the
// image is then shown in one copy.
//
// A handler that can draw part of the box is set as OnPaintArea instead: it
// is handed the image as the last paint left it, the area whose pixels it
// must draw (its rest is not shown and may hold anything) and the background
// colour, which it fills in itself where it needs it. A repaint of a small
// part of a large box then costs that part.

#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>

class TPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit TPaintBox(QWidget *parent = nullptr);
    std::function<void(QImage &)> OnPaint;
    std::function<void(QImage &, const QRect &area, QRgb background)> OnPaintArea;

    // The colour OnPaint's image starts as.
    QRgb Background() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage FBuffer; // reused between paints
};
