/*
 * Runs one editor page: a QsciScintilla control set up for script editing, with the page's TEditor
 * kept current by copying the control's state into it on each text, selection and modification
 * signal. Files come in through loadFile, which shows bytes that are not valid text read-only, and
 * go out through writeTo, which refuses to write over such a file; SaveEditor picks between the
 * current name and the save dialog. Closing first runs the editor's noteClosing, then the save
 * question unless closeWithoutQuestion turned it off, and frees the window later from the event
 * loop. The destructor stops the keyword scanner, deactivates the page, cuts the TEditor off from
 * the window and unregisters it from the factory.
 */
#include "IDE/editor/TEditorForm.h"

#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/completion/PageCompletion.h"
#include "IDE/completion/TScanKeywordThread.h"
#include "IDE/core/EditorTexts.h"
#include "IDE/core/DocumentDispatch.h"
#include "IDE/core/InstalledData.h"
#include "IDE/core/RunnerCommand.h"
#include "IDE/core/ScriptFile.h"
#include "IDE/editor/CaretColumn.h"
#include "IDE/editor/ControlBytes.h"
#include "IDE/editor/EditorAccessibility.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/GatheredChanges.h"
#include "IDE/editor/Lexers.h"
#include "IDE/editor/LongLines.h"
#include "IDE/editor/PageStyle.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorTabSheet.h"
#include "IDE/platform/DesktopServices.h"
#include "IDE/prompts/Prompter.h"
#include "IDE/search/SearchState.h"
#include "IDE/search/TextSearch.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <stdexcept>

