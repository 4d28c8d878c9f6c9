// Search and replace on a page, offscreen: the dialogs' values through the
// scripted prompter, the passes over the control's byte positions, the
// confirmation and the dialogs themselves.
#include "EditorTestSupport.h"

#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/core/ReplacePlacement.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"
#include "IDE/prompts/ProgressWindow.h"
#include "IDE/prompts/WidgetPrompter.h"
#include "IDE/search/SearchState.h"
#include "IDE/search/TConfirmReplaceDialog.h"
#include "IDE/search/TTextReplaceDialog.h"
#include "IDE/search/TextSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

using namespace mb;
using Beep = Prompter::Beep;
using Reply = Prompter::ReplaceAnswer;

namespace {

// The values the scripted dialog hands back; the defaults search forward from the top of the whole
// page ignoring case.
struct Options {
    QString search = {};
    QString replace = {};
    bool caseSensitive = false;
    bool wholeWords = false;
    bool fromCaret = false;
    bool selectionOnly = false;
    bool backwards = false;
};

// Each test gets a fresh commands module and a shown tab widget holding the pages; TearDown frees
// them in the reverse order of SetUp before the base fixture ends.
class Search : public mbtest::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        commands = std::make_unique<TCommandsDataModule>();
        tabs = std::make_unique<QTabWidget>();
        tabs->resize(700, 500);
        tabs->show();
    }
    void TearDown() override {
        tabs.reset();
        commands.reset();
        EditorFixture::TearDown();
    }

    // The factory's page is cast to TEditor and its text is set through its Scintilla control.
    std::shared_ptr<TEditor> pageWith(const QString& text) {
        auto page = std::dynamic_pointer_cast<TEditor>(EditorFactory()->CreateTabEditor(tabs.get()));
        page->form()->SynEditor->setText(text);
        return page;
    }
    static void closePage(const std::shared_ptr<TEditor>& page) {
        // Clearing the modified flag first means the close sees no unsaved changes.
        control(page).setModified(false);
        page->CloseEditor();
        settle();
    }
    static QsciScintilla& control(const std::shared_ptr<TEditor>& page) { return *page->form()->SynEditor; }
    // Positions are the control's byte offsets, with the start never after the end whichever side
    // the caret is on.
    static std::pair<long, long> selection(const std::shared_ptr<TEditor>& page) {
        return {control(page).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART),
                control(page).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)};
    }
    static QByteArray controlBytesOf(QsciScintilla& editor) {
        // SCI_GETTEXT is given the buffer length including the terminating NUL it writes, hence
        // the extra byte that is chopped off afterwards.
        QByteArray bytes(editor.length() + 1, '\0');
        editor.SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(bytes.size()),
                             bytes.data());
        bytes.chop(1);
        return bytes;
    }
    static long caret(const std::shared_ptr<TEditor>& page) {
        return control(page).SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    }
    static void select(const std::shared_ptr<TEditor>& page, long anchor, long caretAt) {
        // SCI_SETSEL takes the anchor and then the caret, so an anchor after the caret selects
        // backwards.
        control(page).SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchor),
                                    caretAt);
    }
    // The user fills the dialog so and presses OK.
    void answerDialog(const Options& o) {
        // Answers are queued and used by the next dialogs in order; returning true stands for OK,
        // and the first argument is ignored.
        prompts->searchAnswers.push_back([o](bool, SearchState& v) {
            v.searchText = o.search;
            v.replaceText = o.replace;
            v.caseSensitive = o.caseSensitive;
            v.wholeWords = o.wholeWords;
            v.fromCaret = o.fromCaret;
            v.selectionOnly = o.selectionOnly;
            v.backwards = o.backwards;
            return true;
        });
    }

    std::unique_ptr<TCommandsDataModule> commands;
    std::unique_ptr<QTabWidget> tabs;
};

} // namespace

