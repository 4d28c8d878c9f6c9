// The editor on a real X display (an Xvfb of the suite's own, 1600x1000): the
// window as it opens, text as it reaches the screen, and keys and clicks as
// the window system delivers them.
#include "DialogDriver.h"
#include "EditorTestSupport.h"

#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/core/WindowPlacement.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/LongLines.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"
#include "IDE/window/TWorkbookMainForm.h"

#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

using namespace mb;
using Answer = mb::Prompter::Answer;

namespace {

// How many characters the pages' text control has measured. The control's Qt
// layer lays text out by asking the position after each character of it, so
// every character it lays out is one call of QTextLine::cursorToX, which this
// program defines over Qt's own and hands on: a count of layout work without
// a clock.
std::atomic<long> measuredCharacters{0};

} // namespace

qreal QTextLine::cursorToX(int* cursorPos, Edge edge) const {
    using Qt = qreal (*)(const QTextLine*, int*, Edge);
    static const auto qt = reinterpret_cast<Qt>(dlsym(RTLD_NEXT, "_ZNK9QTextLine9cursorToXEPiNS_4EdgeE"));
    if (!qt) {
        std::fprintf(stderr, "Qt's QTextLine::cursorToX is not found\n");
        std::abort();
    }
    ++measuredCharacters;
    return qt(this, cursorPos, edge);
}

namespace {

class EditorOnDisplay : public mbtest::EditorFixture {
protected:
    void TearDown() override {
        window.reset();
        EditorFixture::TearDown();
    }

    void start(const QStringList& files = {}) {
        window = std::make_unique<TWorkbookMainForm>(files);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = scriptPath(name);
        EXPECT_TRUE(mbtest::writeFile(path, bytes));
        return path;
    }
    static QsciScintilla* controlOf(int page) {
        return dynamic_cast<TEditor*>(EditorFactory()->GetEditorAt(page).get())->form()->SynEditor;
    }
    // Keys and clicks through the X server, as a person makes them; the event
    // loop runs meanwhile, so they arrive here.
    static void xdo(const QStringList& args) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), args);
        ASSERT_TRUE(xdotool.waitForStarted()) << "xdotool is not installed (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, kBusyMachineMs));
        ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
        QTest::qWait(150);
    }
    // What a key or a click brings about can take longer than the pause
    // after it on a busy machine: these wait for it, and end as soon as it is there.
    static bool pageCountBecomes(int count) {
        return QTest::qWaitFor([count] { return EditorFactory()->GetEditorCount() == count; }, kBusyMachineMs);
    }
    static bool currentPageBecomes(TWorkbookMainForm& w, int page) {
        return QTest::qWaitFor([&] { return w.pctrlMain->currentIndex() == page; }, kBusyMachineMs);
    }
    static QString textBecomes(int page, const QString& expected) {
        (void)QTest::qWaitFor([&] { return controlOf(page)->text() == expected; }, kBusyMachineMs);
        return controlOf(page)->text();
    }
    static void type(const QString& text) { xdo({QStringLiteral("type"), QStringLiteral("--delay"), "20", text}); }

    static constexpr int kBusyMachineMs = 30000;

    std::unique_ptr<TWorkbookMainForm> window;
};

// Rows of the image, from the top, that hold a pixel darker than the limit
// within the columns given.
QList<int> inkedRows(const QImage& image, int fromX, int toX, int darkerThan) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < std::min(toX, image.width()); ++x)
            if (image.pixelColor(x, y).lightness() < darkerThan) {
                rows << y;
                break;
            }
    return rows;
}

} // namespace

TEST_F(EditorOnDisplay, AFirstStartOpensAUsableWindowInTheMiddle) {
    start();
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_EQ(window->size(), kDesignedWindowSize);
    EXPECT_LE(std::abs(window->geometry().center().x() - screen.center().x()), 1);
    EXPECT_TRUE(screen.contains(window->frameGeometry()));
}

