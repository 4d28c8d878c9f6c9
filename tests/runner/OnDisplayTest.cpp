// MallowbrineEx's window on a real X display (an Xvfb of the suite's own),
// clicked through the X server as a person clicks it (xdotool) and looked at
// as the screen shows it.
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

class MallowbrineExOnDisplay : public ::testing::Test {
protected:
    ~MallowbrineExOnDisplay() override {
        if (program_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(program_.processId()), SIGKILL);
            program_.waitForFinished(5000);
        }
    }

    void start(const QString& scriptName, const QByteArray& text, const QStringList& parameters = {}) {
        ASSERT_TRUE(mbtest::writeFile(tmp_.filePath(scriptName), text));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // the suite's display
        env.insert("MALLOWBRINE_DATA_DIR", data());
        env.insert("XDG_CONFIG_HOME", tmp_.filePath("config"));
        env.remove("MALLOWBRINE_HEADLESS");
        program_.setProcessEnvironment(env);
        program_.setWorkingDirectory(tmp_.path());
        program_.start(mbtest::binPath("MallowbrineEx"), QStringList{scriptName} + parameters);
        ASSERT_TRUE(program_.waitForStarted(30000));
    }

    // Waits while the program runs; a busy machine may take long.
    bool waitUntil(const std::function<bool()>& condition) {
        QElapsedTimer t;
        t.start();
        while (program_.state() == QProcess::Running && !t.hasExpired(kBusyMachineMs)) {
            if (condition())
                return true;
            QThread::msleep(20);
        }
        return condition();
    }

    // xdotool with the arguments; its standard output.
    static QString xdo(const QStringList& args) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), args);
        if (!xdotool.waitForStarted()) {
            ADD_FAILURE() << "xdotool is not installed (scripts/install-deps.sh installs it)";
            return {};
        }
        EXPECT_TRUE(xdotool.waitForFinished(kBusyMachineMs));
        EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
        return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
    }

    // The program's window once it shows, as an X window id: its log
    // window, or the one whose title is the name given.
    QString window(const QString& title = QStringLiteral("Mallowbrine Execution Environment")) {
        QString id;
        waitUntil([&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(program_.processId()),
                          QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
            search.waitForFinished(kBusyMachineMs);
            id = QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0);
            return !id.isEmpty();
        });
        return id;
    }

    // Clicks the button at the right end of the toolbar (Abort, then Close).
    void clickTheButton(const QString& window) {
        int width = 0;
        for (const QString& line : xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
                                       .split('\n'))
            if (line.startsWith(QStringLiteral("WIDTH=")))
                width = line.mid(6).toInt();
        ASSERT_GT(width, 100);
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(width - 45),
             QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")});
    }

    // What the screen shows of a window of the program.
    static QImage grab(const QString& window) {
        return QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
    }

    // The text rows a picture of the log window shows: bands of dark pixels
    // in the text column of the log's light background.
    static int textRowsShown(const QImage& picture) {
        const QRgb background = qRgb(0xFA, 0xFA, 0xFA);
        QRect log;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) == background)
                    log |= QRect(x, y, 1, 1);
        int rows = 0;
        bool inRow = false;
        for (int y = log.top(); y <= log.bottom(); ++y) {
            bool ink = false;
            for (int x = log.left() + 26; x < log.right() - 104 && !ink; ++x)
                ink = qGray(picture.pixel(x, y)) < 128;
            if (ink && !inRow)
                ++rows;
            inRow = ink;
        }
        return rows;
    }

    QString logText() const {
        const QStringList files = QDir(data() + "/Logs").entryList(QDir::Files);
        return files.size() == 1 ? QString::fromUtf8(mbtest::readFile(data() + "/Logs/" + files[0])) : QString();
    }
    QString data() const { return tmp_.filePath("data"); }
    QString file(const QString& name) const { return tmp_.filePath(name); }

    static constexpr int kBusyMachineMs = 60000;

    mbtest::TempDir tmp_;
    QProcess program_;
};

} // namespace

// A script that logs without end can only be stopped by the Abort button:
// the click must reach it between two lines, the run then ends as aborted,
// every line it logged is kept, and the button becomes Close.
TEST_F(MallowbrineExOnDisplay, AbortAnswersAClickWhileTheLogGrows) {
    start("endless.qlavpas", "var I: Integer;\n"
                             "begin\n"
                             "  LogToFile(True);\n"
                             "  I := 0;\n"
                             "  while True do begin\n"
                             "    I := I + 1;\n"
                             "    Log('line ' + IntToStr(I));\n"
                             "    if I = 20000 then\n"
                             "      StringToFile('now', 'logging');\n"
                             "  end;\n"
                             "end.\n");
    const QString w = window();
    ASSERT_FALSE(w.isEmpty()) << "no window showed";
    ASSERT_TRUE(waitUntil([this] { return QFileInfo::exists(file("logging")); }));
    clickTheButton(w);
    // The run ends with the click and writes its log.
    ASSERT_TRUE(waitUntil([this] { return logText().contains(">Script execution aborted>"); }))
        << "the click did not stop the run";
    const QStringList records = logText().split("\r\n", Qt::SkipEmptyParts);
    ASSERT_GE(records.size(), 20002);
    EXPECT_TRUE(records[records.size() - 2].contains("]Information>Run time: "));
    EXPECT_TRUE(records.last().endsWith("]Information>Script execution aborted>"));
    // Every line came, in its order.
    for (int i = 0; i < records.size() - 2; ++i)
        ASSERT_TRUE(records[i].endsWith(QStringLiteral(">line %1>").arg(i + 1))) << records[i].toStdString();
    // The window stays for the user; its button now closes it, with the
    // status of an aborted run.
    EXPECT_EQ(program_.state(), QProcess::Running);
    clickTheButton(w);
    ASSERT_TRUE(program_.waitForFinished(kBusyMachineMs));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 2);
}

// Lines logged just before a step that takes no events (here a loop without
// end) show on the screen while it runs.
TEST_F(MallowbrineExOnDisplay, LinesLoggedBeforeALongLoopShowWhileItRuns) {
    start("computing.qlavpas", "var N: Integer;\n"
                               "begin\n"
                               "  StringToFile('now', 'computing');\n"
                               "  Log('First line');\n"
                               "  Log('Copying the backup...');\n"
                               "  while True do\n"
                               "    N := 1 - N;\n"
                               "end.\n");
    const QString w = window();
    ASSERT_FALSE(w.isEmpty()) << "no window showed";
    ASSERT_TRUE(waitUntil([this] { return QFileInfo::exists(file("computing")); }));
    // "Loading script", then the two lines.
    int shown = 0;
    EXPECT_TRUE(waitUntil([&] { return (shown = textRowsShown(grab(w))) >= 3; }))
        << "the window shows " << shown << " rows while the script computes";
    EXPECT_EQ(program_.state(), QProcess::Running);
}
