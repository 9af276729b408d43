#include "platform/SuiteFonts.h"

#include <QFile>
#include <QFontDatabase>

void LoadSuiteFonts()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    for (const char *path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf",
                             "/usr/share/wine/fonts/ms_sans_serif.ttf"}) {
        if (QFile::exists(QString::fromLatin1(path)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(path));
    }
}