TEST_F(Search, FindsByTheOptionsAndSelectsTheMatch) {
    //                          0123456789012345
    const QString text = "foo Foo xfoo foo";
    const struct {
        const char* what;
        Options options;
        std::pair<long, long> selectionBefore;
        std::pair<long, long> expected; // (-1, caret) when nothing is found
        long caretAfter;
    } cases[] = {
        {"from the top ignoring case", {.search = "FOO"}, {9, 9}, {0, 3}, 3},
        {"case-sensitive", {.search = "Foo", .caseSensitive = true}, {0, 0}, {4, 7}, 7},
        {"whole words from the caret",
         {.search = "foo", .wholeWords = true, .fromCaret = true},
         {5, 5},
         {13, 16},
         16},
        {"backwards from the caret",
         {.search = "foo", .fromCaret = true, .backwards = true},
         {12, 12},
         {9, 12},
         9},
        {"backwards from the end", {.search = "foo", .backwards = true}, {2, 2}, {13, 16}, 13},
        {"in the selection only", {.search = "foo", .selectionOnly = true}, {4, 12}, {4, 7}, 7},
        {"nothing in the selection",
         {.search = "foo", .caseSensitive = true, .selectionOnly = true},
         {4, 8},
         {-1, 8},
         8},
        {"nothing backwards collapses to the start",
         {.search = "bar", .backwards = true},
         {4, 8},
         {-1, 4},
         4},
    };
    for (const auto& c : cases) {
        auto page = pageWith(text);
        select(page, c.selectionBefore.first, c.selectionBefore.second);
        prompts->beeps.clear();
        answerDialog(c.options);
        page->StartFind();
        // A negative expected start marks the cases where nothing is found.
        if (c.expected.first >= 0) {
            EXPECT_EQ(selection(page), c.expected) << c.what;
            EXPECT_TRUE(prompts->beeps.empty()) << c.what;
        } else {
            EXPECT_EQ(selection(page), std::make_pair(c.expected.second, c.expected.second)) << c.what;
            EXPECT_EQ(prompts->beeps, std::vector<Beep>{Beep::Information}) << c.what;
        }
        EXPECT_EQ(caret(page), c.caretAfter) << c.what;
        closePage(page);
    }
}

TEST_F(Search, PositionsAreTheControlsBytes) {
    // The first line's "Ärger: foo" fails on the colon, so the match is on the second line. The
    // start is 21 bytes, not 18 characters, because ü, ß and Ä take two bytes each.
    auto page = pageWith("Grüße, Ärger: foo\nÄrger foo");
    answerDialog({.search = "ärger foo"});
    page->StartFind();
    EXPECT_EQ(control(page).selectedText(), "Ärger foo");
    EXPECT_EQ(selection(page).first, QString("Grüße, Ärger: foo\n").toUtf8().size());

    // Whole words hold also where ignoring case takes more than ASCII.
    auto words = pageWith("Ärgernis ärger");
    answerDialog({.search = "ÄRGER", .wholeWords = true});
    words->StartFind();
    // "Ärgernis" holds "Ärger" followed by a letter, so the whole-word match is "ärger" at bytes
    // 10..16.
    const long start = QString("Ärgernis ").toUtf8().size();
    EXPECT_EQ(selection(words), std::make_pair(start, start + long(QString("ärger").toUtf8().size())));
}

TEST_F(Search, FindNextGoesOnAndFindPreviousGoesBack) {
    auto page = pageWith("a x b x c x");
    answerDialog({.search = "x"});
    page->StartFind();
    EXPECT_EQ(selection(page), std::make_pair(2L, 3L));
    page->FindForward();
    EXPECT_EQ(selection(page), std::make_pair(6L, 7L));
    page->FindBackward();
    EXPECT_EQ(selection(page), std::make_pair(2L, 3L));
    EXPECT_TRUE(prompts->beeps.empty());

    // Another page whose dialog was never used starts at its top once, then
    // goes on from the caret instead of finding the first match for ever.
    auto other = pageWith("x and x");
    select(other, 7, 7);
    other->FindForward();
    EXPECT_EQ(selection(other), std::make_pair(0L, 1L));
    other->FindForward();
    EXPECT_EQ(selection(other), std::make_pair(6L, 7L));
    other->FindForward();
    EXPECT_EQ(prompts->beeps, std::vector<Beep>{Beep::Information});

    // Cancel changes nothing.
    prompts->searchAnswers.push_back([](bool, SearchState& v) {
        v.searchText = "changed";
        return false;
    });
    page->StartFind();
    EXPECT_EQ(searchState().searchText, "x");
}

