/*
 * Declares the command line, then either runs one mode that prints or writes a file and ends, or
 * opens the room window. The options have to be declared before they are parsed, and combinations
 * that make no sense are refused before any mode starts. Each mode checks its own arguments,
 * answers a bad set with a message on stderr and the usage error code, and otherwise returns its
 * own status as the program's. The window is reached only when no mode was asked for.
 */
#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/CommandLine.h"
#include "platform/FormPrinter.h"
#include "platform/ProgramStart.h"
#include "platform/Prompts.h"
#include "platform/SuiteFonts.h"
#include "room/CommandModes.h"
#include "room/DelaysMode.h"
#include "room/ExportMode.h"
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
    // Has two roles: with no mode it is the project to open, while for the modes that write a file
    // it is the file to write, the project then being the option's own value.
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
    const QCommandLineOption dxf(QStringLiteral("dxf"),
                                 QStringLiteral("Write the room in FILE as a DXF drawing named by the next argument "
                                                "(metres, layers ROOM, RADIATORS, FOOTPRINTS, TRANSMITTER, CABLES, "
                                                "AUDIENCE, OBSTACLES, SEATS, TEXT), then end without opening a "
                                                "window."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption schedule(QStringLiteral("schedule"),
                                      QStringLiteral("Write the radiator schedule of the room in FILE as the CSV "
                                                     "table named by the next argument, then end."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption bom(QStringLiteral("bom"),
                                 QStringLiteral("Write the bill of materials of the room in FILE as the CSV table "
                                                "named by the next argument, then end."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption seatTable(QStringLiteral("seat-table"),
                                       QStringLiteral("Write the verdict of every seat of the room in FILE as the CSV "
                                                      "table named by the next argument, then end."),
                                       QStringLiteral("FILE"));
    // Changes how another mode works and is no mode itself, so it is left out of the mode list
    // below and refused where neither the bill nor the report is asked for.
    const QCommandLineOption spare(QStringLiteral("spare"),
                                   QStringLiteral("The spare allowance on the cable metres for --bom and --report, "
                                                  "in percent (default: the project's, else 10)."),
                                   QStringLiteral("PCT"));
    // Everything has to be registered before Parse runs, or the parser would take the option for
    // an unknown one.
    commandLine.AddOption(coverage);
    commandLine.AddOption(report);
    commandLine.AddOption(delays);
    commandLine.AddOption(bestDelays);
    commandLine.AddOption(dxf);
    commandLine.AddOption(schedule);
    commandLine.AddOption(bom);
    commandLine.AddOption(seatTable);
    commandLine.AddOption(spare);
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
    // A status from Parse means that the run is already over; it becomes the exit code. No status
    // means carry on.
    if (const auto status = commandLine.Parse(argc, argv))
        return *status;
    // Each mode's name has to stand here as well as in its own branch below. One left out would
    // not be counted, and given alone it would open the window instead of running.
    const QStringList modes{
        QStringLiteral("coverage"),    QStringLiteral("report"),     QStringLiteral("delays"),
        QStringLiteral("best-delays"), QStringLiteral("reception"),  QStringLiteral("best-reception"),
        QStringLiteral("seats"),       QStringLiteral("dxf"),        QStringLiteral("schedule"),
        QStringLiteral("bom"),         QStringLiteral("seat-table"), QStringLiteral("suggest")};
    // Counts different modes, not arguments: --delays with --seats gives 2, while the same mode
    // given twice still gives 1.
    const auto modesSet =
        std::count_if(modes.begin(), modes.end(), [&](const QString &m) { return commandLine.IsSet(m); });
    // Refused whatever the mode, so that a margin given with, say, --bom ends in an error instead
    // of being silently ignored.
    if ((commandLine.IsSet(QStringLiteral("margin")) || commandLine.IsSet(QStringLiteral("mount-heights"))) &&
        !commandLine.IsSet(QStringLiteral("suggest"))) {
        QTextStream err(stderr);
        err << "roomspan: --margin and --mount-heights go with --suggest\n";
        return CommandLine::UsageError;
    }
    // Covers the run with no mode, which would otherwise open the window and drop the allowance.
    // With a mode, the same rule is checked inside the block below.
    if (modesSet == 0 && commandLine.IsSet(QStringLiteral("spare"))) {
        QTextStream err(stderr);
        err << "roomspan: --spare goes with --bom or --report\n";
        return CommandLine::UsageError;
    }
    // Every path through this block returns, so the window code after it is for runs without a
    // mode. The branches are tried in a fixed order, and with two modes given the first one tried
    // reports the clash.
    if (modesSet > 0) {
        // Both streams buffer and flush when they are destroyed, so text written just before a
        // return still comes out.
        QTextStream out(stdout), err(stderr);
        const QStringList rest = commandLine.Positional();
        // Kept as optional text so that "not given" stays distinct from any value, even an empty
        // one; the mode that gets it can then fall back to its default. The text is passed on as
        // typed and is not checked here.
        const std::optional<QString> spareText = commandLine.IsSet(QStringLiteral("spare"))
                                                     ? std::optional(commandLine.Value(QStringLiteral("spare")))
                                                     : std::nullopt;
        if (spareText && !commandLine.IsSet(QStringLiteral("bom")) && !commandLine.IsSet(QStringLiteral("report"))) {
            err << "roomspan: --spare goes with --bom or --report\n";
            return CommandLine::UsageError;
        }
        // Pairs each option name with the kind of file it writes, so that the four modes share one
        // argument check. The names must match the options declared above, because the lookup goes
        // by name. With --dxf and --bom both given, the message names dxf, which comes first here.
        const std::pair<const char *, ExportKind> exports[] = {{"dxf", ExportKind::Dxf},
                                                               {"schedule", ExportKind::Schedule},
                                                               {"bom", ExportKind::Bill},
                                                               {"seat-table", ExportKind::Seats}};
        for (const auto &[name, kind] : exports) {
            const QString mode = QString::fromLatin1(name);
            if (!commandLine.IsSet(mode))
                continue;
            // These modes need two names: the project as the option's value and the output as the
            // one positional argument. In "--bom hall parts.csv" the value is hall and rest holds
            // parts.csv. Without the second name rest is empty, and the run ends here before
            // anything is written.
            if (modesSet > 1 || rest.size() != 1) {
                err << "roomspan: --" << mode << " takes a project file and the name of the file to write\n";
                return CommandLine::UsageError;
            }
            // The order matters: the option's value is the file to read, the positional argument
            // the file to write.
            return RunExportMode(kind, commandLine.Value(mode), rest.first(), spareText, err);
        }
        if (commandLine.IsSet(QStringLiteral("suggest"))) {
            if (modesSet > 1 || rest.size() != 1) {
                err << "roomspan: --suggest takes a project file and the name of the project to write\n";
                return CommandLine::UsageError;
            }
            // Whatever isn't given on the command line keeps the default this structure starts
            // with.
            SuggestOptions options;
            // The parser runs only when the option was given, so a missing --margin is no error
            // while an unreadable one is.
            if (commandLine.IsSet(QStringLiteral("margin")) &&
                !ParseSuggestMargin(commandLine.Value(QStringLiteral("margin")), options.MarginDb)) {
                err << "roomspan: --margin takes a number of dB\n";
                return CommandLine::UsageError;
            }
            if (commandLine.IsSet(QStringLiteral("mount-heights"))) {
                // Parsed into locals first, so the options take the two heights together or not at
                // all. "2.5,4" gives a lowest height of 2.5 and a highest of 4.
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
        // The two modes differ only in the flag handed to RunDelaysMode, true for best-delays.
        // They print their result, so a positional argument has no use and is refused.
        for (const QString &mode : {QStringLiteral("delays"), QStringLiteral("best-delays")}) {
            if (!commandLine.IsSet(mode))
                continue;
            if (modesSet > 1 || !rest.isEmpty()) {
                err << "roomspan: --" << mode << " takes one project file and nothing else\n";
                return CommandLine::UsageError;
            }
            return RunDelaysMode(commandLine.Value(mode), mode == QStringLiteral("best-delays"), out, err);
        }
        // The same argument rule as for the delays, but each of these two modes has its own
        // function.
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
        // Prints to stdout. The file with the seats' verdicts is a separate mode, seat-table,
        // handled further up.
        if (commandLine.IsSet(QStringLiteral("seats"))) {
            if (modesSet > 1 || !rest.isEmpty()) {
                err << "roomspan: --seats takes one project file and nothing else\n";
                return CommandLine::UsageError;
            }
            return RunSeatsMode(commandLine.Value(QStringLiteral("seats")), out, err);
        }
        // By now each mode except coverage and report has returned, so a clash can only be with
        // report and the mode count isn't needed.
        if (commandLine.IsSet(QStringLiteral("coverage"))) {
            if (commandLine.IsSet(QStringLiteral("report")) || !rest.isEmpty()) {
                err << "roomspan: --coverage takes one project file and nothing else\n";
                return CommandLine::UsageError;
            }
            return RunCoverageMode(commandLine.Value(QStringLiteral("coverage")), out, err);
        }
        // Report is the one mode left, so it is not tested for. Its output name is the positional
        // argument, as for the exports.
        if (rest.size() != 1) {
            err << "roomspan: --report takes a project file and the name of the PDF to write\n";
            return CommandLine::UsageError;
        }
        // The report draws into a PDF only, so it needs fonts but no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Made after the platform variable is set, because the constructor is what reads it, and
        // before the fonts are loaded, because fonts need an application object. The modes above
        // return before this point, so main makes no application object for them.
        QGuiApplication app(argc, argv);
        LoadSuiteFonts();
        return RunReportMode(commandLine.Value(QStringLiteral("report")), rest.first(), err, spareText);
    }
    // Holds all that the window needs for as long as it is open. Members are built in the order
    // they are declared, and Form is built from Room, Prompts and Printer, so it has to stay last.
    // Destruction runs the other way round: Form goes first, while the things it was given still
    // exist.
    struct Roomspan final : ProgramWindow {
        explicit Roomspan(QString file) : File(std::move(file)) {}
        QWidget &Window() override { return Form; }
        // The project is opened here and not in the constructor, so the form is complete by then.
        // An empty name opens nothing and leaves the room as it was built.
        void Shown() override
        {
            if (!File.isEmpty())
                Form.OpenProject(File);
        }
        // Either empty or an absolute path, as main prepares it.
        QString File;
        RoomState Room;
        QtPrompts Prompts;
        DefaultFormPrinter Printer;
        TForm1 Form{Room, Prompts, Printer};
    };
    // Absolute, so that the save dialog later proposes the same file whatever
    // the working folder.
    const QStringList files = commandLine.Positional();
    // Only the first name is used. With none, the text stays empty, which Shown takes as nothing
    // to open.
    const QString file = files.isEmpty() ? QString() : QFileInfo(files.first()).absoluteFilePath();
    // The window is passed as a factory because no widget may be made before the application
    // object, and main has made none on this path. The lambda holds file by reference, which works
    // because file outlives this call.
    return RunWindowProgram(
        argc, argv, commandLine,
        {QStringLiteral("roomspan"), QStringLiteral("Coverplot (For One Room)"), &TForm1::WindowFont},
        [&] { return std::make_unique<Roomspan>(file); });
}
