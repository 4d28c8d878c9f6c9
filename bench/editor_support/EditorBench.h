#pragma once

// What the editor benchmarks share: a prompter that answers as a user who
// replaces everything would, and the editor set up around one page area.
#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/TEditorFactory.h"
#include "IDE/prompts/Prompter.h"
#include "IDE/search/SearchState.h"

#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <deque>
#include <memory>

namespace mbbench {

class BenchPrompter final : public mb::Prompter {
public:
    mb::SearchState answer;
    std::deque<ReplaceAnswer> replies; // when none are left: Yes to all
    QString saveName;                  // empty: Save As is cancelled
    int progressSteps = 0;

    Answer askSaveChanges(const QString&, const QString&) override { return Answer::No; }
    bool getOpenFileName(const FileDialog&, QString*) override { return false; }
    bool getSaveFileName(const FileDialog&, QString* chosen) override {
        *chosen = saveName;
        return !saveName.isEmpty();
    }
    void showError(const QString& text) override { std::printf("error: %s\n", qPrintable(text)); }
    void showStatus(const QString&) override {}
    void beep(Beep) override {}
    bool askSearchText(QWidget*, bool, mb::SearchState& values) override {
        values = answer;
        return true;
    }
    ReplaceAnswer askReplaceOccurrence(const ReplaceQuestion&) override {
        if (replies.empty())
            return ReplaceAnswer::All;
        const ReplaceAnswer reply = replies.front();
        replies.pop_front();
        return reply;
    }
    std::unique_ptr<Progress> startProgress(QWidget*, const QString&, qint64) override {
        class Count final : public Progress {
        public:
            explicit Count(int& steps) : steps_(steps) {}
            bool advance(qint64) override {
                ++steps_;
                return true;
            }

        private:
            int& steps_;
        };
        return std::make_unique<Count>(progressSteps);
    }
    Answer askYesNo(const QString&, Icon) override { return Answer::No; }
    void showWarning(const QString&) override {}
    bool askText(const QString&, const QString&, QString&) override { return false; }
    bool askDownloadUpdate(const QString&) override { return false; }
};

// The editor with its data and settings in a folder of its own, the prompter
// above and a shown page area. Made after the QApplication.
class EditorBench {
public:
    EditorBench() {
        qputenv("MALLOWBRINE_DATA_DIR", folders.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", folders.filePath("config").toUtf8());
        auto owned = std::make_unique<BenchPrompter>();
        prompts = owned.get();
        mb::setPrompter(std::move(owned));
        mb::EditorFactory() = std::make_shared<mb::TEditorFactory>();
        commands = std::make_unique<mb::TCommandsDataModule>();
        tabs.resize(1000, 700);
        tabs.show();
    }
    ~EditorBench() { mb::setPrompter(nullptr); }
    EditorBench(const EditorBench&) = delete;
    EditorBench& operator=(const EditorBench&) = delete;

    QTemporaryDir folders;
    BenchPrompter* prompts = nullptr;
    std::unique_ptr<mb::TCommandsDataModule> commands;
    QTabWidget tabs;
};

} // namespace mbbench
