#include "platform/UserSettings.h"

#include "platform/FileAccess.h"
#include "platform/IniFile.h"

#include <QDir>

namespace {

const QString SuiteFolderName = QStringLiteral("ir-planning-suite");
const QString FileName = QStringLiteral("settings.ini");

QString &FolderOverride()
{
    static QString folder;
    return folder;
}

// "Group/Name" as section and key; a key without a group is in "General".
std::pair<QString, QString> SplitKey(const QString &key)
{
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QStringLiteral("General"), key};
    return {key.left(slash), key.mid(slash + 1)};
}

} // namespace

QString UserConfigHome()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::home().filePath(QStringLiteral(".config"));
}

namespace UserSettings {

QString Folder()
{
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    return QDir(UserConfigHome()).filePath(SuiteFolderName);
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
    // A save killed half way leaves the settings as they were before it.
    RestoreInterruptedWrite(FilePath());
    const TIniFile ini(FilePath());
    const auto [section, name] = SplitKey(key);
    if (ini.Status() != TIniFile::LoadStatus::Loaded || !ini.ValueExists(section, name))
        return fallback;
    return ini.ReadString(section, name, QString());
}

void SetValue(const QString &key, const QVariant &value)
{
    RestoreInterruptedWrite(FilePath());
    TIniFile ini(FilePath());
    // A file that could not be read is not replaced by one holding this key alone.
    if (ini.Status() == TIniFile::LoadStatus::Failed)
        return;
    const auto [section, name] = SplitKey(key);
    const QString text =
        value.typeId() == QMetaType::Bool ? QString::fromLatin1(value.toBool() ? "true" : "false") : value.toString();
    if (ini.ReadString(section, name, QString()) == text && ini.ValueExists(section, name))
        return;
    if (!ini.WriteString(section, name, text))
        return;
    QDir().mkpath(Folder());
    ini.UpdateFile();
}

} // namespace UserSettings
