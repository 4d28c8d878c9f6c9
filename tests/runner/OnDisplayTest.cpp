// MallowbrineEx's window on a real X display (an Xvfb of the suite's own),
// clicked through the X server as a person clicks it (xdotool) and looked at
// as the screen shows it.
#include "support/TestSupport.h"
#include "support/XvfbDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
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

    // On the suite's display, or on the one named.
    void start(const QString& scriptName, const QByteArray& text, const QStringList& parameters = {},
               const QString& display = {}) {
        ASSERT_TRUE(mbtest::writeFile(tmp_.filePath(scriptName), text));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // the suite's display
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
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

namespace {

// A window manager on the suite's display (openbox): it raises a window
// that is clicked, as a person's desktop does. Stopped by its PID.
class WindowManager {
public:
    bool start(const QString& configHome) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (program.isEmpty()) {
            error_ = "openbox is not installed (scripts/install-deps.sh installs it)";
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", configHome);
        if (!server_.start(program, {QStringLiteral("--sm-disable")}, env)) {
            error_ = "openbox did not start";
            return false;
        }
        // It has taken the display once it names itself on the root window.
        QElapsedTimer t;
        t.start();
        while (!t.hasExpired(60000)) {
            if (!rootProperty("_NET_SUPPORTING_WM_CHECK").contains("window id"))
                QThread::msleep(50);
            else
                return true;
        }
        error_ = "openbox did not take the display: " + QString::fromLocal8Bit(server_.output());
        return false;
    }
    QString error() const { return error_; }

    // xprop's line for a property of the root window ("" without xprop).
    static QString rootProperty(const char* name) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(name)});
        if (!xprop.waitForStarted() || !xprop.waitForFinished(60000))
            return {};
        return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    }

    // The program windows from the bottom to the top.
    static QList<quint64> stacking() {
        QList<quint64> ids;
        const QString line = rootProperty("_NET_CLIENT_LIST_STACKING");
        for (const QString& id : line.mid(line.indexOf('#') + 1).split(',', Qt::SkipEmptyParts))
            ids << id.trimmed().toULongLong(nullptr, 16);
        return ids;
    }

private:
    mbtest::ServerProcess server_;
    QString error_;
};

} // namespace

