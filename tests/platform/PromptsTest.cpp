/*
 * Tests prompts on three levels: the helpers that turn filter strings and names into dialog
 * filters, suffixes and start folders; ScriptedPrompts, which answers from queues and records its
 * calls; and QtPrompts, which opens real Qt dialogs. The helpers are mostly checked from tables. A
 * real dialog blocks its caller, so a test first queues its reaction with OnNextModal and then
 * makes the call; the reaction runs from the dialog's own event loop and copies what it saw into
 * locals that are checked afterwards. Fixtures that may store the last used folder point
 * UserSettings at a temporary folder in SetUp and undo that in TearDown, because the setting
 * outlives a single test.
 */
#include "platform/Prompts.h"
#include "testing/ScriptedPrompts.h"

#include "platform/UserSettings.h"

#include "platform/FileName.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One table row; `expected` is the complete list in order, so a pair that must be dropped shows up
// as a missing entry.
struct FilterCase {
    const char *name;
    const char *filter;
    QStringList expected;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// its type. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class DialogFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(DialogFilter, ConvertsDescriptionPatternPairs)
{
    EXPECT_EQ(ConvertDialogFilter(QString::fromLatin1(GetParam().filter)), GetParam().expected);
}

// The string is read as description|pattern pairs. "Pictures|*.bmp;*.jpg; *.png" turns its
// semicolons into single blanks and loses the stray one, "*.*" becomes Qt's "*", and a description
// that already ends in its pattern does not get it twice. A pair without a pattern is dropped
// while the pair after it survives. The row name becomes the test name, so it must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogFilter,
    ::testing::Values(FilterCase{"Bitmap", "Bitmap|*.bmp", {"Bitmap (*.bmp)"}},
                      FilterCase{
                          "BitmapOrPng", "Bitmap|*.bmp|PNG image|*.png", {"Bitmap (*.bmp)", "PNG image (*.png)"}},
                      FilterCase{"IniFile", "Ini File|*.Ini", {"Ini File (*.Ini)"}},
                      FilterCase{"NamedPatternsAndAllFiles",
                                 "Coverplot files (*.ini)|*.ini|All files|*.*",
                                 {"Coverplot files (*.ini)", "All files (*)"}},
                      FilterCase{"SeveralPatterns", "Pictures|*.bmp;*.jpg; *.png", {"Pictures (*.bmp *.jpg *.png)"}},
                      FilterCase{"DanglingDescription", "Bitmap|*.bmp|Dangling", {"Bitmap (*.bmp)"}},
                      FilterCase{"EmptyPatterns", "Empty patterns||Bitmap|*.bmp", {"Bitmap (*.bmp)"}},
                      FilterCase{"Empty", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Here `name` is the file name under test and `label` names the row, unlike the other tables,
// where `name` is the row's own.
struct SuffixCase {
    const char *label;
    const char *name;
    const char *suffix;
    const char *expected;
};

void PrintTo(const SuffixCase &c, std::ostream *os)
{
    *os << c.label;
}

class DefaultSuffix : public ::testing::TestWithParam<SuffixCase>
{
};

TEST_P(DefaultSuffix, IsAddedToANameWithoutOne)
{
    const SuffixCase &c = GetParam();
    EXPECT_EQ(ApplyDefaultSuffix(QString::fromLatin1(c.name), QString::fromLatin1(c.suffix)),
              QString::fromLatin1(c.expected));
}

// A suffix counts only in the last path component: "/tmp/a.dir/plot" still gets ".bmp" although
// its folder has a dot. A suffix already there stays as typed, even a different one or one in
// another case, and an empty name stays empty instead of turning into ".bmp".
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultSuffix,
    ::testing::Values(SuffixCase{"Added", "/tmp/plot", "bmp", "/tmp/plot.bmp"},
                      SuffixCase{"LeadingDotDropped", "/tmp/plot", ".bmp", "/tmp/plot.bmp"},
                      SuffixCase{"OtherSuffixKept", "/tmp/plot.png", "bmp", "/tmp/plot.png"},
                      SuffixCase{"CaseKept", "/tmp/plot.BMP", "bmp", "/tmp/plot.BMP"},
                      SuffixCase{"DotInFolderOnly", "/tmp/a.dir/plot", "bmp", "/tmp/a.dir/plot.bmp"},
                      SuffixCase{"NoSuffix", "/tmp/plot", "", "/tmp/plot"}, SuffixCase{"EmptyName", "", "bmp", ""}),
    [](const auto &info) { return std::string(info.param.label); });

// `filterIndex` counts the description|pattern pairs from 0, so with two pairs 2 is just past the
// end.
struct FilterSuffixCase {
    const char *name;
    const char *filter;
    const char *defaultSuffix;
    int filterIndex;
    const char *expected;
};

void PrintTo(const FilterSuffixCase &c, std::ostream *os)
{
    *os << c.name;
}

class FilterSuffix : public ::testing::TestWithParam<FilterSuffixCase>
{
};

TEST_P(FilterSuffix, FollowsTheChosenFilter)
{
    const FilterSuffixCase &c = GetParam();
    FileDialogOptions options;
    options.filter = QString::fromLatin1(c.filter);
    options.defaultSuffix = QString::fromLatin1(c.defaultSuffix);
    EXPECT_EQ(SuffixForFilter(options, c.filterIndex), QString::fromLatin1(c.expected));
}

// Index 0 keeps the default suffix with its spelling: "*.ini" with default "Ini" gives "Ini". A
// later filter gives its own suffix only when it is one plain pattern, so "*.png" at index 1 gives
// "png", while "*.*", "*.png;*.jpg" and "*.b?p" name no single suffix and fall back to the
// default. An index out of range falls back too.
INSTANTIATE_TEST_SUITE_P(
    Table, FilterSuffix,
    ::testing::Values(FilterSuffixCase{"FirstKeepsTheDefault", "Bitmap|*.bmp|PNG image|*.png", "bmp", 0, "bmp"},
                      FilterSuffixCase{"SecondGivesItsOwn", "Bitmap|*.bmp|PNG image|*.png", "bmp", 1, "png"},
                      FilterSuffixCase{"FirstKeepsTheDefaultsCase", "Ini File|*.ini", "Ini", 0, "Ini"},
                      FilterSuffixCase{"PastTheEnd", "Bitmap|*.bmp|PNG image|*.png", "bmp", 2, "bmp"},
                      FilterSuffixCase{"Negative", "Bitmap|*.bmp|PNG image|*.png", "bmp", -1, "bmp"},
                      FilterSuffixCase{"AllFilesKeepsTheDefault", "Ini File|*.Ini|All files|*.*", "Ini", 1, "Ini"},
                      FilterSuffixCase{"SeveralPatternsKeepTheDefault", "Bitmap|*.bmp|Pictures|*.png;*.jpg", "bmp", 1,
                                       "bmp"},
                      FilterSuffixCase{"WildcardSuffixKeepsTheDefault", "Bitmap|*.bmp|Numbered|*.b?p", "bmp", 1, "bmp"},
                      FilterSuffixCase{"BlanksAroundThePattern", "Bitmap|*.bmp|PNG image| *.png ", "bmp", 1, "png"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScriptedPrompts, AnswersFromItsQueuesAndRecordsEveryCall)
{
    ScriptedPrompts prompts;
    prompts.answers = {PromptAnswer::Yes, PromptAnswer::No};
    // Saving and opening draw from this one queue in call order: the first save takes room, the
    // open takes the nullopt, the second save takes plot.bmp, and the third save finds nothing
    // left.
    prompts.fileNames = {QString("/tmp/room"), std::nullopt, QString("/tmp/plot.bmp")};

    EXPECT_EQ(prompts.Question(nullptr, "Prompt", "Save?", PromptButtons::YesNoCancel), PromptAnswer::Yes);
    EXPECT_EQ(prompts.Question(nullptr, "Prompt", "Again?", PromptButtons::YesNo), PromptAnswer::No);
    // Both scripted answers are used up by now, so the third question gets Cancel.
    EXPECT_EQ(prompts.Question(nullptr, "Prompt", "Empty queue", PromptButtons::YesNoCancel), PromptAnswer::Cancel);
    prompts.Warning(nullptr, "Calc", "Missing input");
    prompts.Error(nullptr, "App", "Cannot save");

    FileDialogOptions ini{"Save project", "Ini File|*.Ini", "Ini", true, {}, {}};
    // The scripted save applies the default suffix with its case, so "/tmp/room" comes back as
    // "/tmp/room.Ini".
    EXPECT_EQ(prompts.SaveFileName(nullptr, ini), QString("/tmp/room.Ini"));
    EXPECT_EQ(prompts.OpenFileName(nullptr, ini), std::nullopt);
    FileDialogOptions bmp{"Save to bmp", "Bitmap|*.bmp", "bmp", true, {}, {}};
    EXPECT_EQ(prompts.SaveFileName(nullptr, bmp), QString("/tmp/plot.bmp"));
    EXPECT_EQ(prompts.SaveFileName(nullptr, bmp), std::nullopt) << "an empty queue cancels";

    // Three questions, a warning, an error, three saves and one open make nine; the cancelled
    // calls are recorded as well. This has to be an ASSERT, because the lines below index into the
    // list and would read past its end if it were shorter.
    ASSERT_EQ(prompts.asked.size(), 9u);
    EXPECT_EQ(prompts.asked[0].kind, ScriptedPrompts::Asked::Question);
    EXPECT_EQ(prompts.asked[0].caption, "Prompt");
    EXPECT_EQ(prompts.asked[0].text, "Save?");
    EXPECT_EQ(prompts.asked[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(prompts.asked[1].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompts.asked[3].kind, ScriptedPrompts::Asked::Warning);
    EXPECT_EQ(prompts.asked[3].text, "Missing input");
    EXPECT_EQ(prompts.asked[4].kind, ScriptedPrompts::Asked::Error);
    EXPECT_EQ(prompts.asked[4].caption, "App");
    EXPECT_EQ(prompts.asked[5].kind, ScriptedPrompts::Asked::SaveFile);
    EXPECT_EQ(prompts.asked[5].caption, "Save project");
    EXPECT_EQ(prompts.asked[5].options.defaultSuffix, "Ini");
    EXPECT_EQ(prompts.asked[6].kind, ScriptedPrompts::Asked::OpenFile);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Question), 3);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 3);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::OpenFile), 1);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 1);
}