TEST_F(Search, ReplaceAsksForEachOccurrenceAndIsOneUndoStep) {
    auto page = pageWith("foo Foo foo foo");
    answerDialog({.search = "foo", .replace = "bar", .caseSensitive = true});
    // Yes replaces the foo at 0 and Foo is skipped unasked by case. No keeps the foo at 8, and All
    // replaces the one at 12, so three questions are asked.
    prompts->replaceAnswers = {Reply::Yes, Reply::No, Reply::All};
    page->StartReplace();
    EXPECT_EQ(control(page).text(), "bar Foo foo bar");
    ASSERT_EQ(prompts->replaceQuestions.size(), 3u);
    const Prompter::ReplaceQuestion& q = prompts->replaceQuestions.front();
    EXPECT_EQ(q.searchText, "foo");
    // The question carries the editor form's rectangle in screen coordinates, the line's top and
    // bottom, and an x that grows with the match's column.
    EXPECT_EQ(q.editorRect, QRect(page->form()->mapToGlobal(QPoint(0, 0)), page->form()->size()));
    EXPECT_GT(q.y2, q.y1);
    EXPECT_LT(prompts->replaceQuestions[0].x, prompts->replaceQuestions[1].x);
    EXPECT_EQ(searchState().replaceText, "bar");

    // A single undo restores every replacement, so the whole pass is one undo step.
    control(page).undo();
    EXPECT_EQ(control(page).text(), "foo Foo foo foo");
}

TEST_F(Search, ReplacePassesEndAndKeepToTheirScope) {
    const struct {
        const char* what;
        QString text;
        Options options;
        std::pair<long, long> selectionBefore;
        std::deque<Reply> answers;
        QString expected;
        size_t questions;
        bool beeps;
    } cases[] = {
        {"the same text is skipped unasked",
         "foo foo",
         {.search = "foo", .replace = "foo"},
         {0, 0},
         {},
         "foo foo",
         0,
         false},
        {"goes on after the inserted text",
         "a a",
         {.search = "a", .replace = "aa"},
         {0, 0},
         {Reply::All},
         "aa aa",
         1,
         false},
        {"the selection follows the longer text",
         "foo foo foo",
         {.search = "foo", .replace = "foobar", .selectionOnly = true},
         {0, 7},
         {Reply::All},
         "foobar foobar foo",
         1,
         false},
        {"backwards",
         "foo x foo",
         {.search = "foo", .replace = "y", .backwards = true},
         {0, 0},
         {Reply::Yes, Reply::Yes},
         "y x y",
         2,
         false},
        {"cancel stops",
         "foo foo",
         {.search = "foo", .replace = "bar"},
         {0, 0},
         {Reply::Yes, Reply::Cancel},
         "bar foo",
         2,
         false},
        {"nothing found beeps", "foo", {.search = "bar", .replace = "baz"}, {0, 0}, {}, "foo", 0, true},
    };
    for (const auto& c : cases) {
        auto page = pageWith(c.text);
        select(page, c.selectionBefore.first, c.selectionBefore.second);
        prompts->beeps.clear();
        prompts->replaceQuestions.clear();
        prompts->replaceAnswers = c.answers;
        answerDialog(c.options);
        page->StartReplace();
        EXPECT_EQ(control(page).text(), c.expected) << c.what;
        EXPECT_EQ(prompts->replaceQuestions.size(), c.questions) << c.what;
        EXPECT_EQ(!prompts->beeps.empty(), c.beeps) << c.what;
        closePage(page);
    }
}

namespace {

// A large page: every line holds the search text in another surrounding, so
// that each option leaves out some of them.
QString largeScript(int lines) {
    // Each kind of line puts foo among other word characters, other cases or non-ASCII text; the
    // line number appended keeps every line different.
    static const char* const kinds[] = {"  foo := Foo + 1;", "  xfoo(foo_1, 'FOO');", "  Log('Grüße foo');",
                                        "  { no match here }", "  fooFOO foo"};
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QString::fromUtf8(kinds[i % 5]) + QString::number(i);
    return text.join(u'\n') + u'\n';
}

// What replacing every match of the options should give, worked out apart
// from the editor: a regular expression with the same rules.
QString expectedReplacement(const QString& text, qsizetype from, qsizetype to, const Options& o) {
    // The lookbehind and lookahead treat letters, digits and the underscore as word characters, as
    // the matcher's whole-word tests do. from and to are character indices, and only the text
    // between them changes.
    QString pattern = QRegularExpression::escape(o.search);
    if (o.wholeWords)
        pattern = QStringLiteral("(?<![\\p{L}\\p{N}_])") + pattern + QStringLiteral("(?![\\p{L}\\p{N}_])");
    QRegularExpression rx(pattern, o.caseSensitive ? QRegularExpression::NoPatternOption
                                                   : QRegularExpression::CaseInsensitiveOption);
    QString scope = text.mid(from, to - from);
    scope.replace(rx, o.replace);
    return text.left(from) + scope + text.mid(to);
}

} // namespace

