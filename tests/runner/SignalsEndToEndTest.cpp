// The program and the signals that end its run: Ctrl+C, SIGTERM and SIGHUP
// abort it as the Abort button does, on the console and in a window.

#include "ProgramFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using runnere2e::catches;
using runnere2e::loopingScript;
using runnere2e::MallowbrineEx;
using runnere2e::Started;

TEST_F(MallowbrineEx, SignalsAbortTheRun) {
    struct Case {
        int sig;
        QByteArray first;
        int exitCode;
    } cases[] = {
        {SIGINT, "", 2},
        {SIGTERM, "", 2},
        {SIGHUP, "", 2},
        {SIGTERM, "  SetExitCode(5);\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sig);
        QFile::remove(file("looping"));
        for (const QString& f : logFiles())
            QFile::remove(data() + "/Logs/" + f);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MALLOWBRINE_DATA_DIR", data());
        env.insert("MALLOWBRINE_HEADLESS", "1");
        Started p(env, tmp_.path(), {script("loop.qlavpas", loopingScript(c.first))});
        ASSERT_TRUE(p.waitFor(file("looping")));
        p.send(c.sig);
        EXPECT_EQ(p.finish(), c.exitCode);
        const QStringList ls = stable(QString::fromUtf8(p.out()).split('\n', Qt::SkipEmptyParts));
        EXPECT_EQ(ls.mid(ls.size() - 2),
                  (QStringList{"Run time: #.### seconds", "Script execution aborted"}));
        // The lines reach the log file as in any run that ends.
        EXPECT_TRUE(logText().contains("Information>Script execution aborted>\r\n"))
            << logText().toStdString();
    }
}

// In a window, nobody may be there to close it (a logout, "systemctl stop"):
// a signal aborts the run as the Abort button does, then the program ends.
TEST_F(MallowbrineEx, InAWindowSignalsAbortTheRunAndEndTheProgram) {
    struct Case {
        const char* name;
        int sig;
        QByteArray first;
        int exitCode;
    } cases[] = {
        {"term.qlavpas", SIGTERM, "", 2},
        {"int.qlavpas", SIGINT, "", 2},
        {"hup.qlavpas", SIGHUP, "", 2},
        {"coded.qlavpas", SIGTERM, "  SetExitCode(5);\n", 5},
        // A question of the script waits for an answer: it ends with Cancel.
        {"asks.qlavpas", SIGTERM,
         "  StringToFile('now', 'ready');\n  FileRename('ready', 'looping');\n"
         "  MessageDlg('Go on?', mtConfirmation, mbYes + mbNo, 0);\n",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file("looping"));
        for (const QString& f : logFiles())
            QFile::remove(data() + "/Logs/" + f);
        Started p(windowEnv(), tmp_.path(), {script(c.name, loopingScript(c.first))});
        ASSERT_TRUE(p.waitFor(file("looping")));
        p.send(c.sig);
        EXPECT_EQ(p.finish(), c.exitCode);
        const QStringList records = logText().split("\r\n", Qt::SkipEmptyParts);
        ASSERT_GE(records.size(), 2) << logText().toStdString();
        EXPECT_TRUE(records[records.size() - 2].contains("]Information>Run time: "));
        EXPECT_TRUE(records.last().endsWith("]Information>Script execution aborted>"));
    }
}

// A signal that comes when the run is over, or before it begins, does not
// change what the run was: the window closes with the run's own status.
TEST_F(MallowbrineEx, ASignalClosesTheWindowWithTheRunsStatus) {
    struct Case {
        const char* name; // nullptr: no script at all
        QByteArray text;
        int exitCode;
        bool waitForLog; // the signal comes once the run has written its log
    } cases[] = {
        {"done.qlavpas", "begin\n  LogToFile(True);\n  Log('done');\nend.\n", 0, true},
        {"failed.qlavpas", "var i: Integer;\nbegin\n  LogToFile(True);\n  i := 0;\n  i := 1 div i;\nend.\n",
         1, true},
        {"set.qlavpas", "begin\n  LogToFile(True);\n  SetExitCode(1000);\nend.\n", 255, true},
        // These fail before anything runs, whenever the signal comes.
        {nullptr, "", 1, false},
        {"missing.qlavpas", "", 1, false},
        // A signal before the compile (here while the program starts) stops
        // it: nothing was compiled, the run was aborted.
        {"broken.qlavpas", "begin\n  Log(1 +);\nend.\n", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "no script");
        for (const QString& f : logFiles())
            QFile::remove(data() + "/Logs/" + f);
        QStringList args;
        if (c.name != nullptr)
            args << (c.text.isEmpty() ? QString(c.name) : script(c.name, c.text));
        Started p(windowEnv(), tmp_.path(), args);
        if (c.waitForLog) {
            ASSERT_TRUE(p.waitUntil([this] {
                const QString text = logText();
                return text.contains(">Run time: ") || text.contains(">Runtime error: ");
            }));
        }
        ASSERT_TRUE(p.waitUntilItCatches(SIGTERM));
        p.send(SIGTERM);
        EXPECT_EQ(p.finish(), c.exitCode);
    }
}

// A signal that the caller set to be ignored stays ignored (nohup, a
// background job of a shell without job control): the run goes on, and the
// signals that are not ignored still abort it, on the console and in a window.
TEST_F(MallowbrineEx, SignalsTheCallerIgnoredStayIgnored) {
    struct Case {
        const char* ignored;
        int sent;  // ignored: the run goes on
        int abort; // then this one aborts it
    } cases[] = {
        {"HUP", SIGHUP, SIGTERM},
        {"INT", SIGINT, SIGTERM},
        {"TERM", SIGTERM, SIGINT},
    };
    for (const bool window : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.ignored) + (window ? " in a window" : " on the console"));
            QFile::remove(file("looping"));
            for (const QString& f : logFiles())
                QFile::remove(data() + "/Logs/" + f);
            Started p(window ? windowEnv() : consoleEnv(), tmp_.path(),
                      {script("nohup.qlavpas", loopingScript())}, c.ignored);
            ASSERT_TRUE(p.waitFor(file("looping")));
            p.send(c.sent);
            ASSERT_FALSE(p.endsWithin(500)) << "the ignored signal ended the run";
            p.send(c.abort);
            EXPECT_EQ(p.finish(), 2);
            const QStringList records = logText().split("\r\n", Qt::SkipEmptyParts);
            ASSERT_GE(records.size(), 2) << logText().toStdString();
            EXPECT_TRUE(records[records.size() - 2].contains("]Information>Run time: "));
            EXPECT_TRUE(records.last().endsWith("]Information>Script execution aborted>"));
        }
    }
}