TEST(ScriptedPrompts, AScriptedFilterChoiceGivesItsSuffix)
{
    ScriptedPrompts prompts;
    prompts.fileNames = {QString("/tmp/plot"), QString("/tmp/plot"), QString("/tmp/plot.bmp"), QString("/tmp/p")};
    // Each save takes one choice. Choice 1 gives plot the suffix png, choice 0 gives it bmp, and
    // the second 1 is spent on plot.bmp, which keeps its typed suffix. The fourth save finds the
    // queue empty and uses the first filter.
    prompts.filterChoices = {1, 0, 1};
    const FileDialogOptions bmp{"Save to bmp", "Bitmap|*.bmp|PNG image|*.png", "bmp", true, {}, {}};
    EXPECT_EQ(prompts.SaveFileName(nullptr, bmp), QString("/tmp/plot.png"));
    EXPECT_EQ(prompts.SaveFileName(nullptr, bmp), QString("/tmp/plot.bmp"));
    EXPECT_EQ(prompts.SaveFileName(nullptr, bmp), QString("/tmp/plot.bmp")) << "a typed suffix stays";
    EXPECT_EQ(prompts.SaveFileName(nullptr, bmp), QString("/tmp/p.bmp")) << "no choice left: the first filter";
}

// The user's settings in a folder of the test's own; the XDG location is left alone.
class RememberedFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settings.isValid());
        ASSERT_TRUE(folders.isValid());
        // The checks above must come first: a QTemporaryDir that could not be created has an empty
        // path, and an empty folder is what TearDown passes to end the redirection.
        UserSettings::SetFolder(settings.path());
    }
    // GoogleTest runs this even when an ASSERT in SetUp failed, and before the members are
    // destroyed, so the redirection ends while the temporary folder still exists.
    void TearDown() override { UserSettings::SetFolder(QString()); }

    QTemporaryDir settings;
    // Holds the folders to be remembered, apart from the one with the settings file.
    QTemporaryDir folders;
};

