#include "runner/window/MainWindow.h"
#include "engine/builtins/ShowMessageHook.h"
#include "engine/runtime/HostMoment.h"
#include "engine/runtime/ModalLoop.h"
#include "runner/core/ScriptRun.h"
#include "runner/core/TMF.h"
#include "runner/window/LogTableModel.h"
#include "runner/window/LogViewDelegate.h"
#include "runner/window/RunIcons.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QSet>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using mb::LogTableModel;
using mb::MainWindow;

namespace {

// Every window test keeps its settings in a folder of its own.
class MainWindowTest : public ::testing::Test {
protected:
    mbtest::TempDir tmp_;
    mbtest::EnvGuard config_{"XDG_CONFIG_HOME", QFile::encodeName(tmp_.path())};
};

// An abort handler that stops the "script" while it runs and counts the stops.
std::function<bool()> stopsWhileRunning(const bool& running, int& aborts) {
    return [&running, &aborts] {
        if (!running)
            return false;
        ++aborts;
        return true;
    };
}

QImage iconImage(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage();
}

} // namespace

TEST_F(MainWindowTest, RowsShowLevelIconTextAndProgress) {
    MainWindow w("1.2.3.4");
    w.show();
    LogTableModel& m = w.model();
    EXPECT_FALSE(m.setLastProgress(30)); // no row yet
    for (int level = 0; level <= 10; ++level)
        w.logLine(level, QStringLiteral("line %1").arg(level));
    w.showPendingLines();
    ASSERT_EQ(m.rowCount(), 11);
    ASSERT_EQ(m.columnCount(), 3);
    for (int row = 0; row <= 10; ++row) {
        EXPECT_EQ(m.data(m.index(row, 0), LogTableModel::ValueRole).toInt(), row);
        const QIcon icon = m.data(m.index(row, 0), Qt::DecorationRole).value<QIcon>();
        ASSERT_FALSE(icon.isNull()) << row;
        EXPECT_EQ(iconImage(icon), iconImage(mb::RunIcons::levelIcon(row)));
        EXPECT_EQ(m.data(m.index(row, 1), Qt::DisplayRole).toString(), QStringLiteral("line %1").arg(row));
        // The progress cell shows nothing while it is 0.
        EXPECT_FALSE(m.data(m.index(row, 2), Qt::DisplayRole).isValid());
    }
    // Each level has its own picture.
    for (int a = 0; a <= 10; ++a)
        for (int b = a + 1; b <= 10; ++b)
            EXPECT_NE(iconImage(mb::RunIcons::levelIcon(a)), iconImage(mb::RunIcons::levelIcon(b)))
                << a << " " << b;
    EXPECT_TRUE(mb::RunIcons::levelIcon(11).isNull());
    EXPECT_TRUE(mb::RunIcons::levelIcon(-1).isNull());

    // Progress goes to the newest row only, clamped to 0..100.
    w.progress(55);
    EXPECT_EQ(m.progress(10), 55);
    EXPECT_EQ(m.progress(9), 0);
    EXPECT_EQ(m.data(m.index(10, 2), Qt::DisplayRole).toInt(), 55);
    EXPECT_EQ(m.data(m.index(10, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    w.progress(250);
    EXPECT_EQ(m.progress(10), 100);
    w.logLine(2, "next -> file");
    EXPECT_EQ(m.progress(11), 0);
    EXPECT_EQ(m.progress(10), 100);
}

TEST_F(MainWindowTest, ProgressCellPaintsItsBar) {
    MainWindow w("1.0.0.0");
    w.resize(600, 300);
    w.show();
    w.logLine(2, "a -> b");
    w.logLine(2, "c -> d");
    w.showPendingLines();
    QTableView* grid = w.grid();
    auto cellImage = [&](int row) {
        const QRect cell = grid->visualRect(w.model().index(row, 2));
        return grid->viewport()->grab(cell).toImage();
    };
    // How much of the cell's width, along its middle, shows the bar's colour.
    auto barShare = [&](int row) {
        const QImage cell = cellImage(row);
        const QColor bar = mb::LogViewDelegate::barColor();
        int filled = 0;
        for (int x = 0; x < cell.width(); ++x) {
            const QColor c = cell.pixelColor(x, cell.height() / 2);
            if (std::abs(c.hue() - bar.hue()) < 20 && c.saturation() > 60)
                ++filled;
        }
        return 100 * filled / cell.width();
    };
    const QImage empty = cellImage(1);
    EXPECT_EQ(barShare(1), 0);
    w.progress(100);
    EXPECT_GE(barShare(1), 80);
    EXPECT_EQ(barShare(0), 0); // the earlier row keeps no bar
    w.progress(30);
    EXPECT_GE(barShare(1), 15);
    EXPECT_LE(barShare(1), 40);
    EXPECT_NE(cellImage(1), empty);
    // A drawn bar, not a filled box: the cell has a frame and the number, in more than two colours.
    QSet<QRgb> colours;
    const QImage cell = cellImage(1);
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            colours.insert(cell.pixel(x, y));
    EXPECT_GT(colours.size(), 4);
}

TEST_F(MainWindowTest, ADarkDesktopLeavesTheLogReadable) {
    const QPalette before = QApplication::palette();
    QPalette dark;
    for (auto [role, colour] : {std::pair{QPalette::Window, QColor(0x35, 0x35, 0x35)},
                                {QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE)},
                                {QPalette::Base, QColor(0x20, 0x20, 0x20)},
                                {QPalette::Text, QColor(0xEE, 0xEE, 0xEE)},
                                {QPalette::Button, QColor(0x35, 0x35, 0x35)},
                                {QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE)}})
        dark.setColor(role, colour);
    for (const QPalette& palette : {before, dark}) {
        QApplication::setPalette(palette);
        MainWindow w("1.0.0.0");
        w.resize(600, 300);
        w.show();
        w.logLine(1, "WWWWWWWWWWWWWWWW");
        w.showPendingLines();
        QTableView* grid = w.grid();
        // The text cell: dark letters on the light log, whatever the palette.
        const QImage cell = grid->viewport()->grab(grid->visualRect(w.model().index(0, 1))).toImage();
        int darkest = 255, lightest = 0;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x) {
                darkest = std::min(darkest, cell.pixelColor(x, y).lightness());
                lightest = std::max(lightest, cell.pixelColor(x, y).lightness());
            }
        EXPECT_GE(lightest, 240);
        EXPECT_LE(darkest, 60);

        // The logo's "Ex" stands out from the tool bar behind it.
        auto* logo = w.findChild<QLabel*>(QStringLiteral("logo"));
        ASSERT_TRUE(logo);
        const QImage picture = logo->pixmap().toImage();
        const QColor behind = logo->palette().color(logo->backgroundRole());
        int best = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = picture.height() + 2; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.alpha() == 255)
                    best = std::max(best, std::abs(c.lightness() - behind.lightness()));
            }
        EXPECT_GE(best, 90) << "behind " << behind.name().toStdString();
    }
    QApplication::setPalette(before);
}

