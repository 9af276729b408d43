#pragma once
// A plain drawing surface: its owner paints it in the OnPaint handler. It
// does not clear itself, so whatever lies beneath (a white panel) shows
// wherever the handler draws nothing.

#include <QWidget>
#include <functional>

class QPainter;

class TPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit TPaintBox(QWidget *parent = nullptr);
    std::function<void(QPainter &)> OnPaint;

protected:
    void paintEvent(QPaintEvent *event) override;
};
