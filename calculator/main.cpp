// delaymate: the delay-switch calculator of the infrared conference system.
// The text table lives here and is handed to the window, which reads the
// language at creation and writes it back when it closes.

#include "calculator/DisplayText.h"
#include "calculator/TForm_Delaymate.h"

#include "platform/CommandLine.h"
#include "platform/ProgramStart.h"
#include "platform/Prompts.h"

#include <QApplication>

int main(int argc, char **argv)
{
    CommandLine commandLine(QStringLiteral("delaymate"),
                            QStringLiteral("Computes the delay-switch setting of every infrared radiator from its "
                                           "cable length."));
    if (const auto status = commandLine.Parse(argc, argv))
        return *status;
    if (const auto status = commandLine.RequireDisplay())
        return *status;

    PlatformStartGuard guard(QStringLiteral("delaymate"));
    QApplication app(argc, argv);
    guard.Release();
    PrepareProgram(QStringLiteral("delaymate"));
    DisplayText texts(QCoreApplication::applicationDirPath());
    QtPrompts prompts;
    TForm_Delaymate form(texts, prompts);
    const auto host = ShowCentred(form);
    return app.exec();
}