TEST_F(MainWindowTest, LayoutCaptionAndStatus) {
    MainWindow w("1.2.3.4");
    w.show();
    EXPECT_EQ(w.windowTitle(), "Mallowbrine Execution Environment");
    EXPECT_EQ(w.versionText(), "Version 1.2.3.4");
    EXPECT_EQ(w.abortButton()->text(), "Abort");
    EXPECT_EQ(w.buttonIconIndex(), mb::siAbort);
    QTableView* grid = w.grid();
    EXPECT_EQ(grid->columnWidth(0), 24);
    EXPECT_EQ(grid->columnWidth(2), 100);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(grid->horizontalHeader()->sectionsMovable());
    EXPECT_EQ(grid->palette().color(QPalette::Base), QColor(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(grid->palette().color(QPalette::Highlight), QColor(0xFF, 0xFA, 0xCD));
    EXPECT_EQ(grid->palette().color(QPalette::Text), QColor(0, 0, 0));

    w.scriptCaption("Running: job.qlavpas");
    EXPECT_EQ(w.scriptCaptionText(), "Running: job.qlavpas");
    w.status("Running: /srv/job.qlavpas", mb::siRunning);
    EXPECT_EQ(w.statusText(), "Running: /srv/job.qlavpas");
    EXPECT_EQ(w.statusIconIndex(), mb::siRunning);
    w.runFinished();
    EXPECT_EQ(w.abortButton()->text(), "Close");
    EXPECT_EQ(w.buttonIconIndex(), mb::siClose);
    EXPECT_EQ(iconImage(w.abortButton()->icon()), iconImage(mb::RunIcons::statusIcon(mb::siClose)));
}

TEST_F(MainWindowTest, AbortDuringTheRunStopsTheScriptAndKeepsTheWindow) {
    MainWindow w("1.0.0.0");
    int aborts = 0;
    bool scriptRunning = false;
    w.setAbortHandler(stopsWhileRunning(scriptRunning, aborts));
    w.show();
    w.runGuarded([&] {
        scriptRunning = true;
        w.logLine(0, "working");
        // The click arrives while the run lets the window process its events.
        QMetaObject::invokeMethod(w.abortButton(), "click", Qt::QueuedConnection);
        w.processEvents();
        scriptRunning = false;
    });
    EXPECT_EQ(aborts, 1);
    EXPECT_TRUE(w.isVisible());
}

// The run's lines as scripts and clients log them: through TMF, into the window.
class LoggingInto {
public:
    explicit LoggingInto(MainWindow& w) : previous_(mb::MF().sink()) {
        mb::MF().setSink(&w);
        mb::MF().SyncUI = true;
        mb::MF().SkipComments = false;
        mb::MF().LogToFile = false;
    }
    ~LoggingInto() {
        mb::MF().setSink(previous_);
        mb::MF().SyncUI = true;
    }

private:
    mb::LogSink* previous_;
};

TEST_F(MainWindowTest, EveryLineShowsInBatchesOfAFrameAndTheViewFollowsTheNewest) {
    for (const bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "SyncUI on" : "SyncUI off");
        MainWindow w("1.0.0.0");
        w.resize(600, 300);
        w.show();
        LoggingInto logging(w);
        mb::MF().SyncUI = sync;
        LogTableModel& m = w.model();
        int batches = 0;
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&] { ++batches; });
        const int lines = 20000;
        QElapsedTimer clock;
        int shownDuringTheRun = 0;
        w.runGuarded([&] {
            clock.start();
            for (int i = 1; i <= lines; ++i) {
                mb::MF().Log(i % 3 == 0 ? mb::TMF::lvUploaded : mb::TMF::lvScript,
                             QStringLiteral("line %1").arg(i));
                if (i % 7 == 0)
                    mb::MF().Prog(i % 101);
            }
            shownDuringTheRun = m.rowCount();
            w.runFinished();
        });
        const qint64 elapsed = clock.elapsed();
        // One insertion a frame at most: the run's frames, and the last one.
        EXPECT_LE(batches, elapsed / 4 + 2);
        if (!sync) {
            EXPECT_EQ(shownDuringTheRun, 0) << "without SyncUI the window waits for the run's end";
            EXPECT_EQ(batches, 1);
        }
        ASSERT_EQ(m.rowCount(), lines);
        for (int row : {0, 1, 2, lines / 2, lines - 1}) {
            const int i = row + 1;
            EXPECT_EQ(m.data(m.index(row, 1), Qt::DisplayRole).toString(), QStringLiteral("line %1").arg(i));
            EXPECT_EQ(m.data(m.index(row, 0), LogTableModel::ValueRole).toInt(),
                      i % 3 == 0 ? mb::TMF::lvUploaded : mb::TMF::lvScript);
        }
        // Progress went to the newest line of its moment.
        for (int i = lines - 20; i <= lines; ++i)
            EXPECT_EQ(m.progress(i - 1), i % 7 == 0 ? i % 101 : 0) << i;
        // The view shows the newest row.
        QApplication::processEvents();
        QTableView* grid = w.grid();
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(m.index(lines - 1, 1))));
        EXPECT_FALSE(grid->viewport()->rect().intersects(grid->visualRect(m.index(0, 1))));
    }
}

