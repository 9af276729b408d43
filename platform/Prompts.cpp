/*
 * Asks the user questions and for file names through Qt dialogs, all of them run by RunModal.
 * RunFileDialog serves both opening and saving: it picks a start folder, converts the
 * "description|patterns" filter to Qt's form, keeps the default suffix in step with the chosen
 * filter and remembers the folder of the accepted file. That folder is the state shared between
 * calls; it lives in UserSettings under one key, so open and save dialogs follow each other.
 */
#include "platform/Prompts.h"

#include "platform/FileName.h"

#include "platform/ModalRun.h"
#include "platform/UserSettings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include <algorithm>

QString ApplicationCaption()
{
    return QGuiApplication::applicationDisplayName();
}

// Descriptions and pattern lists alternate between the bars: "Text|*.txt;*.md|All|*.*" gives "Text
// (*.txt *.md)" and "All (*)".
QStringList ConvertDialogFilter(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // A description without patterns at the end is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            if (trimmed.isEmpty())
                continue;
            // As a wildcard "*.*" would demand a dot in the name and hide files without one.
            patterns << (trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
        }
        // A dropped pair shifts the ones after it, so positions in the result need not match the
        // pairs in the filter.
        if (patterns.isEmpty())
            continue;
        QString description = parts[i].trimmed();
        // "Coverplot files (*.ini)" names its patterns already; Qt reads the last
        // parenthesis as the patterns, so it is replaced rather than doubled.
        const QString named = QLatin1Char('(') + parts[i + 1].trimmed() + QLatin1Char(')');
        if (description.endsWith(named))
            description = description.chopped(named.size()).trimmed();
        const QString joined = patterns.join(QLatin1Char(' '));
        // Without a description the patterns stand alone as the filter's text.
        result << (description.isEmpty() ? joined : description + QStringLiteral(" (") + joined + QLatin1Char(')'));
    }
    return result;
}

// Any dot in the last path component counts as a suffix: "plan" with ".ini" becomes "plan.ini",
// "plan.v2" stays. Dots in folder names do not count, so "/a.b/plan" still gets one.
QString ApplyDefaultSuffix(const QString &fileName, const QString &suffix)
{
    QString bare = suffix;
    while (bare.startsWith(QLatin1Char('.')))
        bare.remove(0, 1);
    // A name ending in a slash means a folder, and there is nothing to put a suffix on.
    if (bare.isEmpty() || fileName.isEmpty() || fileName.endsWith(QLatin1Char('/')))
        return fileName;
    if (QFileInfo(fileName).fileName().contains(QLatin1Char('.')))
        return fileName;
    return fileName + QLatin1Char('.') + bare;
}

// filterIndex counts pairs from 0. For "A|*.a|B|*.b", index 1 looks at part 3 and gives "b". The
// first filter takes the default suffix without a look at its pattern.
QString SuffixForFilter(const FileDialogOptions &options, int filterIndex)
{
    if (filterIndex <= 0)
        return options.defaultSuffix;
    const QStringList parts = options.filter.split(QLatin1Char('|'));
    const qsizetype patternsAt = 2 * qsizetype(filterIndex) + 1;
    if (patternsAt >= parts.size())
        return options.defaultSuffix;
    const QStringList patterns = parts[patternsAt].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Several patterns leave no single suffix to prefer.
    if (patterns.size() != 1)
        return options.defaultSuffix;
    const QString pattern = patterns.first().trimmed();
    // Cut off before the "*." test, but used only if that test passes. "*.tar.gz" gives "tar.gz";
    // "*.*" leaves a wildcard and falls back to the default.
    const QString suffix = pattern.mid(2);
    if (!pattern.startsWith(QStringLiteral("*.")) || suffix.isEmpty() || suffix.contains(QLatin1Char('*')) ||
        suffix.contains(QLatin1Char('?')) || suffix.contains(QLatin1Char('[')))
        return options.defaultSuffix;
    return suffix;
}

namespace {

const QString LastFolderKey = QStringLiteral("FileDialogs/LastFolder");

} // namespace

