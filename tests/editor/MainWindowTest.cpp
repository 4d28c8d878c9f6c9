/*
 * Tests of the main window as the user meets it: command-line files, File > Open, the recent menu,
 * closing and exit, saved window settings, the status bar and the actions' captions and enabled
 * states. Each test builds a fresh TWorkbookMainForm through start(), with the editor factory and
 * command module it talks to. Dialogs are answered by the fixture's prompts object: answers, file
 * names and dialog lambdas are queued before the action that asks, and what was asked is read back
 * afterwards. settle() lets closing pages finish before their count or the recent list is checked.
 */
#include "DialogDriver.h"
#include "EditorTestSupport.h"
#include "PipeWriterLater.h"

#include "IDE/commands/Actions.h"
#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/core/DocumentDispatch.h"
#include "IDE/core/WindowPlacement.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"
#include "IDE/platform/DesktopServices.h"
#include "IDE/search/SearchState.h"
#include "IDE/window/AboutDialog.h"
#include "IDE/window/TWorkbookMainForm.h"
#include "shared/ini/IniFile.h"
#include "shared/version/VersionInfo.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace mb;
using Answer = mb::Prompter::Answer;

namespace {

// Holds the one window under test. start() replaces any earlier one, and TearDown destroys it
// before the base fixture.
class MainWindow : public mbtest::EditorFixture {
protected:
    void TearDown() override {
        window.reset();
        EditorFixture::TearDown();
    }

    // Passes the arguments to the window as its command line. With show false the window stays
    // hidden, as the settings tests use to read back the geometry restored from the ini.
    TWorkbookMainForm& start(const QStringList& arguments = {}, bool show = true) {
        window = std::make_unique<TWorkbookMainForm>(arguments);
        if (show)
            window->show();
        return *window;
    }
    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = scriptPath(name);
        EXPECT_TRUE(mbtest::writeFile(path, bytes));
        return path;
    }
    void writeSettings(const QByteArray& text) const {
        // Creates the settings folder under the test's config location first, so the write can
        // succeed on a fresh start.
        ASSERT_TRUE(QDir().mkpath(config.path() + QStringLiteral("/Mallowbrine")));
        ASSERT_TRUE(mbtest::writeFile(settingsPath(), text));
    }
    QStringList recentFiles() const {
        QStringList list;
        // The recent list in its stored order, index 0 first, as the command module reports it.
        for (int i = 0; i < CommandsDataModule()->GetMRUEntries(); ++i)
            list << CommandsDataModule()->GetMRUEntry(i);
        return list;
    }
    QStringList pageFiles() const {
        QStringList list;
        // The file name of each page in factory order; a page without a file gives an empty
        // string.
        for (int i = 0; i < EditorFactory()->GetEditorCount(); ++i)
            list << EditorFactory()->GetEditorAt(i)->GetEditorFileName();
        return list;
    }
    static QsciScintilla* controlOf(const std::shared_ptr<IEditor>& page) {
        return dynamic_cast<TEditor*>(page.get())->form()->SynEditor;
    }
    // Closes the window the way the user does; true when it closed.
    bool exitEditor() { return window->close(); }

    std::unique_ptr<TWorkbookMainForm> window;
};

} // namespace

TEST_F(MainWindow, CommandLineFilesOpenOncePerPath) {
    const QString lower = write("job.qlavpas", "lower");
    const QString upper = write("JOB.qlavpas", "upper");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(files.path()));
    // The third argument is relative and resolves to job.qlavpas in the current folder. The
    // current folder is set only for start() and restored right after it.
    start({lower, upper, QStringLiteral("./sub/../job.qlavpas")});
    QDir::setCurrent(before);

    // Names that differ in letter case are two files; the same file twice is one page.
    EXPECT_EQ(pageFiles(), (QStringList{lower, upper}));
    // The first page given on the command line is the current one.
    EXPECT_EQ(window->pctrlMain->currentIndex(), 0);
    EXPECT_EQ(ActiveEditor()->GetEditorFileName(), lower);
    EXPECT_EQ(window->pctrlMain->tabText(0), QStringLiteral("job.qlavpas"));
    EXPECT_EQ(window->pctrlMain->tabText(1), QStringLiteral("JOB.qlavpas"));
    EXPECT_EQ(controlOf(EditorFactory()->GetEditorAt(1))->text(), QStringLiteral("upper"));
}

TEST_F(MainWindow, ACommandLineFileThatDoesNotExistOpensEmpty) {
    const QString file = scriptPath("later.qlavpas");
    start({file});
    ASSERT_EQ(pageFiles(), QStringList{file});
    auto page = EditorFactory()->GetEditorAt(0);
    EXPECT_EQ(window->pctrlMain->tabText(0), QStringLiteral("later.qlavpas"));
    // A page for a file that does not exist yet starts unmodified under the file's name.
    EXPECT_FALSE(page->IsEditorModified());
    controlOf(page)->setText(QStringLiteral("begin end."));
    window->UpdateIdleState();
    // UpdateIdleState refreshes the actions' enabled states, so Save is enabled only after the
    // text changed.
    ASSERT_TRUE(CommandsDataModule()->actFileSave->isEnabled());
    CommandsDataModule()->actFileSave->trigger();
    EXPECT_EQ(mbtest::readFile(file), QByteArray("begin end."));
}

