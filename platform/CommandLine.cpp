#include "platform/CommandLine.h"

#include "platform/FileName.h"

#include <QCoreApplication>

#include <QList>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#ifndef SUITE_VERSION
#error "SUITE_VERSION must name the suite's version"
#endif

namespace {

const QString HelpName = QStringLiteral("help");
const QString VersionName = QStringLiteral("version");

// Qt's help text names the executable by the application object's first
// argument, or by this placeholder before one exists; the help names the
// program instead, however it was started.
const QString ExecutablePlaceholder = QStringLiteral("<executable_name>");

bool PlatformHasDisplay(const QString &entry, const QProcessEnvironment &environment)
{
    // "xcb:option=value": the plugin's name comes before its options.
    const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
    if (name == QLatin1String("xcb"))
        return !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    if (name.startsWith(QLatin1String("wayland")))
        return !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    // offscreen and minimal need no display; framebuffer and VNC platforms
    // are a deliberate choice we cannot check from here.
    return !name.isEmpty();
}

// Whether a Unix socket accepts a connection; an abstract name starts with '@'.
bool SocketAnswers(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()));
    if (path.startsWith('@'))
        address.sun_path[0] = '\0';
    else
        ++length;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true; // cannot tell: let Qt try
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    ::close(fd);
    return answers;
}

// Qt would pick the X11 platform in this environment.
bool UsesX11(const QProcessEnvironment &environment)
{
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM")).trimmed();
    if (platform.isEmpty())
        return environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    return platform.section(QLatin1Char(':'), 0, 0).trimmed() == QLatin1String("xcb");
}

} // namespace

bool LocalXServerAnswers(const QString &display)
{
    const QString host = display.section(QLatin1Char(':'), 0, 0);
    if (!host.isEmpty() && host != QLatin1String("unix"))
        return true;
    bool ok = false;
    const int number = display.section(QLatin1Char(':'), 1).section(QLatin1Char('.'), 0, 0).toInt(&ok);
    if (!ok || number < 0)
        return true;
    const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
    return SocketAnswers(path) || SocketAnswers("@" + path);
}

CommandLine::CommandLine(const QString &program, const QString &description)
    : FProgram(program), FStdOut(stdout), FStdErr(stderr), FOut(&FStdOut), FErr(&FStdErr)
{
    FParser.setApplicationDescription(description);
    // "-abc" is one unknown option rather than three single-letter ones.
    FParser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    FParser.addOption(QCommandLineOption({QStringLiteral("h"), HelpName}, QStringLiteral("Show this help and exit.")));
    FParser.addOption(
        QCommandLineOption({QStringLiteral("v"), VersionName}, QStringLiteral("Show the version and exit.")));
}

QString CommandLine::Version()
{
    return QStringLiteral(SUITE_VERSION);
}

void CommandLine::AddOption(const QCommandLineOption &option)
{
    FParser.addOption(option);
}

void CommandLine::AddPositional(const QString &name, const QString &description, const QString &syntax)
{
    FParser.addPositionalArgument(name, description, syntax);
    ++FMaxPositional;
}

void CommandLine::SetStreams(QTextStream &out, QTextStream &err)
{
    FOut = &out;
    FErr = &err;
}

QString CommandLine::HelpText() const
{
    QString text = FParser.helpText();
    const QString executable =
        QCoreApplication::instance() ? QCoreApplication::arguments().value(0) : ExecutablePlaceholder;
    const qsizetype at = text.indexOf(executable);
    if (!executable.isEmpty() && at >= 0 && at < text.indexOf(QLatin1Char('\n')))
        text.replace(at, executable.size(), FProgram);
    return text;
}

std::optional<int> CommandLine::Parse(int argc, char **argv)
{
    // A reader that went away (a closed pipe) must be told as a failed write,
    // with a sentence and status 1, not as a silent death by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // Arguments are mostly file names: bytes that are no UTF-8 must come
    // back unchanged when the name is opened.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << DecodeFileName(QByteArray(argv[i]));
    return Parse(arguments);
}

std::optional<int> CommandLine::Parse(const QStringList &arguments)
{
    const auto usageError = [this](const QString &what) {
        *FErr << FProgram << ": " << what << '\n' << "Try '" << FProgram << " --help' for the options." << Qt::endl;
        return UsageError;
    };

    if (!FParser.parse(arguments))
        return usageError(FParser.errorText());
    // Help or version that never reached its reader (a full disk, a closed
    // pipe) is no success.
    const auto written = [this] {
        if (FOut->status() == QTextStream::Ok)
            return 0;
        *FErr << FProgram << ": the output could not be written" << Qt::endl;
        return 1;
    };
    if (FParser.isSet(HelpName)) {
        *FOut << HelpText() << Qt::flush;
        return written();
    }
    if (FParser.isSet(VersionName)) {
        *FOut << FProgram << ' ' << Version() << Qt::endl;
        return written();
    }
    const QStringList positional = FParser.positionalArguments();
    if (positional.size() > FMaxPositional)
        return usageError(QStringLiteral("Unexpected argument '%1'.").arg(positional.at(FMaxPositional)));
    return std::nullopt;
}

QString NoDisplaySentence(const QString &program)
{
    return program + QStringLiteral(": no display found to open the window on; start it from a desktop session or set "
                                    "DISPLAY (X11) or WAYLAND_DISPLAY (Wayland).");
}

std::optional<int> CommandLine::RequireDisplay(const QProcessEnvironment &environment)
{
    if (DisplayAvailable(environment, FXServerAnswers))
        return std::nullopt;
    *FErr << NoDisplaySentence(FProgram) << Qt::endl;
    return NoDisplay;
}

namespace {

// One guard at a time: the program starts one application object.
struct HeldMessage {
    QtMsgType type;
    QString category;
    QString text;
};
QByteArray GuardedSentence;
QList<HeldMessage> HeldMessages;
QtMessageHandler HandlerBefore = nullptr;

void GuardStart(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // Qt aborts once this returns; the sentence and the status are ours.
        std::fputs(GuardedSentence.constData(), stderr);
        std::fflush(stderr);
        std::_Exit(CommandLine::NoDisplay);
    }
    HeldMessages.append({type, QString::fromUtf8(context.category ? context.category : ""), message});
}

} // namespace

PlatformStartGuard::PlatformStartGuard(const QString &program)
{
    GuardedSentence = (NoDisplaySentence(program) + QLatin1Char('\n')).toLocal8Bit();
    HeldMessages.clear();
    HandlerBefore = qInstallMessageHandler(GuardStart);
}

PlatformStartGuard::~PlatformStartGuard()
{
    Release();
}

void PlatformStartGuard::Release()
{
    if (!FActive)
        return;
    FActive = false;
    qInstallMessageHandler(HandlerBefore);
    const QList<HeldMessage> held = std::exchange(HeldMessages, {});
    for (const HeldMessage &message : held) {
        const QByteArray category = message.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? nullptr : category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

bool DisplayAvailable(const QProcessEnvironment &environment, XServerProbe xServerAnswers)
{
    // A DISPLAY left over from a closed session names an X server that no
    // longer listens, and Qt aborts on it just as on no DISPLAY at all.
    if (UsesX11(environment) && !environment.value(QStringLiteral("DISPLAY")).isEmpty() &&
        !xServerAnswers(environment.value(QStringLiteral("DISPLAY"))))
        return false;
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM")).trimmed();
    if (platform.isEmpty())
        return !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
               !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    const QStringList entries = platform.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        if (PlatformHasDisplay(entry, environment))
            return true;
    }
    return false;
}
