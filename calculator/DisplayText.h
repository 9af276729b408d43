#pragma once
// Every text the calculator's window shows, by key, in the chosen language;
// the language name kept in Config.ini beside the program; and the font pass
// that suits the window to a language other than Chinese.

#include "calculator/TextTable.h"
#include "platform/UserSettings.h" // UserConfigHome

#include <QString>
#include <QStringList>

#include <array>
#include <string_view>

class QWidget;
class TIniFile;

// The profile-style points of a font that is set in pixels at 96 dots per
// inch, and back again; both round as the platform's MulDiv does.
int FontPixelsToPoints(int pixels);
int FontPointsToPixels(int points);

// The font-size table of the font pass for languages other than Chinese.
int AdaptedFontSize(int points);

// "#13" stands for a carriage return in language files, read left to right.
QString ReplaceLineBreakCodes(QString text);

// "中文", or any name holding CHINESE once a..z are upper case.
bool IsChineseLanguageName(const QString &name);

// A language name names a file inside Language/ only; one that could lead
// elsewhere (a path separator, "..", an absolute path) names no file.
bool IsSafeLanguageName(const QString &name);

// Where Config.ini is read and written. Beside a program in a build tree or
// any folder of one's own it is one file, read and written. An installed
// suite's folder belongs to the package: its Config.ini is a default for
// everyone, read first and never written, and the user's own file, read last
// so that its value wins, is the only one written.
struct ConfigPlace {
    QString sharedFile; // empty outside an installed suite
    QString ownFile;
};

// The program folders of an installed suite, as the build knows them.
QStringList InstalledProgramFolders();
ConfigPlace ConfigPlaceFor(const QString &programFolder, const QStringList &installedFolders,
                           const QString &userConfigHome);

class DisplayText
{
public:
    // programFolder holds the Language/ folder, and Config.ini unless the
    // suite is installed there.
    explicit DisplayText(QString programFolder);
    DisplayText(QString programFolder, ConfigPlace config);

    const ConfigPlace &Config() const { return FConfig; }
    // The language file of LanguageName; empty for English or an unsafe name.
    QString LanguageFilePath() const;

    const QString &LanguageName() const { return FLanguageName; }

    void ReadConfig();
    void WriteConfig() const;
    void LoadLanguage();
    // The text of a key in a language file, or the default.
    static QString ReadText(const TIniFile &languageFile, const QString &key, const QString &defaultText);
    bool IsChineseLanguage() const;
    void AdaptFonts(QWidget *window) const;

    // The loaded text of a key of the table; empty for a key outside it.
    QString Text(std::string_view key) const;

private:
    QString FProgramFolder;
    ConfigPlace FConfig;
    QString FLanguageName;
    // An installed suite's default is not copied into the user's file, so
    // that a later change of the default reaches the user.
    bool FNameIsSharedDefault = false;
    std::array<QString, TextCount> FTexts;
};