namespace {

// The processes that pid started and that still run.
QStringList childrenOf(qint64 pid) {
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(children.readAll()).split(' ', Qt::SkipEmptyParts);
}

} // namespace

// A signal in the program's first moments ends the run before its first
// statement, as the Abort button would, instead of killing the program: on
// the console as soon as it can take one, in a window while it finds out
// whether the display can be opened (a child process tries it).
TEST_F(MallowbrineEx, ASignalWhileTheProgramStartsEndsTheRun) {
    // Long enough to compile that the signal surely comes before the first statement.
    QByteArray text = "begin\n  StringToFile('ran', 'ran');\n";
    for (int i = 0; i < 50000; ++i)
        text += "  Log('a line that only makes the script long');\n";
    const QString name = script("early.qlavpas", text + "end.\n");
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "in a window" : "on the console");
        Started p(window ? windowEnv() : consoleEnv(), tmp_.path(), {name});
        if (window) {
            ASSERT_TRUE(p.waitUntil([&] { return !childrenOf(p.pid()).isEmpty(); }));
        } else {
            ASSERT_TRUE(p.waitUntilItCatches(SIGTERM));
        }
        p.send(SIGTERM);
        EXPECT_EQ(p.finish(), 2);
        EXPECT_FALSE(QFileInfo::exists(file("ran")));
        if (!window) {
            EXPECT_EQ(QString::fromUtf8(p.out()).split('\n', Qt::SkipEmptyParts),
                      (QStringList{"Loading script: early.qlavpas", "Run time: 0.000 seconds",
                                   "Script execution aborted"}));
        }
    }
}

