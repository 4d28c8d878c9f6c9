#pragma once

#include <QPoint>
#include <QString>

#include <memory>

class QMdiArea;
class QTabWidget;
class QWidget;

namespace mb {

// The rest of the editor reaches its pages only through these interfaces.
// A page hands out each of its four page interfaces itself; the shared
// pointers keep the page object alive after its window has gone, when every
// query answers false and every command does nothing.

// How a page is hosted.
enum class TEditorKind { ekBorderless, ekInTabsheet, ekMDIChild };

class IEditor {
public:
    virtual ~IEditor() = default;
    virtual void ActivateEditor() = 0;
    virtual bool AskSaveChanges() = 0;
    virtual bool HasEditorForm() const = 0;
    virtual void CloseEditor() = 0;
    // Column and line, both from 1; (-1, -1) without a window.
    virtual QPoint GetCaretPoint() const = 0;
    virtual QString GetEditModeText() const = 0;
    virtual QString GetEditorFileName() const = 0;
    // Draws an untitled number when the untitled page has none yet.
    virtual QString GetEditorTitle() = 0;
    virtual bool IsEditorModified() const = 0;
    virtual void OpenScriptFile(const QString& fileName) = 0;
    virtual void OpenAsUntitledCopy(const QString& fileName) = 0;
};

class IFileCommands {
public:
    virtual ~IFileCommands() = default;
    virtual bool CanCloseScriptFile() const = 0;
    virtual bool CanPrintFile() const = 0;
    virtual bool CanSaveFile() const = 0;
    virtual bool CanSaveFileAs() const = 0;
    virtual bool CanRunScript() const = 0;
    virtual bool CanBuildScript() const = 0;
    virtual void CloseScriptFile() = 0;
    virtual void PrintFile() = 0;
    virtual void SaveFile() = 0;
    virtual void SaveFileAs() = 0;
    virtual void RunScript() = 0;
    virtual void BuildScript() = 0;
};

class IEditCommands {
public:
    virtual ~IEditCommands() = default;
    virtual bool CanCopyText() const = 0;
    virtual bool CanCutText() const = 0;
    virtual bool CanDeleteText() const = 0;
    virtual bool CanPasteText() const = 0;
    virtual bool CanRedoEdit() const = 0;
    virtual bool CanSelectAllText() const = 0;
    virtual bool CanUndoEdit() const = 0;
    virtual void CopyText() = 0;
    virtual void CutText() = 0;
    virtual void DeleteText() = 0;
    virtual void PasteText() = 0;
    virtual void RedoEdit() = 0;
    virtual void SelectAllText() = 0;
    virtual void UndoEdit() = 0;
};

class ISearchCommands {
public:
    virtual ~ISearchCommands() = default;
    virtual bool CanStartFind() const = 0;
    virtual bool CanFindForward() const = 0;
    virtual bool CanFindBackward() const = 0;
    virtual bool CanStartReplace() const = 0;
    virtual void StartFind() = 0;
    virtual void FindForward() = 0;
    virtual void FindBackward() = 0;
    virtual void StartReplace() = 0;
};

class IEditorFactory {
public:
    virtual ~IEditorFactory() = default;
    // Asks the pages, newest first, whether they may close; stops at the first refusal.
    virtual bool CanCloseAllEditors() = 0;
    // Closes every page, newest first, without asking again.
    virtual void CloseAllEditors() = 0;
    virtual std::shared_ptr<IEditor> CreateBorderlessEditor(QWidget* owner) = 0;
    virtual std::shared_ptr<IEditor> CreateMdiChildEditor(QMdiArea* owner) = 0;
    // None when the page cannot be built; nothing of it is left then.
    virtual std::shared_ptr<IEditor> CreateTabEditor(QTabWidget* pageControl) = 0;
    virtual int GetEditorCount() const = 0;
    // 0 is the oldest page; none outside the list.
    virtual std::shared_ptr<IEditor> GetEditorAt(int index) const = 0;
    virtual void UnregisterEditor(const IEditor* editor) = 0;
};

} // namespace mb
