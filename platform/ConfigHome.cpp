/*
 * Works the path out afresh on each call, creating nothing.
 */
#include "platform/ConfigHome.h"

#include <QDir>

QString ConfigHome()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable reads as empty.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::home().filePath(QStringLiteral(".config"));
}
