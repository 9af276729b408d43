#pragma once
// The user's settings of the whole suite (what the programs remember between
// runs), one INI file in the suite's folder of the XDG config location:
// $XDG_CONFIG_HOME/ir-planning-suite/settings.ini, ~/.config when unset.
// Read and written as any file of the suite: a settings file that is no
// regular file, or cannot be read, is left alone and the defaults hold.

#include <QString>
#include <QVariant>

// $XDG_CONFIG_HOME when it is an absolute path (the XDG rule ignores a
// relative one), otherwise ~/.config.
QString UserConfigHome();

namespace UserSettings {

// The suite's config folder; it may not exist yet.
QString Folder();

// The settings file inside Folder().
QString FilePath();

// Points the settings at another folder (tests); an empty name returns to the
// XDG location.
void SetFolder(const QString &folder);

// The stored value of key ("Group/Name"), or fallback when there is none.
QVariant Value(const QString &key, const QVariant &fallback = {});

// Stores and writes at once, so a later crash loses nothing. A file or folder
// that cannot be read or written leaves the settings as they were: they are a
// convenience, never worth an error box.
void SetValue(const QString &key, const QVariant &value);

} // namespace UserSettings
