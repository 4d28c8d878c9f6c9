#include "IDE/platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mb {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a file of this kind is called; empty for a regular file.
QString kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    return QStringLiteral("not a file");
}

// Why a file of this kind is not opened; empty for a regular file.
QString refusal(mode_t mode) {
    const QString kind = kindOf(mode);
    if (kind.isEmpty())
        return {};
    return QStringLiteral("It is %1, not a regular file: the editor opens regular files only.").arg(kind);
}

QString tooLarge(qint64 maxBytes) {
    return QStringLiteral("It is larger than %1 MB, more than the editor opens.").arg(maxBytes >> 20);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::optional<FileIdentity> fileIdentity(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

bool fileMissing(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT;
}

QString nonRegularKind(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return kindOf(st.st_mode);
}

bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& reason) {
    bytes.clear();
    const QByteArray native = QFile::encodeName(path);
    // What is not a regular file is not even opened: opening a pipe waits for
    // a writer, and opening a device may do something to it.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        reason = systemError(errno);
        return false;
    }
    if (reason = refusal(st.st_mode); !reason.isEmpty())
        return false;
    // Without waiting, should the name have become something else meanwhile.
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        reason = systemError(errno);
        return false;
    }
    const Descriptor file(fd);
    if (::fstat(file.get(), &st) != 0) {
        reason = systemError(errno);
        return false;
    }
    if (reason = refusal(st.st_mode); !reason.isEmpty())
        return false;
    if (st.st_size > maxBytes) {
        reason = tooLarge(maxBytes);
        return false;
    }
    // The size is a first guess: a file may grow, and some report none.
    bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
    qint64 used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes) {
                bytes.clear();
                reason = tooLarge(maxBytes);
                return false;
            }
            bytes.resize(
                static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, std::max<qint64>(used * 2, 65536))));
        }
        const ssize_t n = ::read(file.get(), bytes.data() + used, static_cast<size_t>(bytes.size() - used));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            reason = systemError(errno);
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        used += n;
    }
    if (used > maxBytes) {
        bytes.clear();
        reason = tooLarge(maxBytes);
        return false;
    }
    bytes.truncate(static_cast<qsizetype>(used));
    return true;
}

} // namespace mb