// SIGTERM in the middle of a long copy: the copy stops, the file that was
// there stays as it was with nothing partial beside it, and the run ends as
// every aborted run does: the error the abort caused, "Run time", "Script
// execution aborted", status 2, on the console and in a window.
TEST_F(MallowbrineEx, AnAbortedCopyKeepsTheFileThatWasThere) {
    // A large file with nothing in it: quick to make, long to copy.
    {
        QFile huge(file("huge.bin"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(8) << 30));
    }
    const QString name =
        script("copy.qlavpas", "begin\n  LogToFile(True);\n  Log('copying');\n"
                               "  FileCopy('huge.bin', 'out/target.bin');\n  Log('copied');\nend.\n");
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "in a window" : "on the console");
        for (const QString& f : logFiles())
            QFile::remove(data() + "/Logs/" + f);
        QDir(file("out")).removeRecursively();
        QDir().mkpath(file("out"));
        ASSERT_TRUE(mbtest::writeFile(file("out/target.bin"), "the copy that was there"));
        Started p(window ? windowEnv() : consoleEnv(), tmp_.path(), {name});
        // The copy is under way once its bytes land anywhere in the folder.
        ASSERT_TRUE(p.waitUntil([&] {
            qint64 bytes = 0;
            for (const QFileInfo& f : QDir(file("out")).entryInfoList(QDir::Files | QDir::Hidden))
                bytes += f.size();
            return bytes > 4096;
        }));
        p.send(SIGTERM);
        EXPECT_EQ(p.finish(), 2);
        EXPECT_EQ(mbtest::readFile(file("out/target.bin")), "the copy that was there");
        EXPECT_EQ(mbtest::filesUnder(file("out")), QStringList{"target.bin"});
        const QStringList texts =
            runnere2e::recordTexts(mbtest::readFile(data() + "/Logs/" + logFiles().value(0)));
        ASSERT_GE(texts.size(), 4) << texts.join('|').toStdString();
        EXPECT_EQ(
            texts.mid(texts.size() - 4, 2),
            (QStringList{"copying",
                         "Runtime error: Cannot copy file \"huge.bin\" to \"out/target.bin\". The run was "
                         "aborted [4:3]"}));
        EXPECT_TRUE(texts[texts.size() - 2].startsWith("Run time: "));
        EXPECT_EQ(texts.last(), "Script execution aborted");
    }
}

// A reader of standard output that stopped reading (less, a stalled pipe to
// ssh) does not hold Ctrl+C or SIGTERM: the run ends at once with its lines in
// its log file; the reader that comes back gets the lines in their order.
TEST_F(MallowbrineEx, AStalledReaderDoesNotHoldTheAbort) {
    const QString name =
        script("chatty.qlavpas", "var i: Integer;\nbegin\n  LogToFile(True);\n"
                                 "  for i := 1 to 1000000 do\n    Log('line ' + IntToStr(i));\nend.\n");
    const QString fifo = file("stdout.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        for (const QString& f : logFiles())
            QFile::remove(data() + "/Logs/" + f);
        // The test is the reader, and reads nothing until the program ended.
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        QProcess p;
        p.setProcessEnvironment(consoleEnv());
        p.setWorkingDirectory(tmp_.path());
        p.setStandardOutputFile(fifo);
        p.start(mbtest::binPath("MallowbrineEx"), {name});
        ASSERT_TRUE(p.waitForStarted(30000));
        // By now the pipe is full and the program waits for the reader.
        QThread::msleep(500);
        ASSERT_FALSE(p.waitForFinished(0));
        const pid_t pid = static_cast<pid_t>(p.processId());
        ASSERT_GT(pid, 0);
        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(::kill(pid, sig), 0);
        const bool ended = p.waitForFinished(15000);
        if (!ended) {
            ::kill(pid, SIGKILL);
            p.waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "the abort waited for the reader";
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        const QStringList texts =
            runnere2e::recordTexts(mbtest::readFile(data() + "/Logs/" + logFiles().value(0)));
        ASSERT_GE(texts.size(), 3);
        EXPECT_EQ(texts.last(), "Script execution aborted");
        // What the reader finds is the first lines of the log, in order, each whole.
        QByteArray got;
        char buf[65536];
        for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
            got.append(buf, n);
        ::close(reader);
        const QStringList lines = QString::fromUtf8(got).split('\n');
        ASSERT_GT(lines.size(), 100);
        EXPECT_EQ(lines.last(), QString()); // ends with a whole line
        EXPECT_EQ(lines.mid(0, lines.size() - 1),
                  QStringList{"Loading script: chatty.qlavpas"} + texts.mid(0, lines.size() - 2));
    }
}