TEST_F(RememberedFolder, StartFolderPrefersWhatTheDialogIsGiven)
{
    const QString plans = folders.filePath("plans");
    const QString rooms = folders.filePath("rooms");
    // The folders have to exist on disk, because StartFolder does not offer one that is gone.
    ASSERT_TRUE(QDir().mkpath(plans));
    ASSERT_TRUE(QDir().mkpath(rooms));

    const FileDialogOptions nothing{"Save to bmp", "Bitmap|*.bmp", "bmp", true, {}, {}};
    EXPECT_EQ(StartFolder(nothing), QString()) << "nothing remembered yet";

    // Only the folder part is remembered; plot.bmp itself is never created.
    RememberFolderOf(plans + "/plot.bmp");
    // The rows fix the order of preference: a given directory first, then the folder inside the
    // file name, then the remembered one. With directory rooms and file name plans/x.Ini the
    // result is rooms. The bare "Room.Ini" carries no folder, so it falls through to the
    // remembered plans.
    struct {
        const char *name;
        QString directory;
        QString fileName;
        QString expected;
    } const cases[] = {
        {"Remembered", {}, {}, plans},
        {"RememberedWithABareName", {}, "Room.Ini", plans},
        {"GivenFolder", rooms, {}, rooms},
        {"GivenFolderBeatsTheFileName", rooms, plans + "/x.Ini", rooms},
        {"FileNameWithAFolder", {}, rooms + "/Room.Ini", rooms},
    };
    for (const auto &c : cases) {
        FileDialogOptions options = nothing;
        options.directory = c.directory;
        options.fileName = c.fileName;
        EXPECT_EQ(StartFolder(options), c.expected) << c.name;
    }

    // A folder removed since is not offered.
    ASSERT_TRUE(QDir(plans).removeRecursively());
    EXPECT_EQ(StartFolder(nothing), QString());
}

