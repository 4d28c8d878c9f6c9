#pragma once

#include "IDE/core/Highlighters.h"
#include "IDE/core/RecentFiles.h"
#include "IDE/core/UntitledNumbers.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace mb {

// The editor's one command module: the actions that act on the active page,
// the highlighters with their file filters, the open and save dialogs, the
// recent files and the untitled numbers. The main window creates it first
// and frees it last; CommandsDataModule() reaches it meanwhile.
class TCommandsDataModule final : public QObject {
    Q_OBJECT
public:
    explicit TCommandsDataModule(QObject* parent = nullptr);
    ~TCommandsDataModule() override;

    const HighlighterInfo* GetHighlighterForFile(const QString& fileName) const;
    // The save dialog, its filter and default extension following the
    // highlighter; true with the chosen full name, false (name unchanged) on Cancel.
    bool GetSaveFileName(QString& fileName, const HighlighterInfo* highlighter);
    // The open dialog; true with the chosen full name.
    bool ExecuteOpenDialog(QString& fileName);

    int GetUntitledNumber();
    void ReleaseUntitledNumber(int number);

    void AddMRUEntry(const QString& fileName);
    void RemoveMRUEntry(const QString& fileName);
    int GetMRUEntries() const;
    QString GetMRUEntry(int index) const;
    // Writes the recent-file list to its file now (it is written when the module ends too).
    bool saveRecentFiles(QString* error = nullptr) const;

    // Undo, Redo, Cut, Copy, Paste, Delete and Select All, in groups, as the
    // editor's popup menu and the Edit menu list them.
    void addEditActions(QWidget* menu) const;

    // Every action's update rule: enabled while the active reference exists
    // and its query agrees.
    void UpdateActions();

    const HighlighterList& highlighters() const { return fHighlighters; }
    // The open dialog's filter, in the form file dialogs take.
    QString openFilter() const { return fOpenFilter; }
    QString recentFilesPath() const;

    // The shared data folder ($MALLOWBRINE_DATA_DIR or the XDG data folder,
    // ".../Mallowbrine") and the user's settings folder (".../Mallowbrine").
    QString CmAppData;
    QString UserAppData;

    QAction* actFileSave;
    QAction* actFileSaveAs;
    QAction* actFileClose;
    QAction* actFilePrint;
    QAction* actEditCut;
    QAction* actEditCopy;
    QAction* actEditPaste;
    QAction* actEditDelete;
    QAction* actEditUndo;
    QAction* actEditRedo;
    QAction* actEditSelectAll;
    QAction* actSearchFind;
    QAction* actSearchFindNext;
    QAction* actSearchFindPrev;
    QAction* actSearchReplace;
    QAction* actScriptRun;
    QAction* actCompile;

private:
    template <class I>
    QAction* addAction(const char* name, const char* caption, const char* shortcut, const char* hint,
                       const char* category, std::shared_ptr<I> (*active)(), void (I::*execute)(),
                       bool (I::*enabled)() const);

    HighlighterList fHighlighters;
    UntitledNumbers fUntitledNumbers;
    RecentFiles fMRU;
    QString fOpenFilter;
    QString fSaveDefaultExt;
    std::vector<std::pair<QAction*, std::function<bool()>>> fRules;
};

TCommandsDataModule* CommandsDataModule();

} // namespace mb
