// Completion on a page, offscreen: the keyword scanner thread, the member
// pop-up and the parameter hint, with fixture lists in the data folder.
#include "EditorTestSupport.h"

#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/completion/CompletionPopup.h"
#include "IDE/completion/PageCompletion.h"
#include "IDE/completion/ParameterHintPopup.h"
#include "IDE/completion/TScanKeywordThread.h"
#include "IDE/core/MetaDataLists.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <functional>

using namespace mb;

namespace {

// Each 5 ms wait runs the event loop, so queued signals from the scanner thread reach the page.
// After the timeout, 10 s by default, it returns false so that the caller's ASSERT fails instead
// of hanging.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

class Completion : public mbtest::EditorFixture {
protected:
    // Each test starts with no missing-list reports remembered and with the fixture lists written
    // into the data folder's MetaData folder. Pages are made inside tabs, which is sized 800 by
    // 600.
    void SetUp() override {
        EditorFixture::SetUp();
        forgetMissingListReports();
        writeLists(data.filePath("MetaData"));
        commands = std::make_unique<TCommandsDataModule>();
        tabs = std::make_unique<QTabWidget>();
        tabs->resize(800, 600);
    }
    // Tabs and commands are released in the reverse order of SetUp, and the reports are cleared
    // again so that later tests are not affected.
    void TearDown() override {
        tabs.reset();
        commands.reset();
        forgetMissingListReports();
        EditorFixture::TearDown();
    }

    // Line N of each .lul file is shown and line N of the matching .met file is inserted, so
    // "function Open: boolean" inserts "Open()". Line N of funcparams goes with line N of
    // funcnames, so FileCopy gets "Größe: integer; Ziel: string", which has non-ASCII letters.
    static void writeLists(const QString& folder) {
        const std::pair<const char*, const char*> files[] = {
            {"objnames.lul", "TFTPSClient\nTDirList\nTDirListItem\n"},
            {"TFTPSClient.lul", "procedure Upload(LocalPath, RemotePath: string)\nproperty ServerAddr: "
                                "string\nfunction Open: boolean\n"},
            {"TFTPSClient.met", "Upload\nServerAddr\nOpen()\n"},
            {"TDirList.lul", "property Count: integer\n"},
            {"TDirList.met", "Count\n"},
            {"TDirList.sublul", "property Name: string\n"},
            {"TDirList.submet", "Name\n"},
            {"funcnames.lul", "Upload\nFileCopy\n"},
            {"funcparams.lul", "LocalPath: string; RemotePath: string\nGröße: integer; Ziel: string\n"},
        };
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [name, text] : files)
            ASSERT_TRUE(mbtest::writeFile(folder + "/" + name, QByteArray(text)));
    }

    // Opens a page on a new file with the text; the caret at the end of the
    // line that holds "|" (which is taken out).
    TEditorForm* openScript(const QString& name, QString text) {
        const qsizetype bar = text.indexOf('|');
        const int caretLine = bar < 0 ? 0 : static_cast<int>(text.left(bar).count('\n'));
        text.remove('|');
        const QString path = scriptPath(name);
        EXPECT_TRUE(mbtest::writeFile(path, text.toUtf8()));
        pages.push_back(EditorFactory()->CreateTabEditor(tabs.get()));
        pages.back()->OpenScriptFile(path);
        // The cast expects the factory to have made a TEditor.
        TEditorForm* form = dynamic_cast<TEditor*>(pages.back().get())->form();
        QsciScintilla* control = form->SynEditor;
        // The caret goes to the end of the line, counted without its newline.
        control->setCursorPosition(caretLine, control->text(caretLine).remove('\n').size());
        return form;
    }

    // Shows the pages and gives the page's control the keyboard.
    static void focus(TEditorForm* form) {
        // Keys only reach the control once its window is active, and focus arrives through events,
        // hence the wait.
        form->window()->show();
        QApplication::setActiveWindow(form->window());
        form->SynEditor->setFocus();
        ASSERT_TRUE(waitUntil([&] { return form->SynEditor->hasFocus(); }));
    }