TEST_F(EditorOnDisplay, KeysAndClicksReachThePageInFront) {
    const QString b = write("b.qlavpas", "begin end.");
    start();
    // New asks for a template first; without one the page is empty.
    mbtest::whenShown("TNewWizDlg", [](QWidget* wizard) { qobject_cast<QDialog*>(wizard)->reject(); });
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+n")});
    ASSERT_TRUE(pageCountBecomes(1));
    // Without a window manager nobody hands the activation back once the wizard has gone.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    type(QStringLiteral("n"));
    EXPECT_EQ(textBecomes(0, QStringLiteral("n")), QStringLiteral("n"));

    prompts->openNames.push_back(b);
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+o")});
    ASSERT_TRUE(pageCountBecomes(2));
    type(QStringLiteral("o"));
    EXPECT_EQ(textBecomes(1, QStringLiteral("obegin end.")), QStringLiteral("obegin end."));

    QTabBar* tabs = window->pctrlMain->tabBar();
    const QPoint first = tabs->mapToGlobal(tabs->tabRect(0).center());
    xdo({QStringLiteral("mousemove"), QString::number(first.x()), QString::number(first.y()),
         QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(currentPageBecomes(*window, 0)) << window->pctrlMain->currentIndex();
    type(QStringLiteral("t"));
    EXPECT_EQ(textBecomes(0, QStringLiteral("nt")), QStringLiteral("nt"));

    prompts->answers.push_back(Answer::No);
    window->UpdateIdleState(); // what the event loop does when it runs dry
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+F4")});
    ASSERT_TRUE(pageCountBecomes(1)) << EditorFactory()->GetEditorCount();
    type(QStringLiteral("c"));
    EXPECT_EQ(textBecomes(0, QStringLiteral("ocbegin end.")), QStringLiteral("ocbegin end."));
}

TEST_F(EditorOnDisplay, TextAndLineNumbersReachTheScreenReadably) {
    QByteArray text;
    for (int i = 0; i < 12; ++i)
        text += "Hg Hg Hg\n";
    start({write("a.qlavpas", text)});
    QsciScintilla* control = controlOf(0);
    EXPECT_GE(control->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0ul), 14);

    // What the X server shows: the first line's glyphs and its line number
    // (light on the dark gutter), once the window has been painted.
    const QPoint at = control->viewport()->mapToGlobal(QPoint(0, 0));
    const int lineHeight = int(control->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0ul));
    const int gutter = int(control->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0ul));
    QList<int> glyphs, number;
    (void)QTest::qWaitFor(
        [&] {
            const QImage shot = window->screen()
                                    ->grabWindow(0, at.x(), at.y(), control->viewport()->width(), lineHeight)
                                    .toImage();
            glyphs = inkedRows(shot, gutter + 20, shot.width(), 100);
            QImage inverted = shot.copy(0, 0, gutter, shot.height());
            inverted.invertPixels();
            number = inkedRows(inverted, 0, gutter, 100);
            return !glyphs.isEmpty() && !number.isEmpty();
        },
        kBusyMachineMs);
    ASSERT_FALSE(glyphs.isEmpty()) << "no text on the screen";
    EXPECT_GE(glyphs.last() - glyphs.first() + 1, 10);
    ASSERT_FALSE(number.isEmpty()) << "no line number on the screen";
    EXPECT_GE(number.last() - number.first() + 1, 7);
}

TEST_F(EditorOnDisplay, TheLockKeysShowInTheStatusBar) {
    start();
    const struct {
        const char* key;
        QLabel* TWorkbookMainForm::*field;
        const char* text;
    } keys[] = {{"Caps_Lock", &TWorkbookMainForm::stCaps, "CAPS"},
                {"Num_Lock", &TWorkbookMainForm::stNum, "NUM"}};
    for (const auto& k : keys) {
        QLabel* field = (*window).*(k.field);
        // The panel follows within a moment while the event loop runs, as a running editor's does.
        auto shows = [&](bool on) {
            const QString wanted = on ? QString::fromLatin1(k.text) : QString();
            for (int waited = 0; field->text() != wanted && waited < kBusyMachineMs; waited += 100) {
                QEventLoop idle;
                QTimer::singleShot(100, &idle, &QEventLoop::quit);
                idle.exec();
            }
            return field->text() == wanted;
        };
        const bool before = field->text() == k.text;
        ASSERT_TRUE(before || field->text().isEmpty()) << field->text().toStdString();
        xdo({QStringLiteral("key"), QString::fromLatin1(k.key)});
        EXPECT_TRUE(shows(!before)) << k.key;
        EXPECT_FALSE(window->stKeyboard->text().isEmpty());
        xdo({QStringLiteral("key"), QString::fromLatin1(k.key)});
        EXPECT_TRUE(shows(before)) << k.key;
    }
}