TEST_F(Search, ReplaceAllOnALargePageIsOneChangeOfTheTextAndOneUndoStep) {
    const QString original = largeScript(20000);
    const QByteArray originalBytes = original.toUtf8();
    // The selection: from the start of line 5000 to the start of line 15000.
    auto lineStart = [&](int line) {
        qsizetype at = 0;
        for (int i = 1; i < line; ++i)
            at = original.indexOf(u'\n', at) + 1;
        return at;
    };
    const qsizetype selectFrom = lineStart(5000);
    const qsizetype selectTo = lineStart(15000);
    const struct {
        const char* what;
        Options options;
        bool selected;
    } cases[] = {
        {"ignoring case", {.search = "foo", .replace = "QQQ"}, false},
        {"case-sensitive", {.search = "FOO", .replace = "Ä", .caseSensitive = true}, false},
        {"whole words", {.search = "foo", .replace = "longer text", .wholeWords = true}, false},
        {"backwards", {.search = "foo", .replace = "", .backwards = true}, false},
        {"selected text only", {.search = "foo", .replace = "bar", .selectionOnly = true}, true},
        {"selected, whole words, backwards",
         {.search = "FOO", .replace = "ö", .wholeWords = true, .selectionOnly = true, .backwards = true},
         true},
    };
    auto page = pageWith(original);
    QsciScintilla& editor = control(page);
    int changes = 0;
    // Every insert or delete of text counts as one change, so a pass done as one deletion and one
    // insertion counts 2 whatever the number of matches.
    QObject::connect(&editor, &QsciScintillaBase::SCN_MODIFIED, &editor,
                     [&](int, int type, const char*, int, int, int, int, int, int, int) {
                         if (type &
                             (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT))
                             ++changes;
                     });
    for (const auto& c : cases) {
        // Emptying the undo buffer for each case lets the check after one undo prove that the pass
        // left exactly one undo step.
        editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        // The selection is given to the control in bytes, so the character indices are turned into
        // UTF-8 lengths of the text before them.
        const long byteFrom = static_cast<long>(original.left(selectFrom).toUtf8().size());
        const long byteTo = static_cast<long>(original.left(selectTo).toUtf8().size());
        c.selected ? select(page, byteFrom, byteTo) : select(page, 0, 0);
        const QString expected = c.selected ? expectedReplacement(original, selectFrom, selectTo, c.options)
                                            : expectedReplacement(original, 0, original.size(), c.options);
        // Each case must change something, or the later checks would pass without any replacing.
        ASSERT_NE(expected, original) << c.what;
        prompts->replaceAnswers = {Reply::All};
        prompts->replaceQuestions.clear();
        answerDialog(c.options);
        changes = 0;
        page->StartReplace();
        EXPECT_EQ(prompts->replaceQuestions.size(), 1u) << c.what;
        EXPECT_EQ(editor.text(), expected) << c.what;
        // One change of the text (what it held out, what it holds now), not one per match.
        EXPECT_EQ(changes, 2) << c.what;

        // One undo gives the page back byte for byte; redo does the work again.
        ASSERT_TRUE(editor.isUndoAvailable()) << c.what;
        editor.undo();
        EXPECT_EQ(controlBytesOf(editor), originalBytes) << c.what;
        EXPECT_FALSE(editor.isUndoAvailable()) << c.what;
        editor.redo();
        EXPECT_EQ(editor.text(), expected) << c.what;
        // The last undo gives the next case the original page again.
        editor.undo();
    }
    closePage(page);
}

