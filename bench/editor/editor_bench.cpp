// The editor's completion on a large script (not a test; figures only):
//  - GUI-thread time per keystroke while the scanner works (goal: one frame, 16.7 ms)
//  - the scan's time on the scanner's thread
//  - Ctrl+Space and Ctrl+Shift+Space to the pop-up / hint on screen (goal: 100 ms)
// The completion lists are the generated ones beside the program.
#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/completion/CompletionPopup.h"
#include "IDE/completion/PageCompletion.h"
#include "IDE/completion/TScanKeywordThread.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorFactory.h"
#include "IDE/editor/TEditorForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = QElapsedTimer;

double ms(qint64 nanos) {
    return static_cast<double>(nanos) / 1e6;
}

struct Figures {
    std::vector<double> values;
    double median() {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    double p95() {
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1, values.size() * 95 / 100)];
    }
    double max() { return *std::max_element(values.begin(), values.end()); }
};

void report(const QByteArray& what, Figures f, double goal) {
    const double worst = f.p95();
    std::printf("%-44s median %7.2f ms  p95 %7.2f ms  max %7.2f ms  (goal %.1f ms: %s)\n", what.constData(),
                f.median(), worst, f.max(), goal, worst <= goal ? "met" : "MISSED");
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    Clock clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QByteArray script(int lines) {
    QByteArray text = "var\n";
    int written = 1;
    for (int i = 0; i < 200; ++i, ++written)
        text += "  Cli" + QByteArray::number(i) + ": TFTPSClient;\n";
    text += "begin\n";
    ++written;
    for (int i = 0; written < lines - 1; ++i) {
        switch (i % 4) {
        case 0:
            text += "  Cli" + QByteArray::number(i % 200) + ".Upload('C:/data/file" + QByteArray::number(i) +
                    ".txt', '/incoming/', False, feaOverwrite);\n";
            break;
        case 1:
            text += "  { a comment about step " + QByteArray::number(i) + " with TSFTPClient in it }\n";
            break;
        case 2:
            text += "  Log('step ' + IntToStr(" + QByteArray::number(i) + ") + ' done');\n";
            break;
        default:
            text += "  if FileExists('x" + QByteArray::number(i) + "') then Cli1.Close;\n";
            break;
        }
        ++written;
    }
    text += "end.\n";
    return text;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir folders;
    qputenv("MALLOWBRINE_DATA_DIR", folders.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", folders.filePath("config").toUtf8());

    const QString path = folders.filePath("big.qlavpas");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script(lines)) < 0)
        return 1;
    file.close();

    mb::EditorFactory() = std::make_shared<mb::TEditorFactory>();
    mb::TCommandsDataModule commands;
    QTabWidget tabs;
    tabs.resize(1000, 700);
    tabs.show();
    std::shared_ptr<mb::IEditor> page = mb::EditorFactory()->CreateTabEditor(&tabs);
    Clock opening;
    opening.start();
    page->OpenScriptFile(path);
    mb::TEditorForm* form = dynamic_cast<mb::TEditor*>(page.get())->form();
    QsciScintilla* editor = form->SynEditor;
    std::printf("script: %d lines, %lld bytes; opened in %.0f ms\n", editor->lines(),
                static_cast<long long>(editor->length()), static_cast<double>(opening.elapsed()));
    auto scanned = [&] { return form->scanner()->appliedGeneration() == form->scanner()->generation(); };
    if (!waitUntil(scanned)) {
        std::printf("the first scan did not finish\n");
        return 1;
    }
    std::printf("first scan: %zu variables recorded\n",
                static_cast<size_t>(form->completion()->AssocList().size()));

    // Scan time: one full round after each pause in typing.
    Figures scan;
    editor->setCursorPosition(lines / 2, 0);
    for (int i = 0; i < 15; ++i) {
        QTest::keyClick(editor, Qt::Key_Space);
        waitUntil(scanned);
        scan.values.push_back(ms(form->scanner()->lastScanTime().count()));
    }

    // Keystrokes while the scanner is busy: each one starts a new round,
    // which the running one gives up for.
    auto typeKeys = [&](Figures& figures, int line) {
        editor->setCursorPosition(line, 0);
        for (int i = 0; i < 300; ++i) {
            Clock clock;
            clock.start();
            QTest::keyClick(editor, static_cast<Qt::Key>(Qt::Key_A + i % 26));
            QCoreApplication::processEvents(); // the copy for the scanner, drawing
            figures.values.push_back(ms(clock.nsecsElapsed()));
            if (i % 10 == 0)
                QTest::qWait(20); // typing speed, about 10 keys a second on average
        }
    };
    // The control's own work per change grows with the caret's distance from
    // the start of the text (its accessibility hook counts the characters up
    // to each change), so the keys go near the top, to the middle and to the end.
    const int top = 100;
    const int middle = lines / 2;
    const int end = lines - 2;
    Figures keystrokeTop;
    typeKeys(keystrokeTop, top);
    Figures keystrokeMiddle;
    typeKeys(keystrokeMiddle, middle);
    Figures keystrokeEnd;
    typeKeys(keystrokeEnd, end);
    waitUntil(scanned);
    // What the copy for the scanner costs the GUI thread once per event-loop turn.
    Figures copy;
    for (int i = 0; i < 30; ++i) {
        Clock clock;
        clock.start();
        const QByteArray bytes = form->completion()->textBytes();
        copy.values.push_back(ms(clock.nsecsElapsed()));
    }

    // Ctrl+Space after "Cli7." and Ctrl+Shift+Space inside an Upload call.
    Figures popup;
    Figures hint;
    mb::PageCompletion* completion = form->completion();
    for (int i = 0; i < 30; ++i) {
        editor->setCursorPosition(lines / 3 + i, 0);
        editor->insert(QStringLiteral("  Cli7.Up\n"));
        editor->setCursorPosition(lines / 3 + i, 9);
        waitUntil(scanned);
        Clock clock;
        clock.start();
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
        QCoreApplication::processEvents();
        if (!completion->scpDemo()->isVisible()) {
            std::printf("the member pop-up did not show\n");
            return 1;
        }
        popup.values.push_back(ms(clock.nsecsElapsed()));
        QTest::keyClick(editor, Qt::Key_Escape);

        editor->setCursorPosition(lines / 3 + i, 0);
        editor->insert(QStringLiteral("  Cli7.Upload('a', 'b', \n"));
        editor->setCursorPosition(lines / 3 + i, 24);
        waitUntil(scanned);
        clock.restart();
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        if (!completion->isHintShown()) {
            std::printf("the parameter hint did not show\n");
            return 1;
        }
        hint.values.push_back(ms(clock.nsecsElapsed()));
        QTest::keyClick(editor, Qt::Key_Escape);
    }

    // The same keys with the scanner stopped: what the control itself costs.
    form->scanner()->Shutdown();
    waitUntil([&] { return !form->scanner()->isRunning(); });
    Figures aloneMiddle;
    typeKeys(aloneMiddle, middle);
    Figures aloneEnd;
    typeKeys(aloneEnd, end);

    const double frame = 1000.0 / 60;
    auto at = [](int line) { return "  line " + QByteArray::number(line + 1); };
    std::printf("GUI thread per keystroke while scanning:\n");
    report(at(top), keystrokeTop, frame);
    report(at(middle), keystrokeMiddle, frame);
    report(at(end), keystrokeEnd, frame);
    std::printf("the same with the scanner stopped (the control alone):\n");
    report(at(middle), aloneMiddle, frame);
    report(at(end), aloneEnd, frame);
    report("copy of the text for the scanner", copy, frame);
    std::printf("%-44s median %7.2f ms  max %7.2f ms\n", "scan of the whole script (scanner thread)",
                scan.median(), scan.max());
    report("Ctrl+Space to member pop-up shown", popup, 100);
    report("Ctrl+Shift+Space to parameter hint shown", hint, 100);

    editor->setModified(false);
    page->CloseEditor();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