namespace mb {

namespace {

// Clears the key from every standard command, as first and as alternate key, so no built-in
// command of the control runs on that combination.
void removeKey(QsciScintilla* editor, int key) {
    for (QsciCommand* command : editor->standardCommands()->commands()) {
        if (command->key() == key)
            command->setKey(0);
        if (command->alternateKey() == key)
            command->setAlternateKey(0);
    }
}

} // namespace

TEditorForm::TEditorForm(TEditorKind kind, QWidget* parent) : QWidget(parent), fKind(kind) {
    setWindowTitle(QStringLiteral("Editor"));
    installEditorAccessibility();
    SynEditor = new QsciScintilla(this);
    SynEditor->setObjectName(QStringLiteral("SynEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SynEditor);

    // Focus given to the page goes to its text.
    setFocusProxy(SynEditor);

    SynEditor->setUtf8(true);
    applyPageStyle(*SynEditor);
    SynEditor->setAutoIndent(true);
    SynEditor->setIndentationsUseTabs(false);
    SynEditor->setTabIndents(true);
    SynEditor->setBackspaceUnindents(true);
    // Virtual space lets the caret and rectangular selections go past the end of a line; Alt is
    // the modifier that starts a rectangular selection with the mouse.
    SynEditor->SendScintilla(QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS,
                             QsciScintillaBase::SCVS_RECTANGULARSELECTION |
                                 QsciScintillaBase::SCVS_USERACCESSIBLE);
    SynEditor->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONMODIFIER,
                             QsciScintillaBase::SCMOD_ALT);
    // The horizontal scroll bar follows the longest line rather than a fixed width.
    SynEditor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    SynEditor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    // Lines on screen keep their layout until they change: a caret blink or a
    // repaint does not measure their text again.
    SynEditor->SendScintilla(QsciScintillaBase::SCI_SETLAYOUTCACHE, QsciScintillaBase::SC_CACHE_PAGE);
    // Made after the page style is set; UseHighlighter calls refresh on the long-line helper
    // whenever the lexer changes.
    fLongLines = new LongLines(*SynEditor);
    fCaretColumn = new CaretColumn(*SynEditor);
    // Shift+Backspace, Shift+Return and F1 lose their built-in bindings in the control.
    removeKey(SynEditor, (Qt::SHIFT | Qt::Key_Backspace).toCombined());
    removeKey(SynEditor, (Qt::SHIFT | Qt::Key_Return).toCombined());
    removeKey(SynEditor, Qt::Key_F1);
    fCompletion = new PageCompletion(SynEditor, metaDataFolder(QCoreApplication::applicationDirPath()), this);

    pmnuEditor = new QMenu(this);
    if (auto* commands = CommandsDataModule())
        commands->addEditActions(pmnuEditor);
    SynEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    // The actions are updated before each popup, so the menu shows them enabled or disabled for
    // the current state.
    connect(SynEditor, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (auto* commands = CommandsDataModule())
            commands->UpdateActions();
        pmnuEditor->popup(SynEditor->mapToGlobal(at));
    });

    // Text changes update the emptiness flag, selection and modified-state changes update the
    // status flags, and a change in line count resizes the gutter.
    connect(SynEditor, &QsciScintilla::textChanged, this, [this] { SynEditorChange(); });
    connect(SynEditor, &QsciScintilla::selectionChanged, this, [this] { SynEditorStatusChange(); });
    connect(SynEditor, &QsciScintilla::modificationChanged, this, [this] { SynEditorStatusChange(); });
    connect(SynEditor, &QsciScintilla::linesChanged, this, [this] { sizeGutter(*SynEditor); });
    SynEditor->installEventFilter(this);
}

bool TEditorForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != SynEditor)
        return QWidget::eventFilter(watched, event);
    // A page in a tab or a child window is activated by its holder; a
    // borderless one, which has none, when its text control takes the focus.
    if (event->type() == QEvent::FocusIn && fKind == TEditorKind::ekBorderless)
        SetActiveEditor(true);
    // fKeyGathered lets the re-sent key through this filter the second time; the GatheredChanges
    // object stays alive for the whole send.
    if (event->type() == QEvent::KeyPress && !fKeyGathered) {
        // The key goes its way again (past the other filters too), its
        // changes gathered.
        GatheredChanges changes(*SynEditor);
        fKeyGathered = true;
        const bool done = QCoreApplication::sendEvent(SynEditor, event);
        fKeyGathered = false;
        // The re-sent event's result becomes the original's acceptance, and returning true keeps
        // the original from being delivered a second time.
        event->setAccepted(done);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TEditorForm::~TEditorForm() {
    // The keyword scanner goes first: it reads the page's lists.
    fScanThread.reset();
    // Deactivated while fEditor is still set; afterwards the TEditor has no form, though it may
    // live on through other references.
    if (fEditor) {
        SetActiveEditor(false);
        fEditor->fForm = nullptr;
        if (auto& factory = EditorFactory())
            factory->UnregisterEditor(fEditor.get());
    }
}

void TEditorForm::SynEditorChange() {
    // The scanner is told of every change, also on a page with no editor.
    if (fScanThread)
        fScanThread->SetModified();
    if (!fEditor)
        return;
    // Text longer than two characters per line cannot be line breaks only.
    const int length = SynEditor->length();
    // Example: 3 lines and length 6 may be line breaks only, so the text is checked; length 7 is
    // not empty without reading the text.
    fEditor->fIsEmpty = length <= 2 * SynEditor->lines() && isTextEmpty(SynEditor->text());
}

void TEditorForm::SynEditorStatusChange() {
    // The TEditor's flags are copies, current only because this runs on the control's signals and
    // after every load and clear.
    if (!fEditor)
        return;
    fEditor->fHasSelection = SynEditor->hasSelectedText();
    fEditor->fIsReadOnly = SynEditor->isReadOnly();
    fEditor->fModified = SynEditor->isModified();
}

void TEditorForm::loadFile(const QString& fileName, bool asUntitledCopy) {
    const ScriptText loaded = readScriptFile(fileName);
    // Read-only is lifted first, so text can be put into a page that the previous file left
    // read-only.
    SynEditor->setReadOnly(false);
    // Any CRLF in the text makes the page use Windows line ends; LF-only text, or text with no
    // line break at all, gets Unix line ends.
    SynEditor->setEolMode(loaded.text.contains(QLatin1String("\r\n")) ? QsciScintilla::EolWindows
                                                                      : QsciScintilla::EolUnix);
    if (loaded.faithful) {
        SynEditor->setText(loaded.text);
    } else {
        // What is not text is shown byte for byte, NUL bytes and all (the
        // control's plain setting of text would end at the first NUL).
        SynEditor->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
        SynEditor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT,
                                 static_cast<unsigned long>(loaded.bytes.size()), loaded.bytes.constData());
    }
    // Undo cannot go back into the text that was there before the load.
    SynEditor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    SynEditor->setCursorPosition(0, 0);
    // An untitled copy counts as unsaved from the start; a normal load is unmodified.
    SynEditor->setModified(asUntitledCopy);
    fFormat = loaded.format;
    fUnfaithfulFile.clear();
    // Read-only is set only after the bytes are in, since the control would refuse text while
    // read-only.
    if (!loaded.faithful) {
        fUnfaithfulFile = fileName;
        SynEditor->setReadOnly(true);
        prompter().showStatus(
            (loaded.text.contains(QChar(u'\0'))
                 ? QStringLiteral("\"%1\" holds binary data (NUL bytes); it is open read-only.").arg(fileName)
                 : QStringLiteral("\"%1\" is not valid %2 text; it is open read-only.")
                       .arg(fileName, encodingName(fFormat.encoding))));
    }
    // The flags are updated explicitly; the caption is refreshed only if it has been shown before,
    // otherwise the first UpdateCaption shows it.
    SynEditorChange();
    SynEditorStatusChange();
    if (fCaptionShown)
        UpdateCaption();
}

