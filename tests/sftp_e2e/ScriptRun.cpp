/*
 * Runs the MallowbrineEx program on a script written into the runner's work folder, with its
 * environment pointed at the runner's data and config folders, in headless mode and with a fixed
 * locale. prepare sets up the process and must come before start. run waits for the exit.
 * runOnTerminal gives the child a pseudo terminal as its controlling terminal and types one reply
 * after each "[r]: " prompt. runAndStall waits for a given output, then holds an mbtest::Stall for
 * the server pids while the run finishes. The remaining helpers read host key fingerprints, write
 * trust files, build Pascal source text and match output lines against anchored patterns.
 */
#include "ScriptRun.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <csignal>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sftpe2e {

namespace {
// Generous: the machine may be busy with other builds; a run that ends sooner returns sooner.
constexpr int kRunLimitMs = 240000;
} // namespace

// A trailing newline leaves an empty last element, which is dropped: "a\nb\n" gives ["a", "b"],
// and empty output gives an empty list.
QStringList RunResult::lines() const {
    QStringList l = QString::fromUtf8(out).split(u'\n');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// The work folder is created up front so writeScript can write into it.
ScriptRunner::ScriptRunner() {
    QDir().mkpath(work());
}

QString ScriptRunner::writeScript(const QByteArray& script) {
    // The counter numbers the scripts job1, job2, and so on, so scripts from one runner never
    // overwrite each other. The returned name is relative, which works because the process runs in
    // work().
    const QString name = QStringLiteral("job%1.qlavpas").arg(++scripts_);
    EXPECT_TRUE(mbtest::writeFile(work() + u'/' + name, script));
    return name;
}

void ScriptRunner::prepare(QProcess& process, const QString& scriptName, const QByteArray& terminal) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MALLOWBRINE_DATA_DIR"), data());
    env.insert(QStringLiteral("MALLOWBRINE_HEADLESS"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp_.filePath(QStringLiteral("config")));
    // Point and comma in the summary lines.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work());
    process.setProgram(mbtest::binPath(QStringLiteral("MallowbrineEx")));
    process.setArguments({scriptName});
    // Runs in the child before exec. setsid leaves it with no controlling terminal. Opening the
    // pty and issuing TIOCSCTTY makes that pty the controlling terminal. The descriptor can then
    // be closed because the session keeps the terminal.
    process.setChildProcessModifier([terminal] {
        // A new session has no controlling terminal; a terminal it then opens becomes its own.
        ::setsid();
        if (!terminal.isEmpty()) {
            const int fd = ::open(terminal.constData(), O_RDWR);
            if (fd >= 0) {
                ::ioctl(fd, TIOCSCTTY, 0);
                ::close(fd);
            }
        }
    });
}

// Starts the run without a terminal and does not wait; the caller reads the output and waits.
void ScriptRunner::start(QProcess& process, const QByteArray& script) {
    prepare(process, writeScript(script), {});
    process.start();
}

// Returns a default StalledRun if the program fails to start. tookMs counts from the moment
// waitFor was seen, so it includes the 500 ms wait and any SIGINT handling.
ScriptRunner::StalledRun ScriptRunner::runAndStall(const QByteArray& script, const QByteArray& waitFor,
                                                   const QList<pid_t>& server, bool interrupt) {
    QProcess p;
    start(p, script);
    StalledRun o;
    if (!p.waitForStarted(60000))
        return o;
    QByteArray out;
    // If waitFor never appears, the loop ends at the first 60-second gap in output or when the
    // process exits.
    while (!out.contains(waitFor) && p.waitForReadyRead(60000))
        out += p.readAllStandardOutput();
    QElapsedTimer clock;
    clock.start();
    {
        mbtest::Stall stall(server);
        p.waitForFinished(500);
        if (interrupt)
            ::kill(pid_t(p.processId()), SIGINT);
        // A run still going 60 seconds later is killed, so the Stall scope always ends.
        if (!p.waitForFinished(60000))
            p.kill();
    }
    o.tookMs = clock.elapsed();
    out += p.readAllStandardOutput();
    o.lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    return o;
}

namespace {

// A run that did not end within the limit is killed before its remaining output is read. exitCode
// is -1 when the process did not exit normally.
void finish(QProcess& process, RunResult& r) {
    if (!r.ended) {
        process.kill();
        process.waitForFinished(10000);
    }
    r.out += process.readAllStandardOutput();
    r.err += process.readAllStandardError();
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

RunResult ScriptRunner::run(const QByteArray& script) {
    QProcess process;
    prepare(process, writeScript(script), {});
    process.start();
    RunResult r;
    r.ended = process.waitForFinished(kRunLimitMs);
    finish(process, r);
    return r;
}

RunResult ScriptRunner::runOnTerminal(const QByteArray& script, const QList<QByteArray>& replies) {
    RunResult r;
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo terminal";
        return r;
    }
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    QProcess process;
    prepare(process, writeScript(script), QByteArray(name));
    process.start();
    const auto drain = [&] {
        char buf[4096];
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
            r.terminal.append(buf, n);
    };
    qsizetype answered = 0;
    const QDeadlineTimer deadline(kRunLimitMs);
    while (!deadline.hasExpired()) {
        process.waitForFinished(50);
        drain();
        // Replies are typed in order, each once the count of "[r]: " prompts seen exceeds the
        // replies already sent. For example, the first prompt makes the count 1, which is more
        // than 0, so replies[0] is typed. A prompt beyond the last reply gets no answer.
        if (answered < replies.size() && r.terminal.count("[r]: ") > answered) {
            const QByteArray typed = replies[answered++] + '\n';
            EXPECT_EQ(::write(master, typed.constData(), size_t(typed.size())), typed.size());
        }
        if (process.state() == QProcess::NotRunning) {
            r.ended = true;
            break;
        }
    }
    // A final drain catches what the program wrote just before it exited.
    drain();
    finish(process, r);
    ::close(slave);
    ::close(master);
    return r;
}

HostKey hostKey(const QString& pubFile) {
    HostKey k;
    k.line = mbtest::readFile(pubFile);
    const QList<QByteArray> fields = k.line.trimmed().split(' ');
    // SHA1 is computed over the decoded base64 field of the key line, while MD5 is read from
    // ssh-keygen with its colons removed. A line with fewer than two fields hashes an empty blob.
    const QByteArray blob = fields.size() > 1 ? QByteArray::fromBase64(fields[1]) : QByteArray();
    k.sha1 = QString::fromLatin1(QCryptographicHash::hash(blob, QCryptographicHash::Sha1).toHex());
    const mbtest::ProcessResult shown = mbtest::runProcess(
        QStringLiteral("ssh-keygen"),
        {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("md5"), QStringLiteral("-f"), pubFile});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("MD5:([0-9a-f:]+)")).match(QString::fromLatin1(shown.out));
    EXPECT_TRUE(m.hasMatch()) << shown.out.toStdString() << shown.err.toStdString();
    k.md5 = m.captured(1).remove(u':');
    return k;
}

void pinKey(const QString& keysFolder, const HostKey& key, const QString& address, int port) {
    ASSERT_TRUE(QDir().mkpath(keysFolder));
    // The file name takes the address_port.md5.srvkey form that the trust store reads back.
    ASSERT_TRUE(mbtest::writeFile(
        keysFolder + QStringLiteral("/%1_%2.%3.srvkey").arg(address).arg(port).arg(key.md5), key.line));
}

QByteArray pas(const QString& text) {
    // Builds a Pascal string literal by doubling each quote: O'Brien becomes 'O''Brien'.
    return '\'' + QString(text).replace(u'\'', QStringLiteral("''")).toUtf8() + '\'';
}

QByteArray statements(const QList<QByteArray>& list) {
    QByteArray body;
    for (const QByteArray& s : list)
        body += "    " + s + ";\n";
    return body;
}

QString exact(const QString& text) {
    // Escaping makes linesMatch compare this text literally.
    return QRegularExpression::escape(text);
}

::testing::AssertionResult linesMatch(const QStringList& lines, const QStringList& patterns) {
    const qsizetype n = std::max(lines.size(), patterns.size());
    for (qsizetype i = 0; i < n; ++i) {
        const bool matched =
            i < lines.size() && i < patterns.size() &&
            QRegularExpression(QRegularExpression::anchoredPattern(patterns[i])).match(lines[i]).hasMatch();
        if (!matched) {
            const QString line = i < lines.size() ? lines[i] : QStringLiteral("<none>");
            const QString pattern = i < patterns.size() ? patterns[i] : QStringLiteral("<none>");
            return ::testing::AssertionFailure()
                   << "line " << i + 1 << " \"" << line.toStdString() << "\" does not match \""
                   << pattern.toStdString() << "\"\nwhole output:\n"
                   << lines.join(u'\n').toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace sftpe2e