namespace {

// What the window showed each time it painted: the view's rows, the lines
// logged by then, and the newest row; the status bar's text.
class PaintWatch : public QObject {
public:
    struct Painted {
        int rows;
        int lines;
        QString newest;
        int progress;
    };
    std::vector<Painted> grid;
    std::vector<std::pair<QString, int>> status; // text, lines logged by then

    explicit PaintWatch(MainWindow& w) : w_(w) {
        w.grid()->viewport()->installEventFilter(this);
        for (QLabel* label : w.statusBar()->findChildren<QLabel*>())
            label->installEventFilter(this);
    }
    // Whether a paint showed the line as the newest one while it was.
    bool showed(const QString& newest, int progress = 0) const {
        return std::any_of(grid.begin(), grid.end(), [&](const Painted& p) {
            return p.rows == p.lines && p.newest == newest && p.progress == progress;
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint)
            return false;
        const LogTableModel& m = w_.model();
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            status.emplace_back(label->text(), m.lineCount());
            return false;
        }
        const int last = m.rowCount() - 1;
        grid.push_back({m.rowCount(), m.lineCount(), last >= 0 ? m.text(last) : QString(),
                        last >= 0 ? m.progress(last) : 0});
        return false;
    }

private:
    MainWindow& w_;
};

} // namespace