TEST_F(RememberedFolder, IsKeptInTheUsersSettingsFile)
{
    RememberFolderOf(folders.filePath("plot.png"));
    // Reads the file itself instead of asking UserSettings, so a value held only in memory would
    // not pass.
    QFile file(UserSettings::FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "written at once";
    EXPECT_TRUE(file.readAll().contains(QFile::encodeName(folders.path()))) << "not in the file";
    EXPECT_EQ(UserSettings::Value("FileDialogs/LastFolder").toString(), folders.path());

    // An empty name (a cancelled dialog) forgets nothing.
    RememberFolderOf(QString());
    EXPECT_EQ(UserSettings::Value("FileDialogs/LastFolder").toString(), folders.path());
}

TEST_F(RememberedFolder, ScriptedDialogsNeverTouchTheSettings)
{
    ScriptedPrompts prompts;
    prompts.fileNames = {folders.filePath("plot.bmp")};
    ASSERT_TRUE(prompts.SaveFileName(nullptr, {"Save to bmp", "Bitmap|*.bmp", "bmp", true, {}, {}}).has_value());
    // The settings folder starts empty and RememberFolderOf writes at once, so a file here would
    // mean that the scripted dialog had remembered its folder.
    EXPECT_FALSE(QFile::exists(UserSettings::FilePath()));
}

// Drives the real dialogs from the event loop: each step waits for a new
// modal window and acts on it. A watchdog rejects whatever is left open, so a
// failing test cannot hang.
class QtPromptsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Real dialogs remember their folder; never in the user's own settings.
        ASSERT_TRUE(settings.isValid());
        UserSettings::SetFolder(settings.path());
        // The five seconds run from SetUp, not from the opening of a dialog, and the timer
        // repeats. A dialog still open when it fires makes the test fail, even if a step would
        // have closed it later.
        watchdog.setInterval(5000);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            // Dialogs can be stacked, such as an overwrite question over a file dialog. Rejecting
            // the active one lets the next pass find the one beneath, until no modal dialog is
            // left.
            while (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "a dialog was left open: " << dialog->windowTitle().toStdString();
                dialog->reject();
                QApplication::processEvents();
            }
        });
        watchdog.start();
    }

    // Runs action once on the next modal window other than `except`. Steps that
    // never ran end with the test.
    void OnNextModal(std::function<void(QWidget *)> action, QWidget *except = nullptr)
    {
        // The timer belongs to `pending`, so a step whose window never appeared is destroyed with
        // the fixture.
        auto *timer = new QTimer(&pending);
        // It polls because the window does not exist yet: the caller opens it only after this
        // method has returned.
        timer->setInterval(10);
        // The action is copied, as the timer fires long after this call. Whatever the action
        // captures by reference must still be alive then, which holds for locals of the test body
        // that opens the dialog.
        QObject::connect(timer, &QTimer::timeout, [timer, action, except] {
            QWidget *modal = QApplication::activeModalWidget();
            // `except` is for a step queued from inside an open dialog. That dialog is still the
            // active modal window, and without the check the nested step would act on it instead
            // of on the box it is waiting for.
            if (!modal || modal == except || !modal->isVisible())
                return;
            // Stopped before the action runs, because the action may open another dialog whose
            // event loop would fire this timer again.
            timer->stop();
            // A plain delete would destroy the running lambda along with its captures. The
            // deferred one waits until control is back in the event loop that called this slot,
            // even if the action runs a nested loop.
            timer->deleteLater();
            action(modal);
        });
        timer->start();
    }

    // Fails the test without closing anything when the window is no message box or lacks the
    // button; the watchdog then rejects what stays open.
    static void Click(QWidget *box, QMessageBox::StandardButton which)
    {
        auto *messageBox = qobject_cast<QMessageBox *>(box);
        QAbstractButton *button = messageBox ? messageBox->button(which) : nullptr;
        if (button)
            button->click();
        else
            ADD_FAILURE() << "no such button on " << box->windowTitle().toStdString();
    }

    void TearDown() override { UserSettings::SetFolder(QString()); }

    QTemporaryDir settings;
    QtPrompts prompts;
    QTimer watchdog;
    // Parent of the step timers. Declared last and so destroyed first, it takes unused steps away
    // before `prompts` and `settings` go.
    QObject pending;
};