TEST_F(MainWindow, AFileThatCannotBeReadClosesItsPage) {
    const QString good = write("good.qlavpas", "x");
    // A folder comes first and a readable file after it, so the test also shows that the failure
    // does not stop the later file.
    start({files.path(), good}); // a folder cannot be read as a script
    ASSERT_EQ(prompts->errors.size(), 1u);
    EXPECT_TRUE(prompts->errors[0].contains(files.path()));
    settle();
    EXPECT_EQ(pageFiles(), QStringList{good});
    // A path that failed to open does not enter the recent list.
    EXPECT_FALSE(recentFiles().contains(files.path()));

    // The open command reports it the same way.
    prompts->openNames.push_back(files.path());
    window->actFileOpen->trigger();
    settle();
    EXPECT_EQ(prompts->errors.size(), 2u);
    EXPECT_EQ(pageFiles(), QStringList{good});
}

TEST_F(MainWindow, OnlyRegularFilesOpenAndNothingWaitsOnAPipe) {
    const QString pipe = scriptPath("pipe.qlavpas");
    // Creates a named pipe. Opening it for reading would block until something writes to it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString good = write("good.qlavpas", "x");
    auto refusedAs = [](const QString& error, const QString& path, const char* kind) {
        return error.startsWith(
            QStringLiteral("Cannot open file \"%1\". It is %2, not a regular file").arg(path, kind));
    };
    {
        // Each open that may reach the pipe runs while a PipeWriterLater for it exists, and it is
        // destroyed when its block ends.
        const mbtest::PipeWriterLater rescue(QFile::encodeName(pipe));
        start({pipe, QStringLiteral("/dev/null"), good});
    }
    settle();
    ASSERT_EQ(prompts->errors.size(), 2u);
    EXPECT_TRUE(refusedAs(prompts->errors[0], pipe, "a named pipe")) << prompts->errors[0].toStdString();
    // /dev/null is refused as a device, with the same message shape as the pipe.
    EXPECT_TRUE(refusedAs(prompts->errors[1], "/dev/null", "a device")) << prompts->errors[1].toStdString();
    EXPECT_EQ(pageFiles(), QStringList{good});

    // File > Open and the recent files refuse it the same way.
    {
        const mbtest::PipeWriterLater rescue(QFile::encodeName(pipe));
        prompts->openNames.push_back(pipe);
        window->actFileOpen->trigger();
    }
    settle();
    ASSERT_EQ(prompts->errors.size(), 3u);
    EXPECT_TRUE(refusedAs(prompts->errors[2], pipe, "a named pipe"));
    // Puts the pipe on the recent list. aboutToShow builds the menu entries, and the first entry
    // opens the pipe through the recent path.
    CommandsDataModule()->AddMRUEntry(pipe);
    emit window->mnuRecent->aboutToShow();
    {
        const mbtest::PipeWriterLater rescue(QFile::encodeName(pipe));
        window->mnuRecent->actions().value(0)->trigger();
    }
    settle();
    ASSERT_EQ(prompts->errors.size(), 4u);
    EXPECT_TRUE(refusedAs(prompts->errors[3], pipe, "a named pipe"));
    EXPECT_EQ(pageFiles(), QStringList{good});
}

TEST_F(MainWindow, OneFileUnderTwoNamesIsOnePage) {
    // One file reached as real/job.qlavpas, through a linked folder, through a symlink to the
    // file, and through a hard link.
    ASSERT_TRUE(QDir().mkpath(scriptPath("real")));
    const QString file = write("real/job.qlavpas", "begin end.");
    ASSERT_TRUE(QFile::link(scriptPath("real"), scriptPath("linked")));
    ASSERT_TRUE(QFile::link(file, scriptPath("symlink.qlavpas")));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(scriptPath("hard.qlavpas")).constData()),
              0);
    const QString other = write("other.qlavpas", "begin end.");
    start({file, other});
    ASSERT_EQ(pageFiles(), (QStringList{file, other}));

    // Each other name of the file brings its page forward, whichever way it comes.
    const QString names[] = {scriptPath("linked/job.qlavpas"), scriptPath("symlink.qlavpas"),
                             scriptPath("hard.qlavpas")};
    for (const QString& name : names) {
        // Page 1 is made current first, so page 0 coming forward shows that the name was matched
        // to it.
        window->pctrlMain->setCurrentIndex(1);
        window->OpenEditorFile(name, dkOpenFile);
        EXPECT_EQ(pageFiles(), (QStringList{file, other})) << name.toStdString();
        EXPECT_EQ(window->pctrlMain->currentIndex(), 0) << name.toStdString();

        window->pctrlMain->setCurrentIndex(1);
        prompts->openNames.push_back(name);
        window->actFileOpen->trigger();
        EXPECT_EQ(pageFiles(), (QStringList{file, other})) << name.toStdString();
        EXPECT_EQ(window->pctrlMain->currentIndex(), 0) << name.toStdString();
    }
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(MainWindow, ABinaryFileShowsAllItsBytesReadOnly) {
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes.append(static_cast<char>((i * 7919) % 256));
    bytes.append("\0tail", 5);
    const QString path = write("data.bin", bytes);
    start({path});
    QsciScintilla* control = controlOf(ActiveEditor());
    EXPECT_TRUE(control->isReadOnly());
    ASSERT_EQ(control->length(), bytes.size());
    QByteArray shown(bytes.size() + 1, '\0');
    // SCI_GETTEXT writes a terminating NUL, so the buffer is one byte longer and that byte is
    // chopped afterwards.
    control->SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(shown.size()),
                           shown.data());
    shown.chop(1);
    EXPECT_EQ(shown, bytes);
    ASSERT_EQ(prompts->statuses.size(), 1u);
    // Exactly one status message is shown on opening, and it mentions binary data.
    EXPECT_TRUE(prompts->statuses[0].contains("binary data")) << prompts->statuses[0].toStdString();
}

