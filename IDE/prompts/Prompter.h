#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace mb {

// Every question, dialog and report the editor puts to the user goes through
// the one prompter, so that another one (a test's) can answer instead.
class Prompter {
public:
    enum class Answer { Yes, No, Cancel };

    struct FileDialog {
        QString caption;
        QString folder;        // empty: the dialog's own choice
        QString fileName;      // without folder
        QString filter;        // entries joined by ";;"
        QString defaultSuffix; // ".qlavpas"; empty for none
    };

    virtual ~Prompter() = default;
    // Yes, No and Cancel with the question icon; closing the box is Cancel.
    virtual Answer askSaveChanges(const QString& caption, const QString& text) = 0;
    virtual bool getOpenFileName(const FileDialog& dialog, QString* chosen) = 0;
    // Asks before overwriting an existing file.
    virtual bool getSaveFileName(const FileDialog& dialog, QString* chosen) = 0;
    virtual void showError(const QString& text) = 0;
    virtual void showStatus(const QString& text) = 0;
};

// The prompter in use: the widget prompter unless another was installed.
Prompter& prompter();
// Installs a prompter and gives back the one it replaces; none restores the widget prompter.
std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> replacement);

// Runs an action's handler: an exception it raises is shown in a message box
// and goes no further.
void runGuarded(const std::function<void()>& handler);

} // namespace mb