struct QuestionCase {
    const char *name;
    PromptButtons buttons;
    QMessageBox::StandardButtons shown;
    int press; // a QMessageBox::StandardButton to click, or 0 for Escape
    PromptAnswer expected;
};

void PrintTo(const QuestionCase &c, std::ostream *os)
{
    *os << c.name;
}

// Uses WithParamInterface because QtPromptsTest already derives from testing::Test; TestWithParam
// would bring in a second Test base.
class QtQuestion : public QtPromptsTest, public ::testing::WithParamInterface<QuestionCase>
{
};

TEST_P(QtQuestion, ShowsTheButtonsAndMapsTheAnswer)
{
    const QuestionCase &c = GetParam();
    QString title;
    QString text;
    QMessageBox::StandardButtons shown;
    OnNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Inside a step an ASSERT leaves only the lambda, not the test. The dialog then stays open
        // until the watchdog rejects it, and the checks below the blocking call still run.
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        shown = box->standardButtons();
        if (c.press == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            Click(box, QMessageBox::StandardButton(c.press));
    });
    // Blocks until the step queued above has closed the box.
    const PromptAnswer answer =
        prompts.Question(nullptr, "Prompt", "Params has been changed, do you want to save?", c.buttons);
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(title, "Prompt");
    EXPECT_EQ(text, "Params has been changed, do you want to save?");
    EXPECT_EQ(shown, c.shown);
}

// The Qt buttons expected on the box; PromptButtons::YesNoCancel is the request that should
// produce them.
const QMessageBox::StandardButtons YesNoCancel = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;

