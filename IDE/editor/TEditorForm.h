#pragma once

#include "IDE/core/Highlighters.h"
#include "IDE/editor/EditorInterfaces.h"
#include "shared/text/TextFile.h"

#include <QWidget>

#include <memory>

class QsciScintilla;
class QMenu;

namespace mb {

class CaretColumn;
class LongLines;
class PageCompletion;
class TEditor;
class TScanKeywordThread;

// The window of one editor page: the text control and what the page does
// with it (open, save, the save question, close, run and build).
class TEditorForm final : public QWidget {
    Q_OBJECT
public:
    TEditorForm(TEditorKind kind, QWidget* parent);
    ~TEditorForm() override;

    // The save question; true when the page may go (saved, or No).
    bool AskSaveChanges();
    bool SaveEditor();
    bool SaveToCurrentFile();
    bool SaveWithDialog();
    void UpdateCaption();
    void DoActivate();
    void SetActiveEditor(bool active);
    // Picks the highlighter by the name given, or by the page's own file name
    // when the name is blank; without a name the page has no highlighter.
    void RestartScanner(const QString& fileName);
    // Highlights the page as the language of the highlighter (none: plain
    // text), in the page's whole style.
    void UseHighlighter(const HighlighterInfo* highlighter);
    void RunScript();
    void BuildScript();
    // The search or replace dialog, then the first pass with what was chosen.
    void ShowSearchDialog(bool replace);
    // One search or replace pass with the shared search state.
    void RunSearch(bool replace, bool backwards);

    // Closes the window without the save question (the program is ending).
    void closeWithoutQuestion();
    // Shows the title now unless it has been shown before.
    void ensureCaption();
    const HighlighterInfo* highlighter() const { return fHighlighter; }
    TEditorKind kind() const { return fKind; }
    PageCompletion* completion() const { return fCompletion; }
    TScanKeywordThread* scanner() const { return fScanThread.get(); }
    LongLines* longLines() const { return fLongLines; }
    // The caret's column and line, both from 1.
    QPoint caretPoint() const;

    QsciScintilla* SynEditor;
    std::shared_ptr<TEditor> fEditor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class TEditor;

    // Loads the file into the control. An untitled copy stays modified; a
    // file that is not valid text opens read-only.
    void loadFile(const QString& fileName, bool asUntitledCopy);
    void clearText();
    // Writes the page's bytes to the file; false, with the error shown, when
    // they cannot be written there.
    bool writeTo(const QString& fileName);
    // Whether a page other than this one shows the file, under any of its names.
    bool heldByAnotherPage(const QString& fileName) const;
    void SynEditorChange();
    void SynEditorStatusChange();
    void startRunner(bool build);
    // The title on the page's tab, which also says when the text is read-only.
    QString tabTitle();
    QWidget* container();

    TEditorKind fKind;
    PageCompletion* fCompletion;
    LongLines* fLongLines;
    CaretColumn* fCaretColumn;
    std::unique_ptr<TScanKeywordThread> fScanThread;
    // Whether the page's next search starts at the caret.
    bool fSearchFromCaret = false;
    const HighlighterInfo* fHighlighter = nullptr;
    QMenu* pmnuEditor;
    bool fAskOnClose = true;
    // While a key goes to the text control, its changes gathered.
    bool fKeyGathered = false;
    bool fCaptionShown = false;
    // The encoding and mark of the file the text was read from.
    TextFormat fFormat;
    // The file whose bytes the text could not hold; it is never written over.
    QString fUnfaithfulFile;
};

} // namespace mb
