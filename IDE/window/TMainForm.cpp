/*
 * Runs the editor's main window without its pages. It builds the file actions and sends each one
 * through runGuarded. Every opening of a document goes through OpenEditorFile, which either brings
 * an open page forward or asks CreateEditorPage for a new one and fills it from a file or a
 * wizard. Subclasses supply the pages (CreateEditorPage returns nothing here) and the status-bar
 * panels. Window bounds, status bar and recent files are read in the constructor and written by
 * finishSession, which does its work once, whether reached from closeEvent or a destructor.
 * UpdateIdleState refreshes the actions whenever the event loop is about to wait.
 */
#include "IDE/window/TMainForm.h"

#include "IDE/commands/Actions.h"
#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/core/DocumentDispatch.h"
#include "IDE/core/EditorSettings.h"
#include "IDE/core/EditorTexts.h"
#include "IDE/core/WindowPlacement.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/TEditor.h"
#include "IDE/prompts/Prompter.h"
#include "IDE/wizards/TBuilderWiz.h"
#include "IDE/wizards/TImpWizDlg.h"
#include "IDE/wizards/TNewWizDlg.h"
#include "shared/ini/IniFile.h"
#include "shared/platform/DataPaths.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QStatusBar>
#include <QStyle>

namespace mb {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(editorTitle());
    // The command module comes first, because LoadWindowSettings, further down, puts the recent
    // files into it.
    fCommands = std::make_unique<TCommandsDataModule>();

    actFileNew = makeAction(this, "actFileNew", "&New", "Ctrl+N", "New Script");
    actFileOpen = makeAction(this, "actFileOpen", "&Open...", "Ctrl+O", "Open a Script");
    actFileCloseAll =
        makeAction(this, "actFileCloseAll", "Close All Fi&les", "Ctrl+Shift+F4", "Close all files");
    actFileExit = makeAction(this, "actFileExit", "E&xit", "Alt+F4", "Exit");
    actViewStatusbar =
        makeAction(this, "actViewStatusbar", "&Status Bar", "", "Toggle status bar visibility");
    actViewStatusbar->setCheckable(true);
    actNewImport = makeAction(this, "actNewImport", "Import script...", "", "");
    actNewTestCase = makeAction(this, "actNewTestCase", "Test-case Builder...", "", "");
    setThemeIcon(actFileNew, "document-new");
    setThemeIcon(actFileOpen, "document-open");
    setThemeIcon(actFileExit, "application-exit");

    // Each handler is wrapped in its own runGuarded call, made when its action fires.
    auto guarded = [this](QAction* action, std::function<void()> handler) {
        connect(action, &QAction::triggered, this, [handler] { runGuarded(handler); });
    };
    guarded(actFileNew, [this] { OpenEditorFile(QString(), dkNewScript); });
    guarded(actFileOpen, [this] {
        QString fileName;
        if (fCommands && fCommands->ExecuteOpenDialog(fileName))
            OpenEditorFile(fileName, dkOpenFile);
    });
    guarded(actFileCloseAll, [this] {
        auto factory = EditorFactory();
        if (!factory || !AllowCloseAll())
            return;
        // Counts down, so that a page leaving the factory's list does not shift the indices still
        // to be visited.
        for (int i = factory->GetEditorCount() - 1; i >= 0; --i)
            if (auto page = factory->GetEditorAt(i))
                page->CloseEditor();
    });
    guarded(actFileExit, [this] { close(); });
    // Only flips the visibility; the check mark follows on the next idle pass in UpdateIdleState.
    guarded(actViewStatusbar, [this] { statusBar()->setVisible(statusBar()->isHidden()); });
    guarded(actNewImport, [this] { OpenEditorFile(QString(), dkImport); });
    guarded(actNewTestCase, [this] { OpenEditorFile(QString(), dkTestCase); });

    LoadWindowSettings();

    // aboutToBlock fires each time the loop is about to wait for events, so the actions are
    // brought up to date after every burst of work rather than on a timer.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { UpdateIdleState(); });
}

