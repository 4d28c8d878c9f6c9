/*
 * Declares the Prompter that puts each question to the user through Qt message boxes, file and
 * input dialogs and the editor's search dialogs. Status reports go to a status bar given with
 * setStatusBar.
 */
#pragma once

#include "IDE/prompts/Prompter.h"

#include <QPointer>
#include <QStatusBar>

class QStatusBar;

namespace mb {

// The prompter with message boxes and file dialogs.
class WidgetPrompter final : public Prompter {
public:
    Answer askSaveChanges(const QString& caption, const QString& text) override;
    bool getOpenFileName(const FileDialog& dialog, QString* chosen) override;
    bool getSaveFileName(const FileDialog& dialog, QString* chosen) override;
    void showError(const QString& text) override;
    void showStatus(const QString& text) override;
    void beep(Beep kind) override;
    bool askSearchText(QWidget* owner, bool replace, SearchState& values) override;
    ReplaceAnswer askReplaceOccurrence(const ReplaceQuestion& question) override;
    std::unique_ptr<Progress> startProgress(QWidget* owner, const QString& text, qint64 total) override;
    Answer askYesNo(const QString& text, Icon icon) override;
    void showWarning(const QString& text) override;
    bool askText(const QString& caption, const QString& prompt, QString& value) override;
    bool askDownloadUpdate(const QString& text) override;

    // Where status reports go; without one they go to the program's log output.
    void setStatusBar(QStatusBar* bar) { statusBar_ = bar; }

private:
    // Becomes null by itself when the status bar is destroyed, so showStatus then falls back to
    // the log.
    QPointer<QStatusBar> statusBar_;
};

} // namespace mb