TEST_F(Search, ReplaceAllAndFindLeaveTheCaretAtTheLastMatch) {
    auto page = pageWith("foo a foo b foo c");
    answerDialog({.search = "foo", .replace = "xx"});
    prompts->replaceAnswers = {Reply::All};
    page->StartReplace();
    EXPECT_EQ(control(page).text(), "xx a xx b xx c");
    // Forward, the caret ends at 12, the end of the last replacement; backwards, it ends at 0, the
    // start of the first "xx" in the text, which was replaced last.
    EXPECT_EQ(selection(page), std::make_pair(12L, 12L));

    control(page).setText("foo a foo b foo c");
    select(page, 17, 17);
    answerDialog({.search = "foo", .replace = "xx", .backwards = true});
    prompts->replaceAnswers = {Reply::Yes, Reply::All};
    page->StartReplace();
    EXPECT_EQ(control(page).text(), "xx a xx b xx c");
    EXPECT_EQ(selection(page), std::make_pair(0L, 0L));
    closePage(page);
}

TEST_F(Search, ACancelledReplaceAllKeepsWhatItDidAsOneUndoStep) {
    const QString original = largeScript(10000);
    auto page = pageWith(original);
    QsciScintilla& editor = control(page);
    editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    for (const bool backwards : {false, true}) {
        SearchState state;
        state.searchText = QStringLiteral("foo");
        state.replaceText = QStringLiteral("QQQ");
        state.caseSensitive = true;
        state.backwards = backwards;
        prompts->replaceAnswers = {Reply::All};
        prompts->progress.clear();
        // The scripted prompter cancels at the second progress step.
        prompts->cancelAfterSteps = 2;
        // Stretches of 32 KiB: the page takes several, and the second step cancels.
        runTextSearch(editor, *page->form(), state, true, backwards, false, 32 * 1024);
        prompts->cancelAfterSteps.reset();
        ASSERT_EQ(prompts->progress.size(), 1u);
        EXPECT_EQ(prompts->progress[0].text, "Replacing...");
        ASSERT_EQ(prompts->progress[0].steps.size(), 2u);
        EXPECT_LT(prompts->progress[0].steps[0], prompts->progress[0].steps[1]);
        EXPECT_LT(prompts->progress[0].steps[1], prompts->progress[0].total);

        // Some were replaced: those a walk in this direction meets first.
        const QString text = editor.text();
        EXPECT_GT(text.count("QQQ"), 0);
        EXPECT_GT(text.count("foo"), 0);
        // The replaced matches form one run in walk order: backwards every QQQ lies after the last
        // foo left, forwards before the first.
        if (backwards)
            EXPECT_GT(text.indexOf("QQQ"), text.lastIndexOf("foo"));
        else
            EXPECT_LT(text.lastIndexOf("QQQ"), text.indexOf("foo"));
        // Only case-sensitive "foo" became QQQ; turning every QQQ back must give the original, and
        // one undo must restore it and leave no undo step.
        EXPECT_EQ(QString(text).replace("QQQ", "foo"), original); // nothing else changed
        editor.undo();
        EXPECT_EQ(editor.text(), original);
        EXPECT_FALSE(editor.isUndoAvailable());
    }
    closePage(page);
}

