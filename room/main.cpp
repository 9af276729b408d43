#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

#include "platform/CommandLine.h"
#include "platform/FormPrinter.h"
#include "platform/ProgramStart.h"
#include "platform/Prompts.h"
#include "platform/SuiteFonts.h"
#include "platform/SyntheticBold.h"
#include "room/CommandModes.h"
#include "room/DelaysMode.h"
#include "room/ReceptionMode.h"
#include "room/RoomState.h"
#include "room/SeatsMode.h"
#include "room/SuggestMode.h"
#include "room/TForm1.h"

int main(int argc, char *argv[])
{
    CommandLine commandLine(QStringLiteral("roomspan"),
                            QStringLiteral("Places infrared radiators in a room and shows all their footprints "
                                           "against the room's outline."));
    commandLine.AddPositional(QStringLiteral("FILE"), QStringLiteral("The room project to open at start."),
                              QStringLiteral("[FILE]"));
    const QCommandLineOption coverage(QStringLiteral("coverage"),
                                      QStringLiteral("Print how much of the room in FILE the radiators cover, "
                                                     "then end without opening a window."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption report(QStringLiteral("report"),
                                    QStringLiteral("Write the plan report of the room in FILE as the PDF named by "
                                                   "the next argument, then end without opening a window."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption delays(QStringLiteral("delays"),
                                    QStringLiteral("Print the delay-switch setting of every radiator of the room in "
                                                   "FILE by the cable rule, and the delay differences they give, then "
                                                   "end without opening a window."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption bestDelays(QStringLiteral("best-delays"),
                                        QStringLiteral("As --delays, with the settings that make the worst delay "
                                                       "difference as small as it can be."),
                                        QStringLiteral("FILE"));
    commandLine.AddOption(coverage);
    commandLine.AddOption(report);
    commandLine.AddOption(delays);
    commandLine.AddOption(bestDelays);
    const QCommandLineOption reception(QStringLiteral("reception"),
                                       QStringLiteral("Print how much of the room in FILE receives each carrier and "
                                                      "all of them, then end without opening a window."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption bestReception(QStringLiteral("best-reception"),
                                           QStringLiteral("Print the delay-switch settings that make the most of the "
                                                          "room in FILE receive every carrier, and what it receives."),
                                           QStringLiteral("FILE"));
    commandLine.AddOption(reception);
    commandLine.AddOption(bestReception);
    const QCommandLineOption seats(QStringLiteral("seats"),
                                   QStringLiteral("Print the verdict of every seat of the room in FILE: its margin, "
                                                  "weakest carrier and strongest radiator, then how many receive "
                                                  "every carrier."),
                                   QStringLiteral("FILE"));
    commandLine.AddOption(seats);
    const QCommandLineOption suggest(QStringLiteral("suggest"),
                                     QStringLiteral("Suggest the fewest radiators that serve every seat of the room "
                                                    "in FILE and write the room with them to the project named by the "
                                                    "next argument, then end without opening a window."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption margin(QStringLiteral("margin"),
                                    QStringLiteral("With --suggest: the margin every carrier must reach, dB (3)."),
                                    QStringLiteral("DB"));
    const QCommandLineOption mountHeights(QStringLiteral("mount-heights"),
                                          QStringLiteral("With --suggest: the lowest and highest mounting height, "
                                                         "metres (2.5 and the room's height)."),
                                          QStringLiteral("MIN,MAX"));
    commandLine.AddOption(suggest);
    commandLine.AddOption(margin);
    commandLine.AddOption(mountHeights);
    if (const auto status = commandLine.Parse(argc, argv))
        return *status;
    const QStringList modes{QStringLiteral("coverage"),  QStringLiteral("report"),
                            QStringLiteral("delays"),    QStringLiteral("best-delays"),
                            QStringLiteral("reception"), QStringLiteral("best-reception"),
                            QStringLiteral("seats"),     QStringLiteral("suggest")};
    const auto modesSet =
        std::count_if(modes.begin(), modes.end(), [&](const QString &m) { return commandLine.IsSet(m); });
    if ((commandLine.IsSet(QStringLiteral("margin")) || commandLine.IsSet(QStringLiteral("mount-heights"))) &&
        !commandLine.IsSet(QStringLiteral("suggest"))) {
        QTextStream err(stderr);
        err << "roomspan: --margin and --mount-heights go with --suggest\n";
        return CommandLine::UsageError;
    }
    if (modesSet > 0) {
        QTextStream out(stdout), err(stderr);
        const QStringList rest = commandLine.Positional();
        if (commandLine.IsSet(QStringLiteral("suggest"))) {
            if (modesSet > 1 || rest.size() != 1) {
                err << "roomspan: --suggest takes a project file and the name of the project to write\n";
                return CommandLine::UsageError;
            }
            SuggestOptions options;
            if (commandLine.IsSet(QStringLiteral("margin")) &&
                !ParseSuggestMargin(commandLine.Value(QStringLiteral("margin")), options.MarginDb)) {
                err << "roomspan: --margin takes a number of dB\n";
                return CommandLine::UsageError;
            }
            if (commandLine.IsSet(QStringLiteral("mount-heights"))) {
                double lo = 0, hi = 0;
                if (!ParseMountHeights(commandLine.Value(QStringLiteral("mount-heights")), lo, hi)) {
                    err << "roomspan: --mount-heights takes two heights in metres, MIN,MAX, the lowest first\n";
                    return CommandLine::UsageError;
                }
                options.MinHeight = lo;
                options.MaxHeight = hi;
            }
            return RunSuggestMode(commandLine.Value(QStringLiteral("suggest")), rest.first(), options, out, err);
        }
        for (const QString &mode : {QStringLiteral("delays"), QStringLiteral("best-delays")}) {
            if (!commandLine.IsSet(mode))
                continue;
            if (modesSet > 1 || !rest.isEmpty()) {
                err << "roomspan: --" << mode << " takes one project file and nothing else\n";
                return CommandLine::UsageError;
            }
            return RunDelaysMode(commandLine.Value(mode), mode == QStringLiteral("best-delays"), out, err);
        }
        for (const QString &mode : {QStringLiteral("reception"), QStringLiteral("best-reception")}) {
            if (!commandLine.IsSet(mode))
                continue;
            if (modesSet > 1 || !rest.isEmpty()) {
                err << "roomspan: --" << mode << " takes one project file and nothing else\n";
                return CommandLine::UsageError;
            }
            return mode == QStringLiteral("reception") ? RunReceptionMode(commandLine.Value(mode), out, err)
                                                       : RunBestReceptionMode(commandLine.Value(mode), out, err);
        }
        if (commandLine.IsSet(QStringLiteral("seats"))) {
            if (modesSet > 1 || !rest.isEmpty()) {
                err << "roomspan: --seats takes one project file and nothing else\n";
                return CommandLine::UsageError;
            }
            return RunSeatsMode(commandLine.Value(QStringLiteral("seats")), out, err);
        }
        if (commandLine.IsSet(QStringLiteral("coverage"))) {
            if (commandLine.IsSet(QStringLiteral("report")) || !rest.isEmpty()) {
                err << "roomspan: --coverage takes one project file and nothing else\n";
                return CommandLine::UsageError;
            }
            return RunCoverageMode(commandLine.Value(QStringLiteral("coverage")), out, err);
        }
        if (rest.size() != 1) {
            err << "roomspan: --report takes a project file and the name of the PDF to write\n";
            return CommandLine::UsageError;
        }
        // The report draws into a PDF only, so it needs fonts but no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        LoadSuiteFonts();
        return RunReportMode(commandLine.Value(QStringLiteral("report")), rest.first(), err);
    }
    if (const auto status = commandLine.RequireDisplay())
        return *status;

    PlatformStartGuard guard(QStringLiteral("roomspan"));
    QApplication app(argc, argv);
    guard.Release();
    QApplication::setApplicationName(QStringLiteral("Coverplot (For One Room)"));
    PrepareProgram(QStringLiteral("roomspan"));
    UseSyntheticBold(); // the whole window is bold
    QApplication::setFont(TForm1::WindowFont());

    RoomState room;
    QtPrompts prompts;
    DefaultFormPrinter printer;
    TForm1 form(room, prompts, printer);
    const auto host = ShowCentred(form);
    // Absolute, so that the save dialog later proposes the same file whatever
    // the working folder.
    if (const QStringList files = commandLine.Positional(); !files.isEmpty())
        form.OpenProject(QFileInfo(files.first()).absoluteFilePath());
    return app.exec();
}
