#include "room/ProjectReadError.h"

#include <QFileInfo>

QString ProjectReadErrorText(ProjectReadResult result, const QString &path, const QString &reason, ReadErrorFor reader)
{
    const bool window = reader == ReadErrorFor::Window;
    // A message box names the file; the command line repeats what was typed.
    const QString named = window ? QFileInfo(path).fileName() : path;
    switch (result) {
    case ProjectReadResult::Ok:
        break;
    case ProjectReadResult::TooManyRadiators:
        return window ? QStringLiteral("\"%1\" names more radiators than this program supports (at most %2), so it "
                                       "was not opened.")
                            .arg(named)
                            .arg(MaxRoomRadiators)
                      : QStringLiteral("\"%1\" names more radiators than roomspan supports (at most %2)")
                            .arg(named)
                            .arg(MaxRoomRadiators);
    case ProjectReadResult::NotAProject:
        return QStringLiteral("\"%1\" is not a room project").arg(named) + (window ? QStringLiteral(".") : QString());
    case ProjectReadResult::CannotRead:
        // Where a file could not be read matters: the window gives the whole path too.
        return (window ? QStringLiteral("Cannot open \"%1\": %2") : QStringLiteral("cannot read \"%1\": %2"))
            .arg(path, reason);
    }
    return QString();
}