TEST_F(MainWindow, WindowSettingsAreRestored) {
    struct Case {
        const char* ini;
        bool bounds;
        bool maximized;
        bool statusBar;
    } cases[] = {
        {"[Main]\nLeft=40\nTop=50\nWidth=640\nHeight=480\nMaximized=0\nShowStatusbar=1\n", true, false, true},
        {"[Main]\nLeft=40\nTop=50\nWidth=0\nHeight=480\n", false, false, true},
        {"[Main]\nLeft=40\nTop=50\nWidth=640\nHeight=x\nShowStatusbar=0\n", false, false, false},
        {"[Main]\nLeft=40\nTop=50\nWidth=640\nHeight=480\nMaximized=1\nShowStatusbar=nonsense\n", true, true,
         true},
        {"", false, false, true},
    };
    // The geometry of a default-constructed form is what a window falls back to when the saved
    // bounds are rejected.
    const QRect designed = TWorkbookMainForm().geometry();
    for (const Case& c : cases) {
        writeSettings(c.ini);
        start({}, false);
        // A maximized window keeps the bounds as its normal (restored) rectangle.
        const QRect bounds = c.maximized ? window->normalGeometry() : window->geometry();
        EXPECT_EQ(bounds, c.bounds ? QRect(40, 50, 640, 480) : designed) << c.ini;
        EXPECT_EQ(window->windowState().testFlag(Qt::WindowMaximized), c.maximized) << c.ini;
        EXPECT_EQ(!window->statusBar()->isHidden(), c.statusBar) << c.ini;
        window.reset();
    }
}

TEST_F(MainWindow, RecentFilesStartWithTheIniFilesOnTop) {
    ASSERT_TRUE(QDir().mkpath(config.path() + QStringLiteral("/Mallowbrine")));
    // Twelve names in the recent-files file, from /r1 to /r12.
    QByteArray list;
    for (int i = 1; i <= 12; ++i)
        list += "/r" + QByteArray::number(i) + "\n";
    ASSERT_TRUE(mbtest::writeFile(recentFilesPath(), list));
    // The ini names come first, in numeric order with MRUFile4 missing. /r5 from the ini keeps its
    // ini place and is not repeated from the file.
    writeSettings("[MRUFiles]\nMRUFile1=/m1\nMRUFile2=/m2\nMRUFile3=/r5\nMRUFile5=/m5\n");
    start();
    EXPECT_EQ(recentFiles(), (QStringList{"/m1", "/m2", "/r5", "/m5", "/r1", "/r2", "/r3", "/r4", "/r6",
                                          "/r7", "/r8", "/r9", "/r10", "/r11", "/r12"}));
}

