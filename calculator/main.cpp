// delaymate: the delay-switch calculator of the infrared conference system.
// The text table lives here and is handed to the window, which reads the
// language at creation and writes it back when it closes.

#include "calculator/DisplayText.h"
#include "calculator/TForm_Delaymate.h"

#include "platform/ProgramStart.h"
#include "platform/Prompts.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    PrepareProgram(QStringLiteral("delaymate"));
    DisplayText texts(QCoreApplication::applicationDirPath());
    QtPrompts prompts;
    TForm_Delaymate form(texts, prompts);
    ShowCentred(form);
    return app.exec();
}
