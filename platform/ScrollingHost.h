#pragma once
// A window whose smallest size is larger than the screen (a small screen at a
// large scale factor) would leave its far controls out of reach: it is shown
// inside a scrolling frame of the screen's size instead. The window keeps its
// size, title, icon and close question; only the frame around it is new.

#include <QScrollArea>
#include <QSize>

#include <memory>

class ScrollingHost : public QScrollArea
{
    Q_OBJECT
public:
    explicit ScrollingHost(QWidget &window);
    // Gives the window back, unowned, so that its owner deletes it.
    ~ScrollingHost() override;

    // Whether a window of this smallest size needs a host on an area this big.
    static bool Needed(QSize minimum, QSize area);

protected:
    void closeEvent(QCloseEvent *event) override;
    // A resizable window takes what the frame offers where it can, so only
    // the side that cannot shrink scrolls.
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &FWindow;
};

// The host the window needs on its screen, already holding it; none when the
// window fits. The host must be destroyed before the window.
std::unique_ptr<ScrollingHost> HostIfOversize(QWidget &window);
