/*
 * Implements the scripted prompter that editor tests drive and the fixture that installs it. Each
 * ask or dialog method first records what was asked where a log exists, then pops the front of its
 * own queue. When that queue is empty it reports a non-fatal test failure and answers with a
 * refusal such as Cancel, No or false. SetUp points the settings and data folders at fresh
 * temporary folders, hands a new ScriptedPrompter to mb::setPrompter while keeping a raw pointer
 * in prompts, and resets the editor factory, search state and clipboard. TearDown settles the
 * event loop, checks that the answer queues it names were used up, then uninstalls the prompter.
 */
#include "EditorTestSupport.h"

#include "DialogDriver.h"

#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/TEditorFactory.h"
#include "IDE/search/SearchState.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>

namespace mbtest {

// The question is logged before the queue is checked, so a test can still inspect it when it was
// unexpected.
mb::Prompter::Answer ScriptedPrompter::askSaveChanges(const QString& caption, const QString& text) {
    questions.push_back({caption, text});
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected save question: " << text.toStdString();
        return Answer::Cancel;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

namespace {

// Shared by the open and save dialogs. A queued name is copied into *chosen and yields true. A
// queued nullopt is consumed and yields false without touching *chosen, as a cancelled dialog
// would.
bool answerDialog(std::deque<std::optional<QString>>& names, const char* what, QString* chosen) {
    if (names.empty()) {
        ADD_FAILURE() << "unexpected " << what << " dialog";
        return false;
    }
    const auto name = names.front();
    names.pop_front();
    if (!name)
        return false;
    *chosen = *name;
    return true;
}

} // namespace

bool ScriptedPrompter::getOpenFileName(const FileDialog&, QString* chosen) {
    return answerDialog(openNames, "open", chosen);
}

// Unlike the open dialog, each save dialog's settings are kept so tests can check them.
bool ScriptedPrompter::getSaveFileName(const FileDialog& dialog, QString* chosen) {
    saveDialogs.push_back(dialog);
    return answerDialog(saveNames, "save", chosen);
}

bool ScriptedPrompter::askSearchText(QWidget*, bool replace, mb::SearchState& values) {
    if (searchAnswers.empty()) {
        ADD_FAILURE() << "unexpected search dialog";
        return false;
    }
    const SearchAnswer answer = searchAnswers.front();
    searchAnswers.pop_front();
    // The answer edits a copy, so one that changes fields and then cancels leaves the caller's
    // values untouched.
    mb::SearchState chosen = values;
    if (!answer(replace, chosen))
        return false;
    values = chosen;
    return true;
}

mb::Prompter::ReplaceAnswer ScriptedPrompter::askReplaceOccurrence(const ReplaceQuestion& question) {
    replaceQuestions.push_back(question);
    if (replaceAnswers.empty()) {
        ADD_FAILURE() << "unexpected replace question about " << question.searchText.toStdString();
        return ReplaceAnswer::Cancel;
    }
    const ReplaceAnswer answer = replaceAnswers.front();
    replaceAnswers.pop_front();
    return answer;
}

std::unique_ptr<mb::Prompter::Progress> ScriptedPrompter::startProgress(QWidget*, const QString& text,
                                                                        qint64 total) {
    // Each recorder keeps its record's index rather than a pointer, because later push_backs into
    // progress may reallocate the vector. It also holds a reference to the prompter, so it must
    // not outlive it.
    class Recorder final : public Progress {
    public:
        Recorder(ScriptedPrompter& owner, size_t index) : owner_(owner), index_(index) {}
        bool advance(qint64 done) override {
            owner_.progress[index_].steps.push_back(done);
            // Steps are counted over every record, the current one included. With cancelAfterSteps
            // = 3, the first two calls anywhere return true and the third returns false, which
            // cancels the work.
            int steps = 0;
            for (const ProgressRecord& r : owner_.progress)
                steps += static_cast<int>(r.steps.size());
            return !owner_.cancelAfterSteps || steps < *owner_.cancelAfterSteps;
        }

    private:
        ScriptedPrompter& owner_;
        size_t index_;
    };
    progress.push_back({text, total, {}});
    return std::make_unique<Recorder>(*this, progress.size() - 1);
}

// Shares the answers queue with askSaveChanges, so tests queue both kinds in the order they are
// asked. An empty queue answers No here rather than Cancel.
mb::Prompter::Answer ScriptedPrompter::askYesNo(const QString& text, Icon icon) {
    yesNoQuestions.push_back({text, icon});
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return Answer::No;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedPrompter::askText(const QString& caption, const QString& prompt, QString& value) {
    inputBoxes.push_back({caption, prompt});
    if (texts.empty()) {
        ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
        return false;
    }
    const auto text = texts.front();
    texts.pop_front();
    // A queued nullopt cancels the box and leaves value as it was.
    if (!text)
        return false;
    value = *text;
    return true;
}

bool ScriptedPrompter::askDownloadUpdate(const QString& text) {
    updateNotices << text;
    // Running out of answers here is not a failure, and TearDown does not check this queue: the
    // notice is simply declined.
    if (updateAnswers.empty())
        return false;
    const bool download = updateAnswers.front();
    updateAnswers.pop_front();
    return download;
}

void newEmptyScript(QAction* actFileNew) {
    // The rejection is registered before the action fires, so it is in place when the action shows
    // the wizard.
    whenShown("TNewWizDlg", [](QWidget* wizard) { qobject_cast<QDialog*>(wizard)->reject(); });
    actFileNew->trigger();
}

void EditorFixture::SetUp() {
    // The environment is set first so that anything reading settings or data during the test uses
    // this test's folders.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("MALLOWBRINE_DATA_DIR", data.path().toUtf8());
    qunsetenv("MALLOWBRINE_EX");
    auto scripted = std::make_unique<ScriptedPrompter>();
    prompts = scripted.get();
    mb::setPrompter(std::move(scripted));
    // A fresh factory and search state keep editors and search values from leaking in from earlier
    // tests.
    mb::EditorFactory() = std::make_shared<mb::TEditorFactory>();
    mb::searchState() = mb::SearchState{};
    QGuiApplication::clipboard()->clear();
}

void EditorFixture::TearDown() {
    // Settling happens while the scripted prompter is still installed, so pages deleted now still
    // get answers.
    settle();
    mb::setActivePage({});
    EXPECT_TRUE(prompts->answers.empty()) << "save answers left unused";
    EXPECT_TRUE(prompts->saveNames.empty()) << "save dialog answers left unused";
    EXPECT_TRUE(prompts->searchAnswers.empty()) << "search dialog answers left unused";
    EXPECT_TRUE(prompts->replaceAnswers.empty()) << "replace answers left unused";
    EXPECT_TRUE(prompts->texts.empty()) << "input box answers left unused";
    // prompts points at the object the installed prompter owns, so it is cleared once that object
    // is released.
    mb::setPrompter(nullptr);
    prompts = nullptr;
}

void EditorFixture::settle() {
    // processEvents alone does not carry out deleteLater requests here, so DeferredDelete events
    // are sent explicitly. Several rounds let deletions that post further events or deletions run
    // to the end.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString EditorFixture::settingsPath() const {
    // Both paths lie under the config folder that SetUp exported as XDG_CONFIG_HOME.
    return config.path() + QStringLiteral("/Mallowbrine/MallowbrineEditor.ini");
}

QString EditorFixture::recentFilesPath() const {
    return config.path() + QStringLiteral("/Mallowbrine/recent-files");
}

} // namespace mbtest
