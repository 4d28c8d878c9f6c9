// Replace all on a large page (not a test; figures only): "Yes to all" for
// every "foo" of a page with one on each line, then Undo and Redo, and Find
// of a text on the last line from the top and back, at two sizes a factor of
// 10 apart. Goal: 1 s each at 100,000 lines. Beside it, the same replacement
// in Python (str.replace on the page's text, run by /usr/bin/python3).
#include "../editor_support/EditorBench.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"
#include "IDE/search/SearchState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Threshold in milliseconds for verdict(); each timing at the largest size counts as met when it
// is at or below this.
constexpr double kGoalMs = 1000;

using mbbench::BenchPrompter;

// Builds lines - 1 upload lines, each holding one "foo", plus a different last line that also
// holds one, so the match count equals the line count; for lines = 3 there are two upload lines,
// the end line and 3 matches.
QByteArray page(int lines) {
    QByteArray text;
    // About 40 bytes per line is only an estimate; it saves regrowth and does not limit the size.
    text.reserve(static_cast<qsizetype>(lines) * 40);
    for (int i = 0; i < lines - 1; ++i)
        text += "  Cli.Upload('file" + QByteArray::number(i) + ".txt', foo, False);\n";
    // The distinct last line gives forward Find a single target at the bottom of the page.
    text += "  Log('the end'); foo\n";
    return text;
}

// Returns milliseconds; pending events run inside the clock, so deferred work after the call is
// counted too.
double timed(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    QCoreApplication::processEvents(); // the one repaint
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Python's str.replace on the same text, in ms; -1 when Python is not there.
double pythonReplace(const QString& path) {
    // The script times only s.replace, taking the best of five runs, so file reading and
    // interpreter start-up stay out of the figure.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, time\n"
                                 "s = open(sys.argv[1], encoding='utf-8').read()\n"
                                 "best = None\n"
                                 "for _ in range(5):\n"
                                 "    t = time.perf_counter()\n"
                                 "    r = s.replace('foo', 'QQQ')\n"
                                 "    d = time.perf_counter() - t\n"
                                 "    best = d if best is None else min(best, d)\n"
                                 "print(best * 1000)\n"),
                  path});
    // A failed start, a run past 60 s or a nonzero exit all give -1.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return -1;
    return python.readAllStandardOutput().trimmed().toDouble();
}

// One size's results, times in ms; right stays false unless replace, undo, redo and both finds all
// left the expected text or selection.
struct Row {
    int lines = 0;
    qsizetype bytes = 0;
    qsizetype matches = 0;
    double replace = 0, undo = 0, redo = 0, find = 0, findBack = 0, python = 0;
    bool right = false;
};