TEST_F(MainWindow, ACancelledExitLeavesEverythingAsItWas) {
    // The comment line checks that the settings file is left byte for byte as it was.
    const QByteArray settings("; mine\n[Main]\nWidth=1\n");
    writeSettings(settings);
    const QString a = write("a.qlavpas", "a");
    const QString b = write("b.qlavpas", "b");
    const QString c = write("c.qlavpas", "c");
    start({a, b, c});
    controlOf(EditorFactory()->GetEditorAt(1))->append(QStringLiteral("changed"));

    prompts->answers.push_back(Answer::Cancel);
    EXPECT_FALSE(exitEditor());
    // a and c are unchanged, so only b is asked about, and Cancel stops the exit there.
    ASSERT_EQ(prompts->questions.size(), 1u); // only the modified middle page asks
    EXPECT_TRUE(prompts->questions[0].text.contains(QStringLiteral("\"b.qlavpas\"")));
    settle();
    EXPECT_EQ(pageFiles(), (QStringList{a, b, c}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(mbtest::readFile(settingsPath()), settings);
    // A cancelled exit writes neither the settings file nor the recent-files file.
    EXPECT_FALSE(QFile::exists(recentFilesPath()));
    EXPECT_EQ(mbtest::readFile(b), QByteArray("b"));
}

TEST_F(MainWindow, ExitWritesTheSettingsWithTheFirstPageOnTop) {
    writeSettings("; mine\n[Main]\nWidth=1\n[Other]\nkept=yes\n[MRUFiles]\nMRUFile4=/stale\n");
    const QString a = write("a.qlavpas", "a");
    const QString b = write("b.qlavpas", "b");
    start({a, b});
    window->setGeometry(30, 40, 700, 500);
    window->actViewStatusbar->trigger();
    // Page 0 is changed; the No answer closes it without saving.
    controlOf(EditorFactory()->GetEditorAt(0))->append(QStringLiteral(" more"));
    prompts->answers.push_back(Answer::No);

    ASSERT_TRUE(exitEditor());
    EXPECT_EQ(prompts->questions.size(), 1u);
    EXPECT_EQ(mbtest::readFile(a), QByteArray("a")); // answered No
    settle();
    EXPECT_EQ(EditorFactory()->GetEditorCount(), 0);

    IniFile ini;
    ASSERT_TRUE(ini.load(settingsPath()));
    // The closed pages enter the recent list in page order, a first.
    EXPECT_EQ(ini.readString("MRUFiles", "MRUFile1"), a);
    EXPECT_EQ(ini.readString("MRUFiles", "MRUFile2"), b);
    // /stale was read from MRUFile4 at start and, after the two pages, now sits third.
    EXPECT_EQ(ini.readString("MRUFiles", "MRUFile3"), QStringLiteral("/stale")); // read at the start
    EXPECT_FALSE(ini.valueExists("MRUFiles", "MRUFile4"));                       // no fourth file now
    EXPECT_EQ(ini.readInteger("Main", "Left", -1), 30);
    EXPECT_EQ(ini.readInteger("Main", "Top", -1), 40);
    EXPECT_EQ(ini.readInteger("Main", "Width", -1), 700);
    EXPECT_EQ(ini.readInteger("Main", "Height", -1), 500);
    EXPECT_EQ(ini.readInteger("Main", "Maximized", -1), 0);
    EXPECT_EQ(ini.readInteger("Main", "ShowStatusbar", -1), 0);
    EXPECT_EQ(ini.readString("Other", "kept"), QStringLiteral("yes"));
    // The exit rewrites the values but keeps the leading comment line and the unknown section.
    EXPECT_TRUE(ini.text().startsWith(QStringLiteral("; mine\n")));
    EXPECT_EQ(QString::fromUtf8(mbtest::readFile(recentFilesPath())),
              a + QLatin1Char('\n') + b + "\n/stale\n");

    // The next start sees the same list.
    window.reset();
    start({}, false);
    EXPECT_EQ(recentFiles(), (QStringList{a, b, "/stale"}));
    EXPECT_TRUE(window->statusBar()->isHidden());
}

TEST_F(MainWindow, ACancelledWizardLeavesANewEmptyPage) {
    start();
    for (auto [kind, wizard] : {std::pair{dkImport, "TImpWizDlg"}, std::pair{dkTestCase, "TBuilderWiz"}}) {
        // Rejects the wizard dialog with this class name when it is shown, so each OpenEditorFile
        // sees a cancelled wizard.
        mbtest::whenShown(wizard, [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        window->OpenEditorFile(QString(), kind);
    }
    ASSERT_EQ(EditorFactory()->GetEditorCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto page = EditorFactory()->GetEditorAt(i);
        // Both pages keep their Untitled names, numbered in order of creation, and stay unmodified
        // with no file.
        EXPECT_EQ(window->pctrlMain->tabText(i), QStringLiteral("Untitled%1").arg(i + 1));
        EXPECT_TRUE(page->GetEditorFileName().isEmpty());
        EXPECT_FALSE(page->IsEditorModified());
    }
}

TEST_F(MainWindow, NewWithoutATemplateGivesAnEmptyPascalScriptPage) {
    start();
    mbtest::newEmptyScript(window->actFileNew);
    auto page = ActiveEditor();
    ASSERT_TRUE(page);
    EXPECT_EQ(window->pctrlMain->tabText(0), QStringLiteral("Untitled1"));
    EXPECT_FALSE(page->IsEditorModified());
    TEditorForm* form = dynamic_cast<TEditor*>(page.get())->form();
    ASSERT_TRUE(form->highlighter());
    EXPECT_EQ(form->highlighter()->kind, HighlighterKind::Pascal);
    ASSERT_TRUE(controlOf(page)->lexer());

    // Saved under a bare name, it becomes a script the runner takes.
    controlOf(page)->setText(QStringLiteral("begin end."));
    // The name given has no suffix; the save must add it.
    prompts->saveNames.push_back(scriptPath("job"));
    window->UpdateIdleState();
    CommandsDataModule()->actFileSave->trigger();
    ASSERT_EQ(prompts->saveDialogs.size(), 1u);
    // The save dialog is offered .qlavpas as its default suffix and its filter, so the bare name
    // becomes job.qlavpas.
    EXPECT_EQ(prompts->saveDialogs[0].defaultSuffix, QStringLiteral(".qlavpas"));
    EXPECT_TRUE(prompts->saveDialogs[0].filter.contains(QStringLiteral("*.qlavpas")));
    EXPECT_EQ(page->GetEditorFileName(), scriptPath("job.qlavpas"));
    EXPECT_EQ(mbtest::readFile(scriptPath("job.qlavpas")), QByteArray("begin end."));
}

TEST_F(MainWindow, RecentMenuEntriesOpenThroughTheDispatcher) {
    const QString x = write("x&y.qlavpas", "x");
    const QString y = write("y.qlavpas", "y");
    start();
    CommandsDataModule()->AddMRUEntry(y);
    // x is added last and is on top, so the menu lists x and then y.
    CommandsDataModule()->AddMRUEntry(x);
    auto entries = [this] {
        emit window->mnuRecent->aboutToShow();
        return window->mnuRecent->actions();
    };
    QList<QAction*> menu = entries();
    ASSERT_EQ(menu.size(), 2);
    // The ampersand is doubled in the caption, while data holds the real path that is opened.
    EXPECT_EQ(menu[0]->text(), scriptPath("x&&y.qlavpas")); // a "&" is shown, not a mnemonic
    EXPECT_EQ(menu[0]->data().toString(), x);
    // The second entry is y; opening it moves y off the recent list.
    menu[1]->trigger();
    EXPECT_EQ(pageFiles(), QStringList{y});
    EXPECT_EQ(recentFiles(), QStringList{x}); // an open file leaves the list

    // The entry of a file already open only brings its page forward.
    mbtest::newEmptyScript(window->actFileNew);
    CommandsDataModule()->AddMRUEntry(y);
    // y was added back on top. Its entry finds the open page, brings it forward, and takes y off
    // the list again.
    entries()[0]->trigger();
    EXPECT_EQ(pageFiles(), (QStringList{y, QString()}));
    EXPECT_EQ(window->pctrlMain->currentIndex(), 0);
    EXPECT_EQ(recentFiles(), QStringList{x});

    // Closing the page puts it back on top.
    EditorFactory()->GetEditorAt(0)->CloseEditor();
    // Closing y's page puts y back on top of x.
    EXPECT_EQ(recentFiles(), (QStringList{y, x}));
}

TEST_F(MainWindow, StatusBarShowsTheActivePage) {
    start();
    window->UpdateIdleState();
    // With no page the row, column and modified fields are empty or hidden.
    EXPECT_TRUE(window->stRow->text().isEmpty());
    EXPECT_TRUE(window->stCol->text().isEmpty());
    EXPECT_TRUE(window->stModified->isHidden());

    mbtest::newEmptyScript(window->actFileNew);
    auto page = ActiveEditor();
    ASSERT_TRUE(page);
    window->UpdateIdleState();
    EXPECT_EQ(window->stRow->text(), QStringLiteral("Row: 1"));
    EXPECT_EQ(window->stCol->text(), QStringLiteral("Col: 1"));
    EXPECT_TRUE(window->stModified->isHidden());

    controlOf(page)->setText(QStringLiteral("line one\nline two"));
    controlOf(page)->setCursorPosition(1, 4);
    window->UpdateIdleState();
    EXPECT_EQ(window->stRow->text(), QStringLiteral("Row: 2"));
    EXPECT_EQ(window->stCol->text(), QStringLiteral("Col: 5"));
    // setText changed the page, so the Modified field shows.
    EXPECT_FALSE(window->stModified->isHidden());
    EXPECT_EQ(window->stModified->text(), QStringLiteral("Modified"));

    // Without a window system that tells the lock keys, their fields stay empty.
    for (QLabel* lock : {window->stCaps, window->stNum, window->stScrl}) {
        EXPECT_TRUE(lock->text().isEmpty()) << lock->objectName().toStdString();
        EXPECT_FALSE(lock->isHidden()) << lock->objectName().toStdString();
    }
}

TEST_F(MainWindow, ActionsCarryTheirCaptionsAndShortcuts) {
    start();
    struct Case {
        const char* name;
        const char* caption;
        const char* shortcut;
        const char* hint;
    } cases[] = {
        {"actFileSave", "&Save", "Ctrl+S", "Save"},
        {"actFileSaveAs", "Save &As...", "", "Save as..."},
        {"actFileClose", "&Close", "Ctrl+F4", "Close"},
        {"actFilePrint", "&Print...", "", "Print"},
        {"actEditCut", "Cu&t", "Ctrl+X", "Cut"},
        {"actEditCopy", "&Copy", "Ctrl+C", "Copy"},
        {"actEditPaste", "&Paste", "Ctrl+V", "Paste"},
        {"actEditDelete", "De&lete", "", "Delete"},
        {"actEditUndo", "&Undo", "Ctrl+Z", "Undo"},
        {"actEditRedo", "&Redo", "Ctrl+Shift+Z", "Redo"},
        {"actEditSelectAll", "Select &All", "Ctrl+A", "Select All"},
        {"actSearchFind", "&Find...", "Ctrl+F", "Find"},
        {"actSearchFindNext", "Find &Next", "F3", "Find Next"},
        {"actSearchFindPrev", "Find &Previous", "Shift+F3", "Find Previous"},
        {"actSearchReplace", "&Replace...", "Ctrl+H", "Search & Replace"},
        {"actScriptRun", "Run", "", "Run Script"},
        {"actCompile", "Build", "", "Build Compiled Executable Script"},
        {"actFileNew", "&New", "Ctrl+N", "New Script"},
        {"actFileOpen", "&Open...", "Ctrl+O", "Open a Script"},
        {"actFileCloseAll", "Close All Fi&les", "Ctrl+Shift+F4", "Close all files"},
        {"actFileExit", "E&xit", "Alt+F4", "Exit"},
        {"actViewStatusbar", "&Status Bar", "", "Toggle status bar visibility"},
        {"actNewImport", "Import script...", "", ""},
        {"actNewTestCase", "Test-case Builder...", "", ""},
        {"actViewPM", "Profile Manager", "", "Profile Manager"},
        {"actHelpCtx", "Show Help", "", "Show help contents"},
    };
    for (const Case& c : cases) {
        // An action is looked up in the command module first, then in the window.
        auto* action = CommandsDataModule()->findChild<QAction*>(QString::fromUtf8(c.name));
        if (!action)
            action = window->findChild<QAction*>(QString::fromUtf8(c.name));
        ASSERT_TRUE(action) << c.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf8(c.shortcut))) << c.name;
        // An empty hint compares the tooltip with itself, so those actions' tooltips go unchecked.
        EXPECT_EQ(action->toolTip(), c.hint[0] ? QString::fromUtf8(c.hint) : action->toolTip()) << c.name;
    }
}

TEST_F(MainWindow, ActionsAskTheActivePage) {
    start();
    TCommandsDataModule* commands = CommandsDataModule();
    auto enabledActions = [&] {
        window->UpdateIdleState();
        QStringList names;
        for (QAction* a : commands->findChildren<QAction*>())
            if (a->isEnabled())
                names << a->objectName();
        names.sort();
        return names;
    };
    // With no page every command-module action is disabled after UpdateIdleState.
    EXPECT_TRUE(enabledActions().isEmpty()); // Run and Build too, once asked
    EXPECT_FALSE(window->actFileCloseAll->isEnabled());

    mbtest::newEmptyScript(window->actFileNew);
    // An empty new page enables only Select All, Close, Save and Save As.
    EXPECT_EQ(enabledActions(),
              (QStringList{"actEditSelectAll", "actFileClose", "actFileSave", "actFileSaveAs"}));
    EXPECT_TRUE(window->actFileCloseAll->isEnabled());

    controlOf(ActiveEditor())->insert(QStringLiteral("text"));
    controlOf(ActiveEditor())->selectAll();
    // Text with a selection enables editing, undo, search, Run and Build.
    EXPECT_EQ(enabledActions(),
              (QStringList{"actCompile", "actEditCopy", "actEditCut", "actEditDelete", "actEditSelectAll",
                           "actEditUndo", "actFileClose", "actFileSave", "actFileSaveAs", "actScriptRun",
                           "actSearchFind", "actSearchReplace"}));

    commands->actEditCut->trigger();
    EXPECT_TRUE(controlOf(ActiveEditor())->text().isEmpty());
    // After cutting all text Run is disabled again, and Paste is enabled by what Cut put on the
    // clipboard.
    EXPECT_FALSE(enabledActions().contains(QStringLiteral("actScriptRun")));
    EXPECT_TRUE(enabledActions().contains(QStringLiteral("actEditPaste")));
    commands->actEditUndo->trigger();
    EXPECT_EQ(controlOf(ActiveEditor())->text(), QStringLiteral("text"));
}

TEST_F(MainWindow, CloseAllAsksEveryModifiedPageNewestFirst) {
    start();
    for (int i = 0; i < 3; ++i) {
        mbtest::newEmptyScript(window->actFileNew);
        // Pages 0 and 2 are given text; page 1 stays unmodified and is not asked about.
        if (i != 1)
            controlOf(ActiveEditor())->setText(QStringLiteral("page %1").arg(i));
    }
    // No for Untitled3 closes it unsaved, Untitled2 closes without a question, and Cancel for
    // Untitled1 stops the closing.
    prompts->answers = {Answer::No, Answer::Cancel};
    window->UpdateIdleState();
    window->actFileCloseAll->trigger();
    settle();
    ASSERT_EQ(prompts->questions.size(), 2u);
    EXPECT_TRUE(prompts->questions[0].text.contains(QStringLiteral("\"Untitled3\"")));
    EXPECT_TRUE(prompts->questions[1].text.contains(QStringLiteral("\"Untitled1\"")));
    ASSERT_EQ(EditorFactory()->GetEditorCount(), 1); // the first page was kept by Cancel
    EXPECT_EQ(controlOf(EditorFactory()->GetEditorAt(0))->text(), QStringLiteral("page 0"));
}

TEST_F(MainWindow, TheTabsCloseButtonClosesThroughThePage) {
    const QString a = write("a.qlavpas", "a");
    start({a});
    emit window->pctrlMain->tabCloseRequested(0);
    settle();
    EXPECT_EQ(EditorFactory()->GetEditorCount(), 0);
    EXPECT_EQ(window->pctrlMain->count(), 0);
    // A page closed by its tab button puts its file on top of the recent list.
    EXPECT_EQ(recentFiles().value(0), a);
}

TEST_F(MainWindow, AboutShowsTheVersionAndHelpIsShipped) {
    start();
    // The version label is built from the four version parts, joined by dots.
    EXPECT_EQ(window->Ab->lblVerInfo->text(), QStringLiteral("Version %1.%2.%3.%4")
                                                  .arg(kVersionParts[0])
                                                  .arg(kVersionParts[1])
                                                  .arg(kVersionParts[2])
                                                  .arg(kVersionParts[3]));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Mallowbrine Editor"));

    const QString help = helpFilePath(QCoreApplication::applicationDirPath());
    ASSERT_FALSE(help.isEmpty());
    EXPECT_TRUE(mbtest::readFile(help).contains("Mallowbrine Editor"));
    // A folder without the help file gives an empty path.
    EXPECT_TRUE(helpFilePath(files.path()).isEmpty());
}

TEST_F(MainWindow, AFirstStartOpensAtTheDesignedSizeCentred) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // No settings at all and a zero width both fall back to the designed size.
    for (const char* ini : {"", "[Main]\nLeft=40\nTop=50\nWidth=0\nHeight=480\n"}) {
        writeSettings(ini);
        start();
        // The screen here may be smaller than the designed size; then the window fills it.
        EXPECT_EQ(window->width(), std::min(kDesignedWindowSize.width(), screen.width())) << ini;
        // The height must reach the designed height, or the screen height less 40 when the screen
        // is smaller.
        EXPECT_GE(window->height(), std::min(kDesignedWindowSize.height(), screen.height() - 40)) << ini;
        // Centred across the screen, within one pixel for odd sizes.
        EXPECT_LE(std::abs(window->geometry().center().x() - screen.center().x()), 1) << ini;
        EXPECT_TRUE(screen.contains(window->geometry())) << ini;
        window.reset();
    }
}

TEST_F(MainWindow, SavedGeometryOpensWholeOnAScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* ini;
        QSize size;
        Qt::Edges touches; // the screen edges the window ends up at
    } cases[] = {
        {"[Main]\nLeft=40\nTop=50\nWidth=640\nHeight=480\n", {640, 480}, {}},
        {"[Main]\nLeft=5000\nTop=-4000\nWidth=640\nHeight=480\n", {640, 480}, Qt::RightEdge},
        {"[Main]\nLeft=-300\nTop=60\nWidth=640\nHeight=480\n", {640, 480}, Qt::LeftEdge},
        {"[Main]\nLeft=0\nTop=90\nWidth=3000\nHeight=400\n", {screen.width(), 400},
         Qt::LeftEdge | Qt::RightEdge},
    };
    for (const Case& c : cases) {
        writeSettings(c.ini);
        start();
        const QRect at = window->geometry();
        EXPECT_EQ(at.size(), c.size) << c.ini;
        EXPECT_TRUE(screen.contains(at)) << c.ini;
        EXPECT_EQ(at.left() == screen.left(), c.touches.testFlag(Qt::LeftEdge)) << c.ini;
        EXPECT_EQ(at.right() == screen.right(), c.touches.testFlag(Qt::RightEdge)) << c.ini;
        if (!c.touches) {
            // When the saved bounds are on the screen the window is not moved at all.
            EXPECT_EQ(at.topLeft(), QPoint(40, 50)) << c.ini; // on the screen: where it was
        }
        window.reset();
    }
    // Taller than the screen: shrunk to it, the title bar kept on it too.
    writeSettings("[Main]\nLeft=0\nTop=0\nWidth=300\nHeight=5000\n");
    start();
    EXPECT_LT(window->height(), screen.height());
    // The 5000-pixel height shrinks to within 60 pixels of the screen height, so it stays below
    // it.
    EXPECT_GE(window->height(), screen.height() - 60);
    // The top stays below the screen's top, keeping the title bar reachable.
    EXPECT_GT(window->geometry().top(), screen.top());
}

