#include "runner/platform/ConsoleOutput.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mb::platform {

namespace {
// How long one wait for the reader lasts before the abort flag is looked at again.
constexpr int kPollSliceMs = 50;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}
} // namespace

ConsoleOutput::ConsoleOutput(int fd, const std::atomic<bool>* abort) : fd_(fd), abort_(abort) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return;
    if (S_ISSOCK(st.st_mode)) {
        kind_ = Kind::Socket;
        return;
    }
    if (!S_ISFIFO(st.st_mode) && !::isatty(fd))
        return;
    // The stream's own description is shared with the caller (a shell, a
    // terminal): it stays as it is, and a second one that does not wait is
    // opened on the same pipe or terminal.
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
    const int own = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat ownSt {};
    if (own >= 0 && ::fstat(own, &ownSt) == 0 && sameFile(st, ownSt)) {
        own_ = own;
        kind_ = Kind::OwnDescription;
        return;
    }
    if (own >= 0)
        ::close(own);
    kind_ = Kind::Polled;
}

ConsoleOutput::~ConsoleOutput() {
    if (own_ >= 0)
        ::close(own_);
}

qint64 ConsoleOutput::writeSome(const char* data, qint64 size) {
    for (;;) {
        ssize_t n = 0;
        switch (kind_) {
        case Kind::Plain:
            n = ::write(fd_, data, size_t(size));
            break;
        case Kind::OwnDescription:
            n = ::write(own_, data, size_t(size));
            break;
        case Kind::Socket:
            n = ::send(fd_, data, size_t(size), MSG_DONTWAIT | MSG_NOSIGNAL);
            break;
        case Kind::Polled: {
            // Without a description of its own: a write of at most PIPE_BUF
            // bytes once the system says there is room does not wait.
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 0) == 0)
                return 0;
            n = ::write(fd_, data, size_t(std::min<qint64>(size, PIPE_BUF)));
            break;
        }
        }
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

bool ConsoleOutput::flush(int waitMs) {
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (sent_ < pending_.size()) {
        const qint64 n = writeSome(pending_.constData() + sent_, pending_.size() - sent_);
        if (n < 0) {
            // The reader is gone (a closed pipe): nothing will take these.
            sent_ = pending_.size();
            break;
        }
        if (n > 0) {
            sent_ += n;
            sinceProgress.restart();
            continue;
        }
        if (abort_ && abort_->load() && (waitMs < 0 || sinceProgress.hasExpired(waitMs)))
            return false;
        // A signal ends the wait early (it is not restarted), and the flag is
        // looked at again.
        pollfd p{own_ >= 0 ? own_ : fd_, POLLOUT, 0};
        ::poll(&p, 1, kPollSliceMs);
    }
    pending_.clear();
    sent_ = 0;
    return true;
}

void ConsoleOutput::write(const QByteArray& bytes) {
    if (sent_ > 0) {
        pending_.remove(0, sent_);
        sent_ = 0;
    }
    pending_ += bytes;
    flush(-1);
}

void ConsoleOutput::drain(int patienceMs) {
    flush(patienceMs);
}

} // namespace mb::platform
