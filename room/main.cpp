#include <QApplication>
#include <QFileInfo>

#include "platform/CommandLine.h"
#include "platform/FormPrinter.h"
#include "platform/ProgramStart.h"
#include "platform/Prompts.h"
#include "room/RoomState.h"
#include "room/TForm1.h"

int main(int argc, char *argv[])
{
    CommandLine commandLine(QStringLiteral("roomspan"),
                            QStringLiteral("Places infrared radiators in a room and shows all their footprints "
                                           "against the room's outline."));
    commandLine.AddPositional(QStringLiteral("FILE"), QStringLiteral("The room project to open at start."),
                              QStringLiteral("[FILE]"));
    if (const auto status = commandLine.Parse(argc, argv))
        return *status;
    if (const auto status = commandLine.RequireDisplay())
        return *status;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Coverplot (For One Room)"));
    PrepareProgram(QStringLiteral("roomspan"));
    QApplication::setFont(TForm1::WindowFont());

    RoomState room;
    QtPrompts prompts;
    DefaultFormPrinter printer;
    TForm1 form(room, prompts, printer);
    ShowCentred(form);
    // Absolute, so that the save dialog later proposes the same file whatever
    // the working folder.
    if (const QStringList files = commandLine.Positional(); !files.isEmpty())
        form.OpenProject(QFileInfo(files.first()).absoluteFilePath());
    return app.exec();
}
