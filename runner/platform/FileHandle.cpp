/*
 * Wraps one descriptor of a regular file and reports failure as false with a kept error number.
 * open() opens without waiting so that a named pipe cannot hold it, refuses anything but a regular
 * file (or a folder for reading), then clears the non-waiting flag. Reads and writes go in blocks
 * of at most kChunk bytes and check the flag given to watchAbort() before each block.
 */
#include "runner/platform/FileHandle.h"

#include "shared/platform/CopyData.h"
#include "shared/platform/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace mb::platform {

namespace {
// 1 MiB (1048576 bytes) is the most that one read or write call asks for, so an abort is seen
// within one block.
constexpr std::int64_t kChunk = 1 << 20;

// A write lock on the whole file, held by the open file (not the process).
int writeLock(int fd, int command) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // l_start 0 with l_len 0 covers the whole file, including bytes written later past the present
    // end.
    lock.l_start = 0;
    lock.l_len = 0;
    // The open-file-description commands tie the lock to this open file, so a second open of the
    // same file, even in this process, conflicts with it.
    return ::fcntl(fd, command, &lock);
}
} // namespace

FileHandle::~FileHandle() {
    if (fd_ >= 0)
        ::close(fd_);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), abort_(other.abort_) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        abort_ = other.abort_;
    }
    return *this;
}

bool FileHandle::fail() {
    // Must run straight after the failing call, before anything else can change errno.
    error_ = errno;
    return false;
}