// A script that logs and then runs a step in which the window takes no
// events (a long loop, copy or archive) shows its lines during that step,
// with the status bar, as long as SyncUI is on.
TEST_F(MainWindowTest, LinesLoggedBeforeAStepThatTakesNoEventsShowDuringIt) {
    const mbtest::EnvGuard data("MALLOWBRINE_DATA_DIR", QFile::encodeName(tmp_.filePath("data")));
    const QString source = tmp_.filePath("backup.bin");
    ASSERT_TRUE(mbtest::writeFile(source, QByteArray(1 << 20, 'b')));
    struct Case {
        const char* name;
        const char* before; // statements before the two lines
        const char* step;
        bool shown;
    } cases[] = {
        {"a computing loop", "", "for I := 1 to 100000000 do N := N + 1;", true},
        {"FileCopy", "", "FileCopy(Src, Src + '.copy');", true},
        {"AddToZip", "", "AddToZip(Src, Src + '.zip');", true},
        {"FileCopy, SkipComments on", "SkipComments(True);", "FileCopy(Src, Src + '.again');", true},
        {"a loop, SyncUI off", "SyncUI(False);", "for I := 1 to 100000000 do N := N + 1;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString script = tmp_.filePath("step.qlavpas");
        ASSERT_TRUE(mbtest::writeFile(script, QStringLiteral("var I, N: Integer; Src: string;\n"
                                                             "begin\n"
                                                             "  Src := '%1';\n"
                                                             "  %2\n"
                                                             "  Log('First line');\n"
                                                             "  Log('Copying the backup...');\n"
                                                             "  %3\n"
                                                             "end.\n")
                                                  .arg(source, QLatin1String(c.before), QLatin1String(c.step))
                                                  .toUtf8()));
        MainWindow w("1.0.0.0");
        w.resize(600, 300);
        w.show();
        LoggingInto logging(w);
        PaintWatch watch(w);
        mb::MF().FormCreate({script});
        mb::ScriptRun run(mb::MF());
        w.runGuarded([&] { run.StartupTimerTimer(); });
        mb::MF().SkipComments = false;
        ASSERT_EQ(run.outcome(), mb::RunOutcome::Succeeded);
        // Loading script, the two lines, what the step logs, Run time.
        ASSERT_GE(w.model().lineCount(), 4);
        EXPECT_EQ(w.model().text(2), "Copying the backup...");
        EXPECT_EQ(watch.showed("Copying the backup..."), c.shown);
        // The run's state shows from its first line on (SyncUI is on then).
        EXPECT_TRUE(std::any_of(watch.status.begin(), watch.status.end(), [&](const auto& s) {
            return s.first == "Running: " + script && s.second <= 3;
        }));
    }
}

// The progress of the newest line, set just before a long call, shows too.
TEST_F(MainWindowTest, ProgressSetBeforeALongCallShowsDuringIt) {
    MainWindow w("1.0.0.0");
    w.resize(600, 300);
    w.show();
    LoggingInto logging(w);
    PaintWatch watch(w);
    w.runGuarded([&] {
        mb::MF().Log(mb::TMF::lvUploaded, QStringLiteral("/data/a -> /srv/a"));
        mb::MF().Prog(40);
        mb::beforeLongHostCall();
    });
    EXPECT_TRUE(watch.showed(QStringLiteral("/data/a -> /srv/a"), 40));
}

namespace {

// The texts the style lays out for the view's cells, to draw or to measure.
class LayoutWatch : public QProxyStyle {
public:
    QStringList drawn;
    qsizetype longestMeasured = 0;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
            item != nullptr && element == CE_ItemViewItem && !item->text.isEmpty())
            const_cast<LayoutWatch*>(this)->drawn << item->text;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option); item != nullptr)
            const_cast<LayoutWatch*>(this)->longestMeasured = std::max(longestMeasured, item->text.size());
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};

