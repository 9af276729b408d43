#include "platform/UserSettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace
{

const QString SuiteFolderName = QStringLiteral("ir-planning-suite");
const QString FileName = QStringLiteral("settings.ini");

QString &FolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

namespace UserSettings
{

QString Folder()
{
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    // Follows XDG_CONFIG_HOME (read on every call), ~/.config without it.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(SuiteFolderName);
}

QString FilePath()
{
    return QDir(Folder()).filePath(FileName);
}

void SetFolder(const QString &folder)
{
    FolderOverride() = folder;
}

QVariant Value(const QString &key, const QVariant &fallback)
{
    const QSettings settings(FilePath(), QSettings::IniFormat);
    return settings.value(key, fallback);
}

void SetValue(const QString &key, const QVariant &value)
{
    QSettings settings(FilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

} // namespace UserSettings