void TEditorForm::clearText() {
    SynEditor->setReadOnly(false);
    SynEditor->clear();
    SynEditor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    SynEditor->setModified(false);
    // The page goes back to a default format with no file that must not be written over.
    fFormat = TextFormat{};
    fUnfaithfulFile.clear();
    SynEditorChange();
    SynEditorStatusChange();
    if (fCaptionShown)
        UpdateCaption();
}

bool TEditorForm::AskSaveChanges() {
    // An unmodified page may close without a question.
    if (!SynEditor->isModified())
        return true;
    // The page is brought forward first, so the user sees which page is asked about.
    DoActivate();
    prompter().beep(Prompter::Beep::Question);
    const QString title = fEditor ? fEditor->GetEditorTitle() : QString();
    // Only the last part of the title is shown: a title of "/scripts/a.txt" asks about "a.txt".
    switch (prompter().askSaveChanges(editorTitle(), saveQuestionText(QFileInfo(title).fileName()))) {
    case Prompter::Answer::Yes:
        // Yes gives the save's result, so a failed or cancelled save keeps the page open.
        return SaveEditor();
    case Prompter::Answer::No:
        return true;
    case Prompter::Answer::Cancel:
        break;
    }
    return false;
}

bool TEditorForm::SaveEditor() {
    // A page with a file name saves in place; an untitled one goes through the dialog.
    if (fEditor && !fEditor->fFileName.isEmpty())
        return SaveToCurrentFile();
    return SaveWithDialog();
}

bool TEditorForm::SaveToCurrentFile() {
    if (!fEditor || !writeTo(fEditor->fFileName))
        return false;
    // The modified flag is cleared only after a successful write.
    SynEditor->setModified(false);
    return true;
}

bool TEditorForm::SaveWithDialog() {
    if (!fEditor)
        return false;
    auto* commands = CommandsDataModule();
    // The dialog starts from the page's current name, and its filter comes from the page's
    // highlighter.
    QString fileName = fEditor->fFileName;
    if (!commands || !commands->GetSaveFileName(fileName, fHighlighter))
        return false;
    // Two pages on one file would each save over the other's edits.
    if (heldByAnotherPage(fileName)) {
        prompter().showError(
            QStringLiteral("Cannot save file \"%1\". It is open in another page: save that page, or close it "
                           "first.")
                .arg(fileName));
        return false;
    }
    // The page takes the new name only once its text is there.
    if (!writeTo(fileName))
        return false;
    fEditor->SetFileName(fileName);
    SynEditor->setModified(false);
    UpdateCaption();
    // A blank name makes RestartScanner pick the highlighter by the page's new file name.
    RestartScanner(QString());
    return true;
}

