// Lines too long to lay out at typing speed, offscreen: shown cut (their start,
// their end and the stretch around the caret take room, the rest none) while
// every character stays in the page for saving, copying, searching and
// replacing; and the caret's column in the status bar on such lines.
#include "EditorTestSupport.h"

#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/editor/ControlBytes.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/LongLines.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"
#include "IDE/search/SearchState.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTabWidget>
#include <QTest>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>
#include <functional>

using namespace mb;
using Sci = QsciScintillaBase;

namespace {

// Fixture for the long-line tests. Each test gets its own command module and a visible 900 by 500
// tab widget that pages open in, so checks against the viewport width see the same size on every
// run.
class LongLine : public mbtest::EditorFixture {
protected:
    // The base fixture comes up first, then the command module, then the tab widget. TearDown
    // takes them down in the reverse order.
    void SetUp() override {
        EditorFixture::SetUp();
        commands = std::make_unique<TCommandsDataModule>();
        tabs = std::make_unique<QTabWidget>();
        tabs->resize(900, 500);
        tabs->show();
    }
    void TearDown() override {
        tabs.reset();
        commands.reset();
        EditorFixture::TearDown();
    }

    // Writes the bytes under the test's script folder, opens them in a new tab page made by the
    // editor factory, then paints until still. Every check after it therefore sees the text laid
    // out and coloured. A failed write is only an EXPECT, so the page still opens and later checks
    // report the missing bytes.
    std::shared_ptr<IEditor> open(const QString& name, const QByteArray& bytes) {
        const QString path = scriptPath(name);
        EXPECT_TRUE(mbtest::writeFile(path, bytes));
        auto page = EditorFactory()->CreateTabEditor(tabs.get());
        page->OpenScriptFile(path);
        shown(control(page));
        return page;
    }
    // Relies on every page the factory makes being a TEditor; the form holds the Scintilla control
    // that all checks talk to.
    static TEditorForm* form(const std::shared_ptr<IEditor>& page) {
        return dynamic_cast<TEditor*>(page.get())->form();
    }
    static QsciScintilla* control(const std::shared_ptr<IEditor>& page) { return form(page)->SynEditor; }
    // Thin wrapper over SendScintilla, with both message arguments defaulting to zero for messages
    // that take none.
    static long send(QsciScintilla* c, unsigned int message, unsigned long w = 0, long l = 0) {
        return c->SendScintilla(message, w, l);
    }
    // Paints the page until it holds still: a stretch coming into view takes
    // its colours from the lexer in the paint after.
    static void shown(QsciScintilla* c) {
        // repaint() paints at once, and processEvents() then runs whatever that paint posted. Four
        // rounds give a stretch that came into view its paint, its restyling and the paint after.
        for (int i = 0; i < 4; ++i) {
            c->viewport()->repaint();
            QCoreApplication::processEvents();
        }
    }
    // SCI_GOTOPOS moves the caret and scrolls it into view. The paints after it lay out the
    // stretch around the new caret before any check looks at it.
    static void goTo(QsciScintilla* c, long position) {
        send(c, Sci::SCI_GOTOPOS, static_cast<unsigned long>(position));
        shown(c);
    }
    static long lineStart(QsciScintilla* c, int line) {
        return send(c, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    }
    // Ends before the line break, so lineEnd minus lineStart is the line's length in bytes, for
    // example 30003 for "// " plus 30000 letters.
    static long lineEnd(QsciScintilla* c, int line) {
        return send(c, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    }
    // Room the text from one position to another on their line takes on screen.
    static long room(QsciScintilla* c, long from, long to) {
        // Both x coordinates are in pixels on the same line. For example, ten shown letters eight
        // pixels wide give 80, while a cut stretch between the two positions adds almost nothing.
        return send(c, Sci::SCI_POINTXFROMPOSITION, 0, to) - send(c, Sci::SCI_POINTXFROMPOSITION, 0, from);
    }
    // Whether the character at (or around) the position takes room.
    static bool shows(QsciScintilla* c, long position) {
        // Steps to the start of the next character and back one character. A position inside a
        // multi-byte character, such as the middle of an emoji, is then measured as that whole
        // character.
        const long after = send(c, Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
        return room(c, send(c, Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(after)), after) > 0;
    }
    static long letterWidth(QsciScintilla* c) {
        // The pixel width of one "x". The tests multiply it by a byte count to get the room a line
        // would take if it were shown whole.
        return send(c, Sci::SCI_TEXTWIDTH, 0, reinterpret_cast<long>("x"));
    }
    static long styleAt(QsciScintilla* c, long position) {
        // Keeps only the low eight bits of the style value, which are compared with lexer style
        // numbers such as CommentLine.
        return send(c, Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(position)) & 0xFF;
    }
    // Reads the document as raw bytes through controlBytes. The comparisons then hold byte for
    // byte against what was written to disk, multi-byte characters included.
    static QByteArray bytes(QsciScintilla* c) { return controlBytes(*c, 0, send(c, Sci::SCI_GETLENGTH)); }

    std::unique_ptr<TCommandsDataModule> commands;
    std::unique_ptr<QTabWidget> tabs;
};

// Appends whole pieces until the result reaches the byte count. It can overshoot by less than one
// piece but never splits a multi-byte character. For example, the 7-byte CJK piece with 300000
// bytes takes 42858 pieces, 300006 bytes. A count of zero or less gives an empty array.
QByteArray repeated(const QByteArray& piece, int bytes) {
    QByteArray line;
    while (line.size() < bytes)
        line += piece;
    return line;
}

} // namespace

TEST_F(LongLine, EveryKindOfLongLineIsShownCutAndKeptWhole) {
    QByteArray base64;
    // Grows until it holds at least 300000 bytes, so the string literal is as long as the other
    // cases' lines.
    for (int i = 0; base64.size() < 300000; ++i)
        base64 += QByteArray::number(i * 2654435761u, 36).toBase64();
    const struct {
        const char* what;
        QByteArray line;
    } cases[] = {
        {"comment", "// " + QByteArray(300000, 'x')},
        {"string literal", "  Key := '" + base64 + "';"},
        {"code coloured token by token", repeated("a := b + 12; if c then d('e'); ", 300000)},
        {"tabs", repeated("\tx", 300000)},
        {"wide characters", repeated("\xE6\xBC\xA2\xE5\xAD\x97 ", 300000)}, // CJK
        {"emoji", repeated("\xF0\x9F\x98\x80", 300000)},
    };
    // Each case opens the same file name afresh, checks it is cut, types at its end and saves it,
    // then closes the page before the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = "begin\n" + c.line + "\nend.\n";
        auto page = open(QStringLiteral("long.qlavpas"), file);
        QsciScintilla* text = control(page);
        // Proves that loading dropped no byte, even though most of the line takes no room on
        // screen.
        EXPECT_EQ(bytes(text), file);
        const long start = lineStart(text, 1);
        const long end = lineEnd(text, 1);
        // Shown whole, the line would take the room of at least one letter a character.
        EXPECT_LT(room(text, start, end), (end - start) / 10 * letterWidth(text));
        EXPECT_TRUE(shows(text, start));
        // The line's start takes room while its middle does not; the caret is still at the top of
        // the file.
        EXPECT_FALSE(shows(text, start + (end - start) / 2));

        // The caret at the line's end brings the end stretch into view, with its last character
        // shown.
        goTo(text, end);
        EXPECT_TRUE(shows(text, send(text, Sci::SCI_POSITIONBEFORE, end)));
        QTest::keyClicks(text, QStringLiteral("abcde"));
        shown(text);
        // The five typed letters occupy end to end+4, so end+4 is the last one typed, and it must
        // show inside the viewport.
        EXPECT_TRUE(shows(text, end + 4));
        const long x = send(text, Sci::SCI_POINTXFROMPOSITION, 0, end + 5);
        EXPECT_GE(x, 0);
        EXPECT_LE(x, text->viewport()->width());
        // After typing, the whole line, with the five letters, still fits the same bound, so
        // typing did not lay it out whole.
        EXPECT_LT(room(text, start, end + 5), (end - start) / 10 * letterWidth(text));

        // Saving writes every character.
        dynamic_cast<IFileCommands*>(page.get())->SaveFile();
        // The typed letters come right after the original line, before its line break, because the
        // caret sat at the line's end.
        EXPECT_EQ(mbtest::readFile(scriptPath("long.qlavpas")), "begin\n" + c.line + "abcde\nend.\n");
        page->CloseEditor();
        // The page is closed and settled before the next case writes and reopens the same file
        // name.
        settle();
    }
}

TEST_F(LongLine, SearchCopyAndReplaceSeeTheWholeLine) {
    // "needle" starts 200003 bytes into the line, deep in the part that is cut while the caret is
    // elsewhere.
    const QByteArray line = "// " + QByteArray(200000, 'x') + "needle" + QByteArray(200000, 'y');
    auto page = open(QStringLiteral("find.qlavpas"), "begin\n" + line + "\nend.\n");
    QsciScintilla* text = control(page);
    const long needle = lineStart(text, 1) + line.indexOf("needle");
    EXPECT_FALSE(shows(text, needle));

    // The hit comes into view, where the caret is.
    prompts->searchAnswers.push_back([](bool, SearchState& values) {
        values.searchText = QStringLiteral("needle");
        values.fromCaret = false;
        return true;
    });
    dynamic_cast<ISearchCommands*>(page.get())->StartFind();
    shown(text);
    // The selection starts exactly at the hit, so the search ran over the bytes of the cut middle.
    ASSERT_EQ(send(text, Sci::SCI_GETSELECTIONSTART), needle);
    // All six bytes of the hit must take room, not only its first.
    for (long p = needle; p < needle + 6; ++p)
        EXPECT_TRUE(shows(text, p)) << p;
    const long x = send(text, Sci::SCI_POINTXFROMPOSITION, 0, needle);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, text->viewport()->width());

