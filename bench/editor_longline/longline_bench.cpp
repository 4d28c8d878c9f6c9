// Typing at the end of a long line (not a test; figures only):
//  - key echo: from a key press to its letter drawn (goal: 100 ms)
//  - CPU at rest with the caret on the line, the caret blinking (goal: near 0 %)
//  - Ctrl+Shift+Space on the line to the parameter hint shown (goal: 100 ms)
// at two lengths a factor of 10 apart.
#include "bench/editor_support/EditorBench.h"

#include "IDE/completion/PageCompletion.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Figures {
    std::vector<double> values;
    double at(double share) {
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1, size_t(double(values.size()) * share))];
    }
};

// The event loop for a while, as it runs when nobody types: asleep between events.
void rest(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void measure(mbbench::EditorBench& bench, int length, int keys) {
    const QString path = bench.folders.filePath(QStringLiteral("long%1.qlavpas").arg(length));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("begin\n// " + QByteArray(length - 3, 'x') + "\n  Log('done');\nend.\n") < 0)
        return;
    file.close();

    QElapsedTimer clock;
    clock.start();
    std::shared_ptr<mb::IEditor> page = mb::EditorFactory()->CreateTabEditor(&bench.tabs);
    page->OpenScriptFile(path);
    mb::TEditorForm* form = dynamic_cast<mb::TEditor*>(page.get())->form();
    QsciScintilla* editor = form->SynEditor;
    editor->setFocus();
    rest(200);
    const double opened = double(clock.elapsed());

    // The caret to the end of the line, and keys as a person types them.
    const long lineEnd = editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, 1ul);
    editor->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(lineEnd));
    rest(200);
    Figures echo;
    for (int i = 0; i < keys; ++i) {
        clock.restart();
        QTest::keyClick(editor, static_cast<Qt::Key>(Qt::Key_A + i % 26));
        editor->viewport()->repaint();
        QCoreApplication::processEvents();
        echo.values.push_back(double(clock.nsecsElapsed()) / 1e6);
        rest(50);
    }
    rest(1000); // the keyword scanner's round after the last key

    const int restMs = 5000;
    const double before = cpuSeconds();
    rest(restMs);
    const double atRest = (cpuSeconds() - before) * 1000 / restMs * 100;

    Figures hint;
    editor->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(lineEnd));
    for (int i = 0; i < 5; ++i) {
        clock.restart();
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        hint.values.push_back(double(clock.nsecsElapsed()) / 1e6);
        QTest::keyClick(editor, Qt::Key_Escape);
        rest(50);
    }

    std::printf("%9d characters: opened %6.0f ms | key echo median %7.1f ms, max %7.1f ms (goal 100: %s) | "
                "CPU at rest %5.1f %% | Ctrl+Shift+Space median %6.1f ms%s\n",
                length, opened, echo.at(0.5), echo.at(1.0), echo.at(1.0) <= 100 ? "met" : "MISSED", atRest,
                hint.at(0.5), editor->hasFocus() ? "" : " (the page had no focus: no caret blinking)");
    editor->setModified(false);
    page->CloseEditor();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mbbench::EditorBench bench;
    bench.tabs.activateWindow();
    if (!QTest::qWaitForWindowActive(&bench.tabs))
        std::printf("the window did not become active: the caret may not blink\n");
    const int keys = argc > 3 ? std::atoi(argv[3]) : 20;
    for (int i = 1; i <= 2; ++i)
        measure(bench, argc > i ? std::atoi(argv[i]) : (i == 1 ? 100000 : 1000000), keys);
    return 0;
}
