/*
 * Checks that file names which are not valid UTF-8 survive the way from bytes to QString and back,
 * so that files with Latin-1 names can be opened from the command line and the file dialog. Each
 * byte that cannot be decoded becomes a lone surrogate, 0xDC00 plus the byte, and encoding turns
 * it back. Such files are made and looked up by system calls on raw bytes, because Qt's own coding
 * would change their names. A separate group checks which XDG_CONFIG_HOME values are accepted.
 */
#include "platform/FileName.h"
#include "platform/CommandLine.h"
#include "platform/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct NameCase {
    const char *name;
    QByteArray bytes;
    const char16_t *text; // nullptr: not checked beyond the round trip
};

class FileNameCoding : public testing::TestWithParam<NameCase>
{
};

TEST_P(FileNameCoding, BytesComeBackUnchanged)
{
    const NameCase &c = GetParam();
    const QString name = DecodeFileName(c.bytes);
    // The round trip is the rule that holds for every row; the decoded text is compared only where
    // one is given. Bytes are shown in hex because they may not be printable.
    EXPECT_EQ(EncodeFileName(name), c.bytes) << c.bytes.toHex().toStdString();
    if (c.text) {
        EXPECT_EQ(name, QString::fromUtf16(c.text));
    }
}

// Only the bytes that do not fit are escaped: in E9 C3 A9, E9 lacks its continuation bytes and
// becomes U+DCE9, while C3 A9 still decodes to U+00E9. ED A0 80 would spell the surrogate U+D800,
// so its three bytes are escaped one by one, which keeps real input apart from the escapes. F4 90
// 80 80 would be U+110000, just past the end of Unicode.
INSTANTIATE_TEST_SUITE_P(Cases, FileNameCoding,
                         testing::Values(NameCase{"Ascii", "room.ini", u"room.ini"},
                                         NameCase{"Utf8", "caf\xC3\xA9.ini", u"café.ini"},
                                         NameCase{"FourByteUtf8", "\xF0\x9F\x93\x90.ini", u"\U0001F4D0.ini"},
                                         NameCase{"Latin1", "caf\xE9.ini", u"caf\xDCE9.ini"},
                                         NameCase{"Latin1BeforeUtf8", "\xE9\xC3\xA9", u"\xDCE9\x00E9"},
                                         NameCase{"LoneContinuation", "a\x80z", u"a\xDC80z"},
                                         NameCase{"Overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
                                         NameCase{"EncodedSurrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
                                         NameCase{"CutSequence", "x\xE2\x82", u"x\xDCE2\xDC82"},
                                         NameCase{"BeyondUnicode", "\xF4\x90\x80\x80", nullptr},
                                         NameCase{"AllHighBytes", QByteArray("\xFF\xFE\xFD\xA0\x85"), nullptr}),
                         [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

TEST(FileName, Latin1NameFromTheCommandLineOpensItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The literal is split because a hex escape takes in every hex digit that follows: "\xDCber"
    // would read the "b" and "e" as part of the number.
    const QByteArray path = QFile::encodeName(dir.path()) + "/Saal \xDC"
                                                            "ber.ini";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    CommandLine commandLine(QStringLiteral("roomspan"), QStringLiteral("test"));
    commandLine.AddPositional(QStringLiteral("FILE"), QStringLiteral("The project."));
    QByteArray program("roomspan");
    // A copy, since argv needs writable characters; both arrays must stay alive while Parse reads
    // them.
    QByteArray argument = path;
    char *argv[] = {program.data(), argument.data(), nullptr};
    // This overload receives the raw bytes as main() would. A QStringList would already have been
    // through some decoding.
    ASSERT_EQ(commandLine.Parse(2, argv), std::nullopt);
    ASSERT_EQ(commandLine.Positional().size(), 1);
    const QByteArray back = EncodeFileName(commandLine.Positional().first());
    EXPECT_EQ(back, path);
    // Asks the system with the bytes themselves, so no further conversion can hide a wrong name.
    EXPECT_EQ(::access(back.constData(), F_OK), 0);
    // What Qt's own coding makes of it names no file.
    EXPECT_NE(::access(QFile::encodeName(QFile::decodeName(path)).constData(), F_OK), 0);
    ::unlink(path.constData());
}

struct ConfigHomeCase {
    const char *name;
    const char *xdg;      // nullptr: unset
    const char *expected; // nullptr: ~/.config
};

class ConfigHomeRule : public testing::TestWithParam<ConfigHomeCase>
{
};

TEST_P(ConfigHomeRule, IgnoresWhatIsNotAnAbsolutePath)
{
    const ConfigHomeCase &c = GetParam();
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // qgetenv returns an empty array both for an unset variable and for an empty one, so this flag
    // is needed to restore the right state.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    if (c.xdg)
        qputenv("XDG_CONFIG_HOME", c.xdg);
    else
        qunsetenv("XDG_CONFIG_HOME");
    // Both paths are fetched while the variable is changed and checked only after it is restored,
    // so later tests see the original environment.
    const QString home = UserConfigHome();
    const QString folder = UserSettings::Folder();
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(home, c.expected ? QString::fromUtf8(c.expected) : QDir::homePath() + QStringLiteral("/.config"));
    EXPECT_EQ(folder, home + QStringLiteral("/ir-planning-suite")) << "the settings follow the same rule";
}

// Empty, relative and "." all fall back to the default folder; a relative path would make the
// settings depend on the current directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigHomeRule,
    testing::Values(ConfigHomeCase{"Unset", nullptr, nullptr}, ConfigHomeCase{"Empty", "", nullptr},
                    ConfigHomeCase{"Relative", "relative/config", nullptr}, ConfigHomeCase{"Dot", ".", nullptr},
                    ConfigHomeCase{"Absolute", "/srv/config", "/srv/config"}),
    [](const testing::TestParamInfo<ConfigHomeCase> &info) { return std::string(info.param.name); });

} // namespace

// What the file dialog hands back for Latin-1 names (in a Latin-1 folder too)
// is turned back into the real name; a name two entries could stand for, or
// none, stays as it was.
TEST(FileName, NameFromTheFileDialogFindsItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray base = QFile::encodeName(dir.path());
    // The folder's name is Latin-1 as well, so recovery has to repair each damaged part of the
    // path and not just the last.
    const QByteArray folder = base + "/Geb\xE4ude";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const auto touch = [](const QByteArray &path) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        // ASSERT_GE needs a function that returns void, and on failure it leaves only this lambda.
        ASSERT_GE(fd, 0);
        ::close(fd);
    };
    const QByteArray file = folder + "/Saal \xDC"
                                     "ber.ini";
    touch(file);
    // This name and the next differ in a single byte that is not valid UTF-8. Qt decodes both to
    // the same text with a replacement character, which makes the name ambiguous.
    touch(folder + "/a\xE8.ini");
    touch(folder + "/a\xE9.ini");

    const QString shown = QFile::decodeName(file);
    // If Qt's own coding could find the file, the recovery below would prove nothing.
    ASSERT_NE(::access(QFile::encodeName(shown).constData(), F_OK), 0) << "the dialog's name points nowhere";
    const QString recovered = RecoverFileName(shown);
    EXPECT_EQ(EncodeFileName(recovered), file);

    // Two entries fit this text, so it comes back unchanged instead of opening one of them by
    // chance.
    const QString twoOfThem = QFile::decodeName(folder + "/a\xE8.ini");
    EXPECT_EQ(RecoverFileName(twoOfThem), twoOfThem);
    const QString none = QFile::decodeName(folder + "/gone\xE8.ini");
    EXPECT_EQ(RecoverFileName(none), none);
    // Nothing was lost in decoding this name, so it comes back as it is although no such file
    // exists.
    const QString plain = dir.filePath(QStringLiteral("plain.ini"));
    EXPECT_EQ(RecoverFileName(plain), plain);
    // Qt's own removal cannot name them.
    for (const QByteArray &name : {file, folder + "/a\xE8.ini", folder + "/a\xE9.ini"})
        ::unlink(name.constData());
    ::rmdir(folder.constData());
}
