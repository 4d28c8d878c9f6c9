#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace mbtest {

namespace {
// An empty value counts as unset, so a variable set to nothing still gives the built-in default.
QString envOr(const char* name, const char* fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(v);
}

// The argument and environment vectors of a program to start, as exec wants them.
class ExecVectors {
public:
    // The program comes first so it becomes argv[0], which callers also pass as the path to exec;
    // env.toStringList() yields NAME=value entries.
    ExecVectors(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
        argStore_.push_back(program.toLocal8Bit());
        for (const QString& a : args)
            argStore_.push_back(a.toLocal8Bit());
        for (const QString& kv : env.toStringList())
            envStore_.push_back(kv.toLocal8Bit());
        // Pointers are taken only once both stores are filled, and each vector ends with the null
        // entry exec needs; they stay valid only while this object lives.
        for (QByteArray& a : argStore_)
            argv_.push_back(a.data());
        argv_.push_back(nullptr);
        for (QByteArray& e : envStore_)
            envp_.push_back(e.data());
        envp_.push_back(nullptr);
    }
    char** argv() { return argv_.data(); }
    char** envp() { return envp_.data(); }

private:
    std::vector<QByteArray> argStore_, envStore_;
    std::vector<char*> argv_, envp_;
};
} // namespace

QString sourceDir() {
    return envOr("MB_SOURCE_DIR", MB_SOURCE_DIR_DEFAULT);
}
QString binaryDir() {
    return envOr("MB_BINARY_DIR", MB_BINARY_DIR_DEFAULT);
}
QString binPath(const QString& name) {
    return binaryDir() + QStringLiteral("/bin/") + name;
}

// QTemporaryDir replaces XXXXXX with random characters and creates the folder at once; isValid()
// tells whether that worked.
TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/mbtest-XXXXXX")) {}

// Removed by the bytes of its names: a file whose name is not valid UTF-8
// cannot be named through QString, and QTemporaryDir would leave it (and the
// folder) behind.
TempDir::~TempDir() {
    if (!dir_.isValid())
        return;
    // The error_code overload of remove_all does not throw, so a folder that cannot be removed
    // never throws from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(dir_.path()).toStdString()), ignored);
}

// Truncate replaces earlier content, and a short write also gives false, so true means every byte
// was accepted.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// A missing or unreadable file and an empty one both give an empty array.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// stat follows symlinks; the mask keeps permission, setuid, setgid and sticky bits and drops the
// file type, so st_mode 0100644 gives 0644.
unsigned fileMode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Each byte is the top 8 bits of a 32-bit state that is multiplied and offset once per byte from a
// start mixed with the seed, so equal n and seed give equal bytes and a longer pattern begins with
// the shorter one.
QByteArray pattern(qsizetype n, int seed) {
    QByteArray b(n, Qt::Uninitialized);
    quint32 x = 2166136261u ^ quint32(seed);
    for (qsizetype i = 0; i < n; ++i) {
        x = x * 16777619u + 0x9e3779b9u;
        b[i] = char(x >> 24);
    }
    return b;
}

