// delaymate: the delay-switch calculator of the infrared conference system.
// The text table lives here and is handed to the window, which reads the
// language at creation and writes it back when it closes.

#include "calculator/DisplayText.h"
#include "calculator/TForm_Delaymate.h"

#include "platform/CommandLine.h"
#include "platform/ProgramStart.h"
#include "platform/Prompts.h"

#include <QCoreApplication>

#include <memory>

int main(int argc, char **argv)
{
    CommandLine commandLine(QStringLiteral("delaymate"),
                            QStringLiteral("Computes the delay-switch setting of every infrared radiator from its "
                                           "cable length."));
    if (const auto status = commandLine.Parse(argc, argv))
        return *status;
    struct Delaymate final : ProgramWindow {
        QWidget &Window() override { return Form; }
        DisplayText Texts{QCoreApplication::applicationDirPath()};
        QtPrompts Prompts;
        TForm_Delaymate Form{Texts, Prompts};
    };
    return RunWindowProgram(argc, argv, commandLine, {QStringLiteral("delaymate"), QString(), {}},
                            [] { return std::make_unique<Delaymate>(); });
}