QString repeated(const QString& piece, qsizetype length) {
    QString text;
    while (text.size() < length)
        text += piece;
    return text.left(length);
}

} // namespace

// A row lays out only what its cell can show, however long its text: what is
// drawn is the start of the text and "…"; the row keeps its height, the
// model and a copy keep every character, and the hint shows a bounded start.
TEST_F(MainWindowTest, ALongLineCostsWhatItsCellShows) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* name;
        QString text;
        bool cut;
    } cases[] = {
        {"5.2 million characters", repeated(QStringLiteral("start "), 5'200'000), true},
        {"wide characters", repeated(QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"), 10'000), true},
        {"tabs", repeated(QStringLiteral("col\t"), 10'000), true},
        {"escapes and a line break",
         QStringLiteral("a\nb ") + repeated(QStringLiteral("\x1b[31mred "), 10'000), true},
        {"pairs of UTF-16", repeated(emoji, 10'001), true},
        {"a short line", QStringLiteral("short line"), false},
    };
    LayoutWatch style;
    MainWindow w("1.0.0.0");
    w.resize(600, 300);
    w.show();
    QTableView* grid = w.grid();
    grid->setStyle(&style);
    for (const Case& c : cases)
        w.logLine(8, c.text);
    w.showPendingLines();
    grid->scrollToTop();
    grid->viewport()->grab();
    const int cellWidth = grid->columnWidth(LogTableModel::colText);
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.model().text(row), c.text);
        EXPECT_EQ(grid->rowHeight(row), rowHeight);
        QString shown = c.text;
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        const auto drawn = std::find_if(style.drawn.begin(), style.drawn.end(), [&](const QString& d) {
            return shown.startsWith(c.cut ? d.chopped(1) : d);
        });
        ASSERT_NE(drawn, style.drawn.end());
        if (!c.cut) {
            EXPECT_EQ(*drawn, c.text);
            continue;
        }
        // No more than a character a pixel, cut between whole characters.
        EXPECT_LE(drawn->size(), cellWidth + 9);
        EXPECT_TRUE(drawn->endsWith(QChar(0x2026)));
        EXPECT_FALSE(drawn->at(drawn->size() - 2).isHighSurrogate());

        // The hint: the start of the text, bounded.
        const QRect cell = grid->visualRect(w.model().index(row, LogTableModel::colText));
        QHelpEvent hint(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &hint);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_LE(QToolTip::text().size(), 8 * mb::LogViewDelegate::kHintChars);
        EXPECT_GE(QToolTip::text().size(), 100);
        QToolTip::hideText();

        // A copy of the row has every character.
        grid->setCurrentIndex(w.model().index(row, LogTableModel::colText));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text().size(), c.text.size());
    }
    EXPECT_LE(style.longestMeasured, mb::LogViewDelegate::kShownChars + 1);
    grid->setStyle(nullptr);
}

TEST_F(MainWindowTest, AbortAnswersAtTheLineAfterTheClick) {
    // A click that arrives while a line is being logged is taken at the
    // next one, whether it comes as the button's click or as the mouse.
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse press and release" : "click");
        MainWindow w("1.0.0.0");
        w.show();
        LoggingInto logging(w);
        int logged = 0;
        int abortedAt = -1;
        w.setAbortHandler([&] {
            if (abortedAt < 0)
                abortedAt = logged;
            return true;
        });
        w.runGuarded([&] {
            for (int i = 1; i <= 3000 && abortedAt < 0; ++i) {
                mb::MF().Log(mb::TMF::lvScript, QStringLiteral("line %1").arg(i));
                logged = i;
                if (i != 2000)
                    continue;
                QToolButton* button = w.abortButton();
                if (!mouse) {
                    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
                    continue;
                }
                const QPointF at = QRectF(button->rect()).center();
                const QPointF global = button->mapToGlobal(at);
                QCoreApplication::postEvent(button,
                                            new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                QCoreApplication::postEvent(button,
                                            new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            }
        });
        EXPECT_EQ(abortedAt, 2000);
        EXPECT_TRUE(w.isVisible());
    }
}

TEST_F(MainWindowTest, CloseDuringTheRunWaitsForItsEnd) {
    MainWindow w("1.0.0.0");
    w.setAbortHandler([] { return false; });
    w.show();
    bool visibleAfterClick = false;
    w.runGuarded([&] {
        // Abort outside the script's execution (loading, compiling) asks to close.
        QTest::mouseClick(w.abortButton(), Qt::LeftButton);
        visibleAfterClick = w.isVisible();
        EXPECT_TRUE(w.inRun());
    });
    EXPECT_TRUE(visibleAfterClick);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, CloseButtonAfterTheRunClosesAndKeepsTheSize) {
    {
        MainWindow w("1.0.0.0");
        w.setAbortHandler([] { return false; });
        w.show();
        w.runGuarded([&] { w.runFinished(); });
        EXPECT_TRUE(w.isVisible());
        w.resize(640, 420);
        QTest::mouseClick(w.abortButton(), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    }
    const QByteArray ini = mbtest::readFile(tmp_.filePath("Mallowbrine/MallowbrineEx.ini"));
    EXPECT_TRUE(ini.contains("[MF]")) << ini.toStdString();
    MainWindow again("1.0.0.0");
    EXPECT_EQ(again.size(), QSize(640, 420));
}

TEST_F(MainWindowTest, ShowMessageWaitsInAModalBoxUntilItIsClosed) {
    const QString texts[] = {
        QStringLiteral("Transfer done"),
        QStringLiteral("<b>not bold</b> & \"quoted\"\r\nsecond line: äß"),
        QString(),
    };
    {
        MainWindow w("1.0.0.0");
        w.show();
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            // A local timer: when no box came, nothing fires after the test.
            QTimer answer;
            answer.setSingleShot(true);
            int shown = 0;
            bool stillOpenAfterLoop = false;
            QObject::connect(&answer, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_TRUE(box);
                ++shown;
                EXPECT_EQ(box->text(), text);
                EXPECT_EQ(box->textFormat(), Qt::PlainText);
                EXPECT_EQ(box->windowTitle(), w.windowTitle());
                // On the log window when no form of the script shows, and above it.
                EXPECT_LE((box->frameGeometry().center() - w.frameGeometry().center()).manhattanLength(), 4);
                EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                EXPECT_TRUE(box->isModal());
                // Events alone do not close it: the call still waits.
                QApplication::processEvents();
                stillOpenAfterLoop = QApplication::activeModalWidget() == box;
                ASSERT_TRUE(box->button(QMessageBox::Ok));
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            });
            answer.start(0);
            mb::showMessage(text);
            EXPECT_EQ(shown, 1);
            EXPECT_TRUE(stillOpenAfterLoop);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
    // Once the window is gone it shows nothing more (and is not called).
    QTimer late;
    late.setSingleShot(true);
    bool boxAfterWindow = false;
    QObject::connect(&late, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxAfterWindow = true;
            box->accept();
        }
    });
    late.start(0);
    mb::showMessage(QStringLiteral("after the window"));
    QApplication::processEvents();
    EXPECT_FALSE(boxAfterWindow);
}

// The box does not block the log window: its Abort button ends the box as it
// ends the script's other dialogs.
TEST_F(MainWindowTest, AbortEndsAWaitingMessage) {
    MainWindow w("1.0.0.0");
    w.setAbortHandler([] {
        mb::ModalLoop::abortAll();
        return true;
    });
    w.show();
    QTimer click;
    click.setSingleShot(true);
    bool boxShown = false;
    QObject::connect(&click, &QTimer::timeout, [&] {
        boxShown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
        QTest::mouseClick(w.abortButton(), Qt::LeftButton);
    });
    click.start(0);
    w.runGuarded([] { mb::showMessage(QStringLiteral("waiting")); });
    mb::ModalLoop::resetAbort();
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w.isVisible());
}

// A signal asks the program to end: the run is aborted and the window closes
// when it is over; a run that has not begun still comes first.
TEST_F(MainWindowTest, AbortAndCloseEndsTheRunThenTheWindow) {
    enum When { BeforeTheRun, InTheRun, AfterTheRun };
    for (When when : {BeforeTheRun, InTheRun, AfterTheRun}) {
        SCOPED_TRACE(int(when));
        MainWindow w("1.0.0.0");
        bool scriptRunning = false;
        int aborts = 0;
        w.setAbortHandler(stopsWhileRunning(scriptRunning, aborts));
        w.show();
        if (when == BeforeTheRun) {
            w.abortAndClose();
            EXPECT_TRUE(w.isVisible());
            EXPECT_FALSE(w.closing()); // the run still comes
        }
        bool visibleInTheRun = false;
        w.runGuarded([&] {
            scriptRunning = true;
            if (when == InTheRun)
                w.abortAndClose();
            visibleInTheRun = w.isVisible();
            scriptRunning = false;
        });
        EXPECT_TRUE(visibleInTheRun);
        EXPECT_EQ(aborts, when == InTheRun ? 1 : 0);
        if (when == AfterTheRun) {
            EXPECT_TRUE(w.isVisible());
            w.abortAndClose();
        }
        EXPECT_FALSE(w.isVisible());
    }
}

// A question of the program's own waits in a dialog of its own: the signal
// refuses it, since nobody may be there to answer.
TEST_F(MainWindowTest, AbortAndCloseRefusesAWaitingQuestion) {
    MainWindow w("1.0.0.0");
    w.setAbortHandler([] { return false; });
    w.show();
    QDialog question;
    QTimer signal;
    signal.setSingleShot(true);
    QObject::connect(&signal, &QTimer::timeout, [&] { w.abortAndClose(); });
    int result = -1;
    w.runGuarded([&] {
        signal.start(0);
        result = question.exec();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(w.isVisible());
}
