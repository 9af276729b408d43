#include "platform/SuitePalette.h"

#include "platform/TColor.h"

#include <QApplication>

QPalette SuitePalette()
{
    const QColor face = ToQColor(clBtnFace);
    const QColor text = ToQColor(clWindowText);
    const QColor grey = ToQColor(clGrayText);
    const QColor shadow = ToQColor(clBtnShadow);

    QPalette palette;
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
