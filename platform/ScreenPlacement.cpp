#include "platform/ScreenPlacement.h"

#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// One side: the length the window gets and where its client area starts.
std::pair<int, int> PlaceSide(int areaStart, int areaLength, int frameBefore, int frameAfter, int wanted, int minimum,
                              int maximum)
{
    const int room = areaLength - frameBefore - frameAfter;
    int length = wanted;
    if (length > room)
        length = std::max(room, minimum);
    length = std::min(length, std::max(maximum, minimum));
    const int start = length <= room ? areaStart + frameBefore + (room - length) / 2 : areaStart + frameBefore;
    return {length, start};
}

QMargins FrameMargins(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

} // namespace

void PlaceInsideScreen(QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        return;
    const QMargins frame = FrameMargins(window);
    const QRect client =
        PlaceInArea(screen->availableGeometry(), window.size(), frame, window.minimumSize(), window.maximumSize());
    if (client.size() != window.size())
        window.resize(client.size());
    // move() places the frame's top left.
    window.move(client.topLeft() - QPoint(frame.left(), frame.top()));
}

QRect PlaceInArea(const QRect &area, QSize size, QMargins frame, QSize minimum, QSize maximum)
{
    const auto [width, x] =
        PlaceSide(area.x(), area.width(), frame.left(), frame.right(), size.width(), minimum.width(), maximum.width());
    const auto [height, y] = PlaceSide(area.y(), area.height(), frame.top(), frame.bottom(), size.height(),
                                       minimum.height(), maximum.height());
    return {x, y, width, height};
}

int FitHeightInArea(const QRect &area, QMargins frame, int wanted, int least)
{
    const int room = area.height() - frame.top() - frame.bottom();
    return std::max(std::min(wanted, room), std::min(least, wanted));
}

int HeightInsideScreen(const QWidget &window, int wanted, int least)
{
    const QScreen *screen = window.screen();
    if (!screen)
        return wanted;
    QMargins frame = FrameMargins(window);
    if (frame.isNull() && window.parentWidget())
        frame = FrameMargins(*window.parentWidget()->window());
    return FitHeightInArea(screen->availableGeometry(), frame, wanted, least);
}

void ShowInsideScreen(QWidget &window)
{
    PlaceInsideScreen(window);
    window.show();
    // The window system adds its frame only now; placed again with it, a
    // window that filled the area keeps its title bar and bottom edge inside.
    QTimer::singleShot(0, &window, [&window] {
        if (!FrameMargins(window).isNull())
            PlaceInsideScreen(window);
    });
}