// The caller's folder wins over that of the proposed file, and both win over the remembered one.
QString StartFolder(const FileDialogOptions &options)
{
    if (!options.directory.isEmpty())
        return options.directory;
    // A proposed file with a folder of its own opens there (selectFile moves to it).
    if (!options.fileName.isEmpty() && QFileInfo(options.fileName).isAbsolute())
        return QFileInfo(options.fileName).absolutePath();
    // The remembered folder may have been removed since, so it is checked; the empty result leaves
    // the choice to QFileDialog.
    const QString last = UserSettings::Value(LastFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return {};
}

// An empty name must not reach absolutePath, which would give the working directory and overwrite
// the remembered folder.
void RememberFolderOf(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    UserSettings::SetValue(LastFolderKey, QFileInfo(fileName).absolutePath());
}

namespace {

// Refuses a name in a folder that does not exist: every file dialog of the
// suite requires an existing folder.
class ExistingFolderFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    // The name chosen, lossless (see RecoverFileName).
    QString Chosen() const { return FRecovered.isEmpty() ? selectedFiles().value(0) : FRecovered; }

    // Returning without a call to a base accept keeps the dialog open, so the user can correct the
    // name. With nothing selected both strings compared below are empty, and the call goes on to
    // QFileDialog.
    void accept() override
    {
        const QStringList files = selectedFiles();
        // The dialog's own checks would look for the lossy name and miss the
        // file; the real one exists, so only the overwrite question is left.
        if (const QString recovered = files.isEmpty() ? QString() : RecoverFileName(files.first());
            recovered != files.value(0)) {
            if (acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite) &&
                QMessageBox::warning(this, windowTitle(),
                                     QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                         .arg(QFileInfo(files.first()).fileName()),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                return;
            // Stored before closing, because Chosen prefers it to selectedFiles, which still holds
            // the lossy name.
            FRecovered = recovered;
            // Goes past QFileDialog::accept on purpose, as its checks would run on the lossy name.
            QDialog::accept();
            return;
        }
        if (!files.isEmpty()) {
            const QFileInfo info(files.first());
            // A selected folder is let through, so that QFileDialog can deal with it itself; for a
            // file it is the parent folder that must exist.
            if (!info.isDir() && !QFileInfo(info.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                                     QStringLiteral("The folder \"%1\" does not exist. Check the path and try again.")
                                         .arg(QDir::toNativeSeparators(info.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    // Stays empty unless accept found a name that differs from the selected one.
    QString FRecovered;
};

// Gives no value when the dialog is cancelled or no name results; the remembered folder then stays
// as it was.
std::optional<QString> RunFileDialog(QWidget *parent, const FileDialogOptions &options, bool save)
{
    ExistingFolderFileDialog dialog(parent, options.title, StartFolder(options));
    // Qt's own dialog, so that the folder check above always runs.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a new file, opening needs one that exists.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    // Patterns match as the file system of the design did, without regard to case.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    const QStringList filters = ConvertDialogFilter(options.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    const auto applySuffix = [&dialog](QString suffix) {
        while (suffix.startsWith(QLatin1Char('.')))
            suffix.remove(0, 1);
        dialog.setDefaultSuffix(suffix);
    };
    // Covers the time before the user picks a filter, and agrees with what SuffixForFilter returns
    // for index 0.
    applySuffix(options.defaultSuffix);
    // The dialog names the chosen filter by its converted text; pairs without
    // patterns are dropped in conversion, so its pair is found by converting
    // each pair alone rather than by position.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &chosen) {
        const QStringList parts = options.filter.split(QLatin1Char('|'));
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            // With "Old||Text|*.txt" the first pair converts to nothing, and "Text (*.txt)" is
            // found at i = 2, which is filter index 1. Of two pairs with equal text the first one
            // wins.
            const QStringList one = ConvertDialogFilter(parts[i] + QLatin1Char('|') + parts[i + 1]);
            if (!one.isEmpty() && one.first() == chosen) {
                applySuffix(SuffixForFilter(options, int(i / 2)));
                return;
            }
        }
    });
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);
    if (RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    const QString chosen = dialog.Chosen();
    if (chosen.isEmpty())
        return std::nullopt;
    RememberFolderOf(chosen);
    return chosen;
}

QMessageBox::StandardButtons ButtonsFor(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    // Leaves the switch for the shared return, so a value outside the enumeration also yields a
    // box with an Ok button.
    case PromptButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

} // namespace

PromptAnswer QtPrompts::Question(QWidget *parent, const QString &caption, const QString &text, PromptButtons buttons)
{
    QMessageBox box(QMessageBox::Question, caption, text, ButtonsFor(buttons), parent);
    if (buttons == PromptButtons::YesNoCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    // The status is ignored, since the answer is read from the clicked button.
    RunModal(box);
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    // Reached for Cancel and when none of the three buttons above was clicked. A YesNo caller must
    // therefore be ready for a Cancel answer.
    default:
        return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
    }
}

// Blocks until the message is dismissed; with a single button there is no answer to report.
void QtPrompts::Warning(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    RunModal(box);
}

void QtPrompts::Error(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    RunModal(box);
}

// Both file prompts share RunFileDialog; the flag selects accept mode and file mode.
std::optional<QString> QtPrompts::SaveFileName(QWidget *parent, const FileDialogOptions &options)
{
    return RunFileDialog(parent, options, true);
}

std::optional<QString> QtPrompts::OpenFileName(QWidget *parent, const FileDialogOptions &options)
{
    return RunFileDialog(parent, options, false);
}
