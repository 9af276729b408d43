#pragma once
// A dark desktop theme as a program would get it from the platform, and the
// lightness of what a widget draws, to see whether texts and fields stay
// readable under it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <utility>

inline QPalette DarkDesktop()
{
    QPalette dark(QColor(53, 53, 53), QColor(35, 35, 35));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::WindowText, QColor(220, 220, 220));
        dark.setColor(group, QPalette::Text, QColor(230, 230, 230));
        dark.setColor(group, QPalette::ButtonText, QColor(220, 220, 220));
        dark.setColor(group, QPalette::Base, QColor(42, 42, 42));
    }
    return dark;
}

// Sets the application's palette for one test and puts the old one back.
class ApplicationPaletteScope
{
public:
    explicit ApplicationPaletteScope(const QPalette &palette) : FSaved(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~ApplicationPaletteScope() { QApplication::setPalette(FSaved); }
    ApplicationPaletteScope(const ApplicationPaletteScope &) = delete;
    ApplicationPaletteScope &operator=(const ApplicationPaletteScope &) = delete;

private:
    QPalette FSaved;
};

// The lightness (0 to 255) of the darkest and of the lightest pixel of the
// widget's grab.
inline std::pair<int, int> LightnessRange(QWidget &widget)
{
    const QImage image = widget.grab().toImage();
    int darkest = 255, lightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int l = QColor(image.pixel(x, y)).lightness();
            darkest = std::min(darkest, l);
            lightest = std::max(lightest, l);
        }
    return {darkest, lightest};
}

// Dark text on a light background: what stays readable on any desktop.
inline void ExpectDarkTextOnLight(QWidget &widget, const char *name)
{
    const auto [darkest, lightest] = LightnessRange(widget);
    EXPECT_LT(darkest, 80) << name << ": no dark text";
    EXPECT_GT(lightest, 180) << name << ": no light background";
}