QStringList filesUnder(const QString& root) {
    QStringList out;
    // Hidden and System also list dot files, sockets and broken symlinks; folders are not listed
    // themselves, only the files in them.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The old value and whether it was set are read before the change; had_ comes from IsSet, so a
// variable set to an empty value is restored as empty, not removed. A null value unsets, an empty
// non-null one sets it to empty.
EnvGuard::EnvGuard(const char* name, const QByteArray& value)
    : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

EnvGuard::~EnvGuard() {
    if (had_)
        qputenv(name_.constData(), old_);
    else
        qunsetenv(name_.constData());
}

quint16 freeLoopbackPort() {
    // Binding port 0 lets the kernel choose; the socket is closed before returning, so the port is
    // free but not held. Any failing step gives 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    quint16 port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

LoopbackListener::LoopbackListener() {
    // SOCK_CLOEXEC keeps programs the test starts from inheriting the socket, so closing it here
    // really closes it; sin_port stays 0 so the kernel picks the port.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Up to 8 connections wait in the backlog; port_ stays 0 if any call fails.
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port_ = ntohs(addr.sin_port);
}

LoopbackListener::~LoopbackListener() {
    if (fd_ >= 0)
        ::close(fd_);
}

ClosedLoopbackPort::ClosedLoopbackPort() {
    // Built like LoopbackListener without listen(); fd_ only keeps the binding until the
    // destructor.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port_ = ntohs(addr.sin_port);
}

ClosedLoopbackPort::~ClosedLoopbackPort() {
    if (fd_ >= 0)
        ::close(fd_);
}

// A new socket is made for each attempt, 50 ms apart; with timeoutMs 0 or less the loop never runs
// and the result is false without a try.
bool waitForPort(quint16 port, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

ProcessResult runProcess(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                         int timeoutMs, const QByteArray& stdinData, const QString& workDir) {
    ProcessResult r;
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    // A program that cannot start leaves exitCode at -1 and QProcess's error text in err.
    if (!p.waitForStarted(10000)) {
        r.err = p.errorString().toUtf8();
        return r;
    }
    if (!stdinData.isEmpty())
        p.write(stdinData);
    // Closing standard input even when nothing was written lets a program that reads it see end of
    // input instead of waiting for the time-out.
    p.closeWriteChannel();
    // On time-out the process is killed and given 5 more seconds to end; output up to then is
    // still returned, and a killed process reports CrashExit, so crashed is normally set too.
    if (!p.waitForFinished(timeoutMs)) {
        r.timedOut = true;
        p.kill();
        p.waitForFinished(5000);
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    return r;
}

long peakMemoryKiB(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    ExecVectors exec(program, args, env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output goes to /dev/null; standard error stays the test's. posix_spawn, unlike
    // posix_spawnp, does not search PATH, so program must be a path.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, exec.argv()[0], &actions, nullptr, exec.argv(), exec.envp());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // wait4 fills usage for this one child; on Linux ru_maxrss is in KiB. Death by a signal or a
    // non-zero exit gives -1 like a failed start.
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// from greater than to gives an empty list.
QStringList numberedTexts(const QString& prefix, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << prefix + QString::number(i);
    return out;
}

ServerProcess::~ServerProcess() {
    stop();
}

bool ServerProcess::start(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                          const QString& workDir) {
    // An earlier server is stopped first, and the log is reopened with O_TRUNC, so output() then
    // shows only the new run.
    stop();
    logPath_ = logDir_.filePath(QStringLiteral("server.log"));
    // Vectors and byte strings are built before fork, so the child only makes system calls until
    // execve.
    ExecVectors exec(program, args, env);
    char** argv = exec.argv();
    char** envp = exec.envp();
    const QByteArray log = logPath_.toLocal8Bit();
    const QByteArray wd = workDir.toLocal8Bit();

    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::setpgid(0, 0);
        // Standard output and error both go to the log (mode 0600); if it cannot be opened they
        // stay the test's. Exit 126 marks a failed chdir and 127 a failed execve.
        const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::close(devnull);
        }
        if (!wd.isEmpty() && ::chdir(wd.constData()) != 0)
            ::_exit(126);
        ::execve(argv[0], argv, envp);
        ::_exit(127);
    }
    pid_ = pid;
    return true;
}

// waitpid with WNOHANG returns 0 while the child lives; once it has ended this call reaps it, and
// later calls fail, so they also give false.
bool ServerProcess::running() const {
    if (pid_ <= 0)
        return false;
    int status = 0;
    return ::waitpid(pid_, &status, WNOHANG) == 0;
}

// SIGTERM first, then up to 50 checks 100 ms apart (about 5 s) before SIGKILL and a blocking wait;
// any non-zero waitpid, including an error for a child already reaped by running(), ends the wait.
void ServerProcess::stop() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) != 0) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

// The log is read anew on each call, so it is empty before start().
QByteArray ServerProcess::output() const {
    return readFile(logPath_);
}

// Checked in the order alive, listening, deadline, so even timeoutMs 0 gets one listensOn check,
// and a server that exits ends the wait at once.
bool ServerProcess::waitForListener(quint16 port, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running()) {
        if (listensOn(pid_, port))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Only the first occurrence of marker is examined; the digits count once a newline or carriage
// return follows them, so a log caught mid-write as "port: 41" is not taken for port 41 of "port:
// 41234\n".
quint16 announcedPort(const ServerProcess& server, const QByteArray& marker, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const QByteArray out = server.output();
        if (const qsizetype at = out.indexOf(marker); at >= 0) {
            qsizetype end = at + marker.size();
            while (end < out.size() && std::isdigit(uchar(out[end])))
                ++end;
            const QByteArray digits = out.mid(at + marker.size(), end - at - marker.size());
            if (!digits.isEmpty() && end < out.size() && (out[end] == '\n' || out[end] == '\r'))
                return quint16(digits.toUInt());
        }
        // The log is searched before the exit and deadline checks, so a number a server printed
        // just before ending is still found.
        if (!server.running() || std::chrono::steady_clock::now() >= deadline)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Each try takes a new free port; a failing start(port) gives 0 at once, while a server that does
// not come to listen within waitForListener's default time is stopped and tried again, up to tries
// times.
quint16 startOnFreePort(ServerProcess& server, const std::function<bool(quint16)>& start, int tries) {
    for (int i = 0; i < tries; ++i) {
        const quint16 port = freeLoopbackPort();
        if (port == 0 || !start(port))
            return 0;
        if (server.waitForListener(port))
            return port;
        server.stop();
    }
    return 0;
}

bool listensOn(pid_t pid, quint16 port) {
    // /proc/net/tcp: "sl local_address rem_address st ... inode", addresses as
    // hex "0100007F:1F90" (127.0.0.1:8080), state 0A for a listening socket.
    const QByteArray wanted = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    QList<QByteArray> inodes;
    const QList<QByteArray> rows = readFile(QStringLiteral("/proc/net/tcp")).split('\n');
    // Row 0 is the column header; after simplified(), f[1] is the local address, f[3] the state
    // and f[9] the inode, built into the form readlink shows for a socket descriptor.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QList<QByteArray> f = rows[i].simplified().split(' ');
        if (f.size() > 9 && f[1] == wanted && f[3] == "0A")
            inodes << "socket:[" + f[9] + ']';
    }
    if (inodes.isEmpty())
        return false;
    QList<pid_t> processes = descendantsOf(pid);
    processes.prepend(pid);
    // The server is checked before its descendants; a descriptor link to one of the inodes means
    // that process holds the socket. Processes that ended or cannot be read give no entries.
    for (pid_t p : processes) {
        const QString fdDir = QStringLiteral("/proc/%1/fd").arg(p);
        for (const QString& fd : QDir(fdDir).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            char target[64] = {};
            const ssize_t n = ::readlink(QFile::encodeName(fdDir + u'/' + fd).constData(), target, sizeof target - 1);
            if (n > 0 && inodes.contains(QByteArray(target, n)))
                return true;
        }
    }
    return false;
}

std::optional<QByteArray> runAsNobody(const std::function<QByteArray()>& work, int timeoutMs) {
    int fds[2];
    // O_CLOEXEC keeps the pipe out of programs that work executes, whose copy of the write end
    // would otherwise hold off end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // Groups are dropped before the user, since a process that is already nobody can no longer
        // change its groups. Exit 2 marks a failed drop and 3 a failed write.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobodyGid, kNobodyGid, kNobodyGid) != 0 ||
            ::setresuid(kNobodyUid, kNobodyUid, kNobodyUid) != 0)
            ::_exit(2);
        const QByteArray result = work();
        for (qsizetype done = 0; done < result.size();) {
            const ssize_t n = ::write(fds[1], result.constData() + done, size_t(result.size() - done));
            if (n <= 0)
                ::_exit(3);
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray out;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // poll waits at most 100 ms a round so the deadline is checked often, and EINTR just starts
    // another round; read also runs on POLLHUP, so the end of file after the child exits is seen
    // and ends the loop.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) < 0 && errno != EINTR)
            break;
        char buf[4096];
        const ssize_t n = (p.revents & (POLLIN | POLLHUP)) ? ::read(fds[0], buf, sizeof buf) : -1;
        if (n > 0) {
            out.append(buf, n);
        } else if (n == 0) {
            ended = true;
            break;
        }
    }
    ::close(fds[0]);
    // A child still running at the deadline is killed, and waitpid reaps it in every case.
    if (!ended)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Partial output is dropped: only a child that reached end of file and exited with 0 yields
    // its bytes.
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

QList<pid_t> descendantsOf(pid_t pid) {
    // Parent of each process: the field after the parenthesised name in /proc/N/stat.
    QMap<pid_t, pid_t> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const pid_t p = pid_t(entry.toInt(&ok));
        // Only numeric entries of /proc are processes; one that ended meanwhile reads empty and is
        // skipped.
        if (!ok)
            continue;
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(p));
        // lastIndexOf because the parenthesised name may itself hold ')' or spaces; skipping ") "
        // makes fields[0] the state and fields[1] the parent PID.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(p, pid_t(fields[1].toInt()));
    }
    QList<pid_t> found;
    QList<pid_t> todo{pid};
    // Breadth-first from pid; found.contains keeps a PID from being added twice, and pid itself is
    // never in the result.
    while (!todo.isEmpty()) {
        const pid_t parent = todo.takeFirst();
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (it.value() == parent && !found.contains(it.key())) {
                found << it.key();
                todo << it.key();
            }
    }
    return found;
}

// Only positive PIDs are signalled, since kill with 0 or a negative number reaches a whole process
// group or every process; the destructor's SIGCONT resumes them even when an assertion leaves the
// test early.
Stall::Stall(QList<pid_t> pids) : pids_(std::move(pids)) {
    for (pid_t p : pids_)
        if (p > 0)
            ::kill(p, SIGSTOP);
}

Stall::~Stall() {
    for (pid_t p : pids_)
        if (p > 0)
            ::kill(p, SIGCONT);
}

} // namespace mbtest