TMainForm::~TMainForm() {
    // finishSession does nothing a second time, so a window already closed through closeEvent does
    // not close its pages or write its settings twice.
    finishSession();
}

std::shared_ptr<IEditor> TMainForm::CreateEditorPage(const QString&) {
    // This form has no pages, so every dispatch here stops at the null page.
    return nullptr;
}

bool TMainForm::AllowCloseAll() {
    return true;
}

bool TMainForm::ExecuteWizard(int kind, QString& outputFile) {
    int result = QDialog::Rejected;
    switch (kind) {
    case dkNewScript:
        result = TNewWizDlg::Execute(this, outputFile);
        break;
    case dkImport:
        result = TImpWizDlg::Execute(this, outputFile);
        break;
    case dkTestCase:
        result = TBuilderWiz::Execute(this, outputFile);
        break;
    default:
        return false;
    }
    // An accepted wizard with an empty output path still counts as cancelled, so the caller never
    // gets an empty file name to open.
    return result == QDialog::Accepted && !outputFile.isEmpty();
}

void TMainForm::OpenEditorFile(const QString& fileName, int kind) {
    // The path goes through fullDocumentPath once, and that one form is used for the recent list,
    // the open-page search and the opening.
    const QString path = fullDocumentPath(fileName);
    if (kind == dkOpenFile) {
        if (fCommands)
            fCommands->RemoveMRUEntry(path);
        if (auto factory = EditorFactory()) {
            QStringList open;
            for (int i = 0; i < factory->GetEditorCount(); ++i)
                open << factory->GetEditorAt(i)->GetEditorFileName();
            // If the file is already on a page, that page is activated and no second page is made.
            const int found = findOpenDocument(open, path);
            if (found >= 0) {
                factory->GetEditorAt(found)->ActivateEditor();
                return;
            }
        }
        auto page = CreateEditorPage(path);
        if (!page)
            return;
        try {
            page->OpenScriptFile(path);
        } catch (...) {
            // The page of a file that cannot be read goes again (unmodified, so without a question).
            page->CloseEditor();
            // The error goes on to the caller once the page is gone; the action handlers and
            // OpenCommandLineFiles call this through runGuarded.
            throw;
        }
        return;
    }
    // Apart from the open-file case above, only the wizard kinds from dkNewScript to dkTestCase go
    // on; any other value is ignored.
    if (kind < dkNewScript || kind > dkTestCase)
        return;
    auto page = CreateEditorPage(QString());
    if (!page)
        return;
    // A cancelled wizard leaves the new empty page open; without a template
    // it is a PascalScript page.
    QString output;
    if (!ExecuteWizard(kind, output)) {
        if (kind == dkNewScript)
            if (auto editor = std::dynamic_pointer_cast<TEditor>(page))
                editor->StartNewScript(HighlighterKind::Pascal);
        return;
    }
    // The page gets a copy of the output without a file name of its own; the import and test-case
    // output is deleted afterwards, while a new script's is left where the wizard put it.
    page->OpenAsUntitledCopy(output);
    if (kind != dkNewScript)
        QFile::remove(output);
}

void TMainForm::OpenCommandLineFiles(const QStringList& arguments) {
    for (const QString& argument : arguments)
        runGuarded([&] { OpenEditorFile(argument, dkOpenFile); });
}

