/*
 * Carries one save from the dialog to the written file; a cancelled dialog and a failed write both
 * give an empty result.
 */
#include "platform/SaveAs.h"

#include <QDir>

std::optional<QString> SaveAsWithDialog(QWidget *parent, Prompts &prompts, const FileDialogOptions &options,
                                        const FileWriter &write, const QString &caption, const QString &failureText)
{
    const auto chosen = prompts.SaveFileName(parent, options);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    const QString fileName = ApplyDefaultSuffix(*chosen, options.defaultSuffix);
    QString reason;
    if (write(fileName, &reason))
        return fileName;
    // The two-argument arg() fills both places in one pass, so a "%2" within the file name stays
    // as typed.
    prompts.Error(parent, caption, failureText.arg(QDir::toNativeSeparators(fileName), reason));
    return std::nullopt;
}
