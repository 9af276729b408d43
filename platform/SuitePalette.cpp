/*
 * Builds the application's fixed light palette and makes sure the widget style in force can be
 * read with it. ApplySuiteLook sets the palette, then has StyleKeepsContrast draw a sample button
 * and a sample field off screen and compare their faces with the palette's text colours. If either
 * falls short, the style gives way to Fusion and the palette is set again.
 */
#include "platform/SuitePalette.h"

#include "platform/TColor.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

QPalette SuitePalette()
{
    const QColor face = ToQColor(clBtnFace);
    const QColor text = ToQColor(clWindowText);
    const QColor grey = ToQColor(clGrayText);
    const QColor shadow = ToQColor(clBtnShadow);

    QPalette palette;
    // Active and Inactive come out alike, so a window keeps its colours when it loses focus.
    // Disabled differs: window, field and button texts turn grey, fields take the button face, and
    // a selection takes the shadow colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, face);
        palette.setColor(group, QPalette::WindowText, disabled ? grey : text);
        palette.setColor(group, QPalette::Base, disabled ? face : ToQColor(clWindow));
        palette.setColor(group, QPalette::AlternateBase, face);
        palette.setColor(group, QPalette::Text, disabled ? grey : text);
        palette.setColor(group, QPalette::PlaceholderText, grey);
        palette.setColor(group, QPalette::Button, face);
        palette.setColor(group, QPalette::ButtonText, disabled ? grey : ToQColor(clBtnText));
        palette.setColor(group, QPalette::BrightText, ToQColor(clWhite));
        palette.setColor(group, QPalette::Light, ToQColor(clBtnHighlight));
        palette.setColor(group, QPalette::Midlight, ToQColor(cl3DLight));
        // Halfway between face and shadow for each channel; integer division drops a half, so 255
        // and 128 give 191.
        palette.setColor(group, QPalette::Mid,
                         QColor((face.red() + shadow.red()) / 2, (face.green() + shadow.green()) / 2,
                                (face.blue() + shadow.blue()) / 2));
        palette.setColor(group, QPalette::Dark, shadow);
        palette.setColor(group, QPalette::Shadow, ToQColor(cl3DDkShadow));
        palette.setColor(group, QPalette::Highlight, disabled ? shadow : ToQColor(clHighlight));
        palette.setColor(group, QPalette::HighlightedText, ToQColor(clHighlightText));
        palette.setColor(group, QPalette::ToolTipBase, ToQColor(clInfoBk));
        palette.setColor(group, QPalette::ToolTipText, ToQColor(clInfoText));
        palette.setColor(group, QPalette::Link, ToQColor(clBlue));
        palette.setColor(group, QPalette::LinkVisited, ToQColor(clPurple));
    }
    return palette;
}

void ApplySuitePalette()
{
    QApplication::setPalette(SuitePalette());
}

namespace {

// The relative luminance of WCAG, 0 for black to 1 for white: each channel's sRGB curve is undone
// before the weighted sum, as the weights hold only for linear light.
double Luminance(const QColor &c)
{
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21; equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Below this, texts of the window's size blur into their face (WCAG's floor
// for large text).
constexpr double LeastContrast = 3.0;

// The colour a style leaves in the middle of a control, at pixel (32, 12), away from the borders.
// The image starts filled with the window colour, so a style that draws nothing there is judged by
// that background. The painter's scope ends before the pixel is read.
template <typename Draw>
QColor FaceDrawn(const QPalette &palette, Draw draw)
{
    QImage image(64, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(palette.color(QPalette::Window));
    {
        QPainter painter(&image);
        draw(painter, image.rect());
    }
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

bool StyleKeepsContrast(QStyle &style, const QPalette &palette)
{
    const QColor bevel = FaceDrawn(palette, [&](QPainter &painter, const QRect &rect) {
        QStyleOptionButton button;
        button.rect = rect;
        button.palette = palette;
        button.state = QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_Active;
        style.drawControl(QStyle::CE_PushButtonBevel, &button, &painter, nullptr);
    });
    const QColor field = FaceDrawn(palette, [&](QPainter &painter, const QRect &rect) {
        QStyleOptionFrame frame;
        frame.rect = rect;
        frame.palette = palette;
        frame.lineWidth = 1;
        frame.state = QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_Active;
        style.drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, nullptr);
    });
    // Both faces must pass; only the enabled state is sampled.
    return Contrast(bevel, palette.color(QPalette::ButtonText)) >= LeastContrast &&
           Contrast(field, palette.color(QPalette::Text)) >= LeastContrast;
}

bool ApplySuiteLook()
{
    ApplySuitePalette();
    QStyle *style = QApplication::style();
    if (!style || StyleKeepsContrast(*style, SuitePalette()))
        return false;
    QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (!fusion)
        return false;
    // The application takes ownership of the new style and deletes the one it replaces, so the
    // style pointer must not be used after this.
    QApplication::setStyle(fusion);
    // A new style may bring its own palette; the suite's stays.
    ApplySuitePalette();
    return true;
}