    // The scan has settled when the newest generation started is also the one that was applied.
    static bool scanned(const TEditorForm* form) {
        return form->scanner() && form->scanner()->appliedGeneration() == form->scanner()->generation();
    }
    static QString caretLineText(const TEditorForm* form) {
        int line = 0, index = 0;
        form->SynEditor->getCursorPosition(&line, &index);
        return form->SynEditor->text(line).remove('\n');
    }
    // Shift turns Ctrl+Space into the parameter-hint command, as the hint tests use it.
    static void ctrlSpace(TEditorForm* form, bool shift = false) {
        QTest::keyClick(form->SynEditor, Qt::Key_Space,
                        shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    }

    std::unique_ptr<TCommandsDataModule> commands;
    std::unique_ptr<QTabWidget> tabs;
    std::vector<std::shared_ptr<IEditor>> pages;
};

} // namespace

// The pop-up appears on typing the dot alone, with no Ctrl+Space. The filter "o" leaves only Open
// even though Upload also contains an o, and Enter inserts the .met line "Open()".
TEST_F(Completion, TypingADotShowsTheMembersAndEnterInsertsTheMetLine) {
    TEditorForm* page = openScript("job.qlavpas", "var Cli: TFTPSClient;\nbegin\n  |\nend.");
    ASSERT_TRUE(waitUntil([&] { return scanned(page); }));
    EXPECT_EQ(page->completion()->AssocList(), (KeywordPairs{{"CLI", "TFTPSClient"}}));
    focus(page);

    QTest::keyClicks(page->SynEditor, "Cli.");
    CompletionPopup* popup = page->completion()->scpDemo();
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    EXPECT_EQ(popup->title(), "Cli (instance of TFTPSClient)");
    EXPECT_EQ(popup->visibleItems(), (QStringList{"procedure Upload(LocalPath, RemotePath: string)",
                                                  "property ServerAddr: string", "function Open: boolean"}));
    // At least its least width, and wide enough for the widest item.
    EXPECT_GE(popup->width(), 262);
    EXPECT_GT(popup->width(),
              popup->fontMetrics().horizontalAdvance("procedure Upload(LocalPath, RemotePath: string)"));

    // The typed part filters, and the pop-up shrinks to what is left; Down
    // moves; Enter puts in the item's own text.
    const int threeRows = popup->height();
    QTest::keyClicks(page->SynEditor, "o");
    EXPECT_EQ(popup->visibleItems(), QStringList{"function Open: boolean"});
    EXPECT_LT(popup->height(), threeRows);
    QTest::keyClick(page->SynEditor, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(caretLineText(page), "  Cli.Open()");
}

// Each case resets the text to the first two lines; each text(i) keeps its newline. It waits for
// the rescan the reset starts, then puts the caret at the start of the third line. "(", Tab and a
// space each complete the selected item, and "(" and the space are kept after it. "tftpsclient.se"
// finds ServerAddr without regard to case. "DL.Items." offers Name from the second-level lists.
// "Cli.Zz" matches no item, so nothing shows.
TEST_F(Completion, CtrlSpaceDecidesByTheWordBeforeTheLastDot) {
    TEditorForm* page = openScript("job.qlavpas", "var Cli: TFTPSClient;\n  DL := TDirList.Create;\n|");
    ASSERT_TRUE(waitUntil([&] { return scanned(page); }));
    CompletionPopup* popup = page->completion()->scpDemo();
    const struct {
        const char* typed;
        const char* key;   // what completes, or "Escape"
        const char* title; // nullptr: nothing shows
        const char* line;  // the line afterwards
    } cases[] = {
        {"Cli.Up", "(", "Cli (instance of TFTPSClient)", "Cli.Upload("},
        {"tftpsclient.se", "Tab", "tftpsclient (instance of )", "tftpsclient.ServerAddr"},
        {"DL.Items.", " ", "DL (instance of TDirList)", "DL.Items.Name "},
        {"Cli.", "Escape", "Cli (instance of TFTPSClient)", "Cli."},
        {"Nobody.", nullptr, nullptr, "Nobody."},
        {"Cli.Zz", nullptr, nullptr, "Cli.Zz"},
    };
    for (const auto& c : cases) {
        page->SynEditor->setText(page->SynEditor->text(0) + page->SynEditor->text(1));
        ASSERT_TRUE(waitUntil([&] { return scanned(page); }));
        page->SynEditor->setCursorPosition(2, 0);
        QTest::keyClicks(page->SynEditor, c.typed);
        ctrlSpace(page);
        ASSERT_EQ(popup->isVisible(), c.title != nullptr) << c.typed;
        if (c.title) {
            EXPECT_EQ(popup->title(), c.title) << c.typed;
            if (QByteArray(c.key) == "Escape")
                QTest::keyClick(page->SynEditor, Qt::Key_Escape);
            else if (QByteArray(c.key) == "Tab")
                QTest::keyClick(page->SynEditor, Qt::Key_Tab);
            else
                QTest::keyClicks(page->SynEditor, c.key);
            EXPECT_FALSE(popup->isVisible()) << c.typed;
        }
        EXPECT_EQ(caretLineText(page), c.line) << c.typed;
    }
    // The caret in the first column never shows it.
    page->SynEditor->setCursorPosition(0, 0);
    ctrlSpace(page);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(Completion, TheHintMarksTheCurrentParameterAndFollowsTheTyping) {
    TEditorForm* page = openScript("job.qlavpas", "begin\n  FileCopy|\nend.");
    focus(page);
    PageCompletion* completion = page->completion();
    QTest::keyClicks(page->SynEditor, "(");
    ASSERT_TRUE(waitUntil([&] { return completion->isHintShown(); }));
    const QString hint = "Größe: integer; Ziel: string";
    EXPECT_EQ(completion->hintText(), hint);
    EXPECT_EQ(completion->hintHighlight(), std::make_pair(0, 14));

    QTest::keyClicks(page->SynEditor, "Upload(a, b), ");
    EXPECT_TRUE(completion->isHintShown());
    EXPECT_EQ(completion->hintText(), hint);
    EXPECT_EQ(completion->hintHighlight(), std::make_pair(16, static_cast<int>(hint.size())));

    QTest::keyClicks(page->SynEditor, "2)");
    EXPECT_FALSE(completion->isHintShown());

    // Ctrl+Shift+Space shows it at once, for the call the caret stands in;
    // Escape takes it away.
    QTest::keyClick(page->SynEditor, Qt::Key_Left);
    ctrlSpace(page, true);
    EXPECT_TRUE(completion->isHintShown());
    EXPECT_EQ(completion->hintText(), hint);
    QTest::keyClick(page->SynEditor, Qt::Key_Escape);
    EXPECT_FALSE(completion->isHintShown());
    EXPECT_EQ(caretLineText(page), "  FileCopy(Upload(a, b), 2)");
}

TEST_F(Completion, PopUpAndHintAreSizedToTheirTextAndStayOnTheScreen) {
    // A member whose declaration is much wider than the pop-up's least
    // width, and functions with a short and a very long parameter list.
    const QString longMember = "procedure AddPK(FileName: string; Password: string; KeyComment: string)";
    // That is 40 parameters of 17 characters with 39 "; " separators: 758 characters.
    const QString longParameters = QStringList(40, "LocalPath: string").join("; ");
    // These files overwrite the fixture's lists before the page is opened.
    const std::pair<QString, QByteArray> files[] = {
        {"objnames.lul", "TSFTPClient\n"},
        {"TSFTPClient.lul", "property Port: integer\n" + longMember.toUtf8() + "\n"},
        {"TSFTPClient.met", "Port\nAddPK\n"},
        {"funcnames.lul", "Short\nLongCall\n"},
        {"funcparams.lul", "A: integer\n" + longParameters.toUtf8() + "\n"},
    };
    for (const auto& [name, text] : files)
        ASSERT_TRUE(mbtest::writeFile(data.filePath("MetaData/" + name), text));
    // The call far right on its line, near the screen's edge.
    const QString indent(60, u' ');
    TEditorForm* page = openScript("job.qlavpas", "var Cli: TSFTPClient;\n" + indent + "Cli.|\n");
    ASSERT_TRUE(waitUntil([&] { return scanned(page); }));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The editor takes three quarters of the screen in each direction, leaving room on screen
    // outside it.
    tabs->setGeometry(screen.adjusted(0, 0, -screen.width() / 4, -screen.height() / 4));
    focus(page);

    ctrlSpace(page);
    CompletionPopup* popup = page->completion()->scpDemo();
    ASSERT_TRUE(popup->isVisible());
    const int needed = popup->fontMetrics().horizontalAdvance(longMember);
    EXPECT_GT(popup->width(), needed);
    EXPECT_LT(popup->width(), needed + 100);
    // Narrower than the editor, it stays within it.
    const QRect editor(page->SynEditor->mapToGlobal(QPoint(0, 0)), page->SynEditor->size());
    EXPECT_TRUE(editor.contains(popup->frameGeometry()))
        << popup->frameGeometry().x() << "," << popup->width();
    QTest::keyClick(page->SynEditor, Qt::Key_Escape);

    ParameterHintPopup* hint = page->completion()->scpParams();
    QTest::keyClicks(page->SynEditor, "Port := Short(");
    ctrlSpace(page, true);
    ASSERT_TRUE(page->completion()->isHintShown());
    const int shortWidth = hint->width();
    // 262 is the member pop-up's least width. The hint has no such minimum and shrinks to fit "A:
    // integer".
    EXPECT_LT(shortWidth, 262); // as narrow as "A: integer"
    EXPECT_TRUE(editor.contains(hint->frameGeometry()));

    // A list wider than the room right of the call moves left; one wider than the screen wraps.
    QTest::keyClicks(page->SynEditor, "LongCall(");
    ctrlSpace(page, true);
    ASSERT_TRUE(page->completion()->isHintShown());
    EXPECT_EQ(page->completion()->hintText(), longParameters);
    EXPECT_TRUE(screen.contains(hint->frameGeometry()))
        << hint->frameGeometry().x() << "," << hint->frameGeometry().width() << " on " << screen.width();
    EXPECT_GT(hint->height(), 2 * hint->fontMetrics().height());
}

// A .txt page gets no lexer. It still gets a scanner, but that scanner is already finished, so the
// declaration typed later is never paired.
TEST_F(Completion, APageWithoutHighlighterHasAScannerThatEndsAtOnce) {
    TEditorForm* page = openScript("notes.txt", "var Cli: TFTPSClient;\n|");
    EXPECT_EQ(page->SynEditor->lexer(), nullptr);
    ASSERT_TRUE(page->scanner());
    EXPECT_FALSE(page->scanner()->isRunning());
    QTest::keyClicks(page->SynEditor, "var D: TDirList;");
    settle();
    EXPECT_TRUE(page->completion()->AssocList().isEmpty());
}

// The file extension picks the language. In each text the Old declaration sits in that language's
// comment or string, so only CLI must be found.
TEST_F(Completion, EachLanguageIsScannedWithItsOwnRules) {
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"a.qlavpas", "var Cli: TFTPSClient; // Old: TDirList\n"},
        {"a.qlavcpp", "TFTPSClient Cli = new TFTPSClient; /* Old = new TDirList */\n"},
        {"a.qlavjs", "var Cli = new TFTPSClient; s = 'Old = new TDirList';\n"},
        {"a.qlavbas", "Dim Cli As TFTPSClient ' Old As TDirList\n"},
    };
    for (const auto& c : cases) {
        TEditorForm* page = openScript(c.file, c.text);
        ASSERT_TRUE(waitUntil([&] { return scanned(page); })) << c.file;
        EXPECT_EQ(page->completion()->AssocList(), (KeywordPairs{{"CLI", "TFTPSClient"}})) << c.file;
    }
}

