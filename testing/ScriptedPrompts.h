#pragma once
// Test doubles of the prompt seam: answers from a script, and a record of
// everything asked. Linked by tests and benchmarks, never by a program.

#include "platform/Prompts.h"

// Answers from a script and records what was asked; for tests. A scripted file
// name gets the suffix the dialog would give a typed name under the scripted
// filter choice. The user's settings are never touched.
class ScriptedPrompts : public Prompts
{
public:
    struct Asked {
        enum Kind { Question, Warning, Error, SaveFile, OpenFile } kind;
        QString caption; // the dialog's title for the file dialogs
        QString text;    // the filter for the file dialogs
        PromptButtons buttons = PromptButtons::Ok;
        FileDialogOptions options; // what a file dialog was given
    };

    std::deque<PromptAnswer> answers;             // consumed by Question; empty -> Cancel
    std::deque<std::optional<QString>> fileNames; // consumed by the file dialogs; empty -> cancelled
    std::deque<int> filterChoices;                // filter chosen in each file dialog; empty -> the first
    std::vector<Asked> asked;

    PromptAnswer Question(QWidget *parent, const QString &caption, const QString &text, PromptButtons buttons) override;
    void Warning(QWidget *parent, const QString &caption, const QString &text) override;
    void Error(QWidget *parent, const QString &caption, const QString &text) override;
    std::optional<QString> SaveFileName(QWidget *parent, const FileDialogOptions &options) override;
    std::optional<QString> OpenFileName(QWidget *parent, const FileDialogOptions &options) override;

    int Count(Asked::Kind kind) const;
};
