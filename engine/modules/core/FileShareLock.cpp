/*
 * Opens files for script file streams through POSIX open, fstat and a non-blocking flock, and
 * hands back either a descriptor or a readable reason. It also writes whole files through
 * replaceFileContent after probing for a conflicting lock. openSharedFile keeps a fixed order:
 * open, reject folders, lock, and only then truncate for Create, so a file that another stream
 * holds is never emptied. The lock belongs to the returned descriptor, and closing that descriptor
 * through closeSharedFile drops it. saveWholeFile raises a script error where openSharedFile
 * returns one.
 */
#include "engine/modules/core/FileShareLock.h"

#include "engine/values/ScriptError.h"
#include "shared/platform/NativeFile.h"
#include "shared/platform/NativePath.h"
#include "shared/platform/ReplacementFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mb {

namespace {

QString errnoText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

QString inUseByAnotherStream() {
    return QStringLiteral("The file is in use by another stream.");
}

} // namespace

OpenedFile openSharedFile(const QString& path, FileAccess access, ShareLock lock) {
    // O_CLOEXEC keeps the descriptor from passing into child processes started later.
    int flags = O_CLOEXEC;
    switch (access) {
    case FileAccess::Read:
        flags |= O_RDONLY;
        break;
    case FileAccess::Write:
        flags |= O_WRONLY;
        break;
    case FileAccess::ReadWrite:
        flags |= O_RDWR;
        break;
    case FileAccess::Create:
        // Create opens for reading and writing and makes a missing file, but passes no O_TRUNC:
        // emptying the file waits until the lock is held.
        flags |= O_RDWR | O_CREAT;
        break;
    }
    OpenedFile result;
    const QByteArray name = nativePath(path);
    int fd;
    // The open is repeated while a signal interrupts it (EINTR); any other failure is reported
    // with the system's text for errno.
    do
        fd = ::open(name.constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        result.error = errnoText(errno);
        return result;
    }
    // A folder opens for reading, but it is no file to stream.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // If fstat fails, st stays zeroed, so S_ISDIR is false and fstat's errno is used; the
        // error is taken before close, which may change errno.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        result.error = errnoText(err);
        return result;
    }
    if (lock != ShareLock::None) {
        int rc;
        do
            rc = ::flock(fd, (lock == ShareLock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
        while (rc < 0 && errno == EINTR);
        if (rc < 0) {
            const int err = errno;
            ::close(fd);
            // Only EWOULDBLOCK, the conflicting-lock case, gets the in-use message; other failures
            // keep their system text.
            result.error = err == EWOULDBLOCK ? inUseByAnotherStream() : errnoText(err);
            return result;
        }
    }
    // Truncate only once the lock is ours.
    if (access == FileAccess::Create && ::ftruncate(fd, 0) != 0) {
        // errno is read before close for the same reason as above.
        result.error = errnoText(errno);
        ::close(fd);
        return result;
    }
    result.fd = fd;
    return result;
}

void closeSharedFile(int fd) {
    if (fd >= 0)
        ::close(fd); // nothing was written through it, so there is nothing to report
}

void saveWholeFile(const QString& path, const QByteArray& bytes) {
    const QByteArray name = nativePath(path);
    // The file is opened only to test its lock, with O_NONBLOCK so that opening it cannot block; a
    // missing file or a path that is not native skips the test.
    const int held = isNativeFile(path) ? ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (held >= 0) {
        // A shared lock fails with EWOULDBLOCK only against an exclusive holder, so only that case
        // refuses the save; any other flock error lets it go on. Closing the probe drops its lock
        // before the write.
        const bool free = ::flock(held, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        ::close(held);
        if (!free)
            raiseError(ErrorKind::FileCreate, path, inUseByAnotherStream());
    }
    QString why;
    // why receives replaceFileContent's failure reason, which becomes the text of the FileCreate
    // error.
    if (!replaceFileContent(path, bytes, &why))
        raiseError(ErrorKind::FileCreate, path, why);
}

} // namespace mb