// If the page file cannot be written, the row returns with only lines, bytes and matches filled
// in; its times are zero and right is false.
Row measure(int lines, BenchPrompter& prompts, QTabWidget& tabs, const QTemporaryDir& folder) {
    Row row;
    row.lines = lines;
    const QByteArray text = page(lines);
    row.bytes = text.size();
    row.matches = text.count("foo");
    const QString path = folder.filePath(QStringLiteral("page%1.qlavpas").arg(lines));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return row;
    // Closing flushes the data to disk before Python reads the file.
    file.close();
    row.python = pythonReplace(path);

    std::shared_ptr<mb::IEditor> editor = mb::EditorFactory()->CreateTabEditor(&tabs);
    editor->OpenScriptFile(path);
    auto* page = dynamic_cast<mb::TEditor*>(editor.get());
    QsciScintilla* control = page->form()->SynEditor;
    // Settles the events left by opening so they are not charged to Replace all.
    QCoreApplication::processEvents();

    // With no queued replies the prompter answers All to the first question, which gives "Yes to
    // all".
    prompts.answer = {};
    prompts.answer.searchText = QStringLiteral("foo");
    prompts.answer.replaceText = QStringLiteral("QQQ");
    row.replace = timed([&] { page->StartReplace(); });
    // Reference text for the check, built by replacing every "foo" in the whole page at once.
    const QString expected = QString::fromUtf8(text).replace(QStringLiteral("foo"), QStringLiteral("QQQ"));
    bool right = control->text() == expected;
    row.undo = timed([&] { control->undo(); });
    // Undo is checked byte for byte against the written page, including the multi-byte round trip
    // through UTF-8.
    right = right && control->text().toUtf8() == text;
    row.redo = timed([&] { control->redo(); });
    right = right && control->text() == expected;

    // Find of the last line's text from the top, then back to it from the end.
    control->undo();
    // Resetting the answer drops the replace text and options left from the replace run.
    prompts.answer = {};
    prompts.answer.searchText = QStringLiteral("the end");
    control->setCursorPosition(0, 0);
    row.find = timed([&] { page->StartFind(); });
    right = right && control->selectedText() == QStringLiteral("the end");
    prompts.answer.searchText = QStringLiteral("file0.txt");
    prompts.answer.backwards = true;
    prompts.answer.fromCaret = true;
    control->setCursorPosition(lines - 1, 0);
    row.findBack = timed([&] { page->StartFind(); });
    right = right && control->selectedText() == QStringLiteral("file0.txt");
    row.right = right;

    control->setModified(false);
    editor->CloseEditor();
    QCoreApplication::processEvents();
    // No event loop runs here, so objects queued with deleteLater are destroyed only by this
    // explicit dispatch; the page is freed before the next size.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return row;
}

const char* verdict(double ms) {
    return ms <= kGoalMs ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mbbench::EditorBench bench;
    BenchPrompter& prompts = *bench.prompts;
    QTabWidget& tabs = bench.tabs;
    const QTemporaryDir& folders = bench.folders;

    // Sizes from the arguments are measured in their given order; without arguments only 100,000
    // lines is measured.
    std::vector<Row> rows;
    for (int i = 1; i < argc; ++i)
        rows.push_back(measure(std::atoi(argv[i]), prompts, tabs, folders));
    if (argc < 2)
        rows.push_back(measure(100000, prompts, tabs, folders));

    std::printf("%9s %9s %10s | %12s %9s %9s | %9s %9s | %14s | %s\n", "lines", "matches", "bytes",
                "Replace all", "Undo", "Redo", "Find", "Find back", "Python replace", "text right");
    for (const Row& r : rows)
        std::printf("%9d %9lld %10lld | %9.1f ms %6.1f ms %6.1f ms | %6.1f ms %6.1f ms | %11.1f ms | %s\n",
                    r.lines, static_cast<long long>(r.matches), static_cast<long long>(r.bytes), r.replace,
                    r.undo, r.redo, r.find, r.findBack, r.python, r.right ? "yes" : "NO");
    // rows is never empty at this point, and the last size measured is taken as the large one.
    const Row& large = rows.back();
    std::printf("goal %.0f ms each at %d lines: Replace all %s, Undo %s, Redo %s, Find %s\n", kGoalMs,
                large.lines, verdict(large.replace), verdict(large.undo), verdict(large.redo),
                verdict(std::max(large.find, large.findBack)));
    // Ratios compare the first and last sizes; for 10,000 and 100,000 lines a ratio near 10 is
    // linear growth and one near 100 is quadratic.
    if (rows.size() >= 2) {
        const Row& small = rows.front();
        std::printf(
            "growth from %d to %d lines (x%.0f): Replace all x%.1f, Undo x%.1f, Redo x%.1f, Find x%.1f\n",
            small.lines, large.lines, double(large.lines) / small.lines, large.replace / small.replace,
            large.undo / small.undo, large.redo / small.redo, large.find / small.find);
    }
    // The count is never reset, so it adds up the progress steps of every size measured.
    std::printf("progress steps reported: %d\n", prompts.progressSteps);
    return 0;
}
