#include <QApplication>

#include "platform/CommandLine.h"
#include "platform/FormPrinter.h"
#include "platform/ProgramStart.h"
#include "platform/Prompts.h"
#include "platform/SyntheticBold.h"
#include "single/TForm1.h"

int main(int argc, char *argv[])
{
    CommandLine commandLine(QStringLiteral("beamspot"),
                            QStringLiteral("Shows the footprint of one infrared radiator for its model, channel "
                                           "count, mounting height and tilt."));
    if (const auto status = commandLine.Parse(argc, argv))
        return *status;
    if (const auto status = commandLine.RequireDisplay())
        return *status;

    PlatformStartGuard guard(QStringLiteral("beamspot"));
    QApplication app(argc, argv);
    guard.Release();
    // The title the task bar shows; it really lacks the closing parenthesis.
    QApplication::setApplicationName(QStringLiteral("Coverplot (For One Radiator"));
    PrepareProgram(QStringLiteral("beamspot"));
    UseSyntheticBold(); // the whole window is bold
    QApplication::setFont(TForm1::WindowFont());

    QtPrompts prompts;
    DefaultFormPrinter printer;
    TForm1 form(prompts, printer);
    const auto host = ShowCentred(form);
    return app.exec();
}
