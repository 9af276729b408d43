/*
 * Puts a window too large for its screen into a scroll area and keeps the two in step.
 * HostIfOversize measures the window and builds the host; after that resizeEvent fits the window
 * to the frame, the event filter carries title and icon changes outward, and closing either one
 * closes the other, unless the window refuses.
 */
#include "platform/ScrollingHost.h"

#include <QCloseEvent>
#include <QEvent>
#include <QScreen>
#include <QStyle>

ScrollingHost::ScrollingHost(QWidget &window) : FWindow(window)
{
    setWindowTitle(window.windowTitle());
    setWindowIcon(window.windowIcon());
    setWidgetResizable(false);
    // setWidget makes the scroll area the window's parent and owner until the destructor takes it
    // back.
    setWidget(&window);
    window.installEventFilter(this);
}

ScrollingHost::~ScrollingHost()
{
    // The filter goes first: takeWidget unparents the window, which hides it, and that Hide event
    // would otherwise call close() on a host being destroyed.
    FWindow.removeEventFilter(this);
    if (widget() == &FWindow)
        takeWidget();
}

void ScrollingHost::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    const QSize least = FWindow.minimumSize();
    const QSize most = FWindow.maximumSize();
    QSize area = contentsRect().size();
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A scroll bar on one side takes room from the other.
    const bool wide = least.width() > area.width();
    if (wide)
        area.rheight() -= barWidth;
    if (least.height() > area.height()) {
        area.rwidth() -= barWidth;
        // The vertical bar can itself force a horizontal one. With an area of 800x600, bars of 16
        // and a smallest size of 790x700, the width fits at first, but the vertical bar leaves
        // 784, so the height drops to 584 as well.
        if (!wide && least.width() > area.width())
            area.rheight() -= barWidth;
    }
    const QSize size = area.expandedTo(least).boundedTo(most);
    if (size != FWindow.size())
        FWindow.resize(size);
}

bool ScrollingHost::Needed(QSize minimum, QSize area)
{
    return minimum.width() > area.width() || minimum.height() > area.height();
}

void ScrollingHost::closeEvent(QCloseEvent *event)
{
    // The window's own close question decides; a window that closed itself
    // has already answered it.
    if (FWindow.isVisible() && !FWindow.close()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool ScrollingHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &FWindow) {
        switch (event->type()) {
        case QEvent::WindowTitleChange:
            setWindowTitle(FWindow.windowTitle());
            break;
        case QEvent::WindowIconChange:
            setWindowIcon(FWindow.windowIcon());
            break;
        case QEvent::Hide:
            // The window closed itself (its Close button): so does its frame.
            if (isVisible())
                close();
            break;
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

std::unique_ptr<ScrollingHost> HostIfOversize(QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        return nullptr;
    QSize least = window.minimumSize().expandedTo(window.minimumSizeHint());
    // A window of fixed size can be no smaller than it is.
    if (window.minimumSize() == window.maximumSize())
        least = window.size();
    if (!ScrollingHost::Needed(least, screen->availableGeometry().size()))
        return nullptr;
    auto host = std::make_unique<ScrollingHost>(window);
    host->resize(screen->availableGeometry().size());
    return host;
}
