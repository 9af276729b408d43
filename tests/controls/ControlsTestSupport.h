#pragma once
// Shared helpers of the control library's tests: a settable tick clock, the
// reported system code, mouse events sent straight to a control, pixel reads.

#include <cstdint>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include "controls/CodePage.h"
#include "controls/ColorMath.h"
#include "controls/ControlLibrary.h"
#include "controls/OSVersion.h"
#include "controls/TickCount.h"

namespace testing_controls {

inline std::uint32_t FakeNow = 0;
inline std::uint32_t FakeTicks()
{
    return FakeNow;
}

// Replaces the tick clock for one test; starts far past any earlier press.
struct FakeClock {
    FakeClock()
    {
        FakeNow += 1000000;
        SetTickSource(&FakeTicks);
    }
    ~FakeClock() { SetTickSource(nullptr); }
    void Advance(std::uint32_t ms) { FakeNow += ms; }
};

// Sets the reported system code and the project mode for one test.
struct SystemScope {
    explicit SystemScope(TOSVersion version, std::uint8_t projectMode = 0)
    {
        SetReportedOSVersion(version);
        ProjectInfo.ProjectMode = projectMode;
    }
    ~SystemScope()
    {
        SetReportedOSVersion(osUnknown);
        ProjectInfo.ProjectMode = 0;
        ShowFocusFrame = false;
    }
};

// Sets the library's code page for one test.
struct CodePageScope {
    explicit CodePageScope(TCodePage codePage) { SetTextCodePage(codePage); }
    ~CodePageScope() { SetTextCodePage(TCodePage::Windows1252); }
};

inline void SendMouse(QWidget &widget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), widget.mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

inline void Press(QWidget &widget, Qt::MouseButton button = Qt::LeftButton, QPoint pos = {5, 5})
{
    SendMouse(widget, QEvent::MouseButtonPress, pos, button);
}

inline void Release(QWidget &widget, Qt::MouseButton button = Qt::LeftButton, QPoint pos = {5, 5})
{
    SendMouse(widget, QEvent::MouseButtonRelease, pos, button);
}

// The widget as drawn without any background, see-through pixels with alpha 0.
inline QImage GrabArgb(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

inline QRgb Rgb(const TColorParts &c)
{
    return qRgb(c.R, c.G, c.B);
}

inline QRgb Rgb(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// The colour the 16-bit gradient image turns a colour into.
inline QRgb Through565(QRgb c)
{
    const int r = qRed(c) >> 3, g = qGreen(c) >> 2, b = qBlue(c) >> 3;
    return qRgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

inline int CountColor(const QImage &image, QRgb color, QRect area = QRect())
{
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += (image.pixel(x, y) | 0xFF000000u) == (color | 0xFF000000u) && qAlpha(image.pixel(x, y)) != 0;
    }
    return n;
}

// Bounding box of the pixels of one colour.
inline QRect BoxOf(const QImage &image, QRgb color)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0 && (image.pixel(x, y) | 0xFF000000u) == (color | 0xFF000000u))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace testing_controls