// A click on the log window raises it, but every modal window of the script
// stays above it (and above the forms it belongs to), the innermost on top:
// the script's question can always be seen.
TEST_F(MallowbrineExOnDisplay, AClickOnTheLogWindowLeavesTheScriptsModalWindowsOnTop) {
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        FAIL() << "xprop is not installed (scripts/install-deps.sh installs it)";
    WindowManager wm;
    ASSERT_TRUE(wm.start(file("wm"))) << wm.error().toStdString();
    // Forms overlap the right half of the log window, which the test moves
    // to 100,100; the click goes to its left half.
    const QByteArray forms = "var F1, F2: TForm; T: TTimer;\n"
                             "procedure Tick(Sender: TObject);\n"
                             "begin\n"
                             "  T.Enabled := False;\n"
                             "  if Parameters[0] = 'nested form' then F2.ShowModal\n"
                             "  else MessageDlg('From the modal form', mtWarning, mbOk, 0);\n"
                             "end;\n"
                             "begin\n"
                             "  F1 := TForm.CreateNew(nil); F1.Caption := 'Outer';\n"
                             "  F1.SetBounds(400, 150, 500, 400);\n"
                             "  F2 := TForm.CreateNew(F1); F2.Caption := 'Inner';\n"
                             "  F2.SetBounds(450, 200, 300, 200);\n"
                             "  if Parameters[0] = 'modal form' then F1.ShowModal\n"
                             "  else if Parameters[0] = 'over a shown form' then begin\n"
                             "    F1.Show; F2.ShowModal;\n"
                             "  end else begin\n"
                             "    T := TTimer.Create(nil); T.Interval := 200; T.OnTimer := @Tick;\n"
                             "    T.Enabled := True; F1.ShowModal;\n"
                             "  end;\n"
                             "end.\n";
    struct Case {
        const char* name;
        QStringList modal;  // from the outermost to the innermost
        QStringList others; // windows of the script that are not modal
    } cases[] = {
        {"modal form", {"Outer"}, {}},
        {"over a shown form", {"Inner"}, {"Outer"}},
        {"nested form", {"Outer", "Inner"}, {}},
        {"message box", {"Outer", "Warning"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("forms.qlavpas", forms, {c.name});
        const QString log = window();
        ASSERT_FALSE(log.isEmpty()) << "no window showed";
        QList<quint64> modal;
        for (const QString& title : c.modal) {
            modal << window(title).toULongLong();
            ASSERT_NE(modal.last(), 0u) << title.toStdString() << " did not show";
        }
        for (const QString& title : c.others)
            ASSERT_FALSE(window(title).isEmpty()) << title.toStdString() << " did not show";
        xdo({QStringLiteral("windowmove"), log, QStringLiteral("100"), QStringLiteral("100")});
        xdo({QStringLiteral("mousemove"), QStringLiteral("150"), QStringLiteral("250"),
             QStringLiteral("click"), QStringLiteral("1")});
        // Time for the window manager to raise it.
        QThread::msleep(1000);
        const QList<quint64> order = WindowManager::stacking();
        qsizetype below = order.indexOf(log.toULongLong());
        ASSERT_GE(below, 0);
        for (qsizetype i = 0; i < modal.size(); ++i) {
            const qsizetype at = order.indexOf(modal[i]);
            EXPECT_GT(at, below) << c.modal[i].toStdString() << " is below "
                                 << (i == 0 ? "the log window" : c.modal[i - 1].toStdString());
            below = at;
        }
        ::kill(static_cast<pid_t>(program_.processId()), SIGKILL);
        program_.waitForFinished(kBusyMachineMs);
    }
}

// The display goes away (a logout, a dropped ssh -X, the end of an Xvfb or
// VNC session) while the window shows: that is an abort, as SIGHUP is. A run
// under way logs why and the lines of an aborted run, writes its log file and
// ends with 2 (or the code the script set); a run that is over ends with the
// status it earned.
TEST_F(MallowbrineExOnDisplay, ALostDisplayIsAnAbort) {
    const QByteArray ready = "  StringToFile('now', 'ready');\n  FileRename('ready', 'marked');\n";
    const QByteArray loop = "  while True do\n    Log('waiting');\n";
    struct Case {
        const char* name;
        QByteArray body;
        bool underWay; // the display goes while the script runs, else once its log is written
        int exitCode;
        QString lastRecord;
    } cases[] = {
        {"logging", ready + loop, true, 2, "Script execution aborted"},
        {"coded", "  SetExitCode(7);\n" + ready + loop, true, 7, "Script execution aborted"},
        {"asking", ready + "  ShowMessage('Go on?');\n" + loop, true, 2, "Script execution aborted"},
        {"done", "  Log('done');\n", false, 0, "Run time: "},
        {"doneCoded", "  SetExitCode(7);\n  Log('done');\n", false, 7, "Run time: "},
        {"failed", "  Log(IntToStr(StrToInt('x')));\n", false, 1, "Runtime error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(data() + "/Logs").removeRecursively();
        QFile::remove(file("marked"));
        mbtest::XvfbDisplay display;
        ASSERT_TRUE(display.start(QSize(800, 600))) << display.error().toStdString();
        start(QString(c.name) + ".qlavpas", "begin\n  LogToFile(True);\n" + c.body + "end.\n", {},
              display.name());
        // The run begins once the window shows.
        ASSERT_TRUE(
            waitUntil([&] { return c.underWay ? QFileInfo::exists(file("marked")) : !logText().isEmpty(); }));
        display.stop();
        ASSERT_TRUE(program_.waitForFinished(kBusyMachineMs));
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_.exitCode(), c.exitCode);
        const QStringList records = logText().split("\r\n", Qt::SkipEmptyParts);
        ASSERT_GE(records.size(), c.underWay ? 3 : 1) << logText().toStdString();
        EXPECT_TRUE(records.last().contains("]Information>" + c.lastRecord)) << records.last().toStdString();
        if (c.underWay) {
            EXPECT_TRUE(records[records.size() - 3].contains(
                QStringLiteral("]Information>The display is gone (DISPLAY=%1): the run is aborted>")
                    .arg(display.name())))
                << logText().toStdString();
            EXPECT_TRUE(records[records.size() - 2].contains("]Information>Run time: "));
        } else {
            EXPECT_FALSE(logText().contains("The display is gone"));
        }
    }
}

// Controls put on a form that is on screen, under the mouse pointer, land
// where they would on a form that is not: strips docked one under another
// keep the height they were given, a button anchored to the corner follows
// it; the button that comes under the pointer hears the pointer enter, the
// one beside it does not.
TEST_F(MallowbrineExOnDisplay, AFormOnScreenGetsItsControlsWhereTheyBelong) {
    xdo({QStringLiteral("mousemove"), QStringLiteral("800"), QStringLiteral("500")});
    start("shown.qlavpas",
          "var F: TForm; L: array of TLabel; B, Under, Away: TButton; P, Q: TfsPointF; I: Integer;\n"
          "  Painted: Boolean; Started: Double; S: string;\n"
          "procedure FormPaint(Sender: TObject; Canvas: TCanvas; const ARect: TfsRectF);\n"
          "begin Painted := True end;\n"
          "procedure Entered(Sender: TObject); begin Log('entered ' + TButton(Sender).Text) end;\n"
          "procedure Pump(Seconds: Double); var T: Double;\n"
          "begin T := Now; while Now - T < Seconds / 86400 do Application.ProcessMessages end;\n"
          "begin\n"
          "  LogToFile(True);\n"
          "  F := TForm.CreateNew(nil); F.SetBounds(400, 200, 800, 600); F.OnPaint := 'FormPaint';\n"
          "  F.Show; Started := Now;\n"
          "  while not Painted and (Now - Started < 60 / 86400) do Application.ProcessMessages;\n"
          "  Pump(0.3);\n"
          "  SetLength(L, 5);\n"
          "  for I := 0 to 4 do begin\n"
          "    L[I] := TLabel.Create(F); L[I].Height := 7; L[I].Align := alTop; L[I].Parent := F;\n"
          "  end;\n"
          "  B := TButton.Create(F); B.SetBounds(10, 100, 80, 30); B.Parent := F;\n"
          "  B.Anchors := [akRight, akBottom];\n"
          "  P := TfsPointF.Create; P.pX := 800; P.pY := 500; Q := F.ScreenToClient(P);\n"
          "  Under := TButton.Create(F); Under.Text := 'under'; Under.OnMouseEnter := 'Entered';\n"
          "  Under.SetBounds(Q.pX - 20, Q.pY - 10, 40, 20); Under.Parent := F;\n"
          "  Away := TButton.Create(F); Away.Text := 'away'; Away.OnMouseEnter := 'Entered';\n"
          "  Away.SetBounds(Q.pX + 60, Q.pY - 10, 40, 20); Away.Parent := F;\n"
          "  F.SetBounds(400, 200, 820, 620);\n"
          "  Pump(0.5);\n"
          "  S := 'strips';\n"
          "  for I := 0 to 4 do\n"
          "    S := S + ' ' + FloatToStr(L[I].BoundsRect.Top) + '/' + FloatToStr(L[I].Height);\n"
          "  Log(S);\n"
          "  Log('corner ' + FloatToStr(B.BoundsRect.Left) + ',' + FloatToStr(B.BoundsRect.Top) + ' ' +\n"
          "    FloatToStr(B.Width) + 'x' + FloatToStr(B.Height));\n"
          "  Log('under ' + FloatToStr(Under.Width) + 'x' + FloatToStr(Under.Height));\n"
          "  P.Free; Q.Free; F.Free;\n"
          "  Quit;\n"
          "end.\n");
    ASSERT_TRUE(program_.waitForFinished(kBusyMachineMs));
    EXPECT_EQ(program_.exitCode(), 0);
    QStringList lines;
    for (const QString& record : logText().split("\r\n", Qt::SkipEmptyParts))
        lines << record.section('>', 1, 1);
    lines.removeAll(QString());
    ASSERT_FALSE(lines.isEmpty()) << logText().toStdString();
    EXPECT_TRUE(lines.contains("strips 0/7 7/7 14/7 21/7 28/7")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("corner 30,120 80x30")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("under 40x20")) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.count("entered under"), 1) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains("entered away")) << lines.join('\n').toStdString();
}
