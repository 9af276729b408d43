#pragma once
// The command line every program of the suite shares. It is read before the
// application object exists, so that --help, --version and a mistyped option
// answer on a terminal without a display, and so that a program without a
// display says so instead of letting Qt abort.
//
//   CommandLine commandLine(QStringLiteral("roomspan"), QStringLiteral("..."));
//   commandLine.AddPositional(QStringLiteral("FILE"), QStringLiteral("..."), QStringLiteral("[FILE]"));
//   if (const auto status = commandLine.Parse(argc, argv)) return *status;
//   ... work that needs no window ...
//   if (const auto status = commandLine.RequireDisplay()) return *status;
//   QApplication app(argc, argv);

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

// Whether the X server a DISPLAY value names accepts a connection. Only local
// servers are asked (their Unix socket); a remote one counts as answering.
bool LocalXServerAnswers(const QString &display);
using XServerProbe = bool (*)(const QString &display);

class CommandLine
{
public:
    // Exit statuses: a usage mistake is 2, as for the usual command-line tools;
    // a program that cannot run where it was started is 1.
    static constexpr int UsageError = 2;
    static constexpr int NoDisplay = 1;

    CommandLine(const QString &program, const QString &description);

    // The suite's version, as the package carries it.
    static QString Version();

    // A program's own options and arguments, added before Parse. Each
    // positional argument raises the number of arguments accepted by one;
    // more than that is a usage error.
    void AddOption(const QCommandLineOption &option);
    void AddPositional(const QString &name, const QString &description, const QString &syntax = QString());

    // Reads the arguments (the program's path first). Returns the exit status
    // when the program is to stop at once: 0 after printing the help or the
    // version (1, with a sentence on the error stream, when that output could
    // not be written), UsageError after saying what is wrong. std::nullopt:
    // go on. The form with argc and argv, for a program's main, also makes a
    // closed pipe a failed write instead of an end by SIGPIPE.
    std::optional<int> Parse(int argc, char **argv);
    std::optional<int> Parse(const QStringList &arguments);

    bool IsSet(const QString &name) const { return FParser.isSet(name); }
    QString Value(const QString &name) const { return FParser.value(name); }
    QStringList Positional() const { return FParser.positionalArguments(); }
    QString HelpText() const;

    // For a program about to open a window: NoDisplay after one sentence on
    // the error stream when the environment offers no display, else nullopt.
    std::optional<int>
    RequireDisplay(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // How the X server of a DISPLAY is asked whether it runs; tests replace it.
    void SetXServerProbe(XServerProbe probe) { FXServerAnswers = probe; }

    // Where help and version (out) and messages (err) go; standard output and
    // standard error unless redirected, e.g. by a test.
    void SetStreams(QTextStream &out, QTextStream &err);

private:
    QString FProgram;
    QCommandLineParser FParser;
    int FMaxPositional = 0;
    QTextStream FStdOut;
    QTextStream FStdErr;
    QTextStream *FOut;
    QTextStream *FErr;
    XServerProbe FXServerAnswers = &LocalXServerAnswers;
};

// The sentence a program says when it finds no display it can open its
// window on, after its name.
QString NoDisplaySentence(const QString &program);

// Qt ends the process (abort, status 134) when none of the platforms it may
// use starts: a display name that no server answers, a platform that needs
// hardware the machine lacks. While an object of this class lives, such an
// end says the sentence of RequireDisplay instead and exits with status
// CommandLine::NoDisplay. Qt's messages in the meantime are held back and
// passed on when Release (or the destructor) finds the start went well.
//
//   PlatformStartGuard guard(QStringLiteral("roomspan"));
//   QApplication app(argc, argv);
//   guard.Release();
class PlatformStartGuard
{
public:
    explicit PlatformStartGuard(const QString &program);
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard &) = delete;
    PlatformStartGuard &operator=(const PlatformStartGuard &) = delete;
    void Release();

private:
    bool FActive = true;
};

// Whether Qt will find a display in this environment: its platform plugin
// aborts the process when the one it chose cannot connect, so the programs ask
// first. The offscreen and minimal platforms need none; a platform list
// ("wayland;xcb") is fine when any of its entries is.
bool DisplayAvailable(const QProcessEnvironment &environment, XServerProbe xServerAnswers = &LocalXServerAnswers);
