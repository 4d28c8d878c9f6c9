#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// MallowbrineEx started as a scheduler starts it: console mode, the data folder
// in a temporary folder, a session of its own without a controlling terminal
// (or with the pseudo terminal a test hands it).
namespace sftpe2e {

struct RunResult {
    bool ended = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QByteArray terminal; // what the program wrote to its terminal, if it had one
    // Standard output split at line feeds.
    QStringList lines() const;
};

class ScriptRunner {
public:
    ScriptRunner();

    QString data() const { return tmp_.filePath(QStringLiteral("data")); }
    QString keysFolder() const { return data() + QStringLiteral("/SSHSrvKeys"); }
    // The program's working folder, where the scripts are written.
    QString work() const { return tmp_.filePath(QStringLiteral("work")); }

    // Writes the script and runs it to its end.
    RunResult run(const QByteArray& script);
    // The same with a pseudo terminal as the controlling terminal; whenever the
    // terminal shows a line ending in "[r]: ", the next of replies is typed.
    RunResult runOnTerminal(const QByteArray& script, const QList<QByteArray>& replies);
    // Starts the script without waiting (for tests that signal the program).
    void start(QProcess& process, const QByteArray& script);

    // Runs the script until its output holds waitFor, then stalls the
    // server's processes (SIGSTOP, as if its machine hung) and, with
    // interrupt, sends the program SIGINT half a second later (Ctrl+C). The
    // server goes on once the program has ended.
    struct StalledRun {
        QStringList lines;
        qint64 tookMs = 0; // from the stall to the program's end
    };
    StalledRun runAndStall(const QByteArray& script, const QByteArray& waitFor, const QList<pid_t>& server,
                           bool interrupt);

private:
    QString writeScript(const QByteArray& script);
    void prepare(QProcess& process, const QString& scriptName, const QByteArray& terminal);

    mbtest::TempDir tmp_;
    int scripts_ = 0;
};

// A server's host key as a user sees it: the ".pub" line and its fingerprints,
// the MD5 one as `ssh-keygen -l -E md5` shows it (without "MD5:" and colons).
struct HostKey {
    QByteArray line;
    QString md5;
    QString sha1; // hex digits of the SHA-1 digest of the key blob
};
HostKey hostKey(const QString& pubFile);

// Trusts key for address and port as a user would: a file in the trust folder
// named address_port.md5.srvkey holding the ".pub" line.
void pinKey(const QString& keysFolder, const HostKey& key, const QString& address, int port);

// A text in a PascalScript string literal.
QByteArray pas(const QString& text);
// Statements of a script body, one a line.
QByteArray statements(const QList<QByteArray>& list);

// Lines against full-line regular expressions, one for one.
::testing::AssertionResult linesMatch(const QStringList& lines, const QStringList& patterns);
// A full-line pattern that matches text exactly.
QString exact(const QString& text);

} // namespace sftpe2e
