// Pictures of the calculator for the README: the window as it opens, and the
// two-transmitter worked case, computed, in English and in the shipped Chinese texts.
// Usage: delaymate_pictures <output folder>

#include "calculator/DisplayText.h"
#include "calculator/TForm_Delaymate.h"
#include "controls/TButtonComp.h"
#include "platform/Prompts.h"
#include "platform/SuiteFonts.h"
#include "testing/ScriptedPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Saves one picture of a fresh window and returns whether the save succeeded. With worked false
// the window is taken as it opens; otherwise the two-transmitter case is filled in and calculated
// first.
bool Shoot(const QString &languageName, const QString &output, bool worked = true)
{
    // A throwaway program folder holds the language and settings files, so a run neither reads nor
    // changes real ones.
    QTemporaryDir folder;
    const QDir dir(folder.path());
    dir.mkdir(QStringLiteral("Language"));
    if (!languageName.isEmpty()) {
        const QString name = languageName + QStringLiteral(".ini");
        QFile::copy(QStringLiteral(CALCULATOR_LANGUAGE_DIR "/") + name,
                    dir.filePath(QStringLiteral("Language/") + name));
        QFile config(dir.filePath(QStringLiteral("Config.ini")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write("[General Option]\r\nLanguage=" + languageName.toUtf8() + "\r\n");
    }
    // The files above must be in place by now, because the window reads its language while it is
    // created.
    DisplayText texts(folder.path());
    ScriptedPrompts prompts;
    TForm_Delaymate form(texts, prompts);
    form.show();
    if (!worked) {
        QCoreApplication::processEvents();
        return form.grab().save(output);
    }
    form.RadioGroup_Transmitter->SetItemIndex(1);
    form.Edit_CableDelayPerMeter->setText(QStringLiteral("5"));
    // Setting text from code moves no focus, so the exit handler is called by hand.
    form.Edit_CableDelayPerMeterExit();
    form.LabeledEdit_CableLengthFromMasterToSlave->setText(QStringLiteral("50"));
    form.StringGrid2->SetCells(1, 1, QStringLiteral("100"));
    form.StringGrid5->SetCells(1, 1, QStringLiteral("30"));
    form.StringGrid5->SetCells(1, 2, QStringLiteral("70"));
    form.Button_CalculateClick();
    // Lets pending events, such as repaints, run before the window is grabbed.
    QCoreApplication::processEvents();
    return form.grab().save(output);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: delaymate_pictures <output folder>\n");
        return 2;
    }
    // Must precede QApplication, which picks its platform when constructed; a value already in the
    // environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LoadSuiteFonts();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const bool opened = Shoot(QString(), out.filePath(QStringLiteral("delaymate.png")), false);
    const bool english = Shoot(QString(), out.filePath(QStringLiteral("delaymate-two.png")));
    const bool chinese =
        Shoot(QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"), out.filePath(QStringLiteral("delaymate-zh.png")));
    // Each result was stored first, so one failed picture does not keep the others from being
    // made.
    return opened && english && chinese ? 0 : 1;
}
