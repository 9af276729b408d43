#include <QApplication>

#include "platform/FormPrinter.h"
#include "platform/ProgramStart.h"
#include "platform/Prompts.h"
#include "room/RoomState.h"
#include "room/TForm1.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Coverplot (For One Room)"));
    PrepareProgram(QStringLiteral("roomspan"));
    QApplication::setFont(TForm1::WindowFont());

    RoomState room;
    QtPrompts prompts;
    DefaultFormPrinter printer;
    TForm1 form(room, prompts, printer);
    ShowCentred(form);
    return app.exec();
}