// The 20000 lines make each scan slow enough for the edits below to outrun it. The handler records
// any delivery whose applied generation is not the newest.
TEST_F(Completion, AStaleRoundNeverWins) {
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += "  x := y + z;\n";
    TEditorForm* page = openScript("big.qlavpas", text + "|");
    TScanKeywordThread* scanner = page->scanner();
    bool staleDelivered = false;
    QObject::connect(scanner, &TScanKeywordThread::scanned, page,
                     [&] { staleDelivered |= scanner->appliedGeneration() != scanner->generation(); });

    // Edits that come faster than the scans: only the last text's pairs arrive.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClicks(page->SynEditor, QStringLiteral("var V%1: TDirList;").arg(i));
        QCoreApplication::processEvents();
        page->SynEditor->setText(text);
        page->SynEditor->setCursorPosition(20000, 0);
    }
    QTest::keyClicks(page->SynEditor, "var Last: TDirList;");
    ASSERT_TRUE(waitUntil([&] { return scanned(page); }));
    EXPECT_EQ(page->completion()->AssocList(), (KeywordPairs{{"LAST", "TDirList"}}));
    EXPECT_FALSE(staleDelivered);

    // A round of an older generation arriving late is dropped; the current one is taken.
    const quint64 current = scanner->generation();
    // The rounds are emitted by hand. A generation one below the current one must be dropped, and
    // the current one must be taken.
    emit scanner->roundFinished(current - 1, KeywordPairs{{"OLD", "TDirList"}});
    settle();
    EXPECT_FALSE(page->completion()->AssocList().contains("OLD"));
    emit scanner->roundFinished(current, KeywordPairs{{"NEW", "TDirList"}});
    settle();
    EXPECT_TRUE(page->completion()->AssocList().contains("NEW"));
}

