/*
 * Checks the path from Config.ini through a language name to the texts and fonts the calculator
 * shows. In the fixture tests a DisplayText gets a folder, ReadConfig takes the language name from
 * the settings, LoadLanguage lays the matching file over the built-in defaults, and WriteConfig
 * puts the name back. The free functions for line breaks, language names and font sizes are
 * checked through tables of input and expected result. DisplayTextFiles keeps settings and
 * languages in one folder, while InstalledConfig splits the settings into a shared file and one of
 * the user's own. The files the tests write lie in temporary folders that go away with the
 * fixture.
 */
#include "calculator/DisplayText.h"
#include "calculator/TextEncoding.h"

#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Spelled as UTF-8 bytes, so the value does not depend on the encoding the compiler assumes for
// this source.
const QString Chinese = QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"); // 中文

// A program folder of its own for each test, with Config.ini and Language/.
class DisplayTextFiles : public ::testing::Test
{
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Language")));
    }

    // WriteOnly truncates, so a loop can write the same file again without leftovers from the
    // round before. The ASSERT leaves just this helper: the calling test is marked as failed but
    // runs on. The destructor of QFile closes the file, so the bytes are on disk once the call
    // returns.
    void Write(const QString &relative, const QByteArray &bytes)
    {
        QFile file(QDir(dir.path()).filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that is missing and one that is empty both give an empty array here. Compare with
    // expected content rather than using this to test for existence.
    QByteArray Read(const QString &relative) const
    {
        QFile file(QDir(dir.path()).filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Needs Config.ini and the language file written beforehand. ReadConfig must come first,
    // because the name it finds decides which file LoadLanguage opens. The object is new on each
    // call, so nothing carries over between the rounds of a loop.
    DisplayText Loaded()
    {
        DisplayText texts(dir.path());
        texts.ReadConfig();
        texts.LoadLanguage();
        return texts;
    }

    // Created with the fixture and deleted with its content afterwards. GoogleTest builds a new
    // fixture for each test, so the tests cannot see one another's files.
    QTemporaryDir dir;
};

TEST(TextTable, KeysAndDefaultsInTableOrder)
{
    // ASSERT rather than EXPECT, because the indexes below, up to 43, would run past the end of a
    // shorter table.
    ASSERT_EQ(TextDefaults.size(), 52u);
    EXPECT_EQ(TextDefaults.front().key, "AppTitle");
    EXPECT_EQ(TextDefaults.front().english, "Digital Conference System Delaymate");
    EXPECT_EQ(TextDefaults[29].key, "HALeft");
    EXPECT_EQ(TextDefaults[29].english, "Align Left ");            // the trailing blank belongs to it
    EXPECT_EQ(TextDefaults[33].english, TextDefaults[30].english); // VACenter as HACenter
    EXPECT_EQ(TextDefaults[43].key, "Form_Delaymate_Button_CalculateDelaySwitch");
    EXPECT_EQ(TextDefaults[43].english, "Calculate\rDelay\rSwitch");
    EXPECT_EQ(TextDefaults.back().key, "Form_Delaymate_Label_MaxCableLength");
    // Compares each pair once by starting j after i. A key that occurred twice would make a lookup
    // by key ambiguous.
    for (size_t i = 0; i < TextDefaults.size(); ++i) {
        for (size_t j = i + 1; j < TextDefaults.size(); ++j)
            EXPECT_NE(TextDefaults[i].key, TextDefaults[j].key);
    }
}

TEST(DisplayText, DefaultsBeforeAnyFile)
{
    // Neither ReadConfig nor LoadLanguage is called: the constructor alone must leave the English
    // texts ready. An unknown key gives an empty string, not an error.
    const DisplayText texts(QStringLiteral("/nonexistent-folder"));
    EXPECT_EQ(texts.Text("Msg_Caption"), QStringLiteral("Message"));
    EXPECT_EQ(texts.Text("Form_Delaymate_Label_MaxCableLength"), QStringLiteral("Max Cable Length:"));
    EXPECT_EQ(texts.Text("NoSuchKey"), QString());
    EXPECT_TRUE(texts.LanguageName().isEmpty());
}

TEST(DisplayText, LineBreakCodes)
{
    // The code is exactly the three characters #13, and text after it is kept, so #130 is a break
    // followed by 0. A # that starts no code stays as it is and the scan goes on with the next
    // character, which is why ##13 still yields a break after the first #.
    const struct {
        const char *value;
        const char *text;
    } cases[] = {
        {"Calculate#13Delay#13Switch", "Calculate\rDelay\rSwitch"},
        {"#130", "\r0"}, // scanned left to right
        {"##13", "#\r"},
        {"#1#13", "#1\r"},
        {"#13#13", "\r\r"},
        {"#1", "#1"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReplaceLineBreakCodes(QString::fromLatin1(c.value)), QString::fromLatin1(c.text)) << c.value;
}

TEST(DisplayText, ReadTextFromTheGivenFile)
{
    // Empty= and a missing key are kept apart on purpose: the first gives an empty text, the
    // second the default. The default passed below is d#13d, so a result of d, break, d also shows
    // that codes in a default are replaced.
    const TIniFile file = TIniFile::FromText(QStringLiteral("[Common]\nTitle=A#13B\nEmpty=\n[Other]\nOnlyHere=x\n"));
    const TIniFile none;
    const struct {
        const TIniFile *file;
        const char *key;
        const char *text;
    } cases[] = {
        {&file, "title", "A\rB"},    // keys match without case, codes become breaks
        {&file, "Empty", ""},        // present and empty is not missing
        {&file, "OnlyHere", "d\rd"}, // another section's key is missing: the default, with its codes
        {&none, "Title", "d\rd"},    // no file at all: the default
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DisplayText::ReadText(*c.file, QString::fromLatin1(c.key), QStringLiteral("d#13d")),
                  QString::fromLatin1(c.text))
            << c.key;
    }
}

TEST(DisplayText, ChineseNames)
{
    // The English word counts anywhere in the name and in any case, so SimplifiedChinese matches.
    // It must be unbroken, though: Chin ese does not.
    const struct {
        QString name;
        bool chinese;
    } cases[] = {
        {Chinese, true},
        {QStringLiteral("Chinese"), true},
        {QStringLiteral("chinese (traditional)"), true},
        {QStringLiteral("CHINESE(SIMPLIFIED)"), true},
        {QStringLiteral("SimplifiedChinese"), true},
        {QStringLiteral("Sinhala"), false},
        {QStringLiteral("Chin ese"), false},
        {QStringLiteral("Deutsch"), false},
        {QString(), false},
        {Chinese + QStringLiteral("2"), false}, // the Chinese name counts only whole
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsChineseLanguageName(c.name), c.chinese) << c.name.toStdString();
}

TEST(DisplayText, FontSizeTable)
{
    // The sizes follow steps, not one factor: 34 becomes 27, yet 33 already drops to 24. At the
    // lower end 15 and 14 both become 13, while 13, 11 and 8 stay as they are.
    const struct {
        int points;
        int adapted;
    } cases[] = {{34, 27}, {36, 28}, {48, 38}, {18, 16}, {20, 17}, {24, 19}, {33, 24},
                 {16, 14}, {15, 13}, {17, 15}, {14, 13}, {13, 13}, {11, 11}, {8, 8}};
    for (const auto &c : cases)
        EXPECT_EQ(AdaptedFontSize(c.points), c.adapted) << c.points;
}

TEST(DisplayText, FontPointsAndPixels)
{
    // 19 px is 14 pt and comes back as 17 px at 13 pt; the window's 14 px is 11 pt, 15 px.
    const struct {
        // The conversion is that of 96 dots per inch, rounded to whole numbers: 14 px * 72 / 96 =
        // 10.5, which becomes 11 pt, and 11 pt * 96 / 72 = 14.67, which becomes 15 px. A round
        // trip can therefore change a size even when the points are left alone.
        int pixels;
        int points;
        int backToPixels;
    } cases[] = {{19, 14, 19}, {14, 11, 15}, {17, 13, 17}, {12, 9, 12}};
    for (const auto &c : cases) {
        EXPECT_EQ(FontPixelsToPoints(c.pixels), c.points) << c.pixels;
        EXPECT_EQ(FontPointsToPixels(c.points), c.backToPixels) << c.points;
    }
    EXPECT_EQ(FontPointsToPixels(13), 17);
}

TEST(DisplayText, SafeLanguageNames)
{
    // The name becomes part of a file name under Language/, so separators of both kinds, a bare ..
    // and the empty name are refused. A single dot inside a name is fine, as v1.2 shows.
    const struct {
        const char *name;
        bool safe;
    } cases[] = {
        {"Deutsch", true},      {"Chinese (Simplified)", true},
        {"v1.2", true},         {"", false},
        {"../secret", false},   {"..", false},
        {"a/b", false},         {"a\\b", false},
        {"/etc/passwd", false}, {"sub/../x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSafeLanguageName(QString::fromLatin1(c.name)), c.safe) << c.name;
}

TEST_F(DisplayTextFiles, NoConfigMeansEnglishAndWritingCreatesIt)
{
    DisplayText texts = Loaded();
    EXPECT_TRUE(texts.LanguageName().isEmpty());
    EXPECT_EQ(texts.Text("Form_Delaymate_Caption"), QStringLiteral("Delaymate"));
    texts.WriteConfig();
    // Reads the file back from disk with a new TIniFile, so the check does not rest on what texts
    // holds in memory.
    const TIniFile config(QDir(dir.path()).filePath(QStringLiteral("Config.ini")));
    EXPECT_TRUE(config.ValueExists(QStringLiteral("General Option"), QStringLiteral("Language")));
    // The default x tells the two cases apart: an empty result can come only from a key that is
    // present with an empty value.
    EXPECT_EQ(config.ReadString(QStringLiteral("General Option"), QStringLiteral("Language"), QStringLiteral("x")),
              QString());
    EXPECT_TRUE(Read(QStringLiteral("Config.ini")).contains("Language="));
}

TEST_F(DisplayTextFiles, LanguageFileOverridesWhatItHolds)
{
    // Blanks around the equals sign do not belong to the value: the name must come out as Deutsch,
    // or the file written next would not be found.
    Write(QStringLiteral("Config.ini"), "[General Option]\r\nLanguage = Deutsch\r\n");
    // Section and keys in lower case must still match the table's spelling. Msg_Caption stands
    // under [Other], so its value must not be taken and the default Message remains.
    Write(QStringLiteral("Language/Deutsch.ini"), "; German\r\n[common]\r\n"
                                                  "form_delaymate_label_master = Hauptsender\r\n"
                                                  "Form_Delaymate_Caption=\r\n"
                                                  "Form_Delaymate_Button_CalculateDelaySwitch=Berechnen#13Schalter\r\n"
                                                  "NotInTheTable=ignored\r\n"
                                                  "[Other]\r\nMsg_Caption=ignored\r\n");
    const DisplayText texts = Loaded();
    EXPECT_EQ(texts.LanguageName(), QStringLiteral("Deutsch"));
    EXPECT_EQ(texts.Text("Form_Delaymate_Label_Master"), QStringLiteral("Hauptsender"));
    EXPECT_EQ(texts.Text("Form_Delaymate_Caption"), QString()); // present but empty: no default
    EXPECT_EQ(texts.Text("Form_Delaymate_Button_CalculateDelaySwitch"), QStringLiteral("Berechnen\rSchalter"));
    EXPECT_EQ(texts.Text("Msg_Caption"), QStringLiteral("Message"));
    EXPECT_EQ(texts.Text("Form_Delaymate_Label_Slave"), QStringLiteral("Slave"));
}

TEST_F(DisplayTextFiles, MissingLanguageFileGivesDefaults)
{
    Write(QStringLiteral("Config.ini"), "[General Option]\nLanguage=Chinese\n");
    const DisplayText texts = Loaded();
    EXPECT_EQ(texts.LanguageName(), QStringLiteral("Chinese"));
    // The name alone decides this, so the language counts as Chinese, fonts included, even though
    // no file supplies its texts.
    EXPECT_TRUE(texts.IsChineseLanguage());
    for (const TextDefault &entry : TextDefaults)
        EXPECT_EQ(texts.Text(entry.key).toStdString(), std::string(entry.english));
}

TEST_F(DisplayTextFiles, GbkAndUtf8FilesBothReadAsChinese)
{
    // Config.ini in GBK, in UTF-8, in UTF-8 with a byte-order mark; the language file in GBK.
    const QByteArray gbkName("\xD6\xD0\xCE\xC4");
    // The file name is Unicode while its content is GBK, so the name decoded from Config.ini must
    // be right before this file can be found at all.
    Write(QStringLiteral("Language/") + Chinese + QStringLiteral(".ini"),
          QByteArray("[Common]\r\nForm_Delaymate_Label_Master=\xD6\xF7\xBB\xFA\r\n")); // 主机 in GBK
    // The three spellings must decode to the same name. They also serve as the expected bytes
    // after writing, so a change of encoding or a lost byte-order mark would show up.
    const QByteArray configs[] = {
        QByteArray("[General Option]\r\nLanguage=") + gbkName + "\r\n",
        QByteArray("[General Option]\r\nLanguage=") + Chinese.toUtf8() + "\r\n",
        QByteArray("\xEF\xBB\xBF[General Option]\r\nLanguage=") + Chinese.toUtf8() + "\r\n",
    };
    for (const QByteArray &config : configs) {
        Write(QStringLiteral("Config.ini"), config);
        const DisplayText texts = Loaded();
        // A failure prints the bytes in hex, because the three configs differ only in their
        // encoding and GBK bytes would not be readable as UTF-8.
        EXPECT_EQ(texts.LanguageName(), Chinese) << config.toHex().constData();
        EXPECT_TRUE(texts.IsChineseLanguage());
        EXPECT_EQ(texts.Text("Form_Delaymate_Label_Master"), QString::fromUtf8("\xE4\xB8\xBB\xE6\x9C\xBA"));
        // Writing back keeps the file as it was: same encoding, same bytes.
        texts.WriteConfig();
        EXPECT_EQ(Read(QStringLiteral("Config.ini")), config);
    }
}

TEST_F(DisplayTextFiles, WriteKeepsTheEncodingAndTheRest)
{
    Write(QStringLiteral("Config.ini"), QByteArray("; \xD7\xA2\xCA\xCD\r\n[Other]\r\nKey=1\r\n")); // a GBK comment
    DisplayText texts(dir.path());
    // ReadConfig is not called first, so the comment and the [Other] section can survive only if
    // WriteConfig takes them from the file itself. The missing section is added after them, with
    // an empty Language.
    texts.WriteConfig();
    const QByteArray written = Read(QStringLiteral("Config.ini"));
    EXPECT_TRUE(written.startsWith(QByteArray("; \xD7\xA2\xCA\xCD\r\n[Other]\r\nKey=1\r\n"))) << written.constData();
    EXPECT_TRUE(written.contains("[General Option]\r\nLanguage=\r\n")) << written.constData();
}

TEST_F(DisplayTextFiles, LanguageNamesThatLeadOutOfTheFolderAreNotFollowed)
{
    // A file outside Language/ that a path in the name would reach.
    Write(QStringLiteral("secret.ini"), "[Common]\nForm_Delaymate_Caption=Outside\n");
    // An absolute path without the extension, since .ini is added to a language name: Deutsch
    // leads to Language/Deutsch.ini.
    const QString outside = QDir(dir.path()).filePath(QStringLiteral("secret"));
    for (const QString &name : {QStringLiteral("../secret"), QStringLiteral("..\\secret"), outside}) {
        Write(QStringLiteral("Config.ini"), QByteArray("[General Option]\nLanguage=") + name.toUtf8() + "\n");
        DisplayText texts = Loaded();
        // The refused name is still kept as read. Were it cleared here, WriteConfig would
        // overwrite the user's entry with an empty one.
        EXPECT_EQ(texts.LanguageName(), name);
        // An empty path is the sign that the name leads to no file. LoadLanguage then leaves the
        // defaults, so the caption is Delaymate and not Outside.
        EXPECT_TRUE(texts.LanguageFilePath().isEmpty()) << name.toStdString();
        EXPECT_EQ(texts.Text("Form_Delaymate_Caption"), QStringLiteral("Delaymate")) << name.toStdString();
        // The value goes back as it came.
        texts.WriteConfig();
        const TIniFile config(QDir(dir.path()).filePath(QStringLiteral("Config.ini")));
        EXPECT_EQ(config.ReadString(QStringLiteral("General Option"), QStringLiteral("Language"), QString()), name);
    }
}

TEST_F(DisplayTextFiles, FailuresAreIgnored)
{
    // Config.ini that cannot be read as a file: English, and it is not replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Config.ini")));
    // A folder named Config.ini cannot be opened as a file whatever rights the test runs with, so
    // this failure is certain even for root, for whom withdrawn file permissions would not be.
    DisplayText texts = Loaded();
    EXPECT_TRUE(texts.LanguageName().isEmpty());
    texts.WriteConfig();
    EXPECT_TRUE(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("Config.ini"))).isDir());

    // A program folder that does not exist: nothing read, nothing written, nothing thrown.
    DisplayText nowhere(QDir(dir.path()).filePath(QStringLiteral("missing/folder")));
    nowhere.ReadConfig();
    nowhere.LoadLanguage();
    nowhere.WriteConfig();
    // Looks at the upper of the two absent folders, so a parent created on the way to
    // missing/folder would be noticed as well.
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("missing"))));
}

