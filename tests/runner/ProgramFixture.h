#pragma once

// MallowbrineEx itself, in console mode or in a window (offscreen), with its
// data folder in a temporary folder, for the tests that start the program.

#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace runnere2e {

class MallowbrineEx : public ::testing::Test {
protected:
    mbtest::ProcessResult run(const QStringList& args) {
        return mbtest::runProcess(mbtest::binPath("MallowbrineEx"), args, consoleEnv(), 60000, {},
                                  tmp_.path());
    }
    // A console run with the test's data folder.
    QProcessEnvironment consoleEnv() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MALLOWBRINE_DATA_DIR", data());
        env.insert("XDG_CONFIG_HOME", tmp_.filePath("config"));
        env.insert("MALLOWBRINE_HEADLESS", "1");
        return env;
    }
    QStringList lines(const mbtest::ProcessResult& r) {
        return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    }
    // Writes a script into the test's folder and returns its name there.
    QString script(const QString& name, const QByteArray& text) {
        mbtest::writeFile(tmp_.filePath(name), text);
        return name;
    }
    // The run time's digits vary; everything else must match.
    QStringList stable(QStringList ls) {
        for (QString& l : ls)
            l.replace(QRegularExpression("^(Run|Build) time: \\d+\\.\\d\\d\\d seconds$"),
                      "\\1 time: #.### seconds");
        return ls;
    }
    QString logText() const {
        const QStringList files = logFiles();
        return files.size() == 1 ? QString::fromUtf8(mbtest::readFile(data() + "/Logs/" + files[0]))
                                 : QString();
    }
    // In a window (offscreen): the lines go to the window, not to standard output.
    QProcessEnvironment windowEnv() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MALLOWBRINE_DATA_DIR", data());
        env.insert("XDG_CONFIG_HOME", tmp_.filePath("config"));
        env.remove("MALLOWBRINE_HEADLESS");
        env.insert("DISPLAY", ":0");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }
    QString data() const { return tmp_.filePath("data"); }
    QString file(const QString& name) const { return tmp_.filePath(name); }
    QStringList logFiles() const { return QDir(data() + "/Logs").entryList(QDir::Files); }

    mbtest::TempDir tmp_;
};

// A script that says when it loops (a line and a file "looping"), asking for
// its log file first.
inline QByteArray loopingScript(const QByteArray& first = {}) {
    return "var i: Integer;\nbegin\n  LogToFile(True);\n" + first +
           "  Log('looping');\n  StringToFile('now', 'ready');\n  FileRename('ready', 'looping');\n  i := "
           "0;\n  while True do\n    i := i + "
           "1;\nend.\n";
}

// Whether the process has a handler for the signal (it has come far enough
// to abort its run rather than end at once).
inline bool catches(qint64 pid, int sig) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

// MallowbrineEx started in the background, to be sent signals.
class Started {
public:
    Started(const QProcessEnvironment& env, const QString& dir, const QStringList& args,
            const QString& ignoredSignal = {}) {
        p_.setProcessEnvironment(env);
        p_.setWorkingDirectory(dir);
        if (ignoredSignal.isEmpty()) {
            p_.start(mbtest::binPath("MallowbrineEx"), args);
        } else {
            // As nohup, or a shell for a background job, starts it: with the
            // signal ignored (the shell's exec keeps the process).
            p_.start(QStringLiteral("/bin/sh"),
                     QStringList{"-c", "trap '' " + ignoredSignal + "; exec \"$0\" \"$@\"",
                                 mbtest::binPath("MallowbrineEx")} +
                         args);
        }
        p_.waitForStarted(30000);
    }
    qint64 pid() const { return p_.processId(); }
    // Whether it ended within the time.
    bool endsWithin(int ms) { return p_.waitForFinished(ms); }
    ~Started() {
        if (p_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(p_.processId()), SIGKILL);
            p_.waitForFinished(5000);
        }
    }
    // Waits until the condition holds while the program runs.
    bool waitUntil(const std::function<bool()>& condition) {
        QElapsedTimer t;
        t.start();
        while (p_.state() == QProcess::Running && !t.hasExpired(30000)) {
            if (condition())
                return true;
            QThread::msleep(5);
        }
        return condition();
    }
    // Waits until the signal would abort the run.
    bool waitUntilItCatches(int sig) {
        return waitUntil([this, sig] { return catches(p_.processId(), sig); });
    }
    bool waitFor(const QString& file) {
        return waitUntil([&file] { return QFileInfo::exists(file); });
    }
    // Never to a process that has ended: 0 would name the test's own group.
    void send(int sig) {
        const pid_t pid = static_cast<pid_t>(p_.processId());
        ASSERT_GT(pid, 0) << "the program has ended";
        ASSERT_EQ(::kill(pid, sig), 0);
    }
    // The exit code once it ended by itself; -1 when it did not, or was killed.
    int finish() {
        if (!p_.waitForFinished(30000))
            return -1;
        out_ = p_.readAllStandardOutput();
        return p_.exitStatus() == QProcess::NormalExit ? p_.exitCode() : -1;
    }
    QByteArray out() const { return out_; }

private:
    QProcess p_;
    QByteArray out_;
};

// The texts of the records of a log file, in order.
inline QStringList recordTexts(const QByteArray& bytes) {
    QStringList texts;
    static const QRegularExpression record("^\\[[^\\]]+\\]Information>(.*)>$");
    for (const QString& line : QString::fromUtf8(bytes).split("\r\n", Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = record.match(line);
        texts << (m.hasMatch() ? m.captured(1).replace(">>", ">") : "not a record: " + line);
    }
    return texts;
}

} // namespace runnere2e
