#pragma once

#include "IDE/prompts/Prompter.h"
#include "IDE/search/SearchState.h"

#include "support/TestSupport.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

class QAction;
class QTabWidget;

namespace mbtest {

// A prompter that answers from queues the test fills and records every
// question, dialog and report. A question nobody queued an answer for fails
// the test and is answered Cancel.
class ScriptedPrompter final : public mb::Prompter {
public:
    struct Question {
        QString caption;
        QString text;
    };

    std::deque<Answer> answers;
    // A name answers the save dialog; nullopt cancels it.
    std::deque<std::optional<QString>> saveNames;
    std::deque<std::optional<QString>> openNames;
    // Each answers one search or replace dialog: it gets the values the
    // dialog shows and changes them as the user would; false cancels.
    using SearchAnswer = std::function<bool(bool replace, mb::SearchState& values)>;
    std::deque<SearchAnswer> searchAnswers;
    std::deque<ReplaceAnswer> replaceAnswers;

    std::vector<Question> questions;
    std::vector<FileDialog> saveDialogs;
    QStringList errors;
    QStringList statuses;
    std::vector<Beep> beeps;
    std::vector<ReplaceQuestion> replaceQuestions;

    Answer askSaveChanges(const QString& caption, const QString& text) override;
    bool getOpenFileName(const FileDialog& dialog, QString* chosen) override;
    bool getSaveFileName(const FileDialog& dialog, QString* chosen) override;
    void showError(const QString& text) override { errors << text; }
    void showStatus(const QString& text) override { statuses << text; }
    void beep(Beep kind) override { beeps.push_back(kind); }
    bool askSearchText(QWidget* owner, bool replace, mb::SearchState& values) override;
    ReplaceAnswer askReplaceOccurrence(const ReplaceQuestion& question) override;

    // Long work reports its steps here: the text of each piece of work and
    // every done value it reported. With cancelAfterSteps set, the work is
    // cancelled at that step (counted from 1 over all work).
    struct ProgressRecord {
        QString text;
        qint64 total = 0;
        std::vector<qint64> steps;
    };
    std::vector<ProgressRecord> progress;
    std::optional<int> cancelAfterSteps;
    std::unique_ptr<Progress> startProgress(QWidget* owner, const QString& text, qint64 total) override;

    // Yes/No questions take their answers from answers too.
    struct YesNoQuestion {
        QString text;
        Icon icon;
    };
    std::vector<YesNoQuestion> yesNoQuestions;
    QStringList warnings;
    // Each answers one input box; nullopt cancels it.
    std::deque<std::optional<QString>> texts;
    std::vector<Question> inputBoxes; // caption and prompt
    // Each answers one update notice (true: download); none queued cancels.
    std::deque<bool> updateAnswers;
    QStringList updateNotices;

    Answer askYesNo(const QString& text, Icon icon) override;
    void showWarning(const QString& text) override { warnings << text; }
    bool askText(const QString& caption, const QString& prompt, QString& value) override;
    bool askDownloadUpdate(const QString& text) override;
};

// File > New with the template wizard cancelled: an empty PascalScript page.
void newEmptyScript(QAction* actFileNew);

// Every editor test runs with its own settings and data folders, a fresh
// editor factory and the scripted prompter.
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lets closed pages go (their windows are deleted from the event loop).
    static void settle();
    QString scriptPath(const QString& name) const { return files.filePath(name); }
    QString settingsPath() const;
    QString recentFilesPath() const;

    TempDir config;
    TempDir data;
    TempDir files;
    ScriptedPrompter* prompts = nullptr;
};

} // namespace mbtest