bool TEditorForm::writeTo(const QString& fileName) {
    try {
        // Compared with sameDocument, so another spelling of the same file is caught as well; the
        // throw is caught below and shown like any write error.
        if (!fUnfaithfulFile.isEmpty() && sameDocument(fileName, fUnfaithfulFile))
            throw std::runtime_error(
                QStringLiteral("The file \"%1\" is not valid %2 text and is not saved over.")
                    .arg(fileName, encodingName(fFormat.encoding))
                    .toStdString());
        // Text goes back in the encoding and with the mark it was read in; a
        // file that is not text is copied as it was read, NUL bytes and all.
        QByteArray bytes = controlBytes(*SynEditor, 0, SynEditor->length());
        if (fUnfaithfulFile.isEmpty())
            bytes = scriptFileBytes(fileName, std::move(bytes), fFormat);
        writeScriptFile(fileName, bytes);
    } catch (const std::exception& e) {
        prompter().showError(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool TEditorForm::heldByAnotherPage(const QString& fileName) const {
    const auto& factory = EditorFactory();
    // Without a factory no other page is known, so the file counts as free.
    if (!factory)
        return false;
    for (int i = 0; i < factory->GetEditorCount(); ++i) {
        const auto page = factory->GetEditorAt(i);
        // Pages are told apart by address, so this page's own name never counts against it.
        if (page.get() != fEditor.get() && sameDocument(page->GetEditorFileName(), fileName))
            return true;
    }
    return false;
}

QWidget* TEditorForm::container() {
    // A tab page's holder is its sheet, a child window's holder is its sub window (or the form
    // itself before it is put into one), and a borderless page is its own holder.
    switch (fKind) {
    case TEditorKind::ekInTabsheet:
        return parentWidget();
    case TEditorKind::ekMDIChild:
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            return sub;
        return this;
    case TEditorKind::ekBorderless:
        break;
    }
    return this;
}

void TEditorForm::UpdateCaption() {
    if (!fEditor)
        return;
    // Set for every kind, borderless included, so later loads and clears keep the caption current.
    fCaptionShown = true;
    switch (fKind) {
    case TEditorKind::ekInTabsheet:
        if (auto* sheet = qobject_cast<TEditorTabSheet*>(parentWidget()))
            if (QTabWidget* tabs = sheet->pageControl()) {
                const int index = tabs->indexOf(sheet);
                tabs->setTabText(index, mnemonicSafe(tabTitle()));
                // The tooltip is the full file name, empty for an untitled page.
                tabs->setTabToolTip(index, fEditor->fFileName);
            }
        break;
    case TEditorKind::ekMDIChild:
        // A title of "a.txt" gives the window title "a.txt - Editor".
        container()->setWindowTitle(fEditor->GetEditorTitle() + QStringLiteral(" - ") +
                                    QStringLiteral("Editor"));
        break;
    case TEditorKind::ekBorderless:
        break;
    }
}

QString TEditorForm::tabTitle() {
    const QString title = fEditor ? fEditor->GetEditorTitle() : QString();
    if (!SynEditor->isReadOnly())
        return title;
    // A read-only page shows, for example, "a.txt (" then the read-only mode text, then ")".
    return title + QStringLiteral(" (") + readOnlyModeText() + u')';
}

QPoint TEditorForm::caretPoint() const {
    return fCaretColumn->caretPoint();
}

void TEditorForm::ensureCaption() {
    if (!fCaptionShown)
        UpdateCaption();
}

void TEditorForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A child window gets its title the first time it is shown, if it has none yet.
    if (fKind == TEditorKind::ekMDIChild)
        ensureCaption();
}

void TEditorForm::DoActivate() {
    switch (fKind) {
    // Tab and child-window pages are made current in their holder; for a child window, the
    // activation connection made by the factory then marks the page active.
    case TEditorKind::ekInTabsheet:
        if (auto* sheet = qobject_cast<TEditorTabSheet*>(parentWidget()))
            if (QTabWidget* tabs = sheet->pageControl())
                tabs->setCurrentWidget(sheet);
        break;
    case TEditorKind::ekMDIChild:
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            if (QMdiArea* area = sub->mdiArea())
                area->setActiveSubWindow(sub);
        break;
    case TEditorKind::ekBorderless:
        SetActiveEditor(true);
        break;
    }
}

void TEditorForm::SetActiveEditor(bool active) {
    if (!fEditor)
        return;
    // The page's four interfaces become, or stop being, the active ones.
    if (active)
        setActivePage(fEditor->interfaces());
    else
        clearActivePage(fEditor->interfaces());
}

void TEditorForm::RestartScanner(const QString& fileName) {
    // The old scanner is destroyed before the highlighter and lists change.
    fScanThread.reset();
    // A blank or whitespace-only name such as "  " means the page's own file name.
    const QString name = fileName.trimmed().isEmpty() ? (fEditor ? fEditor->fFileName : QString()) : fileName;
    const HighlighterInfo* highlighter = nullptr;
    if (!name.isEmpty())
        if (auto* commands = CommandsDataModule())
            highlighter = commands->GetHighlighterForFile(name);
    UseHighlighter(highlighter);
    // With no name the highlighter is removed and no scanner is started.
    if (name.isEmpty())
        return;
    // A page without a highlighter still gets its scanner, which has nothing to do.
    const ScanLanguage language = fHighlighter ? scanLanguageOf(fHighlighter->kind) : ScanLanguage::None;
    // The lexer's keyword set 1 is the scanner's keyword list; with no lexer or no set the list is
    // built from an empty string.
    const char* words = SynEditor->lexer() ? SynEditor->lexer()->keywords(1) : nullptr;
    fScanThread = std::make_unique<TScanKeywordThread>(
        language, makeScanKeywords(QString::fromLatin1(words ? words : ""), language),
        fCompletion->lists().ObjLookupList, [this] { return fCompletion->textBytes(); });
    // Scan results go to the page's completion as its association list.
    connect(fScanThread.get(), &TScanKeywordThread::scanned, fCompletion, &PageCompletion::setAssocList);
    // Flagged as on a text change, so the new scanner treats the current text as changed.
    fScanThread->SetModified();
}

void TEditorForm::UseHighlighter(const HighlighterInfo* highlighter) {
    QsciLexer* old = SynEditor->lexer();
    fHighlighter = highlighter;
    SynEditor->setLexer(fHighlighter ? createLexer(fHighlighter->kind, this) : nullptr);
    applyPageStyle(*SynEditor);
    fLongLines->refresh();
    // The old lexer is deleted only after the control holds the new one; the page style is applied
    // again after the switch.
    delete old;
}

void TEditorForm::closeWithoutQuestion() {
    // closeEvent reads this flag and sets it back to true.
    fAskOnClose = false;
    close();
}

void TEditorForm::closeEvent(QCloseEvent* event) {
    bool mayClose = true;
    runGuarded([&] {
        // noteClosing runs even when the answer is Cancel and the page stays open.
        if (fEditor)
            fEditor->noteClosing();
        if (fAskOnClose)
            mayClose = AskSaveChanges();
    });
    // Reset whatever the outcome, so the next close asks again.
    fAskOnClose = true;
    if (!mayClose) {
        event->ignore();
        return;
    }
    event->accept();
    // The window goes with its holder once control is back in the event loop,
    // so that whoever asked for the close returns first.
    if (auto* sheet = qobject_cast<TEditorTabSheet*>(parentWidget());
        sheet && fKind == TEditorKind::ekInTabsheet)
        QCoreApplication::postEvent(sheet, new QEvent(TEditorTabSheet::kFreeSheetEvent));
    else
        container()->deleteLater();
}

void TEditorForm::RunScript() {
    startRunner(false);
}

void TEditorForm::BuildScript() {
    startRunner(true);
}

void TEditorForm::ShowSearchDialog(bool replace) {
    // The dialog works on a copy, so Cancel leaves the shared search state unchanged.
    SearchState chosen = searchState();
    if (!prompter().askSearchText(this, replace, chosen))
        return;
    searchState() = chosen;
    fSearchFromCaret = chosen.fromCaret;
    // With empty search text the choices are kept but no pass is run.
    if (!chosen.searchText.isEmpty())
        RunSearch(replace, chosen.backwards);
}

void TEditorForm::RunSearch(bool replace, bool backwards) {
    runTextSearch(*SynEditor, *this, searchState(), replace, backwards, fSearchFromCaret);
    // Later repeats on this page go on from the caret, also when the first
    // one came from Find Next on a page whose dialog was never used.
    fSearchFromCaret = true;
}

void TEditorForm::startRunner(bool build) {
    if (!fEditor)
        return;
    // A modified page gets the save question first; if the answer is No or the save fails, it
    // stays modified and nothing runs.
    if (fEditor->fModified)
        AskSaveChanges();
    // A page that stays modified would run text other than the file's.
    if (fEditor->fModified || fEditor->fFileName.isEmpty())
        return;
    const RunnerCommand cmd =
        RunnerCommand::forScript(fEditor->fFileName, build, QCoreApplication::applicationDirPath());
    QString error;
    // A failed start is reported in the status, with the program name and the error text.
    if (!startDetachedProcess(cmd.program, cmd.arguments, &error))
        prompter().showStatus(QStringLiteral("Cannot start %1: %2").arg(cmd.program, error));
}

} // namespace mb