TEST_F(Search, TheProgressWindowComesLateAndCancels) {
    // Quick work shows nothing.
    ProgressWindow quick(tabs.get(), "Replacing...", 100, 60000);
    // Quick work shows no window, and advance returns true while not cancelled.
    EXPECT_TRUE(quick.advance(50));
    EXPECT_EQ(quick.window(), nullptr);

    // Work past its time gets a window, modal to the page's window, with its title whole.
    ProgressWindow slow(tabs.get(), "Replacing...", 100, 0);
    EXPECT_TRUE(slow.advance(25));
    QProgressDialog* window = slow.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_EQ(window->labelText(), "Replacing...");
    EXPECT_EQ(window->value(), 250);
    QFont title = QApplication::font("QMdiSubWindowTitleBar");
    title.setBold(true);
    // The window must be wide enough for its title in the bold title-bar font plus six title-bar
    // heights.
    EXPECT_GE(window->width(), QFontMetrics(title).horizontalAdvance(window->windowTitle()) +
                                   6 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    EXPECT_TRUE(slow.advance(50));
    // Clicking the window's button cancels, and the next advance reports it by returning false.
    window->findChild<QPushButton*>()->click();
    EXPECT_FALSE(slow.advance(75));
}

TEST_F(Search, TheDialogsKeepTheirHistories) {
    TTextReplaceDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Replace text");
    EXPECT_EQ(dialog.findChild<QCheckBox*>("cbSearchCaseSensitive")->text(), "C&ase sensitivity");
    EXPECT_EQ(dialog.findChild<QCheckBox*>("cbSearchFromCursor")->text(), "Search from &caret");
    EXPECT_EQ(dialog.findChildren<QCheckBox*>().size(), 4); // no regular-expression box

    SearchState values;
    values.searchHistory = "one\r\ntwo\r\nthree";
    values.searchText = "TWO";
    values.replaceHistory = "r1";
    values.replaceText = "r2";
    values.backwards = true;
    values.wholeWords = true;
    dialog.setValues(values);
    EXPECT_EQ(dialog.SearchText(), "TWO");
    dialog.accept();
    SearchState chosen;
    dialog.takeValues(chosen);
    // Accepting puts the current text at the top of each history and drops "two", which matches
    // "TWO" ignoring case; the options set before come back and the others keep their defaults.
    EXPECT_EQ(chosen.searchHistory, "TWO\r\none\r\nthree");
    EXPECT_EQ(chosen.replaceHistory, "r2\r\nr1");
    EXPECT_TRUE(chosen.backwards);
    EXPECT_TRUE(chosen.wholeWords);
    EXPECT_FALSE(chosen.caseSensitive);

    TTextSearchDialog search;
    EXPECT_EQ(search.windowTitle(), "Search Text");
    EXPECT_EQ(search.findChild<QComboBox*>("cbReplaceText"), nullptr);
    QStringList many;
    for (int i = 1; i <= 10; ++i)
        many << QStringLiteral("t%1").arg(i);
    // Ten texts plus "new" leave ten entries with "new" first, so t10 drops off the end.
    search.setSearchTextHistory(many.join("\r\n"));
    search.setSearchText("new");
    search.accept();
    EXPECT_EQ(search.SearchTextHistory().split("\r\n").size(), 10);
    EXPECT_TRUE(search.SearchTextHistory().startsWith("new\r\nt1\r\n"));
    EXPECT_FALSE(search.SearchTextHistory().contains("t10"));
}

TEST_F(Search, TheWidgetPrompterRunsTheDialogAndTheConfirmation) {
    WidgetPrompter widgets;
    SearchState values;
    values.searchText = "old";
    // The zero-delay timer fires once the dialog's modal loop runs, so the lambda finds it as the
    // active modal widget, fills it and accepts it; an ASSERT there leaves only the lambda.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TTextSearchDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->findChild<QComboBox*>("cbSearchText")->setCurrentText("new");
        dialog->findChild<QCheckBox*>("cbSearchSelectedOnly")->setChecked(true);
        dialog->accept();
    });
    ASSERT_TRUE(widgets.askSearchText(tabs.get(), false, values));
    EXPECT_EQ(values.searchText, "new");
    EXPECT_EQ(values.searchHistory, "new");
    EXPECT_TRUE(values.selectionOnly);

    Prompter::ReplaceQuestion question;
    question.editorRect = QRect(0, 0, 900, 600);
    question.x = 100;
    // The line at 500 lies below two thirds of the 600-pixel editor (400), so the confirmation
    // goes above it: its bottom is under 500 and within 20 pixels of it, and its left edge is the
    // match's x.
    question.y1 = 500;
    question.y2 = 514;
    question.searchText = "foo";
    const std::pair<const char*, Reply> buttons[] = {{"btnReplace", Reply::Yes},
                                                     {"btnSkip", Reply::No},
                                                     {"btnReplaceAll", Reply::All},
                                                     {"btnCancel", Reply::Cancel}};
    // Each button's click must return the reply it stands for.
    for (const auto& [button, reply] : buttons) {
        QTimer::singleShot(0, [name = QString(button)] {
            auto* dialog = qobject_cast<TConfirmReplaceDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->lblConfirmation->text(), "Replace this occurence of \"foo\"?");
            // A match low in the editor has the whole window above its line.
            EXPECT_EQ(dialog->frameGeometry().left(), 100);
            EXPECT_LT(dialog->frameGeometry().bottom(), 500);
            EXPECT_GT(dialog->frameGeometry().bottom(), 500 - 20);
            dialog->findChild<QPushButton*>(name)->click();
        });
        EXPECT_EQ(widgets.askReplaceOccurrence(question), reply) << button;
    }
}
