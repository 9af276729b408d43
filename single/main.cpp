/*
 * Returns early with Parse's status when there is one; otherwise hands RunWindowProgram the
 * titles, the font and a factory for the window and its services.
 */
#include <memory>

#include "platform/CommandLine.h"
#include "platform/FormPrinter.h"
#include "platform/ProgramStart.h"
#include "platform/Prompts.h"
#include "single/TForm1.h"

int main(int argc, char *argv[])
{
    CommandLine commandLine(QStringLiteral("beamspot"),
                            QStringLiteral("Shows the footprint of one infrared radiator for its model, channel "
                                           "count, mounting height and tilt."));
    if (const auto status = commandLine.Parse(argc, argv))
        return *status;
    // Form is declared last because it is built from Prompts and Printer: members are destroyed in
    // reverse order, so both outlive it.
    struct Beamspot final : ProgramWindow {
        QWidget &Window() override { return Form; }
        QtPrompts Prompts;
        DefaultFormPrinter Printer;
        TForm1 Form{Prompts, Printer};
    };
    // The title the task bar shows really lacks the closing parenthesis.
    return RunWindowProgram(
        argc, argv, commandLine,
        {QStringLiteral("beamspot"), QStringLiteral("Coverplot (For One Radiator"), &TForm1::WindowFont},
        [] { return std::make_unique<Beamspot>(); });
}
