// Long lines, offscreen: the caret's column in the status bar on them.
#include "EditorTestSupport.h"

#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/editor/ControlBytes.h"
#include "IDE/editor/EditorReferences.h"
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

class LongLine : public mbtest::EditorFixture {
protected:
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

    std::shared_ptr<IEditor> open(const QString& name, const QByteArray& bytes) {
        const QString path = scriptPath(name);
        EXPECT_TRUE(mbtest::writeFile(path, bytes));
        auto page = EditorFactory()->CreateTabEditor(tabs.get());
        page->OpenScriptFile(path);
        shown(control(page));
        return page;
    }
    static TEditorForm* form(const std::shared_ptr<IEditor>& page) {
        return dynamic_cast<TEditor*>(page.get())->form();
    }
    static QsciScintilla* control(const std::shared_ptr<IEditor>& page) { return form(page)->SynEditor; }
    static long send(QsciScintilla* c, unsigned int message, unsigned long w = 0, long l = 0) {
        return c->SendScintilla(message, w, l);
    }
    // Paints the page until it holds still: a stretch coming into view takes
    // its colours from the lexer in the paint after.
    static void shown(QsciScintilla* c) {
        for (int i = 0; i < 4; ++i) {
            c->viewport()->repaint();
            QCoreApplication::processEvents();
        }
    }
    static void goTo(QsciScintilla* c, long position) {
        send(c, Sci::SCI_GOTOPOS, static_cast<unsigned long>(position));
        shown(c);
    }
    static long lineStart(QsciScintilla* c, int line) {
        return send(c, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    }
    static long lineEnd(QsciScintilla* c, int line) {
        return send(c, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    }
    // Room the text from one position to another on their line takes on screen.
    static long room(QsciScintilla* c, long from, long to) {
        return send(c, Sci::SCI_POINTXFROMPOSITION, 0, to) - send(c, Sci::SCI_POINTXFROMPOSITION, 0, from);
    }
    // Whether the character at (or around) the position takes room.
    static bool shows(QsciScintilla* c, long position) {
        const long after = send(c, Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
        return room(c, send(c, Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(after)), after) > 0;
    }
    static long letterWidth(QsciScintilla* c) {
        return send(c, Sci::SCI_TEXTWIDTH, 0, reinterpret_cast<long>("x"));
    }
    static long styleAt(QsciScintilla* c, long position) {
        return send(c, Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(position)) & 0xFF;
    }
    static QByteArray bytes(QsciScintilla* c) { return controlBytes(*c, 0, send(c, Sci::SCI_GETLENGTH)); }

    std::unique_ptr<TCommandsDataModule> commands;
    std::unique_ptr<QTabWidget> tabs;
};

} // namespace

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
        for (long p = 0; p <= send(text, Sci::SCI_GETLENGTH);
             p = std::max(p + 1, send(text, Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(p)))) {
            send(text, Sci::SCI_GOTOPOS, static_cast<unsigned long>(p));
            int line = 0, index = 0;
            text->getCursorPosition(&line, &index);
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
    send(text, Sci::SCI_GOTOPOS, 5);
    EXPECT_EQ(page->GetCaretPoint(), QPoint(4, 1));
    send(text, Sci::SCI_SETTARGETRANGE, 0, 4);
    text->SendScintilla(Sci::SCI_REPLACETARGET, 4ul, "abcd");
    ASSERT_EQ(send(text, Sci::SCI_GETCURRENTPOS), 5);
    EXPECT_EQ(page->GetCaretPoint(), QPoint(6, 1));
}