// Escape has no button of its own: it must give Cancel where that button is shown and No in a
// plain yes-no question.
INSTANTIATE_TEST_SUITE_P(
    Table, QtQuestion,
    ::testing::Values(
        QuestionCase{"Yes", PromptButtons::YesNoCancel, YesNoCancel, QMessageBox::Yes, PromptAnswer::Yes},
        QuestionCase{"No", PromptButtons::YesNoCancel, YesNoCancel, QMessageBox::No, PromptAnswer::No},
        QuestionCase{"Cancel", PromptButtons::YesNoCancel, YesNoCancel, QMessageBox::Cancel, PromptAnswer::Cancel},
        QuestionCase{"EscapeIsCancel", PromptButtons::YesNoCancel, YesNoCancel, 0, PromptAnswer::Cancel},
        QuestionCase{"YesNoEscapeIsNo", PromptButtons::YesNo, QMessageBox::Yes | QMessageBox::No, 0, PromptAnswer::No},
        QuestionCase{"Ok", PromptButtons::Ok, QMessageBox::Ok, QMessageBox::Ok, PromptAnswer::Ok}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(QtPromptsTest, ErrorAndWarningShowTheirIconAndText)
{
    // Starts as NoIcon, which matches neither expected icon, so a step that never ran cannot pass.
    QMessageBox::Icon icons[2] = {};
    QString texts[2];
    for (int i = 0; i < 2; ++i) {
        // `i` is copied so that the step keeps the index it was queued with; the arrays are
        // references and outlive both rounds.
        OnNextModal([&, i](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            icons[i] = box->icon();
            texts[i] = box->windowTitle() + "|" + box->text();
            Click(box, QMessageBox::Ok);
        });
        if (i == 0)
            prompts.Error(nullptr, "App", "Cannot save");
        else
            prompts.Warning(nullptr, "Calc", "Missing input");
    }
    EXPECT_EQ(icons[0], QMessageBox::Critical);
    EXPECT_EQ(texts[0], "App|Cannot save");
    EXPECT_EQ(icons[1], QMessageBox::Warning);
    EXPECT_EQ(texts[1], "Calc|Missing input");
}

// Types a name into the open file dialog and confirms it with Enter.
void TypeFileName(QWidget *modal, const QString &name)
{
    // This is the object name inside Qt's own file dialog. A native dialog has no such child, so
    // the steps depend on the widget version being shown.
    auto *edit = modal->findChild<QLineEdit *>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Selects the text already there so that the typed name replaces it instead of being added to
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, name);
    // The completer's list would take the Return key for itself.
    if (edit->completer() && edit->completer()->popup())
        edit->completer()->popup()->hide();
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST_F(QtPromptsTest, SaveDialogTakesTheFilterAndAddsTheDefaultSuffix)
{
    // A new folder holds no plot.bmp, so no overwrite question appears that the single step below
    // could not answer.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList filters;
    QString suffix;
    OnNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        TypeFileName(dialog, "plot");
    });
    const auto name =
        prompts.SaveFileName(nullptr, {"Save to bmp", "Bitmap|*.bmp", "bmp", true, dir.path(), QString()});
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name, dir.filePath("plot.bmp"));
    EXPECT_EQ(filters, QStringList({"Bitmap (*.bmp)"}));
    EXPECT_EQ(suffix, "bmp");
}

TEST_F(QtPromptsTest, ChoosingAnotherFilterGivesATypedNameItsSuffix)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList filters;
    OnNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        // As a user picks it: the filter box, one step down.
        auto *types = dialog->findChild<QComboBox *>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        // Makes sure the key really moved the box before the name is confirmed; otherwise a wrong
        // suffix at the end would not show where things went wrong.
        ASSERT_EQ(types->currentText(), "PNG image (*.png)");
        TypeFileName(dialog, "plot");
    });
    const auto name = prompts.SaveFileName(
        nullptr, {"Save to bmp", "Bitmap|*.bmp|PNG image|*.png", "bmp", true, dir.path(), QString()});
    EXPECT_EQ(filters, QStringList({"Bitmap (*.bmp)", "PNG image (*.png)"}));
    // Compares the optional itself: an empty one differs from every name, so a cancelled dialog
    // fails here without a separate check.
    EXPECT_EQ(name, dir.filePath("plot.png"));
}

