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
    // Before it is shown a window has no frame; its geometries then differ
    // by a pixel at the right and bottom, which is no frame either.
    if (!window.isVisible())
        return {};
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

void FitDialogInsideScreen(QWidget &dialog)
{
    const QScreen *screen = dialog.screen();
    if (!screen)
        return;
    // What show() would do, so that the size checked is the one shown.
    dialog.ensurePolished();
    const bool resized = dialog.testAttribute(Qt::WA_Resized);
    if (!resized) {
        dialog.adjustSize();
        // As show() leaves it, so that a dialog that fits is shown as before.
        dialog.setAttribute(Qt::WA_Resized, false);
    }
    QMargins frame = FrameMargins(dialog);
    if (frame.isNull() && dialog.parentWidget())
        frame = FrameMargins(*dialog.parentWidget()->window());
    const QRect area = screen->availableGeometry();
    if (dialog.width() + frame.left() + frame.right() <= area.width() &&
        dialog.height() + frame.top() + frame.bottom() <= area.height())
        return;
    const QRect client = PlaceInArea(area, dialog.size(), frame, dialog.minimumSize(), dialog.maximumSize());
    if (client.size() != dialog.size())
        dialog.resize(client.size());
    dialog.move(client.topLeft() - QPoint(frame.left(), frame.top()));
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
