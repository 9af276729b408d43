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

// The suffix a typed name gets while filter number filterIndex (from 0) of
// options.filter is chosen: the options' own for the first filter, so the
// dialog's default stays; another filter's single "*.ext" gives "ext", so the
// file's type follows the filter.
QString SuffixForFilter(const FileDialogOptions &options, int filterIndex);

// The folder a file dialog opens in: the options' folder, else the folder of
// the proposed file name, else the folder used last (remembered across runs
// in the user's settings) while it still exists; empty leaves it to the dialog.
QString StartFolder(const FileDialogOptions &options);

// Remembers the folder of a chosen file for the next dialog.
void RememberFolderOf(const QString &fileName);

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

// QMessageBox and QFileDialog; the file dialogs open in StartFolder and
// remember the folder chosen.
class QtPrompts : public Prompts
{
public:
    PromptAnswer Question(QWidget *parent, const QString &caption, const QString &text, PromptButtons buttons) override;
    void Warning(QWidget *parent, const QString &caption, const QString &text) override;
    void Error(QWidget *parent, const QString &caption, const QString &text) override;
    std::optional<QString> SaveFileName(QWidget *parent, const FileDialogOptions &options) override;
    std::optional<QString> OpenFileName(QWidget *parent, const FileDialogOptions &options) override;
};
