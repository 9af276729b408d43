/*
 * Stands in for the user: each prompt is first appended to the record and then, where it needs a
 * reply, answered from the front of a queue. Warnings and errors take nothing from the script.
 * Both file dialogs share the same two queues, so a script lists its entries in the order the
 * dialogs are opened, whether for saving or opening.
 */
#include "testing/ScriptedPrompts.h"

#include <algorithm>

PromptAnswer ScriptedPrompts::Question(QWidget *, const QString &caption, const QString &text, PromptButtons buttons)
{
    asked.push_back({Asked::Question, caption, text, buttons, {}});
    if (answers.empty())
        return PromptAnswer::Cancel;
    const PromptAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedPrompts::Warning(QWidget *, const QString &caption, const QString &text)
{
    asked.push_back({Asked::Warning, caption, text, PromptButtons::Ok, {}});
}

void ScriptedPrompts::Error(QWidget *, const QString &caption, const QString &text)
{
    asked.push_back({Asked::Error, caption, text, PromptButtons::Ok, {}});
}

namespace {

std::optional<QString> NextFileName(std::deque<std::optional<QString>> &fileNames, std::deque<int> &filterChoices,
                                    const FileDialogOptions &options)
{
    int filterIndex = 0;
    // The filter choice is taken before the name is looked at, so a cancelled dialog uses up its
    // entry too and later choices stay paired with their names.
    if (!filterChoices.empty()) {
        filterIndex = filterChoices.front();
        filterChoices.pop_front();
    }
    if (fileNames.empty())
        return std::nullopt;
    std::optional<QString> name = fileNames.front();
    fileNames.pop_front();
    // A queued nullopt is a scripted cancel and passes through without a suffix.
    if (name)
        *name = ApplyDefaultSuffix(*name, SuffixForFilter(options, filterIndex));
    return name;
}

} // namespace

std::optional<QString> ScriptedPrompts::SaveFileName(QWidget *, const FileDialogOptions &options)
{
    asked.push_back({Asked::SaveFile, options.title, options.filter, PromptButtons::Ok, options});
    return NextFileName(fileNames, filterChoices, options);
}

std::optional<QString> ScriptedPrompts::OpenFileName(QWidget *, const FileDialogOptions &options)
{
    asked.push_back({Asked::OpenFile, options.title, options.filter, PromptButtons::Ok, options});
    return NextFileName(fileNames, filterChoices, options);
}

int ScriptedPrompts::Count(Asked::Kind kind) const
{
    return static_cast<int>(
        std::count_if(asked.begin(), asked.end(), [kind](const Asked &a) { return a.kind == kind; }));
}
