/*
 * Finds out which language the user chose, loads that language's texts over built-in English ones
 * and hands them out by key. ReadConfig sets the language name, LoadLanguage turns it into a file
 * path and fills the text array, and Text looks a key up in that array, so the two loading calls
 * belong in this order. WriteConfig stores the name again under the rules of ConfigPlace.
 * AdaptFonts walks a window's controls and depends on the name alone, not on the loaded texts.
 */
#include "calculator/DisplayText.h"

#include "calculator/TextEncoding.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QWidget>

#include <utility>

namespace {

const QString ConfigSection = QStringLiteral("General Option");
const QString ConfigKey = QStringLiteral("Language");
const QString LanguageSection = QStringLiteral("Common");

int MulDiv(int a, int b, int c)
{
    // The product is formed in 64 bits so that it cannot overflow, and half the divisor is added
    // away from zero: 14 pixels give (1008 + 48) / 96 = 11 points for an exact 10.5.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// UTF-8 is read and written back by the INI module itself; other bytes are GBK.
TIniFile::Codec DetectingCodec()
{
    TIniFile::Codec codec;
    codec.decode = [](const QByteArray &bytes) { return DecodeText(bytes).text; };
    codec.encode = [](const QString &text) { return EncodeText(text, TextEncoding::Gbk); };
    codec.eightBitOnly = true;
    return codec;
}

void AdaptFontsOf(QWidget *control, QWidget *window, bool adaptFonts)
{
    // A control without a font of its own inherits its parent's; setting one here would cut it off
    // from later changes of that parent.
    const bool ownFont = control == window || control->testAttribute(Qt::WA_SetFont);
    if (adaptFonts && ownFont && qstrcmp(control->metaObject()->className(), "TIPAddressControl") != 0) {
        QFont font = control->font();
        font.setFamily(QStringLiteral("Tahoma"));
        // pixelSize() is -1 for a font that was set in points, so the size is then taken from the
        // points.
        const int points = font.pixelSize() > 0 ? FontPixelsToPoints(font.pixelSize()) : qRound(font.pointSizeF());
        // The way through points rounds twice: 19 pixels become 14 points, then 13, then 17
        // pixels. A size the table keeps may move as well: 14 pixels are 11 points, which come
        // back as 15 pixels.
        font.setPixelSize(FontPointsToPixels(AdaptedFontSize(points)));
        control->setFont(font);
    }
    // Children are visited even where the control itself was skipped; child windows are left to a
    // pass of their own.
    for (QObject *child : control->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child); widget && !widget->isWindow())
            AdaptFontsOf(widget, window, adaptFonts);
    }
}

} // namespace

int FontPixelsToPoints(int pixels)
{
    return MulDiv(pixels, 72, 96);
}

int FontPointsToPixels(int points)
{
    return MulDiv(points, 96, 72);
}

int AdaptedFontSize(int s)
{
    // The larger the size, the more it loses: 40 becomes 40 - 2 - 6 = 32, 20 becomes 20 - 2 - 1 =
    // 17, and 15 and 14 both become 13.
    if (s >= 34)
        return s - 2 - s / 6;
    if (s >= 18)
        return s - 2 - (s - 18) / 2;
    if (s >= 15)
        return s - 2;
    if (s == 14)
        return 13;
    return s;
}

QString ReplaceLineBreakCodes(QString text)
{
    // Whatever follows the code stays as text, so "#134" becomes a carriage return and a 4.
    return text.replace(QStringLiteral("#13"), QStringLiteral("\r"));
}

bool IsChineseLanguageName(const QString &name)
{
    QString upper = name;
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper == QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87") || upper.contains(QStringLiteral("CHINESE"));
}

bool IsSafeLanguageName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QStringLiteral("..")) && !QDir::isAbsolutePath(name);
}

