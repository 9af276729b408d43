#pragma once
// A drawing surface painted by its owner's OnPaint handler. The handler draws
// into an image of the box's size that starts as the parent's background (the
// box has none of its own), so drawing code may write pixels directly; the
// image is then shown in one copy.

#include <QImage>
#include <QWidget>
#include <functional>

class TPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit TPaintBox(QWidget *parent = nullptr);
    std::function<void(QImage &)> OnPaint;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage FBuffer; // reused between paints; its contents are drawn anew each time
};
