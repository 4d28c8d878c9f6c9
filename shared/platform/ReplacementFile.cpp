#include "shared/platform/ReplacementFile.h"

#include "shared/platform/CopyData.h"
#include "shared/platform/NativePath.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace mb {

namespace {

constexpr int kTemporaryTries = 16;
// Longer names get a temporary name of their own, within the 255 bytes a name may have.
constexpr qsizetype kLongestNameInTemporary = 200;
// As the system follows links: a chain longer than this is a loop.
constexpr int kMostLinks = 40;

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

QByteArray followFinalLinks(const QByteArray& path) {
    if (path.isEmpty()) {
        errno = ENOENT;
        return {};
    }
    QByteArray target = path;
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat st {};
        // Nothing there (also behind a dangling link) is the name of a new file.
        if (::lstat(target.constData(), &st) != 0)
            return errno == ENOENT ? target : QByteArray();
        if (!S_ISLNK(st.st_mode))
            return target;
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(target.constData(), link.data(), size_t(link.size()));
        if (n < 0)
            return {};
        link.truncate(n);
        if (!link.startsWith('/'))
            link.prepend(target.left(target.lastIndexOf('/') + 1));
        target = link;
    }
    errno = ELOOP;
    return {};
}

int createTemporaryBeside(int folderFd, const QByteArray& name, const QByteArray& fallbackStem, mode_t mode,
                          QByteArray& created) {
    const QByteArray& stem = name.size() <= kLongestNameInTemporary ? name : fallbackStem;
    for (int i = 0; i < kTemporaryTries; ++i) {
        const QByteArray candidate =
            '.' + stem + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        const int fd = ::openat(folderFd, candidate.constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            created = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

ReplacementFile::~ReplacementFile() {
    discard();
}

bool ReplacementFile::fail(int error) {
    error_ = error;
    return false;
}

QString ReplacementFile::errorText() const {
    if (error_ == kNotARegularFile)
        return QStringLiteral("Not a regular file");
    return QString::fromLocal8Bit(std::strerror(error_));
}

void ReplacementFile::discard() {
    closeFd(fd_);
    if (!temporary_.isEmpty()) {
        if (stagedElsewhere_)
            ::unlink(temporary_.constData());
        else
            ::unlinkat(folderFd_, temporary_.constData(), 0);
        temporary_.clear();
    }
    closeFd(folderFd_);
    stagedElsewhere_ = false;
    targetExists_ = false;
    inPlace_ = false;
}

bool ReplacementFile::open(const QString& path) {
    discard();
    error_ = 0;
    if (nativePath(path).endsWith('/'))
        return fail(EISDIR);
    const QByteArray target = followFinalLinks(nativePath(path));
    if (target.isEmpty())
        return fail(errno);
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0)
        targetExists_ = true;
    else if (errno != ENOENT)
        return fail(errno);
    if (targetExists_ && !S_ISREG(st.st_mode))
        return fail(S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    name_ = target.mid(slash + 1);
    if (name_.isEmpty() || name_ == "." || name_ == "..")
        return fail(EISDIR);
    folderFd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0)
        return fail(errno);
    if (targetExists_) {
        // A file that may not be written is not replaced either.
        if (::faccessat(folderFd_, name_.constData(), W_OK, AT_EACCESS) != 0)
            return fail(errno);
        targetMode_ = st.st_mode & 07777;
        targetOwner_ = st.st_uid;
        targetGroup_ = st.st_gid;
        targetDevice_ = st.st_dev;
        targetInode_ = st.st_ino;
        // Another name of the same file keeps seeing it.
        inPlace_ = st.st_nlink > 1;
    }
    // The new content of an existing file is the owner's alone until it
    // takes the file's place with its mode; a new file is made as any is.
    fd_ = createTemporaryBeside(folderFd_, name_, QByteArrayLiteral("file"), targetExists_ ? 0600 : 0666,
                                temporary_);
    if (fd_ >= 0)
        return true;
    const int err = errno;
    // A folder that takes no new file may still hold a file that can be written.
    if (targetExists_ && (err == EACCES || err == EPERM) && stageInTemporaryFolder())
        return true;
    return fail(err);
}

bool ReplacementFile::stageInTemporaryFolder() {
    const char* dir = std::getenv("TMPDIR");
    QByteArray path = QByteArray(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/.mallowbrine-XXXXXX.part";
    const int fd = ::mkostemps(path.data(), 5, O_CLOEXEC);
    if (fd < 0)
        return false;
    fd_ = fd;
    temporary_ = path;
    stagedElsewhere_ = true;
    inPlace_ = true;
    return true;
}

bool ReplacementFile::writeAll(const char* data, qint64 size, StopFlag stop) {
    while (size > 0) {
        if (stopRequested(stop))
            return fail(ECANCELED);
        const ssize_t n = ::write(fd_, data, size_t(std::min<qint64>(size, kStopCheckBlock)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        data += n;
        size -= n;
    }
    return true;
}

bool ReplacementFile::commit() {
    if (fd_ < 0)
        return fail(EBADF);
    if (!inPlace_ && targetExists_ && (targetOwner_ != ::geteuid() || targetGroup_ != ::getegid()) &&
        ::fchown(fd_, targetOwner_, targetGroup_) != 0)
        inPlace_ = true;
    if (!inPlace_) {
        // Not synced to the disk first, as a download's file is not: this
        // guards against a write that stops half-way, and a script writing
        // many small files pays no disk flush for each.
        if (targetExists_ && ::fchmod(fd_, targetMode_) != 0)
            return fail(errno);
        // A full disk may show only now, on file systems that write late.
        if (::close(std::exchange(fd_, -1)) != 0)
            return fail(errno);
        if (::renameat(folderFd_, temporary_.constData(), folderFd_, name_.constData()) == 0) {
            temporary_.clear();
            discard();
            return true;
        }
        // A sticky folder keeps another user's file from being replaced.
        if (errno != EPERM && errno != EACCES)
            return fail(errno);
        fd_ = ::openat(folderFd_, temporary_.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0)
            return fail(errno);
        inPlace_ = true;
    }
    return copyOverInPlace();
}

bool ReplacementFile::copyOverInPlace() {
    // Not waiting on a pipe that was put in the file's place meanwhile.
    int target = ::openat(folderFd_, name_.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (target < 0)
        return fail(errno);
    struct stat st {};
    if (::fstat(target, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISREG(st.st_mode) ? errno : kNotARegularFile;
        ::close(target);
        return fail(err);
    }
    qint64 size = -1;
    if (::lseek(fd_, 0, SEEK_SET) == 0)
        size = copyFileData(fd_, target);
    const bool ok = size >= 0 && ::ftruncate(target, size) == 0;
    const int err = errno;
    if (::close(target) != 0 && ok)
        return fail(errno);
    if (!ok)
        return fail(err);
    discard();
    return true;
}

bool replaceFileContent(const QString& path, const QByteArray& bytes, QString* error) {
    ReplacementFile file;
    if (file.open(path) && file.writeAll(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorText();
    return false;
}

} // namespace mb