TEST_F(MainWindow, TypingGoesToThePageThatIsCurrent) {
    const QString b = write("b.qlavpas", "begin end.");
    start();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Keys as the window system delivers them: to whatever has the focus.
    auto type = [this](const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window->windowHandle(), *c);
    };
    auto textOf = [](int index) { return controlOf(EditorFactory()->GetEditorAt(index))->text(); };

    mbtest::newEmptyScript(window->actFileNew);
    type("n");
    EXPECT_EQ(textOf(0), QStringLiteral("n"));
    EXPECT_TRUE(EditorFactory()->GetEditorAt(0)->IsEditorModified());

    prompts->openNames.push_back(b);
    window->actFileOpen->trigger();
    type("o");
    // The opened file's caret is at its start, so "o" lands before its text.
    EXPECT_EQ(textOf(1), QStringLiteral("obegin end."));

    QTabBar* tabs = window->pctrlMain->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_EQ(window->pctrlMain->currentIndex(), 0);
    type("t");
    EXPECT_EQ(textOf(0), QStringLiteral("nt"));

    // Closing the current page brings the other forward, ready for typing.
    prompts->answers.push_back(Answer::No);
    window->UpdateIdleState();
    CommandsDataModule()->actFileClose->trigger();
    settle();
    ASSERT_EQ(EditorFactory()->GetEditorCount(), 1);
    type("c");
    // The remaining page takes the focus, and "c" goes where its caret was, after the "o".
    EXPECT_EQ(textOf(0), QStringLiteral("ocbegin end.")); // where its caret was
}