TEST_F(QtPromptsTest, DialogsOpenInTheFolderUsedLast)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plans = dir.filePath("plans");
    ASSERT_TRUE(QDir().mkpath(plans));
    OnNextModal([&](QWidget *dialog) { TypeFileName(dialog, "plot"); });
    EXPECT_EQ(prompts.SaveFileName(nullptr, {"Save to bmp", "Bitmap|*.bmp", "bmp", true, plans, {}}),
              plans + "/plot.bmp");

    // The next dialog, of any kind, starts there; so does one of a later run,
    // which finds it in the settings file.
    QString opened;
    OnNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        opened = dialog->directory().absolutePath();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // No folder is passed, so the start folder has to come from the save before.
    EXPECT_EQ(prompts.OpenFileName(nullptr, {"Open", "Ini File|*.Ini", "Ini", false, {}, {}}), std::nullopt);
    // The dialog's folder is compared with symbolic links resolved, while the settings are
    // expected to hold the path as it was given.
    EXPECT_EQ(opened, QFileInfo(plans).canonicalFilePath());
    QFile file(UserSettings::FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(QFile::encodeName(plans)));

    // A cancelled dialog keeps the folder remembered before.
    EXPECT_EQ(UserSettings::Value("FileDialogs/LastFolder").toString(), plans);
}

