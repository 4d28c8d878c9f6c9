#pragma once

#include "IDE/core/Highlighters.h"
#include "IDE/editor/EditorInterfaces.h"
#include "IDE/editor/EditorReferences.h"

#include <memory>

namespace mb {

class TEditorForm;

// One editor page as the rest of the editor sees it: the four page interfaces
// on behalf of its window. It outlives the window while references remain;
// from then on every query answers false and every command does nothing.
class TEditor final : public IEditor,
                      public IEditCommands,
                      public IFileCommands,
                      public ISearchCommands,
                      public std::enable_shared_from_this<TEditor> {
public:
    explicit TEditor(TEditorForm* form);

    // IEditor
    void ActivateEditor() override;
    bool AskSaveChanges() override;
    bool HasEditorForm() const override;
    void CloseEditor() override;
    QPoint GetCaretPoint() const override;
    QString GetEditModeText() const override;
    QString GetEditorFileName() const override;
    QString GetEditorTitle() override;
    bool IsEditorModified() const override;
    void OpenScriptFile(const QString& fileName) override;
    void OpenAsUntitledCopy(const QString& fileName) override;

    // IFileCommands
    bool CanCloseScriptFile() const override;
    bool CanPrintFile() const override;
    bool CanSaveFile() const override;
    bool CanSaveFileAs() const override;
    bool CanRunScript() const override;
    bool CanBuildScript() const override;
    void CloseScriptFile() override;
    void PrintFile() override;
    void SaveFile() override;
    void SaveFileAs() override;
    void RunScript() override;
    void BuildScript() override;

    // IEditCommands
    bool CanCopyText() const override;
    bool CanCutText() const override;
    bool CanDeleteText() const override;
    bool CanPasteText() const override;
    bool CanRedoEdit() const override;
    bool CanSelectAllText() const override;
    bool CanUndoEdit() const override;
    void CopyText() override;
    void CutText() override;
    void DeleteText() override;
    void PasteText() override;
    void RedoEdit() override;
    void SelectAllText() override;
    void UndoEdit() override;

    // ISearchCommands
    bool CanStartFind() const override;
    bool CanFindForward() const override;
    bool CanFindBackward() const override;
    bool CanStartReplace() const override;
    void StartFind() override;
    void FindForward() override;
    void FindBackward() override;
    void StartReplace() override;

    // Makes the untitled, empty page a new script of the language: its
    // highlighting, and the save dialog's filter and default extension.
    void StartNewScript(HighlighterKind language);
    // Takes a different name (compared exactly) and gives back a drawn untitled number.
    void SetFileName(const QString& fileName);
    // The page's four interfaces, as the active references hold them.
    PageInterfaces interfaces();
    TEditorForm* form() const { return fForm; }
    int untitledNumber() const { return fUntitledNumber; }

private:
    friend class TEditorForm;

    // What closing does before the save question: the file goes to the top of
    // the recent files and a drawn untitled number is given back.
    void noteClosing();
    void releaseUntitledNumber();

    QString fFileName;
    TEditorForm* fForm;
    bool fHasSelection = false;
    bool fIsEmpty = true;
    bool fIsReadOnly = false;
    bool fModified = false;
    int fUntitledNumber = -1;
    // A drawn number is given back once; a page kept by Cancel goes on showing it.
    bool fNumberReleased = false;
};

} // namespace mb
