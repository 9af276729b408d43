#include <QApplication>

#include "platform/FormPrinter.h"
#include "platform/ProgramStart.h"
#include "platform/Prompts.h"
#include "single/TForm1.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The title the task bar shows; it really lacks the closing parenthesis.
    QApplication::setApplicationName(QStringLiteral("Coverplot (For One Radiator"));
    PrepareProgram(QStringLiteral("beamspot"));
    QApplication::setFont(TForm1::WindowFont());

    QtPrompts prompts;
    DefaultFormPrinter printer;
    TForm1 form(prompts, printer);
    ShowCentred(form);
    return app.exec();
}