// The 200000 lines keep the scan running while the page restarts its scanner and closes. After
// three rounds, the factory must have no editors left.
TEST_F(Completion, APageClosedMidScanStopsItsScanner) {
    QString text;
    for (int i = 0; i < 200000; ++i)
        text += "  Cli := TFTPSClient.Create; // line\n";
    for (int round = 0; round < 3; ++round) {
        TEditorForm* page = openScript(QStringLiteral("big%1.qlavpas").arg(round), text);
        QCoreApplication::processEvents(); // the copy goes to the worker, which starts scanning
        ASSERT_TRUE(page->scanner()->isRunning());
        // Restarting replaces the scanner; closing stops the last one.
        page->RestartScanner(QString());
        QCoreApplication::processEvents();
        pages.back()->CloseEditor();
        settle();
    }
    EXPECT_EQ(EditorFactory()->GetEditorCount(), 0);
}

// With funcparams.lul removed, two pages open, but the missing file must give only one error, and
// that error names its path. The function names still load, so Upload keeps index 0.
TEST_F(Completion, AMissingListIsReportedOncePerRun) {
    QFile::remove(data.filePath("MetaData/funcparams.lul"));
    openScript("a.qlavpas", "");
    openScript("b.qlavpas", "");
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains(data.filePath("MetaData/funcparams.lul")))
        << prompts->errors.first().toStdString();
    // The page works without the hint's parameters.
    EXPECT_EQ(
        dynamic_cast<TEditor*>(pages.back().get())->form()->completion()->lists().functionIndex("upload"), 0);
}
