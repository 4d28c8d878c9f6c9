#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <ostream>

// Small helpers shared by the test suites. Everything a test starts runs on
// 127.0.0.1 and is stopped by its PID.
namespace mbtest {

// Source and build folders of the project (from the test's environment, set by CTest).
QString sourceDir();
QString binaryDir();
// A program of the project: binaryDir() + "/bin/" + name.
QString binPath(const QString& name);

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    QString path() const { return dir_.path(); }
    QString filePath(const QString& relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
};

bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// The permission bits of a file or folder (0600, 0700, ...); 0 when it is not there.
unsigned fileMode(const QString& path);
// A deterministic byte pattern of n bytes; another seed gives other bytes.
QByteArray pattern(qsizetype n, int seed = 0);
// Relative paths of every file under root (hidden ones too), sorted.
QStringList filesUnder(const QString& root);

// Sets an environment variable for one test (a null value unsets it) and
// restores it afterwards.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value);
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    QByteArray name_, old_;
    bool had_;
};

// A TCP port on 127.0.0.1 that nothing listens on at the moment of the call.
// Another process may take it before a server started with it does: a server
// that can take port 0 itself and say which it got is safer (announcedPort),
// and one that cannot is checked with ServerProcess::waitForListener.
quint16 freeLoopbackPort();
// Waits until something accepts connections on 127.0.0.1:port.
bool waitForPort(quint16 port, int timeoutMs = 15000);

// A listening TCP socket on 127.0.0.1 (a free port) that the test serves
// itself, or not at all: the system completes connections into its backlog
// until then. Closed with the object.
class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    // 0 when the socket could not be made.
    quint16 port() const { return port_; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

// A port on 127.0.0.1 where every connection is refused for as long as the
// object lives: a socket is bound to it and never listens, so that no other
// process can start listening there meanwhile.
class ClosedLoopbackPort {
public:
    ClosedLoopbackPort();
    ~ClosedLoopbackPort();
    ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
    ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;
    // 0 when the socket could not be made.
    quint16 port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

struct ProcessResult {
    int exitCode = -1;
    bool timedOut = false;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end (killed after timeoutMs) and collects its output.
ProcessResult runProcess(const QString& program, const QStringList& args,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                         int timeoutMs = 60000, const QByteArray& stdinData = {},
                         const QString& workDir = {});

// Runs a program to its end with its standard output thrown away and returns
// the most memory it held at once, in KiB; -1 when it could not be started or
// did not end with exit code 0.
long peakMemoryKiB(const QString& program, const QStringList& args,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// prefix + from, prefix + (from + 1), ... prefix + to: the texts of numbered lines.
QStringList numberedTexts(const QString& prefix, int from, int to);

// A long-running peer (a server) started in its own process group and stopped
// by PID: SIGTERM, then SIGKILL after a grace period. Output goes to a log file.
class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool start(const QString& program, const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
               const QString& workDir = {});
    void stop();
    bool running() const;
    pid_t pid() const { return pid_; }
    // What the server printed so far (standard output and error together).
    QByteArray output() const;
    // Waits until this server (its process or one below it) listens on
    // 127.0.0.1:port itself. False when the server ends first, as one does
    // that lost its port to another process, or after timeoutMs.
    bool waitForListener(quint16 port, int timeoutMs = 60000) const;

private:
    pid_t pid_ = -1;
    QString logPath_;
    QTemporaryDir logDir_;
};

// The account tests use for "another user": nobody (65534).
constexpr uid_t kNobodyUid = 65534;
constexpr gid_t kNobodyGid = 65534;

// Runs work in a child process of this one that has given up the rights of
// root for the account nobody, as an ordinary user's run would be, and
// returns what work returned (nullopt when the child could not drop its
// rights or did not end within timeoutMs). Run as another account, work
// reaches only what that account may: files it should touch belong to it.
std::optional<QByteArray> runAsNobody(const std::function<QByteArray()>& work, int timeoutMs = 60000);

// The number that follows marker in the server's output, once the line with it
// is complete: the port a server that took port 0 says it got. 0 when the
// server ends first or says nothing within timeoutMs.
quint16 announcedPort(const ServerProcess& server, const QByteArray& marker, int timeoutMs = 60000);

// Starts a server that cannot take port 0 itself: start(port) starts it with
// a free port, and when another process takes that port first (the server
// ends, or does not listen on it itself), again with another. The port it
// listens on, 0 when no try succeeded.
quint16 startOnFreePort(ServerProcess& server, const std::function<bool(quint16 port)>& start, int tries = 5);

// Whether process pid or one below it holds a socket listening on 127.0.0.1:port.
bool listensOn(pid_t pid, quint16 port);

// Every process below pid (its children, their children and so on), as /proc shows them now.
QList<pid_t> descendantsOf(pid_t pid);

// Stops processes of a server the test started with SIGSTOP, as if the
// server's machine hung, and lets them go on with SIGCONT when it ends.
class Stall {
public:
    explicit Stall(QList<pid_t> pids);
    ~Stall();
    Stall(const Stall&) = delete;
    Stall& operator=(const Stall&) = delete;

private:
    QList<pid_t> pids_;
};

} // namespace mbtest

// GoogleTest shows QString values as text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
