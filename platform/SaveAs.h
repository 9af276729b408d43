#pragma once
// "Ask for a name, add the suffix, write, report the failure": the one way
// every Save, Save to bmp, PDF and report of the suite goes.

#include <QString>

#include <functional>
#include <optional>

#include "platform/Prompts.h"

class QWidget;

// Writes a file; false with the reason in *error.
using FileWriter = std::function<bool(const QString &fileName, QString *error)>;

// Asks with the save dialog of options; the name chosen gets the options'
// default suffix when it has none, then write runs. A failure shows the error
// prompt, captioned caption, with failureText's %1 the name and %2 the
// reason. The name written, or nothing when cancelled or failed.
std::optional<QString> SaveAsWithDialog(QWidget *parent, Prompts &prompts, const FileDialogOptions &options,
                                        const FileWriter &write, const QString &caption = ApplicationCaption(),
                                        const QString &failureText = QStringLiteral("Cannot save \"%1\": %2"));
