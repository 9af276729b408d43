/*
 * Runs the built programs roomspan, beamspot and delaymate as child processes and checks their
 * exit status and what they write. Start launches one, waits for it and returns an Outcome; the
 * lost-output cases go through RunWithLostOutput instead. Each run begins from an environment
 * stripped of display variables, to which some tests add unusable ones. The expected statuses are
 * 0 for help and version, 2 for rejected arguments, and 1 for a missing display or output that
 * could not be written.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include "tests/programs/LostOutput.h"

#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Without any display, so that a program that tried to open a window would
// fail instead of answering.
QProcessEnvironment WithoutDisplay()
{
    // Starts from the full system environment, so that everything else the programs may need, such
    // as library paths, is kept.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

struct Outcome {
    // Stays -1 when the program did not finish. No case expects that value, so the status check
    // fails too.
    int status = -1;
    QString out, err;
};

// Runs one program to its end and collects its output. Failures here are recorded without stopping
// the test, so the caller always gets an Outcome to compare.
Outcome Start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // SUITE_BIN_DIR must be a string literal, as it is joined with "/" at compile time. The full
    // path keeps a program of the same name in PATH from being run.
    process.start(QStringLiteral(SUITE_BIN_DIR "/") + program, arguments);
    Outcome run;
    // Waits up to 20 seconds. The result is also false when the program could not be started at
    // all.
    if (!process.waitForFinished(20000)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed at the return.
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return run;
    }
    // A crash or Qt's abort is no answer, whatever its status.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << program.toStdString();
    run.status = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

struct ProgramCase {
    std::string label;
    const char *program;
    std::vector<const char *> arguments;
    int status;
    const char *outStart; // standard output begins with it ("%1" is the program)
    const char *errStart; // standard error begins with it
};

// Lets GoogleTest print a failing case by its label.
void PrintTo(const ProgramCase &c, std::ostream *os)
{
    *os << c.label;
}

class ProgramCommandLine : public ::testing::TestWithParam<ProgramCase>
{
};

TEST_P(ProgramCommandLine, AnswersWithoutAWindow)
{
    const ProgramCase &c = GetParam();
    const QString program = QString::fromLatin1(c.program);
    QStringList arguments;
    for (const char *argument : c.arguments)
        arguments << QString::fromUtf8(argument);
    const Outcome run = Start(program, arguments, WithoutDisplay());

    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    // Fills in the program name: "Usage: %1 [options]" becomes "Usage: roomspan [options]". Texts
    // without %1 keep their wording.
    const QString out = QString::fromUtf8(c.outStart).arg(program);
    const QString err = QString::fromUtf8(c.errStart).arg(program);
    // Every string starts with the empty one, so startsWith would accept any output there. An
    // empty expectation therefore demands that the stream is empty.
    EXPECT_TRUE(out.isEmpty() ? run.out.isEmpty() : run.out.startsWith(out)) << run.out.toStdString();
    EXPECT_TRUE(err.isEmpty() ? run.err.isEmpty() : run.err.startsWith(err)) << run.err.toStdString();
}

// Builds a row whose label joins program and purpose, such as "roomspan_help". The label becomes
// part of the test name, so it may hold only letters, digits and underscores and must be unique.
ProgramCase Case(const char *program, const char *what, std::vector<const char *> arguments, int status,
                 const char *out, const char *err)
{
    return ProgramCase{std::string(program) + "_" + what, program, std::move(arguments), status, out, err};
}

// Five cases for each of the three programs and four single ones about file arguments, 19 in all.
std::vector<ProgramCase> Cases()
{
    std::vector<ProgramCase> cases;
    for (const char *program : {"roomspan", "beamspot", "delaymate"}) {
        cases.push_back(Case(program, "help", {"--help"}, 0, "Usage: %1 [options]", ""));
        cases.push_back(Case(program, "short_help", {"-h"}, 0, "Usage: %1 [options]", ""));
        // The newline belongs to the expected start, so nothing may follow the version on its
        // line.
        cases.push_back(Case(program, "version", {"--version"}, 0, "%1 " SUITE_VERSION "\n", ""));
        cases.push_back(Case(program, "unknown_option", {"--bogus"}, 2, "", "%1: Unknown option 'bogus'."));
        cases.push_back(Case(program, "no_display", {}, 1, "", "%1: no display found"));
    }
    cases.push_back(Case("beamspot", "file", {"room.ini"}, 2, "", "beamspot: Unexpected argument 'room.ini'."));
    cases.push_back(Case("delaymate", "file", {"room.ini"}, 2, "", "delaymate: Unexpected argument 'room.ini'."));
    // One file is allowed for roomspan, so the message must name the second argument, not the
    // first.
    cases.push_back(Case("roomspan", "two_files", {"a.ini", "b.ini"}, 2, "", "roomspan: Unexpected argument 'b.ini'."));
    // The file is accepted; what stops the program is the missing display.
    cases.push_back(Case("roomspan", "file_no_display", {"room.ini"}, 1, "", "roomspan: no display found"));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramCommandLine, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ProgramCase> &info) { return info.param.label; });

// Help or version that never reached the reader is no success.
class ProgramLostOutput : public ::testing::TestWithParam<std::tuple<const char *, const char *, LostOutput>>
{
};

// A lost standard output must still end in a normal exit with status 1, with the explanation on
// standard error.
TEST_P(ProgramLostOutput, EndsWithStatusOneAndOneSentence)
{
    const auto &[program, option, loss] = GetParam();
    const LostOutputRun run = RunWithLostOutput(QStringLiteral(SUITE_BIN_DIR "/") + QLatin1String(program),
                                                {QString::fromLatin1(option)}, loss, WithoutDisplay());
    ASSERT_TRUE(run.finished);
    // Writing to a closed pipe raises SIGPIPE, which by default kills the process; the program has
    // to survive it to report the error.
    EXPECT_EQ(run.exit, QProcess::NormalExit) << "a signal ended it";
    EXPECT_EQ(run.status, 1);
    // Compared as a whole, not just by its start, so no further message may appear beside this
    // one.
    EXPECT_EQ(run.err, QByteArray(program) + ": the output could not be written\n");
}

// Three programs, two options and two kinds of loss give 12 runs.
INSTANTIATE_TEST_SUITE_P(Table, ProgramLostOutput,
                         ::testing::Combine(::testing::Values("roomspan", "beamspot", "delaymate"),
                                            ::testing::Values("--help", "--version"),
                                            ::testing::Values(LostOutput::FullDisk, LostOutput::ClosedPipe)),
                         [](const ::testing::TestParamInfo<ProgramLostOutput::ParamType> &info) {
                             // Test names cannot contain dashes, so the + 2 below skips the
                             // leading two: "--help" gives "roomspan_help_" and then the kind of
                             // loss.
                             return std::string(std::get<0>(info.param)) + "_" +
                                    std::string(std::get<1>(info.param) + 2) + "_" +
                                    LostOutputName(std::get<2>(info.param));
                         });

// A plain TEST can share this name with the fixture because the parameterized cases are registered
// under Table/ProgramCommandLine.
TEST(ProgramCommandLine, NoDisplayIsOneSentenceOnOneLine)
{
    const Outcome run = Start(QStringLiteral("roomspan"), {}, WithoutDisplay());
    EXPECT_EQ(run.status, 1);
    // One newline and a closing full stop together mean a single complete sentence, with no extra
    // lines from Qt.
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.trimmed().endsWith(QLatin1Char('.'))) << run.err.toStdString();
}

TEST(ProgramCommandLine, DisplayWithNoServerIsNoDisplay)
{
    // A DISPLAY left over from a closed session: no X server listens there.
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9871"));
    for (const char *program : {"roomspan", "beamspot", "delaymate"}) {
        const Outcome run = Start(QString::fromLatin1(program), {}, environment);
        EXPECT_EQ(run.status, 1) << program;
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("%1: no display found").arg(QLatin1String(program))))
            << run.err.toStdString();
    }
}

// Environments in which Qt's platform cannot start, although the variables
// promise a display: each ends with the one sentence and status 1, not with
// Qt's abort.
struct UnusableDisplay {
    const char *label;
    // Name and value pairs, set on top of the environment without a display.
    std::vector<std::pair<const char *, const char *>> variables;
};

class ProgramUnusableDisplay : public ::testing::TestWithParam<std::tuple<const char *, UnusableDisplay>>
{
};

TEST_P(ProgramUnusableDisplay, EndsWithOneSentence)
{
    const auto &[program, display] = GetParam();
    // Beginning without the real display variables ensures that only those of the case decide the
    // outcome, even on a desktop.
    QProcessEnvironment environment = WithoutDisplay();
    for (const auto &[name, value] : display.variables)
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    const Outcome run = Start(QString::fromLatin1(program), {}, environment);
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("%1: no display found").arg(QLatin1String(program))))
        << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
}

// Three programs with five environments each, 15 runs. The .invalid domain is reserved and never
// resolves, so the remote X server cannot exist.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgramUnusableDisplay,
    ::testing::Combine(::testing::Values("roomspan", "beamspot", "delaymate"),
                       ::testing::Values(UnusableDisplay{"WaylandNoServer", {{"WAYLAND_DISPLAY", "wl-nope"}}},
                                         UnusableDisplay{
                                             "WaylandPlatformNoServer",
                                             {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wl-nope"}}},
                                         UnusableDisplay{"RemoteXServer", {{"DISPLAY", "remotehost.invalid:0"}}},
                                         UnusableDisplay{"Eglfs", {{"QT_QPA_PLATFORM", "eglfs"}}},
                                         UnusableDisplay{"UnknownPlatform", {{"QT_QPA_PLATFORM", "nosuchplatform"}}})),
    [](const ::testing::TestParamInfo<ProgramUnusableDisplay::ParamType> &info) {
        // Gives names such as "roomspan_Eglfs"; the display labels therefore contain letters only.
        return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).label;
    });

} // namespace