TEST_F(DisplayTextFiles, ShippedLanguageFiles)
{
    // The files beside the program: every key of the table, in GBK and UTF-8.
    const QString shipped = QStringLiteral(CALCULATOR_LANGUAGE_DIR);
    const struct {
        QString name;
        TextEncoding encoding;
        bool chinese;
    } cases[] = {{Chinese, TextEncoding::Gbk, true}, {QStringLiteral("Deutsch"), TextEncoding::Utf8, false}};
    for (const auto &c : cases) {
        QFile file(shipped + QLatin1Char('/') + c.name + QStringLiteral(".ini"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(DecodeText(bytes).encoding, c.encoding) << c.name.toStdString();
        Write(QStringLiteral("Language/") + c.name + QStringLiteral(".ini"), bytes);
        // The config uses the encoding of its language file, so the Chinese name is also read from
        // GBK bytes.
        Write(QStringLiteral("Config.ini"),
              EncodeText(QStringLiteral("[General Option]\nLanguage=") + c.name, c.encoding));
        const DisplayText texts = Loaded();
        EXPECT_EQ(texts.IsChineseLanguage(), c.chinese);
        // The keys are looked up in the file itself, because texts.Text would answer a missing key
        // with the English default and so hide the gap.
        const TIniFile language = TIniFile::FromText(DecodeText(bytes).text);
        for (const TextDefault &entry : TextDefaults) {
            // Built from pointer and length, so it does not rely on a zero byte after the key.
            const QString key = QString::fromLatin1(entry.key.data(), qsizetype(entry.key.size()));
            EXPECT_TRUE(language.ValueExists(QStringLiteral("Common"), key))
                << c.name.toStdString() << " " << entry.key;
        }
        // A text that differs from the English default shows that the language file was really
        // loaded.
        EXPECT_NE(texts.Text("Form_Delaymate_Label_CableDelayPerMeter"),
                  QStringLiteral("Cable Signal Delay Per Meter:"));
        // Two breaks make three lines on the button, as in the English default.
        EXPECT_EQ(texts.Text("Form_Delaymate_Button_CalculateDelaySwitch").count(QLatin1Char('\r')), 2);
    }
}

// A control class that the font pass leaves alone.
class TIPAddressControl : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

TEST_F(DisplayTextFiles, FontPassByLanguage)
{
    // Outside Chinese, sizes go from pixels to points, through AdaptedFontSize and back. The
    // window goes 14 px, 11 pt, 11 pt, 15 px; the label goes 19 px, 14 pt, 13 pt, 17 px. Chinese
    // keeps both pixel sizes and the family.
    const struct {
        const char *config;
        int windowPixels;
        int labelPixels;
        const char *family;
    } cases[] = {
        {"", 15, 17, "Tahoma"}, // English: 11 pt stays 11 pt, 14 pt becomes 13
        {"[General Option]\nLanguage=Deutsch\n", 15, 17, "Tahoma"},
        {"[General Option]\nLanguage=Chinese\n", 14, 19, "Arial"}, // as laid out
    };
    for (const auto &c : cases) {
        Write(QStringLiteral("Config.ini"), c.config);
        const DisplayText texts = Loaded();
        // The window is made anew for each row, since AdaptFonts changes fonts in place and a
        // second pass would start from adapted sizes. It owns the widgets created below and
        // deletes them with itself.
        QWidget window;
        QFont windowFont(QStringLiteral("Arial"));
        windowFont.setPixelSize(14);
        windowFont.setBold(true);
        window.setFont(windowFont);
        auto *label = new QLabel(&window);
        QFont labelFont(QStringLiteral("Arial"));
        labelFont.setPixelSize(19);
        label->setFont(labelFont);
        // Its parent is the other label, not the window, so the size it inherits is the label's.
        auto *inherits = new QLabel(label); // no font of its own
        auto *address = new TIPAddressControl(&window);
        QFont addressFont(QStringLiteral("Arial"));
        addressFont.setPixelSize(19);
        address->setFont(addressFont);

        texts.AdaptFonts(&window);
        EXPECT_EQ(window.font().pixelSize(), c.windowPixels) << c.config;
        EXPECT_TRUE(window.font().bold());
        EXPECT_EQ(window.font().family(), QString::fromLatin1(c.family)) << c.config;
        EXPECT_EQ(label->font().pixelSize(), c.labelPixels) << c.config;
        // The attribute is what tells here; the size cannot. A font set on this label would also
        // end at 17 px, because 17 px is 13 pt and 13 pt stays 13.
        EXPECT_FALSE(inherits->testAttribute(Qt::WA_SetFont)) << "a control without a font of its own keeps none";
        EXPECT_EQ(inherits->font().pixelSize(), c.labelPixels);
        EXPECT_EQ(address->font().pixelSize(), 19) << "the IP address control keeps its font";
        EXPECT_EQ(address->font().family(), QStringLiteral("Arial"));
    }
}

} // namespace

namespace {

// An installed suite in a folder of its own and a home for the user's settings.
class InstalledConfig : public ::testing::Test
{
protected:
    // The folder ir-planning-suite is left out on purpose: a test that writes the user's file
    // through DisplayText also shows that the folder gets created.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("prefix/lib/suite/Language")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("home/.config")));
        program = QDir(root.path()).filePath(QStringLiteral("prefix/lib/suite"));
        configHome = QDir(root.path()).filePath(QStringLiteral("home/.config"));
        userFile = configHome + QStringLiteral("/ir-planning-suite/Config.ini");
    }

    // Creates the parent folders first, since QFile does not create them. A failed ASSERT ends
    // this helper but not the calling test.
    static void Put(const QString &path, const QByteArray &bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Unlike Read in DisplayTextFiles, this tells a missing file from an empty one: the marker is
    // compared directly with the expected values in the tables.
    static QByteArray Get(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    // Hidden entries are included, so a leftover temporary file whose name starts with a dot is
    // noticed too.
    QStringList ProgramFolderEntries() const
    {
        return QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Names the program folder as the one installed folder, which makes ConfigPlaceFor choose the
    // shared file plus the user's own.
    DisplayText Installed() const { return DisplayText(program, ConfigPlaceFor(program, {program}, configHome)); }

    QTemporaryDir root;
    QString program;
    QString configHome;
    QString userFile;
};

} // namespace

TEST_F(InstalledConfig, WhereTheSettingsLie)
{
    const QString elsewhere = QDir(root.path()).filePath(QStringLiteral("home"));
    const QString linked = QDir(root.path()).filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(program, linked));

    // The first folder in the list does not exist, so the search must go past it to find the match
    // in second place.
    const ConfigPlace installed = ConfigPlaceFor(program, {QStringLiteral("/nonexistent/x"), program}, configHome);
    EXPECT_EQ(installed.sharedFile, program + QStringLiteral("/Config.ini"));
    EXPECT_EQ(installed.ownFile, userFile);
    // Comparing the two paths as plain strings would fail here; they have to be resolved to the
    // folder they stand for.
    EXPECT_EQ(ConfigPlaceFor(program + QStringLiteral("/"), {linked}, configHome).ownFile, userFile)
        << "the same folder through a link and with a trailing slash";

    // Any other folder keeps the file beside the program, read and written.
    const ConfigPlace beside = ConfigPlaceFor(elsewhere, {program}, configHome);
    // An empty sharedFile means there is just one settings file, and ownFile then lies beside the
    // program.
    EXPECT_TRUE(beside.sharedFile.isEmpty());
    EXPECT_EQ(beside.ownFile, elsewhere + QStringLiteral("/Config.ini"));
    EXPECT_TRUE(ConfigPlaceFor(program, {}, configHome).sharedFile.isEmpty());

    // The tests run from the build tree, which is no installed suite.
    const ConfigPlace build =
        ConfigPlaceFor(QCoreApplication::applicationDirPath(), InstalledProgramFolders(), UserConfigHome());
    EXPECT_TRUE(build.sharedFile.isEmpty());
    EXPECT_EQ(build.ownFile, QCoreApplication::applicationDirPath() + QStringLiteral("/Config.ini"));
    // Without this, the check on the build folder would also pass if the list of installed folders
    // were empty.
    EXPECT_FALSE(InstalledProgramFolders().isEmpty());
}

TEST_F(InstalledConfig, UserConfigHomeFollowsXdg)
{
    // The environment belongs to the whole process, so both variables are put back at the end. The
    // checks are EXPECT, not ASSERT, so that a failed one still reaches that code.
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    const QString home = QDir(root.path()).filePath(QStringLiteral("home"));
    qputenv("HOME", home.toUtf8());
    const struct {
        const char *xdg;
        QString expected;
    } cases[] = {
        {"/srv/conf", QStringLiteral("/srv/conf")},
        {"", home + QStringLiteral("/.config")},
        {"relative/conf", home + QStringLiteral("/.config")}, // only absolute paths count
    };
    for (const auto &c : cases) {
        qputenv("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(UserConfigHome(), c.expected) << c.xdg;
    }
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserConfigHome(), home + QStringLiteral("/.config"));
    qputenv("HOME", savedHome);
    // A null array means the variable was not set at all. It is then removed again rather than set
    // to an empty value.
    if (savedXdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedXdg);
}

// The shared file is a default, the user's file wins; only the user's file is
// ever written, and nothing is created in the install folder.
TEST_F(InstalledConfig, SharedDefaultAndTheUsersOwnFile)
{
    // The user's file is created only where neither file holds the key. With the shared Deutsch
    // alone, nothing is written, so a later change of the shared default still reaches this user.
    // An empty value of the user's own counts as a choice and hides the shared one.
    const struct {
        const char *name;
        const char *shared; // nullptr: no such file
        const char *own;
        const char *language;
        const char *ownAfterClose;
    } cases[] = {
        {"neither file", nullptr, nullptr, "", "[General Option]\nLanguage=\n"},
        {"shared default only", "[General Option]\nLanguage=Deutsch\n", nullptr, "Deutsch", "<none>"},
        {"user's choice wins", "[General Option]\nLanguage=Deutsch\n", "[General Option]\nLanguage=Chinese\n",
         "Chinese", "[General Option]\nLanguage=Chinese\n"},
        {"user's empty value is English", "[General Option]\nLanguage=Deutsch\n", "[General Option]\nLanguage=\n", "",
         "[General Option]\nLanguage=\n"},
        {"user's file without the key", "[General Option]\nLanguage=Deutsch\n", "; mine\n", "Deutsch", "; mine\n"},
        {"shared file without the key", "; nothing\n", nullptr, "", "[General Option]\nLanguage=\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture, so both files of the previous row must go first. Otherwise a
        // row with nullptr would find an old file.
        QFile::remove(program + QStringLiteral("/Config.ini"));
        QDir(configHome + QStringLiteral("/ir-planning-suite")).removeRecursively();
        if (c.shared)
            Put(program + QStringLiteral("/Config.ini"), c.shared);
        if (c.own)
            Put(userFile, c.own);
        // Taken after the files are laid out, so a shared Config.ini from the table does not count
        // as a new entry.
        const QStringList before = ProgramFolderEntries();

        DisplayText texts = Installed();
        texts.ReadConfig();
        EXPECT_EQ(texts.LanguageName(), QString::fromLatin1(c.language));
        texts.WriteConfig();
        EXPECT_EQ(Get(userFile), QByteArray(c.ownAfterClose));
        // The entries show that nothing was added or removed; the content check after it shows
        // that the shared file was not rewritten.
        EXPECT_EQ(ProgramFolderEntries(), before);
        EXPECT_EQ(Get(program + QStringLiteral("/Config.ini")), QByteArray(c.shared ? c.shared : "<none>"));
    }
}

TEST_F(InstalledConfig, LanguageFilesStayBesideTheProgram)
{
    // The name comes from the user's file, yet the language file is put only under the program
    // folder. The German text can appear only if the two places are handled separately.
    Put(userFile, "[General Option]\nLanguage=Deutsch\n");
    Put(program + QStringLiteral("/Language/Deutsch.ini"), "[Common]\nForm_Delaymate_Label_Master=Hauptsender\n");
    DisplayText texts = Installed();
    texts.ReadConfig();
    texts.LoadLanguage();
    EXPECT_EQ(texts.Text("Form_Delaymate_Label_Master"), QStringLiteral("Hauptsender"));
}

#include "DisplayTextTest.moc"