bool FileHandle::open(const QString& path, Access access, unsigned createMode) {
    // Any earlier descriptor is closed first, so a failed open leaves the handle closed.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (path.isEmpty()) {
        error_ = ENOENT;
        return false;
    }
    int flags = O_CLOEXEC;
    switch (access) {
    case Access::Read:
        flags |= O_RDONLY;
        break;
    case Access::Write:
        flags |= O_WRONLY;
        break;
    case Access::WriteOrCreate:
        flags |= O_WRONLY | O_CREAT;
        break;
    case Access::AppendOrCreate:
        flags |= O_WRONLY | O_APPEND | O_CREAT;
        break;
    case Access::CreateNew:
        flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
        break;
    case Access::CreateNewReadWrite:
        flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        break;
    case Access::ReadAppendOrCreate:
        // O_NOFOLLOW makes the open fail when the last part of the path is a link.
        flags |= O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW;
        break;
    }
    // Opened without waiting: a named pipe would otherwise hold the open until
    // a peer comes (for ever, in a script). Only regular files are used.
    flags |= O_NONBLOCK;
    const QByteArray native = nativePath(path);
    do {
        fd_ = ::open(native.constData(), flags, static_cast<mode_t>(createMode));
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        const int err = errno;
        // A pipe without a reader refuses a writer with "no such device".
        struct stat st {};
        // ENXIO on a name that is not a regular file is reported as kNotARegularFile instead of
        // the system's text.
        if (err == ENXIO && ::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            error_ = kNotARegularFile;
            return false;
        }
        errno = err;
        return fail();
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int err = errno;
        ::close(fd_);
        fd_ = -1;
        errno = err;
        return fail();
    }
    // Writing into a folder is refused by open itself; a folder may be opened
    // for reading (reads then fail). A pipe, device or socket is no file.
    if (!S_ISREG(st.st_mode) && !(access == Access::Read && S_ISDIR(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
        error_ = S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
        return false;
    }
    const int fl = ::fcntl(fd_, F_GETFL);
    // The non-waiting flag is taken off once the file is known to be regular, so later reads and
    // writes behave as usual.
    if (fl < 0 || ::fcntl(fd_, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd_);
        fd_ = -1;
        errno = err;
        return fail();
    }
    error_ = 0;
    return true;
}

QString FileHandle::errorText(int error) {
    if (error == kNotARegularFile)
        return QStringLiteral("Not a regular file");
    if (error == kAborted || error == ECANCELED)
        return QStringLiteral("The run was aborted");
    return systemErrorText(error);
}

bool FileHandle::aborted() {
    if (!abort_ || !abort_->load())
        return false;
    error_ = kAborted;
    return true;
}

bool FileHandle::tryLockForWriting() {
    // A lock held elsewhere makes the call fail; fail() keeps that errno and returns false.
    return writeLock(fd_, F_OFD_SETLK) == 0 || fail();
}

bool FileHandle::lockForWriting() {
    int rc;
    do {
        // A signal that interrupts the wait is not a failure, so the lock is asked for again.
        rc = writeLock(fd_, F_OFD_SETLKW);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 || fail();
}

FileStatus FileHandle::status() const {
    FileStatus st;
    struct stat s {};
    if (fd_ < 0 || ::fstat(fd_, &s) != 0)
        return st;
    st.exists = true;
    st.isDir = S_ISDIR(s.st_mode);
    st.size = s.st_size;
    st.owner = s.st_uid;
    st.mode = s.st_mode & 07777;
    st.device = s.st_dev;
    st.inode = s.st_ino;
    st.accessed = {s.st_atim.tv_sec, static_cast<std::int32_t>(s.st_atim.tv_nsec)};
    st.modified = {s.st_mtim.tv_sec, static_cast<std::int32_t>(s.st_mtim.tv_nsec)};
    st.changed = {s.st_ctim.tv_sec, static_cast<std::int32_t>(s.st_ctim.tv_nsec)};
    return st;
}

bool FileHandle::seek(std::int64_t offset) {
    if (offset < 0) {
        error_ = EINVAL;
        return false;
    }
    if (::lseek(fd_, offset, SEEK_SET) < 0)
        return fail();
    return true;
}

bool FileHandle::truncate(std::int64_t length) {
    int rc;
    do {
        rc = ::ftruncate(fd_, length);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 || fail();
}

bool FileHandle::read(std::int64_t maxBytes, QByteArray& out) {
    out.clear();
    // A negative maxBytes counts as zero: out stays empty and true is returned.
    std::int64_t left = std::max<std::int64_t>(maxBytes, 0);
    while (left > 0) {
        if (aborted())
            return false;
        // Grow as data arrives, so that a large count on a small file costs nothing.
        const std::int64_t want = std::min(left, kChunk);
        const qsizetype old = out.size();
        // For example, maxBytes of 5 MiB on a 3000-byte file grows out to 1 MiB; read gives 3000,
        // so out shrinks to 3000, and the next read gives 0, which ends the loop.
        out.resize(old + want);
        const ssize_t n = ::read(fd_, out.data() + old, static_cast<size_t>(want));
        if (n < 0) {
            out.resize(old);
            if (errno == EINTR)
                continue;
            return fail();
        }
        out.resize(old + n);
        if (n == 0)
            break;
        left -= n;
    }
    return true;
}

bool FileHandle::readAll(QByteArray& out) {
    return read(std::numeric_limits<std::int64_t>::max(), out);
}

bool FileHandle::writeAll(const char* data, std::int64_t size) {
    while (size > 0) {
        if (aborted())
            return false;
        // A write may take fewer bytes than asked; data and size move on by what it took, and the
        // rest goes next time round.
        const ssize_t n = ::write(fd_, data, static_cast<size_t>(std::min(size, kChunk)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail();
        }
        data += n;
        size -= n;
    }
    return true;
}

bool FileHandle::sync() {
    return ::fsync(fd_) == 0 || fail();
}

bool FileHandle::copyFrom(FileHandle& source) {
    if (copyFileData(source.fd_, fd_, abort_) >= 0)
        return true;
    // An abort comes back as ECANCELED and is kept as kAborted; the source gets the same error,
    // since either side may have failed.
    error_ = errno == ECANCELED ? kAborted : errno;
    source.error_ = error_;
    return false;
}

bool FileHandle::copyTo(int targetFd) {
    if (copyFileData(fd_, targetFd, abort_) >= 0)
        return true;
    error_ = errno == ECANCELED ? kAborted : errno;
    return false;
}

bool FileHandle::close() {
    if (fd_ < 0)
        return true;
    // fd_ is -1 before close returns, so a failed close is never retried and the destructor does
    // not close it again.
    const int rc = ::close(std::exchange(fd_, -1));
    // After EINTR the descriptor is gone on Linux; nothing to retry.
    return rc == 0 || errno == EINTR || fail();
}

} // namespace mb::platform
