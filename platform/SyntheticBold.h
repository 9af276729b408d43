#pragma once
// Bold window texts drawn thicker than the regular ones. The windows' faces
// come as a bitmap-only MS Sans Serif and a Tahoma Bold whose stems stay one
// pixel wide at 12-14 pixels, so Qt's bold draws them as thin as regular.

#include <QProxyStyle>

// The application style, with every bold item text (labels, buttons, combo
// boxes) drawn a second time one pixel to the right, as Windows makes a bold
// face that a font lacks. Regular texts draw unchanged.
class SyntheticBoldStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &pal, bool enabled,
                      const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
};

// Gives the running application the style above over its current style.
void UseSyntheticBold();
