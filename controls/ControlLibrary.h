#pragma once
// Library-wide values that a host program may set; in the suite's own
// programs they keep their initial values.

#include <cstdint>
#include <functional>

#include <QImage>
#include <QList>
#include <QString>

struct TProjectInfo {
    QString Name;
    QString Author;
    QString Company;
    QString Description;
    // Non-zero: number overlays also show the feedback address; anything but
    // 1 makes the button's gradient image 16 bits per pixel.
    std::uint8_t ProjectMode = 0;
};

// A further page image of the host on which the overlay numbers are repeated,
// each number raised by NumberOffset unless it is 0.
struct TLinkedPage {
    QImage *Image = nullptr;
    int NumberOffset = 0;
};
using TLinkedPages = QList<TLinkedPage>;

// When true the focused button outlines its shape.
inline bool ShowFocusFrame = false;
inline TProjectInfo ProjectInfo;

// Host hook of the device export: the index of a sub-page by its name.
// Without one, every button exports sub-page index 0.
using TResolveSubPage = std::function<std::uint8_t(const QString &name)>;
inline TResolveSubPage ResolveSubPage;
