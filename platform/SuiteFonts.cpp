/*
 * Registers those of the listed font files that exist, and picks a font that draws properly at a
 * given screen scale, falling back to Tahoma when a bitmap face has no matching strike.
 */
#include "platform/SuiteFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

#include <cmath>

void LoadSuiteFonts()
{
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the loop, so files missing at the first call are not looked for again.
    loaded = true;
    for (const char *path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf",
                             "/usr/share/wine/fonts/ms_sans_serif.ttf"}) {
        if (QFile::exists(QString::fromLatin1(path)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(path));
    }
}

namespace {

// Whether the face has a strike of exactly that many screen pixels. Bitmap
// sizes are listed in points at the layout's 96 dpi.
bool HasStrike(const QString &family, const QString &style, qreal pixels)
{
    if (std::abs(pixels - std::round(pixels)) > 0.01)
        return false;
    for (const int points : QFontDatabase::pointSizes(family, style)) {
        // For example, 10 points give 13.33 and match 13 pixels; 12 points match 16.
        if (std::lround(points * 96.0 / 72.0) == std::lround(pixels))
            return true;
    }
    return false;
}

} // namespace

QFont DrawableFont(const QFont &font, qreal scale)
{
    const QString family = QFontInfo(font).family();
    // pixelSize() is -1 for a font sized in points; such a font is returned unchanged.
    if (QFontDatabase::isScalable(family) || font.pixelSize() <= 0)
        return font;
    const QString style = QFontDatabase::styles(family).value(0);
    if (HasStrike(family, style, font.pixelSize() * scale))
        return font;
    QFont scalable = font;
    scalable.setFamily(QStringLiteral("Tahoma"));
    return scalable;
}