TEST_F(MainWindow, ReadOnlyTextIsShownInThePanelAndOnItsTab) {
    const QString text = write("text.qlavpas", "begin end.");
    // The file holds a byte that is not valid UTF-8, and it opens read-only.
    const QString latin1 = write("latin1.qlavpas", "program caf\xE9;\n");
    start({text, latin1});
    window->pctrlMain->setCurrentIndex(1);
    window->UpdateIdleState();
    EXPECT_EQ(window->stKeyboard->text(), QStringLiteral("Read Only"));
    // The read-only page is marked on its tab and in the keyboard field; the other tab is not.
    EXPECT_EQ(window->pctrlMain->tabText(1), QStringLiteral("latin1.qlavpas (Read Only)"));
    EXPECT_EQ(window->pctrlMain->tabText(0), QStringLiteral("text.qlavpas"));

    window->pctrlMain->setCurrentIndex(0);
    window->UpdateIdleState();
    EXPECT_EQ(window->stKeyboard->text(), QStringLiteral("INS"));
    controlOf(ActiveEditor())->setOverwriteMode(true);
    window->UpdateIdleState();
    // The same field shows INS or OVR for the current page's insert mode.
    EXPECT_EQ(window->stKeyboard->text(), QStringLiteral("OVR"));

    // The read-only page loses its mark once it holds other text.
    const QString good = write("good.qlavpas", "begin end.");
    // Opening a readable file into the read-only page clears both marks.
    EditorFactory()->GetEditorAt(1)->OpenScriptFile(good);
    EXPECT_EQ(window->pctrlMain->tabText(1), QStringLiteral("good.qlavpas"));
}

