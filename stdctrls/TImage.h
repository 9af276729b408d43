#pragma once
// A picture on the window, stretched into the control's box with its
// proportions kept and placed at the top left. It takes no focus and leaves
// its background to the parent.

#include <QImage>
#include <QRect>
#include <QWidget>

// Where a picture of the given size lands in a client box: scaled to fit with
// its proportions, truncated to whole pixels, at the top left.
QRect ProportionalDestRect(QSize picture, QSize client);

class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return FPicture; }
    QRect DestRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage FPicture;
};
