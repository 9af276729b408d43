#pragma once
// The one seam for every modal question, message and file dialog, so that
// windows can be driven by tests without a dialog ever blocking.

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

class QWidget;

enum class PromptAnswer { Yes, No, Cancel, Ok };

enum class PromptButtons { Ok, YesNo, YesNoCancel };

// The caption of the standard error box: the application's title.
QString ApplicationCaption();

struct FileDialogOptions {
    QString title;
    QString filter;        // "Bitmap|*.bmp" style: description|patterns pairs
    QString defaultSuffix; // appended when the name typed has none, e.g. "bmp"
    bool confirmOverwrite = true;
    QString directory;
    QString fileName;
};

// "Bitmap|*.bmp" (description|patterns pairs, patterns separated by ';') as
// Qt's name filters ("Bitmap (*.bmp)"); "*.*" means every file, as it did there.
QStringList ConvertDialogFilter(const QString &filter);

// The name with ".suffix" appended when it has no suffix of its own.
QString ApplyDefaultSuffix(const QString &fileName, const QString &suffix);

class Prompts
{
public:
    virtual ~Prompts() = default;
    virtual PromptAnswer Question(QWidget *parent, const QString &caption, const QString &text,
                                  PromptButtons buttons) = 0;
    virtual void Warning(QWidget *parent, const QString &caption, const QString &text) = 0;
    virtual void Error(QWidget *parent, const QString &caption, const QString &text) = 0;
    virtual std::optional<QString> SaveFileName(QWidget *parent, const FileDialogOptions &options) = 0;
    virtual std::optional<QString> OpenFileName(QWidget *parent, const FileDialogOptions &options) = 0;
};

// QMessageBox and QFileDialog.
class QtPrompts : public Prompts
{
public:
    PromptAnswer Question(QWidget *parent, const QString &caption, const QString &text,
                          PromptButtons buttons) override;
    void Warning(QWidget *parent, const QString &caption, const QString &text) override;
    void Error(QWidget *parent, const QString &caption, const QString &text) override;
    std::optional<QString> SaveFileName(QWidget *parent, const FileDialogOptions &options) override;
    std::optional<QString> OpenFileName(QWidget *parent, const FileDialogOptions &options) override;
};

// Answers from a script and records what was asked; for tests. A scripted file
// name gets the default suffix as the dialog would give it to a typed name.
class ScriptedPrompts : public Prompts
{
public:
    struct Asked {
        enum Kind { Question, Warning, Error, SaveFile, OpenFile } kind;
        QString caption;               // the dialog's title for the file dialogs
        QString text;                  // the filter for the file dialogs
        PromptButtons buttons = PromptButtons::Ok;
        FileDialogOptions options;     // what a file dialog was given
    };

    std::deque<PromptAnswer> answers;                 // consumed by Question; empty -> Cancel
    std::deque<std::optional<QString>> fileNames;     // consumed by the file dialogs; empty -> cancelled
    std::vector<Asked> asked;

    PromptAnswer Question(QWidget *parent, const QString &caption, const QString &text,
                          PromptButtons buttons) override;
    void Warning(QWidget *parent, const QString &caption, const QString &text) override;
    void Error(QWidget *parent, const QString &caption, const QString &text) override;
    std::optional<QString> SaveFileName(QWidget *parent, const FileDialogOptions &options) override;
    std::optional<QString> OpenFileName(QWidget *parent, const FileDialogOptions &options) override;

    int Count(Asked::Kind kind) const;
};
