/*
 * Opens, reads and writes local transfer files through POSIX descriptors, wrapping each failure in
 * a TransferError whose text ends with the strerror of errno. Each reader and writer owns its
 * descriptor from the constructor to the destructor; localFileSize checks a path without opening
 * it.
 */
#include "runner/clients/LocalFile.h"

#include "runner/clients/TransferError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mb {

namespace {

QString reason(const QString& path) {
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

LocalReader::LocalReader(const QString& path, qint64 offset) : path_(path) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw TransferError(errno == ENOENT ? teLocalNotFound : teLocalRead, reason(path));
    struct stat st {};
    // Refuses folders, devices and pipes once the file is open. The descriptor is closed before
    // throwing because the destructor does not run for a constructor that throws.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw TransferError(teLocalRead, path);
    }
    size_ = st.st_size;
    if (offset > 0 && ::lseek(fd_, offset, SEEK_SET) < 0) {
        ::close(fd_);
        fd_ = -1;
        throw TransferError(teLocalRead, reason(path));
    }
}

LocalReader::~LocalReader() {
    if (fd_ >= 0)
        ::close(fd_);
}

qint64 LocalReader::read(char* buf, qint64 max) {
    for (;;) {
        // Retries only on EINTR; a return of 0 is passed on as the end of the file.
        const ssize_t n = ::read(fd_, buf, size_t(max));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            throw TransferError(teLocalRead, reason(path_));
    }
}

LocalWriter::LocalWriter(const QString& path, Open how) : path_(path) {
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    if (how == Open::Truncate)
        flags |= O_TRUNC;
    // The 0666 mode is narrowed by the process umask. Without O_TRUNC (Open::Keep) the existing
    // bytes stay, and initialSize_ records them.
    fd_ = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (fd_ < 0)
        throw TransferError(teLocalWrite, reason(path));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw TransferError(teLocalWrite, path);
    }
    initialSize_ = st.st_size;
}

LocalWriter::~LocalWriter() {
    if (fd_ >= 0)
        ::close(fd_);
}

void LocalWriter::writeAt(qint64 pos, const char* data, qint64 len) {
    while (len > 0) {
        const ssize_t n = ::pwrite(fd_, data, size_t(len), pos);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes is also taken as failure, so the loop cannot spin without progress.
        if (n <= 0)
            throw TransferError(teLocalWrite, reason(path_));
        data += n;
        pos += n;
        len -= n;
    }
}

qint64 localFileSize(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return S_ISREG(st.st_mode) ? qint64(st.st_size) : -2;
}

} // namespace mb