    dynamic_cast<IEditCommands*>(page.get())->SelectAllText();
    dynamic_cast<IEditCommands*>(page.get())->CopyText();
    // Select all and copy put every byte on the clipboard, the cut middle included.
    EXPECT_EQ(QApplication::clipboard()->text().toUtf8(), "begin\n" + line + "\nend.\n");

    // Each of the 200000 y's becomes two z's. The All answer replaces every hit without asking
    // again.
    prompts->searchAnswers.push_back([](bool, SearchState& values) {
        values.searchText = QStringLiteral("y");
        values.replaceText = QStringLiteral("zz");
        values.fromCaret = false;
        return true;
    });
    prompts->replaceAnswers.push_back(Prompter::ReplaceAnswer::All);
    dynamic_cast<ISearchCommands*>(page.get())->StartReplace();
    shown(text);
    EXPECT_EQ(text->text(1).toUtf8(),
              "// " + QByteArray(200000, 'x') + "needle" + QByteArray(400000, 'z') + "\n");
    const long start = lineStart(text, 1);
    // The line, now 600009 bytes, still takes less than 40000 letter widths, so it stays cut after
    // a replace over its whole length.
    EXPECT_LT(room(text, start, lineEnd(text, 1)), 400000 / 10 * letterWidth(text));
}

TEST_F(LongLine, TheStretchAroundTheCaretFollowsItInTheLexersColours) {
    const QByteArray line = "// " + QByteArray(100000, 'x');
    auto page = open(QStringLiteral("move.qlavpas"), "begin\n" + line + "\nend.\n");
    QsciScintilla* text = control(page);
    const long start = lineStart(text, 1);
    // Wherever the caret goes on the line, the text around it shows, coloured
    // as the comment it is, and stays where the caret left it no more.
    long previous = -1;
    // Small moves (by 500 and 1200), a jump to the last character, jumps back across the middle,
    // and one spot near the start.
    for (long offset : {50000L, 50500L, 51200L, 99999L, 70000L, 20000L, 500L}) {
        SCOPED_TRACE(offset);
        goTo(text, start + offset);
        // Checks 600 bytes on each side of the caret. Spots off the line are skipped, for example
        // 500 minus 600 before the start or 99999 plus 600 past the end.
        for (long p : {start + offset - 600, start + offset, start + offset + 600})
            if (p > start && p < lineEnd(text, 1)) {
                EXPECT_TRUE(shows(text, p)) << p - start;
                EXPECT_EQ(styleAt(text, p), QsciLexerPascal::CommentLine) << p - start;
            }
        const long x = send(text, Sci::SCI_POINTXFROMPOSITION, 0, start + offset);
        EXPECT_GE(x, 0);
        EXPECT_LE(x, text->viewport()->width());
        const bool previousAtAnEnd =
            previous < LongLines::kShownStartBytes || previous > 100003 - LongLines::kShownEndBytes;
        // The check is made only after a move of more than four blocks. For example, 50000 to
        // 99999 must hide the spot at 50000, while 50000 to 50500 is not checked.
        if (previous >= 0 && !previousAtAnEnd && std::abs(previous - offset) > 4 * LongLines::kBlockBytes) {
            EXPECT_FALSE(shows(text, start + previous));
        }
        previous = offset;
    }
    // Off the line, only its start and its end take room.
    goTo(text, 0);
    // The last caret spot was 500, so two blocks past it lies outside the start region once the
    // caret has left the line.
    EXPECT_FALSE(shows(text, start + 500 + 2 * LongLines::kBlockBytes));
    EXPECT_TRUE(shows(text, start + 10));
    EXPECT_TRUE(shows(text, lineEnd(text, 1) - 10));
}

TEST_F(LongLine, ALineMadeShortShowsWholeAndAShortLineMadeLongShowsCut) {
    auto page = open(QStringLiteral("edit.qlavpas"), "begin\n// " + QByteArray(30000, 'x') + "\nend.\n");
    QsciScintilla* text = control(page);
    long start = lineStart(text, 1);
    EXPECT_FALSE(shows(text, start + 20000));

    // Cut down below the limit, by a key that deletes the selection.
    send(text, Sci::SCI_SETSEL, static_cast<unsigned long>(start + 5000), lineEnd(text, 1));
    QTest::keyClick(text, Qt::Key_Delete);
    shown(text);
    EXPECT_EQ(lineEnd(text, 1) - start, 5000);
    // Shown whole, the 5000 bytes take at least 5000 letter widths; a cut line would take far
    // less.
    EXPECT_GE(room(text, start, lineEnd(text, 1)), 5000 * letterWidth(text));
    // Samples every 997th byte, six spots over the 5000. Each must show and carry the comment
    // colour, so the text shown again was restyled too.
    for (long p = start; p < lineEnd(text, 1); p += 997) {
        EXPECT_TRUE(shows(text, p)) << p - start;
        EXPECT_EQ(styleAt(text, p), QsciLexerPascal::CommentLine) << p - start;
    }

    // Undone, the line is long and cut again.
    dynamic_cast<IEditCommands*>(page.get())->UndoEdit();
    shown(text);
    start = lineStart(text, 1);
    // Undo brings back all 30003 bytes, and the line is cut again.
    EXPECT_EQ(lineEnd(text, 1) - start, 30003);
    EXPECT_FALSE(shows(text, start + 20000));

    // A short line made long by a paste, and two lines joined into one.
    QApplication::clipboard()->setText(QString(20000, u'p'));
    goTo(text, lineEnd(text, 2));
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    shown(text);
    // The middle of the pasted text is cut, while the character before the caret shows.
    EXPECT_FALSE(shows(text, lineStart(text, 2) + 10000));
    EXPECT_TRUE(shows(text, lineEnd(text, 2) - 1));
    // Laid out whole once, as the paste came: the scroll bar does not keep that width.
    EXPECT_LT(send(text, Sci::SCI_GETSCROLLWIDTH), 10000 * letterWidth(text));
    const long x = send(text, Sci::SCI_POINTXFROMPOSITION, 0, lineEnd(text, 2));
    EXPECT_GE(x, 0);
    EXPECT_LE(x, text->viewport()->width());
    goTo(text, lineEnd(text, 1));
    QTest::keyClick(text, Qt::Key_Delete);
    shown(text);
    // begin, the joined line, and the empty line after the final line break make three lines.
    EXPECT_EQ(text->lines(), 3);
    // Points into the pasted letters, past the old join, so the joined line is cut as well.
    EXPECT_FALSE(shows(text, lineStart(text, 1) + 30003 + 10000));
    EXPECT_EQ(bytes(text), "begin\n// " + QByteArray(30000, 'x') + "end." + QByteArray(20000, 'p') + "\n");
}

TEST_F(LongLine, APlainTextLineMadeShortAgainShowsWhole) {
    // Plain text has no lexer to colour it anew: the page shows it whole itself.
    auto page = open(QStringLiteral("plain.txt"), "a\n" + QByteArray(5000, 'o') + "\nb\n");
    QsciScintilla* text = control(page);
    // The .txt page has no lexer. Any showing of the line whole again must come from the page
    // itself.
    ASSERT_EQ(text->lexer(), nullptr);
    QApplication::clipboard()->setText(QString(10000, u'p'));
    goTo(text, lineEnd(text, 1));
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    shown(text);
    // 5000 bytes plus the 10000 pasted make 15000, above the limit, so the line is cut.
    ASSERT_EQ(lineEnd(text, 1) - lineStart(text, 1), 15000);
    EXPECT_FALSE(shows(text, lineStart(text, 1) + 3000));

    dynamic_cast<IEditCommands*>(page.get())->UndoEdit();
    shown(text);
    // Undo restores the 5000-byte line, below the limit.
    ASSERT_EQ(text->text(1), QString(5000, u'o') + u'\n');
    // Every 97th byte must take room again, with no lexer pass behind it.
    for (long p = lineStart(text, 1); p < lineEnd(text, 1); p += 97)
        EXPECT_TRUE(shows(text, p)) << p;
}

TEST_F(LongLine, UndoShowsTheCaretWhereTheChangeWas) {
    auto page = open(QStringLiteral("undo.qlavpas"), "begin\n// " + QByteArray(100000, 'x') + "\nend.\n");
    QsciScintilla* text = control(page);
    // The caret goes 50000 bytes into the 100003-byte line, inside the cut middle.
    const long middle = lineStart(text, 1) + 50000;
    goTo(text, middle);
    QTest::keyClicks(text, QStringLiteral("k"));
    shown(text);
    QTest::keyClick(text, Qt::Key_End);
    shown(text);
    // End moved the caret away, so the spot where the letter was typed no longer shows.
    EXPECT_FALSE(shows(text, middle));

    dynamic_cast<IEditCommands*>(page.get())->UndoEdit();
    shown(text);
    // Undo puts the caret back where the typed letter was.
    ASSERT_EQ(send(text, Sci::SCI_GETCURRENTPOS), middle);
    EXPECT_TRUE(shows(text, middle));
    const long x = send(text, Sci::SCI_POINTXFROMPOSITION, 0, middle);
    EXPECT_GE(x, 0);
    // The restored caret must show inside the viewport, not only exist in the text.
    EXPECT_LE(x, text->viewport()->width());
}

TEST_F(LongLine, TheCaretKeepsItsPlaceOnScreenAsTheShownStretchMoves) {
    auto page = open(QStringLiteral("walk.qlavpas"), "begin\n// " + QByteArray(100000, 'x') + "\nend.\n");
    QsciScintilla* text = control(page);
    // 50 blocks into the line. The cases start three characters away from it, so six key presses
    // carry the caret across a block edge.
    const long boundary = lineStart(text, 1) + 50 * LongLines::kBlockBytes;
    // The caret's x in pixels, measured from the current view.
    auto caretX = [&] {
        return send(text, Sci::SCI_POINTXFROMPOSITION, 0, send(text, Sci::SCI_GETCURRENTPOS));
    };
    const struct {
        const char* what;
        long from;
        Qt::Key key;
        int step; // characters the caret moves a key
    } cases[] = {
        {"Right", boundary - 3, Qt::Key_Right, 1},
        {"Left", boundary + 3, Qt::Key_Left, -1},
        {"typing", boundary - 3, Qt::Key_K, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        goTo(text, c.from);
        // The caret in the middle of the view, away from where it would scroll.
        send(text, Sci::SCI_SETXOFFSET,
             static_cast<unsigned long>(send(text, Sci::SCI_GETXOFFSET) + caretX() -
                                        text->viewport()->width() / 2));
        shown(text);
        for (int i = 0; i < 6; ++i) {
            const long before = caretX();
            QTest::keyClick(text, c.key);
            shown(text);
            // Each key moves the caret by one letter width, within two pixels, including across
            // the block edge. If the shown stretch jumped when it moved, the caret would jump with
            // it.
            EXPECT_NEAR(caretX() - before, c.step * letterWidth(text), 2) << i;
        }
    }
}

TEST_F(LongLine, PagesWithoutAHighlighterAndAHighlighterChosenLaterCutToo) {
    // A page made without a file has no lexer, so the highlighter is chosen later by Save As.
    auto page = EditorFactory()->CreateTabEditor(tabs.get());
    QsciScintilla* text = control(page);
    // One long line on screen, one far below it.
    text->setText(QStringLiteral("a\n") + QString(50000, u'q') +
                  QString(QStringLiteral("\nb")).repeated(200) + QStringLiteral("\n") + QString(50000, u'r'));
    shown(text);
    EXPECT_EQ(text->lexer(), nullptr);
    const int last = text->lines() - 1;
    EXPECT_FALSE(shows(text, lineStart(text, 1) + 25000));
    EXPECT_FALSE(shows(text, lineStart(text, last) + 25000));

    // A highlighter colours all text anew; the lines stay cut.
    prompts->saveNames.push_back(scriptPath("later.qlavjs"));
    dynamic_cast<IFileCommands*>(page.get())->SaveFileAs();
    shown(text);
    ASSERT_NE(text->lexer(), nullptr);
    EXPECT_FALSE(shows(text, lineStart(text, last) + 25000));
    EXPECT_FALSE(shows(text, lineStart(text, 1) + 25000));
    // 2 for "a\n", 50000 q's, 400 for the 200 "\nb", 1 line break and 50000 r's. Both cut lines
    // are saved whole.
    EXPECT_EQ(mbtest::readFile(scriptPath("later.qlavjs")).size(), 2 + 50000 + 400 + 1 + 50000);
}

TEST_F(LongLine, TheStatusBarColumnCountsCharactersAndFollowsChanges) {
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"letters", "begin\n  abc"},
        {"a tab", "\tx\ty"},
        {"wide characters", "\xE6\xBC\xA2\xE5\xAD\x97 x"},
        {"emoji", "a\xF0\x9F\x98\x80"
                  "b"},
        {"line breaks CR LF", "one\r\ntwo\r\nthree"},
        {"a long line", "// " + QByteArray(50000, 'x') + "\xC3\xA9y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = open(QStringLiteral("col.qlavpas"), c.text);
        QsciScintilla* text = control(page);
        // Visits the start of each character up to the end of the document. std::max moves on by
        // at least one at the end, where SCI_POSITIONAFTER returns the same position.
        for (long p = 0; p <= send(text, Sci::SCI_GETLENGTH);
             p = std::max(p + 1, send(text, Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(p)))) {
            send(text, Sci::SCI_GOTOPOS, static_cast<unsigned long>(p));
            int line = 0, index = 0;
            text->getCursorPosition(&line, &index);
            // GetCaretPoint is column and row counted from one, and must match QScintilla's own
            // line and index plus one at every character.
            ASSERT_EQ(page->GetCaretPoint(), QPoint(index + 1, line + 1)) << p;
            if (p > 100 && p < send(text, Sci::SCI_GETLENGTH) - 100)
                p += 4999; // through the long line in steps
        }
        page->CloseEditor();
        settle();
    }

    // Text changed before the caret, which keeps its place: two characters of
    // two bytes each become four of one byte.
    auto page = open(QStringLiteral("change.qlavpas"), "\xC3\xA9\xC3\xA9xy");
    QsciScintilla* text = control(page);
    // Byte 5 follows two 2-byte characters and "x", so three characters come before it and the
    // column is 4.
    send(text, Sci::SCI_GOTOPOS, 5);
    EXPECT_EQ(page->GetCaretPoint(), QPoint(4, 1));
    send(text, Sci::SCI_SETTARGETRANGE, 0, 4);
    // Replaces bytes 0 to 4, the two 2-byte characters, with four 1-byte letters.
    text->SendScintilla(Sci::SCI_REPLACETARGET, 4ul, "abcd");
    ASSERT_EQ(send(text, Sci::SCI_GETCURRENTPOS), 5);
    // The caret stays at byte 5, but five characters now come before it, so the column becomes 6.
    EXPECT_EQ(page->GetCaretPoint(), QPoint(6, 1));
}

TEST_F(LongLine, EditsOfASelectionHoldingCutTextTakeItAll) {
    const QByteArray head = "// " + QByteArray(40000, 'x');
    const QByteArray tail = QByteArray(40000, 'y');
    // Every paste case inserts this one letter. The Cut case puts it back after overwriting it.
    QApplication::clipboard()->setText(QStringLiteral("P"));
    auto edit = [](const std::shared_ptr<IEditor>& page) { return dynamic_cast<IEditCommands*>(page.get()); };
    const struct {
        const char* what;
        std::function<void(const std::shared_ptr<IEditor>&)> act;
        QByteArray replacement;
    } cases[] = {
        {"Delete", [](auto& page) { QTest::keyClick(control(page), Qt::Key_Delete); }, ""},
        {"Backspace", [](auto& page) { QTest::keyClick(control(page), Qt::Key_Backspace); }, ""},
        {"a letter", [](auto& page) { QTest::keyClicks(control(page), QStringLiteral("k")); }, "k"},
        {"Return", [](auto& page) { QTest::keyClick(control(page), Qt::Key_Return); }, "\n"},
        {"Ctrl+V", [](auto& page) { QTest::keyClick(control(page), Qt::Key_V, Qt::ControlModifier); }, "P"},
        {"an input method",
         [](auto& page) {
             QInputMethodEvent composed;
             composed.setCommitString(QStringLiteral("k"));
             QCoreApplication::sendEvent(control(page), &composed);
         },
         "k"},
        {"Edit > Delete", [&](auto& page) { edit(page)->DeleteText(); }, ""},
        {"Edit > Paste", [&](auto& page) { edit(page)->PasteText(); }, "P"},
        {"Edit > Cut", [&](auto& page) { edit(page)->CutText(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = open(QStringLiteral("sel.qlavpas"), "begin\n" + head + tail + "\nend.\n");
        QsciScintilla* text = control(page);
        const long start = lineStart(text, 1);
        // From shown text at the start over the cut middle to the caret in
        // the stretch shown around it.
        send(text, Sci::SCI_SETSEL, static_cast<unsigned long>(start + 500), start + 70000);
        shown(text);
        // Checks that the middle of the selection really is cut before the edit.
        ASSERT_FALSE(shows(text, start + 40000));
        c.act(page);
        shown(text);
        // What remains of tail starts at 29997, that is 70000 minus the 40003 bytes of head.
        const QByteArray line = head.left(500) + c.replacement + tail.mid(30000 - 3);
        EXPECT_EQ(bytes(text), "begin\n" + line + "\nend.\n");
        if (QByteArray(c.what) == "Edit > Cut") {
            // Cut puts all 69500 selected bytes on the clipboard, cut middle included.
            EXPECT_EQ(QApplication::clipboard()->text().toUtf8(), (head + tail).mid(500, 70000 - 500));
            QApplication::clipboard()->setText(QStringLiteral("P"));
        }
        // The page was changed, so closing asks to save; the queued No discards the change.
        prompts->answers.push_back(Prompter::Answer::No);
        page->CloseEditor();
        settle();
    }
}

TEST_F(LongLine, KeysThatKeepTheSelectedTextLeaveItCut) {
    const QByteArray line = "// " + QByteArray(60000, 'x');
    const struct {
        const char* what;
        const char* name;
        QByteArray file;
        QByteArray after;
    } cases[] = {
        // Tab over whole lines indents them (by the page's indent, 8 here).
        {"Tab", "keep.qlavpas", "begin\n" + line + "\nend.\n", "        begin\n        " + line + "\nend.\n"},
        // A file that is not text opens read-only (and plain): Delete deletes nothing.
        {"Delete", "keep.bin", QByteArray("\0\n", 2) + line + "\nend.\n",
         QByteArray("\0\n", 2) + line + "\nend.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = open(QString::fromLatin1(c.name), c.file);
        QsciScintilla* text = control(page);
        send(text, Sci::SCI_SETSEL, 1ul, lineStart(text, 1) + 50000);
        shown(text);
        QTest::keyClick(text,
                        QString::fromLatin1(c.what) == QStringLiteral("Tab") ? Qt::Key_Tab : Qt::Key_Delete);
        shown(text);
        EXPECT_EQ(bytes(text), c.after);
        const long start = lineStart(text, 1);
        // The Tab case shifts the line by 8 bytes, while the Delete case leaves it alone. In both,
        // the middle stays cut and the start stays shown.
        EXPECT_FALSE(shows(text, start + 25000));
        EXPECT_TRUE(shows(text, start + 100));
        // A read-only binary page opens without a lexer, so only the editable page is checked for
        // the comment colour.
        if (!text->isReadOnly()) {
            EXPECT_EQ(styleAt(text, start + 100), QsciLexerPascal::CommentLine);
        }
        // Only a page that changed asks on close, and only then is an answer queued.
        if (page->IsEditorModified())
            prompts->answers.push_back(Prompter::Answer::No);
        page->CloseEditor();
        settle();
    }
}