TEST_F(QtPromptsTest, SaveDialogAsksBeforeOverwriting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile existing(dir.filePath("plot.bmp"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    // The file exists in both rounds, since SaveFileName only returns a name and writes nothing
    // here.
    for (const bool replace : {false, true}) {
        QString question;
        OnNextModal([&](QWidget *dialog) {
            // Must be queued before the name is typed: the Return key opens the question inside
            // TypeFileName, which does not get control back until the box is answered.
            OnNextModal(
                [&, dialog](QWidget *box) {
                    question = qobject_cast<QMessageBox *>(box) ? qobject_cast<QMessageBox *>(box)->text() : "";
                    Click(box, replace ? QMessageBox::Yes : QMessageBox::No);
                    // After No the file dialog is still open and would block the test. The delay
                    // lets the message box close first, and naming `dialog` as the context drops
                    // the call if the dialog is destroyed earlier.
                    if (!replace)
                        QTimer::singleShot(50, dialog, [dialog] { qobject_cast<QDialog *>(dialog)->reject(); });
                },
                dialog);
            TypeFileName(dialog, "plot");
        });
        const auto name =
            prompts.SaveFileName(nullptr, {"Save to bmp", "Bitmap|*.bmp", "bmp", true, dir.path(), QString()});
        EXPECT_TRUE(question.contains("plot.bmp")) << question.toStdString();
        if (replace) {
            EXPECT_EQ(name, dir.filePath("plot.bmp"));
        } else {
            EXPECT_EQ(name, std::nullopt) << "No keeps the dialog open; it was cancelled then";
        }
    }
}

TEST_F(QtPromptsTest, SaveDialogRefusesAFolderThatDoesNotExist)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString warning;
    OnNextModal([&](QWidget *dialog) {
        OnNextModal(
            [&, dialog](QWidget *box) {
                auto *messageBox = qobject_cast<QMessageBox *>(box);
                warning = messageBox ? messageBox->text() : QString();
                Click(box, QMessageBox::Ok);
                QTimer::singleShot(50, dialog, [dialog] { qobject_cast<QDialog *>(dialog)->reject(); });
            },
            dialog);
        // A relative name is taken from the dialog's folder, where no "missing" folder exists.
        TypeFileName(dialog, "missing/plot");
    });
    const auto name = prompts.SaveFileName(nullptr, {"Save to bmp", "Bitmap|*.bmp", "bmp", true, dir.path(), {}});
    EXPECT_EQ(name, std::nullopt);
    // Matches part of the message's English wording, so a translated dialog would fail here.
    EXPECT_TRUE(warning.contains("does not exist")) << warning.toStdString();
}

TEST_F(QtPromptsTest, CancelledOpenDialogGivesNothing)
{
    OnNextModal([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(prompts.OpenFileName(nullptr, {"Open", "Ini File|*.Ini", "Ini", false, QDir::tempPath(), {}}),
              std::nullopt);
}

// With no window manager to hand the keyboard back, the window a prompt came
// from would be left without it, and its next shortcut would go nowhere.
TEST_F(QtPromptsTest, TheWindowAPromptCameFromHasTheKeyboardAgain)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    // The window must be active beforehand; otherwise the check after each prompt would not show
    // that the keyboard came back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The calls are wrapped in functions so that the loop can queue the Escape step before each
    // one blocks.
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"question", [&] { prompts.Question(&window, "Prompt", "Save?", PromptButtons::YesNoCancel); }},
        {"warning", [&] { prompts.Warning(&window, "Prompt", "Careful"); }},
        {"file dialog",
         [&] {
             prompts.OpenFileName(&window, {"Open", "Project|*.ini", "ini", false, {}, {}});
         }},
    };
    for (const auto &[label, run] : steps) {
        SCOPED_TRACE(label);
        OnNextModal([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        run();
        // Activation arrives as an event from the window system, so it is given up to a second
        // instead of being checked at once.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 1000));
        EXPECT_EQ(QApplication::activeWindow(), &window);
    }
}

TEST_F(QtPromptsTest, OpenDialogReturnsAnExistingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The suffix is in lower case while the filter says *.Ini; the typed name must still be
    // accepted and come back unchanged.
    QFile room(dir.filePath("room.ini"));
    ASSERT_TRUE(room.open(QIODevice::WriteOnly));
    room.close();
    OnNextModal([](QWidget *dialog) { TypeFileName(dialog, "room.ini"); });
    EXPECT_EQ(prompts.OpenFileName(nullptr, {"Open", "Ini File|*.Ini", "Ini", false, dir.path(), {}}),
              dir.filePath("room.ini"));
}

} // namespace

// A project named in Latin-1 shows with a replacement character in the dialog;
// chosen there, it is opened by its real name, and replacing it is asked.
TEST_F(QtPromptsTest, Latin1NamesChosenInTheDialogAreTheRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The literal is split because a hex escape takes in all the hex digits that follow: in one
    // piece, the b and e of "ber" would become part of the escape.
    const QByteArray real = QFile::encodeName(dir.path()) + "/Saal \xDC"
                                                            "ber.ini";
    {
        QFile file;
        // Created through fopen because the name has to reach the disk as these exact bytes, which
        // a QString would not carry. AutoCloseHandle makes the QFile close the stream at the end
        // of the block.
        ASSERT_TRUE(file.open(::fopen(real.constData(), "w"), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    }
    const QString shown = QFileInfo(QFile::decodeName(real)).fileName();
    // Key clicks take no character outside ASCII: the name is pasted.
    const auto PasteFileName = [](QWidget *dialog, const QString &name) {
        auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Replaces the whole text at once, so nothing needs to be selected first.
        edit->setText(name);
        if (edit->completer() && edit->completer()->popup())
            edit->completer()->popup()->hide();
        QTest::keyClick(edit, Qt::Key_Return);
    };

    OnNextModal([&](QWidget *dialog) { PasteFileName(dialog, shown); });
    const auto opened = prompts.OpenFileName(nullptr, {"Open", "Project|*.ini", "ini", false, dir.path(), {}});
    ASSERT_TRUE(opened.has_value());
    // Compared as bytes, since the replacement character in the shown name no longer tells which
    // byte stood there.
    EXPECT_EQ(EncodeFileName(*opened), real);

    bool asked = false;
    // The file from above still exists, so choosing its shown name for saving must bring up the
    // overwrite question.
    OnNextModal([&](QWidget *dialog) {
        OnNextModal(
            [&](QWidget *box) {
                asked = true;
                Click(box, QMessageBox::Yes);
            },
            dialog);
        PasteFileName(dialog, shown);
    });
    const auto saved = prompts.SaveFileName(nullptr, {"Save", "Project|*.ini", "ini", true, dir.path(), {}});
    EXPECT_TRUE(asked) << "replacing the file is asked";
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(EncodeFileName(*saved), real);
    // Qt's own removal misses the name too.
    ::unlink(real.constData());
}
