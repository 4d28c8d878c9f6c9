#include "runner/platform/DisplayProbe.h"

#include "runner/platform/AbortSignals.h"

#include <QGuiApplication>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mb::platform {

namespace {

[[noreturn]] void probeInChild(const char* programName) {
    // A signal ends the probe as it would without the run's handlers (and
    // says nothing through the run's pipe).
    removeAbortSignals();
    // The toolkit gives up on a display by aborting: no core file for that,
    // and nothing of its complaints on our terminal.
    ::prctl(PR_SET_DUMPABLE, 0);
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
    }
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
        if (type == QtFatalMsg)
            ::_exit(1);
    });
    char name[] = "probe";
    char* argv[] = {programName ? const_cast<char*>(programName) : name, nullptr};
    int argc = 1;
    { QGuiApplication app(argc, argv); }
    ::_exit(0);
}

} // namespace

bool displayCanBeOpened(const char* programName, int timeoutMs) {
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        probeInChild(programName);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

QString displayVariables() {
    QStringList set;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            set << QStringLiteral("%1=%2").arg(QLatin1String(name), value);
    }
    return set.join(QStringLiteral(", "));
}

} // namespace mb::platform
