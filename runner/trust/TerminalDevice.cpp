#include "runner/trust/TerminalDevice.h"

#include "runner/platform/ConsoleOutput.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace mb {

namespace {
constexpr int kPollMs = 200;
constexpr qsizetype kMaxLine = 256;
} // namespace

TerminalDevice::TerminalDevice(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (!::isatty(fd)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

TerminalDevice::~TerminalDevice() {
    if (fd_ >= 0)
        ::close(fd_);
}

void TerminalDevice::write(const QByteArray& bytes, const std::atomic<bool>* abort) {
    if (fd_ >= 0)
        platform::ConsoleOutput(fd_, abort).write(bytes);
}

QByteArray TerminalDevice::readLine(const std::function<bool()>& cancelled) {
    QByteArray line;
    while (fd_ >= 0) {
        if (cancelled && cancelled())
            return {};
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, kPollMs);
        if (r < 0 && errno != EINTR)
            return {};
        if (r <= 0)
            continue;
        char c = 0;
        const ssize_t n = ::read(fd_, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        if (c == '\n' || c == '\r')
            return line;
        if (line.size() < kMaxLine)
            line += c;
    }
    return {};
}

} // namespace mb