TEST_F(MainWindow, ARecentNameWithALineBreakIsNotKept) {
    const QString a = scriptPath("a.qlavpas");
    const QString b = scriptPath("b.qlavpas");
    start();
    CommandsDataModule()->AddMRUEntry(a);
    CommandsDataModule()->AddMRUEntry(scriptPath("two\nlines.qlavpas"));
    CommandsDataModule()->AddMRUEntry(b);
    // The name with a line break is left off; b, added last, is on top.
    EXPECT_EQ(recentFiles(), (QStringList{b, a}));
    ASSERT_TRUE(exitEditor());

    IniFile ini;
    ASSERT_TRUE(ini.load(settingsPath()));
    // The ini written at exit holds only the two kept names.
    EXPECT_EQ(ini.sectionValues("MRUFiles"), (QStringList{"MRUFile1=" + b, "MRUFile2=" + a}));
}

TEST_F(MainWindow, EveryCommandIsInItsMenu) {
    start();
    mbtest::newEmptyScript(window->actFileNew);
    controlOf(ActiveEditor())->setText(QStringLiteral("begin end."));
    // A search text already in the search state enables Find Next and Find Previous.
    searchState().searchText = QStringLiteral("end");
    window->UpdateIdleState();
    TCommandsDataModule* commands = CommandsDataModule();
    for (QAction* action :
         {commands->actSearchFind, commands->actSearchFindNext, commands->actSearchFindPrev,
          commands->actSearchReplace, window->actViewPM, window->actNewImport, window->actNewTestCase}) {
        EXPECT_TRUE(action->isVisible()) << action->objectName().toStdString();
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    }
    QStringList menus;
    for (QAction* menu : window->menuBar()->actions())
        if (menu->isVisible())
            menus << menu->text();
    // The visible menu titles in menu-bar order; menus that are present but hidden are not
    // counted.
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Script", "&View", "&More", "&Help"}));
    EXPECT_TRUE(commands->actEditSelectAll->isEnabled());
}