void TMainForm::LoadWindowSettings() {
    IniFile ini;
    QString error;
    // A settings file that cannot be loaded only gives a warning; the settings are still read from
    // the ini object as it stands.
    if (!ini.load(EditorSettings::filePath(), &error))
        qWarning("Cannot read the editor settings: %s", qPrintable(error));
    const EditorSettings settings = EditorSettings::read(ini);
    QList<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    // Before the window is shown its frame is not known; its title bar is
    // what must not end up above the screen.
    const QMargins frame(0, style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
    if (settings.hasBounds()) {
        // Screens come and go: the window opens whole on one that is there now.
        setGeometry(fitOnScreens(QRect(settings.left, settings.top, settings.width, settings.height), screens,
                                 frame));
    } else if (QScreen* here = openingScreen()) {
        // Without stored bounds the designed size is centred on the opening screen; with no screen
        // at all the window only gets that size.
        setGeometry(centredOn(kDesignedWindowSize, here->availableGeometry(), frame));
    } else {
        resize(kDesignedWindowSize);
    }
    // The maximised state is set on top of the normal geometry, so restoring the window goes back
    // to the stored bounds.
    if (settings.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    statusBar()->setVisible(settings.showStatusbar);
    // Walks the stored list from its last slot to its first, so slot 0 is added last; empty slots
    // are skipped.
    for (int n = EditorSettings::kMruKeys; n >= 1; --n) {
        const QString file = settings.recentFiles.value(n - 1);
        if (!file.isEmpty() && fCommands)
            fCommands->AddMRUEntry(file);
    }
}

QScreen* TMainForm::openingScreen() {
    if (QScreen* pointed = QGuiApplication::screenAt(QCursor::pos()))
        return pointed;
    return QGuiApplication::primaryScreen();
}

void TMainForm::SaveWindowSettings() {
    EditorSettings settings;
    // For a maximised window normalGeometry gives the restored bounds, which are what
    // LoadWindowSettings puts back; when it is not valid, the current geometry is stored instead.
    QRect normal = normalGeometry();
    if (!normal.isValid())
        normal = geometry();
    settings.left = normal.left();
    settings.top = normal.top();
    settings.width = normal.width();
    settings.height = normal.height();
    settings.maximized = windowState().testFlag(Qt::WindowMaximized);
    settings.showStatusbar = !statusBar()->isHidden();
    // Writes kMruKeys entries every time, slot n-1 taking GetMRUEntry(n-1); without a command
    // module each entry is empty.
    for (int n = 1; n <= EditorSettings::kMruKeys; ++n)
        settings.recentFiles << (fCommands ? fCommands->GetMRUEntry(n - 1) : QString());

    // Keys and comments of others in the file stay as they are.
    const QString path = EditorSettings::filePath();
    IniFile ini;
    QString error;
    // The folder is made before the load, so a first save has somewhere to write.
    ensurePrivateDir(configDir());
    if (!ini.load(path, &error)) {
        qWarning("Cannot read the editor settings: %s", qPrintable(error));
        // A file that cannot be loaded is not written over, so its other content stays.
        return;
    }
    settings.write(ini);
    if (!ini.save(path, &error))
        qWarning("Cannot write the editor settings: %s", qPrintable(error));
}

void TMainForm::UpdateIdleState() {
    // After finishSession the command module is gone and the pages are closed, but the event loop
    // may still turn.
    if (fFinished)
        return;
    const bool factory = EditorFactory() != nullptr;
    actFileNew->setEnabled(factory);
    actFileOpen->setEnabled(factory);
    // Close All is enabled only while at least one page is open.
    actFileCloseAll->setEnabled(factory && EditorFactory()->GetEditorCount() > 0);
    actNewImport->setEnabled(factory);
    actNewTestCase->setEnabled(true);
    actViewStatusbar->setChecked(!statusBar()->isHidden());
    if (fCommands)
        fCommands->UpdateActions();
    UpdateStatusBarPanels();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    bool mayClose = true;
    runGuarded([&] {
        // Once the session is finished, the window closes without asking the pages.
        if (!fFinished)
            if (auto factory = EditorFactory())
                mayClose = factory->CanCloseAllEditors();
    });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // Reached only when the close goes ahead; an ignored close leaves the session running.
    finishSession();
    event->accept();
}

void TMainForm::finishSession() {
    if (fFinished)
        return;
    // Set before the work, so a call made while the pages are closing returns at once.
    fFinished = true;
    runGuarded([&] {
        if (auto factory = EditorFactory())
            factory->CloseAllEditors();
        SaveWindowSettings();
    });
    // Freed last, because SaveWindowSettings above still reads the recent files from it.
    fCommands.reset();
}

} // namespace mb
