/*
 * Opens files and tests for regular files by a path's raw bytes: open gives a descriptor that a
 * QFile takes over. An empty result from nativePath stands for a path that no system call can
 * take, and it is reported as ENOENT.
 */
#include "shared/platform/NativeFile.h"

#include "shared/platform/NativePath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mb {

int openNativeFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* error) {
    const auto fail = [&](int err) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(err));
        return err;
    };
    const QByteArray native = nativePath(path);
    if (native.isEmpty())
        return fail(ENOENT);
    const bool writing = mode.testFlag(QIODevice::WriteOnly);
    // Any mode that includes WriteOnly creates and empties the file; 0666 is then narrowed by the
    // umask.
    const int flags = O_CLOEXEC | (writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY);
    int fd;
    do
        fd = ::open(native.constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail(errno);
    // With AutoCloseHandle the QFile owns the descriptor, so it is closed here only when the QFile
    // refused it.
    if (!file.open(fd, writing ? QIODevice::WriteOnly : QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(EIO);
    }
    return 0;
}

bool isNativeFile(const QString& path) {
    const QByteArray native = nativePath(path);
    struct stat st {};
    // stat follows links, so a link to a regular file counts as one.
    return !native.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace mb
