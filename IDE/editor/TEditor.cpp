/*
 * Serves the page's editor, edit, file and search command interfaces from one object and passes
 * each call on to the editor form and its text control. Every method allows a null form: queries
 * then answer false or empty, and commands do nothing. The object keeps its own file name and
 * untitled number. It takes a number from the commands module when an unnamed page is first asked
 * for its title, and hands it back once, on rename or on close. Several Can queries read cached
 * flags instead of asking the control.
 */
#include "IDE/editor/TEditor.h"

#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/core/EditorTexts.h"
#include "IDE/editor/GatheredChanges.h"
#include "IDE/editor/LongLines.h"
#include "IDE/editor/TEditorForm.h"
#include "IDE/platform/RegularFile.h"
#include "IDE/search/SearchState.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <Qsci/qsciscintilla.h>

namespace mb {

TEditor::TEditor(TEditorForm* form) : fForm(form) {}

PageInterfaces TEditor::interfaces() {
    // shared_from_this needs the object to be owned by a shared_ptr already. All four interfaces
    // are this same object, so clearActivePage matches every one of them.
    auto self = shared_from_this();
    return {self, self, self, self};
}

void TEditor::ActivateEditor() {
    if (fForm)
        fForm->DoActivate();
}

// Without a form there is nothing to lose, so closing may go ahead.
bool TEditor::AskSaveChanges() {
    return fForm ? fForm->AskSaveChanges() : true;
}

bool TEditor::HasEditorForm() const {
    return fForm != nullptr;
}

void TEditor::CloseEditor() {
    if (fForm)
        fForm->close();
}

// Only a named page goes into the recent-files list; the untitled number is released either way.
void TEditor::noteClosing() {
    if (!fFileName.isEmpty())
        if (auto* commands = CommandsDataModule())
            commands->AddMRUEntry(fFileName);
    releaseUntitledNumber();
}

void TEditor::releaseUntitledNumber() {
    // fNumberReleased stops a second call, for example a second closing notice, from handing the
    // same number back twice.
    if (fUntitledNumber == -1 || fNumberReleased)
        return;
    if (auto* commands = CommandsDataModule())
        commands->ReleaseUntitledNumber(fUntitledNumber);
    fNumberReleased = true;
}

void TEditor::StartNewScript(HighlighterKind language) {
    if (fForm)
        fForm->UseHighlighter(&highlighterInfo(language));
}

QPoint TEditor::GetCaretPoint() const {
    if (!fForm)
        return {-1, -1};
    return fForm->caretPoint();
}

QString TEditor::GetEditModeText() const {
    if (!fForm)
        return {};
    if (fForm->SynEditor->isReadOnly())
        return readOnlyModeText();
    return fForm->SynEditor->overwriteMode() ? QStringLiteral("Overwrite") : QStringLiteral("Insert");
}

QString TEditor::GetEditorFileName() const {
    return fFileName;
}

QString TEditor::GetEditorTitle() {
    if (!fFileName.isEmpty())
        return QFileInfo(fFileName).fileName();
    // The number is taken on the first title request for an unnamed page; number 3, for instance,
    // gives "Untitled3". Without the commands module the page shows plain "Untitled" and holds no
    // number.
    if (fUntitledNumber == -1) {
        auto* commands = CommandsDataModule();
        if (!commands)
            return QStringLiteral("Untitled");
        fUntitledNumber = commands->GetUntitledNumber();
        fNumberReleased = false;
    }
    return QStringLiteral("Untitled%1").arg(fUntitledNumber);
}

bool TEditor::IsEditorModified() const {
    return fForm && fForm->SynEditor->isModified();
}

void TEditor::OpenScriptFile(const QString& fileName) {
    const QString previous = fFileName;
    fFileName = fileName;
    if (!fForm)
        return;
    // The name is set before loading and is put back if loading throws, so a failed open leaves
    // the page as it was named.
    try {
        // A name with nothing there is a new file, saved there later.
        if (!fileName.isEmpty() && !fileMissing(fileName))
            fForm->loadFile(fileName, false);
        else
            fForm->clearText();
    } catch (...) {
        // A page must not hold the name of a file it could not read.
        fFileName = previous;
        throw;
    }
    // Reached only when the load or the clearing returned normally.
    fForm->UpdateCaption();
    fForm->RestartScanner(QString());
}

void TEditor::OpenAsUntitledCopy(const QString& fileName) {
    // The name is cleared first, so both branches end with an unnamed page, and a missing file
    // yields an empty one.
    fFileName.clear();
    if (!fForm)
        return;
    if (!fileName.isEmpty() && !fileMissing(fileName)) {
        fForm->loadFile(fileName, true);
        fForm->RestartScanner(fileName);
    } else {
        fForm->clearText();
    }
}

// Renaming gives up any untitled number. If the page later loses its name again, its next title
// takes a fresh number.
void TEditor::SetFileName(const QString& fileName) {
    if (fileName == fFileName)
        return;
    fFileName = fileName;
    releaseUntitledNumber();
    fUntitledNumber = -1;
    fNumberReleased = false;
}

bool TEditor::CanCloseScriptFile() const {
    return fForm != nullptr;
}

bool TEditor::CanPrintFile() const {
    return false;
}

bool TEditor::CanSaveFile() const {
    // An unnamed page can always be saved; a named one only while modified.
    return fForm && (fModified || fFileName.isEmpty());
}

bool TEditor::CanSaveFileAs() const {
    return fForm != nullptr;
}

bool TEditor::CanRunScript() const {
    return fForm && !fIsEmpty;
}

bool TEditor::CanBuildScript() const {
    return fForm && !fIsEmpty;
}

void TEditor::CloseScriptFile() {
    CloseEditor();
}

void TEditor::PrintFile() {}

void TEditor::SaveFile() {
    if (fForm)
        fForm->SaveEditor();
}

void TEditor::SaveFileAs() {
    if (fForm)
        fForm->SaveWithDialog();
}

void TEditor::RunScript() {
    if (fForm)
        fForm->RunScript();
}

void TEditor::BuildScript() {
    if (fForm)
        fForm->BuildScript();
}

bool TEditor::CanCopyText() const {
    return fForm && fHasSelection;
}

bool TEditor::CanCutText() const {
    return fForm && fHasSelection && !fIsReadOnly;
}

bool TEditor::CanDeleteText() const {
    // Deleting needs the same as cutting: a selection and a writable page.
    return CanCutText();
}

bool TEditor::CanPasteText() const {
    // The control's own check comes first, and then the clipboard must also offer text.
    if (!fForm || fForm->SynEditor->SendScintilla(QsciScintillaBase::SCI_CANPASTE) == 0)
        return false;
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    return clip && clip->hasText();
}

bool TEditor::CanRedoEdit() const {
    return fForm && fForm->SynEditor->isRedoAvailable();
}

bool TEditor::CanSelectAllText() const {
    return fForm != nullptr;
}

bool TEditor::CanUndoEdit() const {
    return fForm && fForm->SynEditor->isUndoAvailable();
}

void TEditor::CopyText() {
    if (fForm)
        fForm->SynEditor->copy();
}

void TEditor::CutText() {
    if (fForm) {
        // This must come before cut(): once the text is gone, nothing is left to restyle.
        fForm->longLines()->uncutSelection();
        fForm->SynEditor->cut();
    }
}

void TEditor::DeleteText() {
    if (fForm) {
        fForm->longLines()->uncutSelection();
        fForm->SynEditor->removeSelectedText();
    }
}

void TEditor::PasteText() {
    if (fForm) {
        fForm->longLines()->uncutSelection();
        // The gatherer lives to the end of the block, so its destructor reports the whole paste
        // once, after paste() returns.
        GatheredChanges changes(*fForm->SynEditor);
        fForm->SynEditor->paste();
    }
}

void TEditor::RedoEdit() {
    if (fForm) {
        // Each redo step is reported once, however many changes it replays.
        GatheredChanges changes(*fForm->SynEditor);
        fForm->SynEditor->redo();
    }
}

void TEditor::SelectAllText() {
    if (fForm)
        fForm->SynEditor->selectAll();
}

void TEditor::UndoEdit() {
    if (fForm) {
        GatheredChanges changes(*fForm->SynEditor);
        fForm->SynEditor->undo();
    }
}

bool TEditor::CanStartFind() const {
    return fForm && !fIsEmpty;
}

bool TEditor::CanFindForward() const {
    // The search text is shared by all pages, so a search typed on one page enables Find Next on
    // the others.
    return fForm && !fIsEmpty && !searchState().searchText.isEmpty();
}

bool TEditor::CanFindBackward() const {
    return CanFindForward();
}

bool TEditor::CanStartReplace() const {
    return fForm && !fIsReadOnly && !fIsEmpty;
}

void TEditor::StartFind() {
    if (fForm)
        fForm->ShowSearchDialog(false);
}

void TEditor::FindForward() {
    // This goes through the full check because fForm is used below without its own null test.
    if (CanFindForward())
        fForm->RunSearch(false, false);
}

void TEditor::FindBackward() {
    if (CanFindBackward())
        fForm->RunSearch(false, true);
}

void TEditor::StartReplace() {
    if (fForm)
        fForm->ShowSearchDialog(true);
}

} // namespace mb
