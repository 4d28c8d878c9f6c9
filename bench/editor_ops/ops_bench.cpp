// Everyday editor work on a large page (not a test; figures only), at the
// sizes given (default 10,000 and 100,000 lines, a factor of 10 apart): each
// line holds two "foo", accented, CJK and emoji text. What is timed:
//  - opening the file, saving it, Save As, closing the page;
//  - Find Next pressed many times from the top, Find Previous from the end
//    (per press: it should cost what lies up to the next match, not the page);
//  - Replace one by one ("Yes" many times, then Cancel), per answer;
//  - Replace all of several kinds (empty, longer, multi-byte, ignoring case,
//    whole words, selected only on the whole page), each with its undo;
//  - indenting and unindenting the whole page, with undo and redo; typing at
//    the end.
// The cost of each must grow with the size, not with its square.
#include "../editor_support/EditorBench.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"
#include "IDE/search/SearchState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>

namespace {

using mbbench::BenchPrompter;

QByteArray page(int lines) {
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "  Cli.Upload('file" + QByteArray::number(i) +
                ".txt', foo, False); // caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 foo\n";
    return text;
}

double timed(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    QCoreApplication::processEvents();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void line(const char* what, int lines, double ms, const char* unit = "") {
    std::printf("%8d lines  %-58s %10.2f ms%s\n", lines, what, ms, unit);
    std::fflush(stdout);
}

void measure(int lines, BenchPrompter& prompts, QTabWidget& tabs, const QTemporaryDir& folder) {
    const QByteArray text = page(lines);
    const QString path = folder.filePath(QStringLiteral("page%1.qlavpas").arg(lines));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return;
    }
    std::shared_ptr<mb::IEditor> editor = mb::EditorFactory()->CreateTabEditor(&tabs);
    line("open", lines, timed([&] { editor->OpenScriptFile(path); }));
    auto* page = dynamic_cast<mb::TEditor*>(editor.get());
    QsciScintilla* control = page->form()->SynEditor;

    const int presses = 200;
    prompts.answer = {};
    prompts.answer.searchText = QStringLiteral("foo");
    control->setCursorPosition(0, 0);
    page->StartFind();
    line("Find Next, per press", lines, timed([&] {
             for (int i = 0; i < presses; ++i)
                 page->FindForward();
         }) / presses);
    control->setCursorPosition(control->lines() - 1, 0);
    page->FindBackward();
    line("Find Previous from the end, per press", lines, timed([&] {
             for (int i = 0; i < presses; ++i)
                 page->FindBackward();
         }) / presses);

    control->setCursorPosition(0, 0);
    prompts.answer.replaceText = QStringLiteral("bar");
    for (int i = 0; i < presses; ++i)
        prompts.replies.push_back(i % 2 ? mb::Prompter::ReplaceAnswer::Yes : mb::Prompter::ReplaceAnswer::No);
    prompts.replies.push_back(mb::Prompter::ReplaceAnswer::Cancel);
    line("Replace one by one (Yes/No), per answer", lines,
         timed([&] { page->StartReplace(); }) / presses);
    line("  its undo", lines, timed([&] { control->undo(); }));
    prompts.replies.clear();

    struct Kind {
        const char* name;
        const char* search;
        const char* replace;
        bool caseSensitive = false;
        bool wholeWords = false;
        bool selected = false;
    };
    const Kind kinds[] = {
        {"Replace all foo -> (empty)", "foo", ""},
        {"Replace all foo -> longer text", "foo", "a much longer replacement"},
        {"Replace all \xc3\xa9 -> \xc3\xbc (2-byte)", "\xc3\xa9", "\xc3\xbc"},
        {"Replace all CJK -> X", "\xe6\x97\xa5\xe6\x9c\xac", "X"},
        {"Replace all emoji -> emoji", "\xf0\x9f\x98\x80", "\xf0\x9f\x99\x82"},
        {"Replace all CAF\xc3\x89 ignoring case", "CAF\xc3\x89", "tea"},
        {"Replace all ' foo' -> +", " foo", "+"},
        {"Replace all whole words, case-sensitive", "foo", "x", true, true},
        {"Replace all selected only (all selected)", "foo", "zz", false, false, true},
    };
    for (const Kind& k : kinds) {
        prompts.answer = {};
        prompts.answer.searchText = QString::fromUtf8(k.search);
        prompts.answer.replaceText = QString::fromUtf8(k.replace);
        prompts.answer.caseSensitive = k.caseSensitive;
        prompts.answer.wholeWords = k.wholeWords;
        prompts.answer.selectionOnly = k.selected;
        if (k.selected)
            control->selectAll();
        else
            control->setCursorPosition(0, 0);
        line(k.name, lines, timed([&] { page->StartReplace(); }));
        line("  its undo", lines, timed([&] { control->undo(); }));
        if (control->text().toUtf8() != text)
            std::printf("  TEXT NOT BACK after undo\n");
    }

    // Each a change on every line, and each undo one on every line again.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } blockKeys[] = {{"indent the whole page (Tab)", Qt::Key_Tab, Qt::NoModifier},
                     {"unindent the whole page (Shift+Tab)", Qt::Key_Backtab, Qt::ShiftModifier}};
    for (const auto& k : blockKeys) {
        control->selectAll();
        line(k.name, lines, timed([&] { QTest::keyClick(control, k.key, k.modifiers); }));
        line("  its undo", lines, timed([&] { page->UndoEdit(); }));
        line("  its redo", lines, timed([&] { page->RedoEdit(); }));
        page->UndoEdit();
        if (control->text().toUtf8() != text)
            std::printf("  TEXT NOT BACK after undo\n");
    }
    control->setCursorPosition(control->lines() - 1, 0);
    line("type at the end, per key", lines, timed([&] {
             for (int i = 0; i < 50; ++i)
                 QTest::keyClick(control, Qt::Key_A);
         }) / 50);
    line("save", lines, timed([&] { page->SaveFile(); }));
    prompts.saveName = folder.filePath(QStringLiteral("copy%1.qlavpas").arg(lines));
    line("Save As", lines, timed([&] { page->SaveFileAs(); }));
    control->setModified(false);
    line("close", lines, timed([&] {
             editor->CloseEditor();
             QCoreApplication::processEvents();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mbbench::EditorBench bench;
    BenchPrompter& prompts = *bench.prompts;
    QTabWidget& tabs = bench.tabs;
    const QTemporaryDir& folders = bench.folders;
    if (argc < 2) {
        measure(10000, prompts, tabs, folders);
        measure(100000, prompts, tabs, folders);
    }
    for (int i = 1; i < argc; ++i)
        measure(std::atoi(argv[i]), prompts, tabs, folders);
    return 0;
}
