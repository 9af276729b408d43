#pragma once
// The windows' fonts (Tahoma and MS Sans Serif, with Windows metrics).

#include <QFont>

// Makes the fonts known to Qt. The Debian font package installs them outside
// fontconfig's folders.
void LoadSuiteFonts();

// The font to draw with when each pixel of the layout is `scale` pixels of
// the screen (QT_SCALE_FACTOR, a high-density screen): the font itself, or,
// when it is a bitmap face without a strike of that many pixels (MS Sans
// Serif has 13, 16 and 20), the scalable Tahoma of the same size. Qt would
// otherwise draw the small strike's glyphs at the larger advances: letters
// that do not grow and stand apart.
QFont DrawableFont(const QFont &font, qreal scale);