QStringList InstalledProgramFolders()
{
    // The build passes the folders as one colon-separated string.
    return QString::fromUtf8(SUITE_INSTALLED_PROGRAM_FOLDERS).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

ConfigPlace ConfigPlaceFor(const QString &programFolder, const QStringList &installedFolders,
                           const QString &userConfigHome)
{
    const QString besideProgram = QDir(programFolder).filePath(QStringLiteral("Config.ini"));
    // The same folder may be reached through links; compare where it really is.
    auto real = [](const QString &folder) {
        // canonicalFilePath() is empty for a folder that does not exist; the cleaned absolute path
        // is compared instead.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
    };
    const QString program = real(programFolder);
    for (const QString &installed : installedFolders) {
        // An empty entry has to be skipped, since it would resolve to the current working
        // directory.
        if (!installed.isEmpty() && real(installed) == program)
            return {besideProgram, QDir(userConfigHome).filePath(QStringLiteral(SUITE_CONFIG_FOLDER "/Config.ini"))};
    }
    return {QString(), besideProgram};
}

// The folder is copied and not moved, because the second argument reads it too and the order in
// which arguments are evaluated is not fixed.
DisplayText::DisplayText(QString programFolder)
    : DisplayText(programFolder, ConfigPlaceFor(programFolder, InstalledProgramFolders(), UserConfigHome()))
{
}

DisplayText::DisplayText(QString programFolder, ConfigPlace config)
    : FProgramFolder(std::move(programFolder)), FConfig(std::move(config))
{
    // English is in place from the start, so Text works before LoadLanguage has run.
    for (int i = 0; i < TextCount; ++i)
        FTexts[i] = QString::fromUtf8(TextDefaults[i].english.data(), qsizetype(TextDefaults[i].english.size()));
}

QString DisplayText::LanguageFilePath() const
{
    if (!IsSafeLanguageName(FLanguageName))
        return {};
    return QDir(FProgramFolder).filePath(QStringLiteral("Language/") + FLanguageName + QStringLiteral(".ini"));
}

void DisplayText::ReadConfig()
{
    if (!FConfig.sharedFile.isEmpty()) {
        const TIniFile shared(FConfig.sharedFile, DetectingCodec());
        if (shared.Status() != TIniFile::LoadStatus::Failed && shared.ValueExists(ConfigSection, ConfigKey)) {
            FLanguageName = shared.ReadString(ConfigSection, ConfigKey, QString());
            FNameIsSharedDefault = true;
        }
    }
    const TIniFile own(FConfig.ownFile, DetectingCodec());
    // A file that cannot be read leaves the name found so far.
    if (own.Status() == TIniFile::LoadStatus::Failed)
        return;
    // In an installed suite a missing key keeps the shared default. Elsewhere the read goes on,
    // and a missing key gives the empty name, which means English.
    if (!FConfig.sharedFile.isEmpty() && !own.ValueExists(ConfigSection, ConfigKey))
        return;
    FLanguageName = own.ReadString(ConfigSection, ConfigKey, QString());
    FNameIsSharedDefault = false;
}

void DisplayText::WriteConfig() const
{
    if (FNameIsSharedDefault)
        return;
    TIniFile config(FConfig.ownFile, DetectingCodec());
    // Rewriting a file that could not be read would drop what it holds.
    if (config.Status() == TIniFile::LoadStatus::Failed)
        return;
    // An unchanged name causes no write; a missing key is written even when the name is empty.
    if (config.ValueExists(ConfigSection, ConfigKey) &&
        config.ReadString(ConfigSection, ConfigKey, QString()) == FLanguageName)
        return;
    // The user's own folder may not exist yet on an installed suite's first save.
    if (!FConfig.sharedFile.isEmpty() && !QDir().mkpath(QFileInfo(FConfig.ownFile).path()))
        return;
    if (config.WriteString(ConfigSection, ConfigKey, FLanguageName))
        config.UpdateFile();
}

void DisplayText::LoadLanguage()
{
    TIniFile file;
    // Without a path the empty TIniFile stays, and each key falls back to its English text.
    const QString path = LanguageFilePath();
    if (!path.isEmpty())
        file = TIniFile(path, DetectingCodec());
    for (int i = 0; i < TextCount; ++i) {
        const QString key = QString::fromUtf8(TextDefaults[i].key.data(), qsizetype(TextDefaults[i].key.size()));
        const QString english =
            QString::fromUtf8(TextDefaults[i].english.data(), qsizetype(TextDefaults[i].english.size()));
        FTexts[i] = ReadText(file, key, english);
    }
}

QString DisplayText::ReadText(const TIniFile &languageFile, const QString &key, const QString &defaultText)
{
    // The default passes through the same replacement, so line break codes work in the built-in
    // texts too.
    return ReplaceLineBreakCodes(languageFile.ReadString(LanguageSection, key, defaultText));
}

bool DisplayText::IsChineseLanguage() const
{
    return IsChineseLanguageName(FLanguageName);
}

void DisplayText::AdaptFonts(QWidget *window) const
{
    if (!window)
        return;
    AdaptFontsOf(window, window, FLanguageName.isEmpty() || !IsChineseLanguage());
}

QString DisplayText::Text(std::string_view key) const
{
    for (int i = 0; i < TextCount; ++i) {
        if (TextDefaults[i].key == key)
            return FTexts[i];
    }
    return {};
}