TEST_F(EditorOnDisplay, APageAtRestMeasuresNoTextAgain) {
    // A line of 9,000 characters between short ones.
    const QByteArray line = "  Key := '" + QByteArray(8988, 'k') + "';";
    measuredCharacters = 0;
    start({write("rest.qlavpas", "begin\n" + line + "\n  Log(Key);\nend.\n")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return measuredCharacters > 0; }, kBusyMachineMs))
        << "the text control no longer measures text through QTextLine::cursorToX: the counts below say nothing";
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+Home"), QStringLiteral("Down"), QStringLiteral("End")});
    QTest::qWait(300);
    // The caret blinks, the status bar is kept up to date; the text is laid out already.
    const long resting = measuredCharacters;
    QTest::qWait(2000);
    EXPECT_EQ(measuredCharacters - resting, 0);
}

TEST_F(EditorOnDisplay, TypingAtTheEndOfAMillionCharacterLineEchoesAndTheLineRests) {
    constexpr int kLength = 1000000;
    const QByteArray line = "// " + QByteArray(kLength - 3, 'x');
    measuredCharacters = 0;
    start({write("long.qlavpas", "begin\n" + line + "\nend.\n")});
    QsciScintilla* control = controlOf(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return measuredCharacters > 0; }, kBusyMachineMs))
        << "the text control no longer measures text through QTextLine::cursorToX: the counts below say nothing";

    // The caret to the end of the line and five letters, as a person types them.
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+Home"), QStringLiteral("Down"), QStringLiteral("End")});
    const long beforeTyping = measuredCharacters;
    type(QStringLiteral("abcde"));
    const QString expected = QString::fromLatin1(line) + QStringLiteral("abcde");
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->text(1).startsWith(expected); }, kBusyMachineMs));
    // Laid out whole, the line would be measured once a key at least.
    EXPECT_LT(measuredCharacters - beforeTyping, kLength / 10);
    const int caretX = int(control->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0ul,
                                                  control->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    EXPECT_GE(caretX, 0);
    EXPECT_LT(caretX, control->viewport()->width());

    // At rest with the caret there the caret blinks, and nothing is measured again.
    QTest::qWait(300);
    const long resting = measuredCharacters;
    QTest::qWait(2000);
    EXPECT_EQ(measuredCharacters - resting, 0);
    EXPECT_EQ(control->text(1).size(), kLength + 5 + 1);
}

TEST_F(EditorOnDisplay, DraggingASelectionOverACutLineMovesAllOfIt) {
    const QByteArray line = "// " + QByteArray(40000, 'x') + QByteArray(40000, 'y');
    start({write("drag.qlavpas", "begin\n" + line + "\nend.\n")});
    QsciScintilla* control = controlOf(0);
    using Sci = QsciScintillaBase;
    const long start = control->SendScintilla(Sci::SCI_POSITIONFROMLINE, 1ul);
    // From the line's start, over what is left out, to the stretch around the caret.
    control->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(start + 5), start + 70000);
    QTest::qWait(300);
    control->SendScintilla(Sci::SCI_SETXOFFSET, 0ul);
    auto screenAt = [&](long position) {
        return control->viewport()->mapToGlobal(
            QPoint(int(control->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0ul, position)) + 3,
                   int(control->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0ul, position)) + 5));
    };
    QTest::qWait(300);
    const QPoint from = screenAt(start + 8);
    const long endOfText = control->SendScintilla(Sci::SCI_GETLENGTH) - 1;
    const QPoint to = screenAt(endOfText);
    // One xdotool for the whole drag: the drag runs its own event loop from
    // the first move on, until the button comes up.
    QStringList drag{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                     QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int step = 1; step <= 4; ++step) {
        const QPoint p = from + (to - from) * step / 4;
        drag << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mousemove")
             << QString::number(p.x()) << QString::number(p.y());
    }
    drag << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), drag);
    ASSERT_TRUE(xdotool.waitForStarted());
    const QString expected = QString::fromLatin1("begin\n" + line.left(5) + line.mid(70000) + "\nend." +
                                                 line.mid(5, 70000 - 5) + "\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->text() == expected; }, kBusyMachineMs))
        << control->text().size() << " characters, not " << expected.size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, kBusyMachineMs));
}
