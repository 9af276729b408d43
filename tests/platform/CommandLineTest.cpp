/*
 * Runs CommandLine over tables of argument lists and environments, and checks the returned status
 * together with the text on both output streams. A returned std::nullopt lets the program go on,
 * while a number is the status it ends with. The streams write into strings, so a test can look at
 * the messages. The display tests hand in both the environment and the probe for a running X
 * server, so the desktop the tests run on has no say in the result.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A program like roomspan: one optional file, and an option with a value such
// as a program adds of its own.
struct ParseCase {
    std::string label;
    // Only pointers are kept, so what they point to has to outlive the test run; string literals
    // do.
    std::vector<const char *> arguments; // after the program's path
    std::optional<int> status;           // nullopt: the program goes on
    // An empty string here or in err is a demand of its own: that stream must then stay empty.
    const char *out;                     // expected within standard output
    const char *err;                     // expected within standard error
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. A failing row is then reported by its label.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.label;
}

class Parsing : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(Parsing, StopsWithTheRightStatusAndMessage)
{
    const ParseCase &c = GetParam();
    QString outText, errText;
    // The streams are declared before the CommandLine that writes to them, so they are destroyed
    // after it.
    QTextStream out(&outText), err(&errText);
    CommandLine commandLine(QStringLiteral("roomspan"), QStringLiteral("Plans rooms."));
    commandLine.SetStreams(out, err);
    commandLine.AddOption(
        QCommandLineOption(QStringLiteral("coverage"), QStringLiteral("Print coverage."), QStringLiteral("FILE")));
    commandLine.AddPositional(QStringLiteral("FILE"), QStringLiteral("Project to open."), QStringLiteral("[FILE]"));

    QStringList arguments{QStringLiteral("/usr/bin/roomspan")};
    for (const char *argument : c.arguments)
        arguments << QString::fromUtf8(argument);
    // Comparing optionals keeps "go on" apart from "stop with success": std::nullopt does not
    // equal a status of 0.
    EXPECT_EQ(commandLine.Parse(arguments), c.status);
    // QTextStream buffers its output, so the strings are complete only after a flush.
    out.flush();
    err.flush();

    // Every string contains the empty string, so a row that expects silence needs isEmpty() rather
    // than contains().
    if (*c.out)
        EXPECT_TRUE(outText.contains(QString::fromUtf8(c.out))) << outText.toStdString();
    else
        EXPECT_TRUE(outText.isEmpty()) << outText.toStdString();
    if (*c.err)
        EXPECT_TRUE(errText.contains(QString::fromUtf8(c.err))) << errText.toStdString();
    else
        EXPECT_TRUE(errText.isEmpty()) << errText.toStdString();
}

// The version rows below store only c_str() of this string, so it must live at namespace scope; a
// temporary would leave them dangling. The newline makes the match fail if anything follows the
// version on its line.
const std::string Version = "roomspan " + CommandLine::Version().toStdString() + "\n";

// The labels become part of the test names, so they must be unique and made of letters, digits and
// underscores. Some rows fix which rule wins: "room.ini --help" gives the help and status 0, but
// "--help --colour" is a usage error with nothing on standard output. "-platform" is reported as
// one unknown word, not as a cluster of short options starting with "p".
INSTANTIATE_TEST_SUITE_P(
    Table, Parsing,
    ::testing::Values(
        ParseCase{"nothing", {}, std::nullopt, "", ""}, ParseCase{"file", {"room.ini"}, std::nullopt, "", ""},
        ParseCase{"long_help", {"--help"}, 0, "Usage: roomspan [options] [FILE]", ""},
        ParseCase{"short_help", {"-h"}, 0, "--coverage <FILE>", ""},
        ParseCase{"help_wins_over_file", {"room.ini", "--help"}, 0, "Plans rooms.", ""},
        ParseCase{"long_version", {"--version"}, 0, Version.c_str(), ""},
        ParseCase{"short_version", {"-v"}, 0, Version.c_str(), ""},
        ParseCase{"own_option", {"--coverage", "room.ini"}, std::nullopt, "", ""},
        ParseCase{"unknown_long", {"--colour"}, CommandLine::UsageError, "", "roomspan: Unknown option 'colour'."},
        ParseCase{"unknown_short", {"-x"}, CommandLine::UsageError, "", "Unknown option 'x'."},
        ParseCase{"single_dash_word", {"-platform", "xcb"}, CommandLine::UsageError, "", "Unknown option 'platform'."},
        ParseCase{"unknown_beside_help", {"--help", "--colour"}, CommandLine::UsageError, "", "Unknown option"},
        ParseCase{"option_without_value", {"--coverage"}, CommandLine::UsageError, "", "Missing value after"},
        ParseCase{"second_file", {"a.ini", "b.ini"}, CommandLine::UsageError, "", "Unexpected argument 'b.ini'."},
        ParseCase{"dash_name_after_separator", {"--", "-odd.ini"}, std::nullopt, "", ""}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return info.param.label; });

TEST(CommandLine, HandsOverArgumentsAndOptionValues)
{
    CommandLine commandLine(QStringLiteral("roomspan"), QString());
    commandLine.AddOption(QCommandLineOption(QStringLiteral("coverage"), QString(), QStringLiteral("FILE")));
    commandLine.AddPositional(QStringLiteral("FILE"), QString());
    // The list starts with the program's name, which is not counted as a positional argument.
    // After "--" a leading dash no longer marks an option. A failed parse ends the test here,
    // because the checks below read its results.
    ASSERT_EQ(commandLine.Parse({QStringLiteral("roomspan"), QStringLiteral("--"), QStringLiteral("-odd.ini")}),
              std::nullopt);
    EXPECT_EQ(commandLine.Positional(), QStringList{QStringLiteral("-odd.ini")});
    EXPECT_FALSE(commandLine.IsSet(QStringLiteral("coverage")));

    // A fresh object, so nothing from the first parse can influence the second.
    CommandLine second(QStringLiteral("roomspan"), QString());
    second.AddOption(QCommandLineOption(QStringLiteral("coverage"), QString(), QStringLiteral("FILE")));
    // This is a single argument: everything after the equals sign is the value, with its space and
    // its non-ASCII letter intact.
    ASSERT_EQ(second.Parse({QStringLiteral("roomspan"), QStringLiteral("--coverage=Ä room.ini")}), std::nullopt);
    EXPECT_TRUE(second.IsSet(QStringLiteral("coverage")));
    EXPECT_EQ(second.Value(QStringLiteral("coverage")), QStringLiteral("Ä room.ini"));
}

TEST(CommandLine, ProgramWithoutArgumentsRefusesAFile)
{
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // With no AddPositional call, the first file name is already one argument too many.
    CommandLine commandLine(QStringLiteral("beamspot"), QString());
    commandLine.SetStreams(out, err);
    EXPECT_EQ(commandLine.Parse({QStringLiteral("beamspot"), QStringLiteral("room.ini")}), CommandLine::UsageError);
    err.flush();
    EXPECT_TRUE(errText.startsWith(QStringLiteral("beamspot: Unexpected argument 'room.ini'.")))
        << errText.toStdString();
}

struct DisplayCase {
    std::string label;
    // The whole environment of the case: a variable not listed here is unset.
    std::vector<std::pair<const char *, const char *>> environment;
    bool available;
};

void PrintTo(const DisplayCase &c, std::ostream *os)
{
    *os << c.label;
}

class Display : public ::testing::TestWithParam<DisplayCase>
{
};

TEST_P(Display, IsJudgedFromTheEnvironment)
{
    // Starts out empty instead of copying the process's environment, so a DISPLAY set on the build
    // machine cannot leak in.
    QProcessEnvironment environment;
    for (const auto &[name, value] : GetParam().environment)
        environment.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    // Display ":9" names a server that has gone; every other one runs.
    const XServerProbe probe = [](const QString &display) { return !display.startsWith(QLatin1String(":9")); };
    // The plain question and RequireDisplay below get the same environment and probe, and must
    // come to the same answer.
    EXPECT_EQ(DisplayAvailable(environment, probe), GetParam().available);

    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    CommandLine commandLine(QStringLiteral("delaymate"), QString());
    commandLine.SetStreams(out, err);
    commandLine.SetXServerProbe(probe);
    const std::optional<int> status = commandLine.RequireDisplay(environment);
    err.flush();
    if (GetParam().available) {
        EXPECT_EQ(status, std::nullopt);
        EXPECT_TRUE(errText.isEmpty());
    } else {
        EXPECT_EQ(status, CommandLine::NoDisplay);
        // One sentence on one line, naming the program.
        EXPECT_TRUE(errText.startsWith(QStringLiteral("delaymate: no display"))) << errText.toStdString();
        EXPECT_EQ(errText.count(QLatin1Char('\n')), 1);
        // In the row with DISPLAY ":9.0" this also keeps the message from quoting that value and
        // still ending in a full stop.
        EXPECT_EQ(errText.count(QLatin1Char('.')), 1);
    }
    EXPECT_TRUE(outText.isEmpty());
}

// When QT_QPA_PLATFORM names a platform, that choice decides: xcb needs DISPLAY, wayland needs
// WAYLAND_DISPLAY, and offscreen and minimal need neither. A list passes if one entry does:
// "wayland;xcb" with only DISPLAY ":0" fails for wayland and passes for xcb. Options after a colon
// do not change the platform, and a blank value counts as unset. With no platform named, either
// display is enough, so a Wayland socket makes up for an X server that is gone.
INSTANTIATE_TEST_SUITE_P(
    Table, Display,
    ::testing::Values(
        DisplayCase{"nothing", {}, false}, DisplayCase{"x11_server_gone", {{"DISPLAY", ":9"}}, false},
        DisplayCase{"xcb_server_gone", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":9.0"}}, false},
        DisplayCase{"wayland_beside_gone_x11", {{"DISPLAY", ":9"}, {"WAYLAND_DISPLAY", "wayland-0"}}, true},
        DisplayCase{"empty_display", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
        DisplayCase{"x11", {{"DISPLAY", ":0"}}, true}, DisplayCase{"wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        DisplayCase{"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        DisplayCase{"minimal", {{"QT_QPA_PLATFORM", "minimal"}}, true},
        DisplayCase{"offscreen_with_options", {{"QT_QPA_PLATFORM", "offscreen:size=800x600"}}, true},
        DisplayCase{"xcb_without_display", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, false},
        DisplayCase{"xcb_with_display", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, true},
        DisplayCase{"wayland_without_socket", {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}, false},
        DisplayCase{"wayland_egl", {{"QT_QPA_PLATFORM", "wayland-egl"}, {"WAYLAND_DISPLAY", "w"}}, true},
        DisplayCase{"fallback_list", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, true},
        DisplayCase{"list_without_any", {{"QT_QPA_PLATFORM", "wayland;xcb"}}, false},
        DisplayCase{"blank_platform", {{"QT_QPA_PLATFORM", "  "}, {"DISPLAY", ":0"}}, true},
        DisplayCase{"blank_platform_alone", {{"QT_QPA_PLATFORM", " "}}, false}),
    [](const ::testing::TestParamInfo<DisplayCase> &info) { return info.param.label; });

} // namespace
