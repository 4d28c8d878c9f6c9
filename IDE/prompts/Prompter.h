#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace mb {

struct SearchState;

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

    // The system's beeps: before the save question, and when a search finds nothing.
    enum class Beep { Question, Information };
    virtual void beep(Beep kind) = 0;

    // The search dialog ("Search Text") or, with replace, the replace dialog
    // ("Replace text"), owned by the page window and filled from values; on
    // OK true with what was chosen (the histories updated), else false with
    // values untouched.
    virtual bool askSearchText(QWidget* owner, bool replace, SearchState& values) = 0;

    // The confirmation of one replacement: the match at x, between y1 and y2
    // (screen coordinates), in the page window at editorRect.
    enum class ReplaceAnswer { Yes, No, Cancel, All };
    struct ReplaceQuestion {
        QRect editorRect;
        int x = 0;
        int y1 = 0;
        int y2 = 0;
        QString searchText;
    };
    virtual ReplaceAnswer askReplaceOccurrence(const ReplaceQuestion& question) = 0;

    // Work on a page that can take a while (Replace all on a large page).
    // Its window comes only once the work has run half a second, with the
    // text and a Cancel button; from then on the windows keep painting
    // between steps, and only the progress window takes input.
    class Progress {
    public:
        virtual ~Progress() = default;
        // done of the total; false once the user has cancelled.
        virtual bool advance(qint64 done) = 0;
    };
    virtual std::unique_ptr<Progress> startProgress(QWidget* owner, const QString& text, qint64 total) = 0;

    // The profile manager's, the wizards' and the update check's boxes, under
    // the editor's title unless a caption is given.
    enum class Icon { Information, Warning, Question };
    // Yes and No; closing the box is No.
    virtual Answer askYesNo(const QString& text, Icon icon) = 0;
    // A warning with OK.
    virtual void showWarning(const QString& text) = 0;
    // An input box showing value; true with the typed text in value, false
    // (value untouched) when cancelled.
    virtual bool askText(const QString& caption, const QString& prompt, QString& value) = 0;
    // The update notice: true when the user chose the download.
    virtual bool askDownloadUpdate(const QString& text) = 0;
};

// The prompter in use: the widget prompter unless another was installed.
Prompter& prompter();
// Installs a prompter and gives back the one it replaces; none restores the widget prompter.
std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> replacement);

// Runs an action's handler: an exception it raises is shown in a message box
// and goes no further.
void runGuarded(const std::function<void()>& handler);

} // namespace mb
