/*
 * Writes downloads into a local tree. LocalTree walks the path below its root one folder at a time
 * by descriptor, creating folders on demand and caching the last folder it opened. LocalTarget
 * asks the tree for its folder when the remote file is reported open, writes with pwrite at
 * positions shifted from the remote offsets, and on commit sets the mode, closes the file and
 * renames the temporary file into place. A target destroyed before commit is treated as a failed
 * download.
 */
#include "runner/clients/LocalTarget.h"

#include "runner/clients/LocalSource.h"
#include "runner/clients/TransferError.h"
#include "shared/platform/ReplacementFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mb {

namespace {

QString because(const QString& path) {
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// The process's umask without changing it for other threads even for a moment.
mode_t readCreationMask() {
    // The mask comes from /proc, where the Umask line gives it in octal. When the file cannot be
    // read or has no such line, 022 is assumed.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (QByteArray line; !(line = status.readLine()).isEmpty();)
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
    return 022;
}

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

// ---- LocalTree

LocalTree::LocalTree(QString root) : root_(std::move(root)), umask_(readCreationMask()) {}

LocalTree::~LocalTree() {
    closeFd(cachedFd_);
    closeFd(rootFd_);
}

int LocalTree::openRoot(bool create) {
    if (rootFd_ >= 0)
        return rootFd_;
    const QByteArray path = localPathBytes(root_.isEmpty() ? QStringLiteral(".") : root_);
    rootFd_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Only a missing root is created, and only when asked. QDir::mkpath makes its parents too, and
    // then the open is tried again.
    if (rootFd_ < 0 && errno == ENOENT && create) {
        if (!QDir().mkpath(root_))
            throw TransferError(teLocalWrite, root_ + QStringLiteral(": the folder could not be created"));
        rootFd_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    // A root that is missing while create is false is not an error: -1 is returned and the callers
    // treat the file as absent.
    if (rootFd_ < 0 && !(errno == ENOENT && !create))
        throw TransferError(teLocalWrite, because(root_));
    return rootFd_;
}

void LocalTree::checkLength(const QString& path) {
    // The tree opens folders one at a time and could go on, but nothing else
    // could use the file; the limit counts the closing NUL.
    if (localPathBytes(path).size() >= PATH_MAX)
        throw TransferError(teLocalWrite, path + QStringLiteral(": the local path is too long"));
}

int LocalTree::folderOf(const QString& path, bool create, QByteArray& name) {
    checkLength(path);
    if (!path.startsWith(root_))
        throw TransferError(teLocalWrite, path + QStringLiteral(": outside the target folder"));
    // Example: root /dl/ and path /dl/a/b/f.txt give rest a/b/f.txt, folder a/b and name f.txt.
    // When rest holds no slash, the file lies in the root itself.
    const QString rest = path.mid(root_.size());
    const qsizetype slash = rest.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : rest.left(slash);
    name = localPathBytes(rest.mid(slash + 1));
    if (cachedFd_ >= 0 && folder == cachedFolder_)
        return cachedFd_;
    int fd = openRoot(create);
    if (fd < 0)
        return -1;
    bool owned = false;
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
        const QByteArray component = localPathBytes(part);
        // ".." would climb above the folder just opened and "." names it again, so neither is
        // walked.
        if (component == "." || component == "..")
            throw TransferError(teLocalWrite,
                                path + QStringLiteral(": a folder name on the way is not usable"));
        int next = ::openat(fd, component.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            if (!create) {
                if (owned)
                    ::close(fd);
                return -1;
            }
            // EEXIST is accepted because the folder may have appeared between the failed open and
            // this call; the second open then decides whether it is usable.
            if (::mkdirat(fd, component.constData(), 0777) != 0 && errno != EEXIST) {
                const QString why = because(path);
                if (owned)
                    ::close(fd);
                throw TransferError(teLocalWrite, why);
            }
            next = ::openat(fd, component.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            const bool notFolder = errno == ELOOP || errno == ENOTDIR;
            const QString why = notFolder ? path + QStringLiteral(": the folder ") + part +
                                                QStringLiteral(" on the way is a link or not a folder")
                                          : because(path);
            if (owned)
                ::close(fd);
            throw TransferError(teLocalWrite, why);
        }
        if (owned)
            ::close(fd);
        fd = next;
        owned = true;
    }
    if (!owned)
        return fd; // the root itself
    // Caching the new folder closes the previously cached descriptor, so a descriptor returned by
    // an earlier call must not be kept; LocalTarget duplicates its own.
    closeFd(cachedFd_);
    cachedFd_ = fd;
    cachedFolder_ = folder;
    return fd;
}

qint64 LocalTree::fileSize(const QString& path) {
    QByteArray name;
    const int folder = folderOf(path, false, name);
    if (folder < 0)
        return -1;
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    return S_ISREG(st.st_mode) ? qint64(st.st_size) : -2;
}

// ---- LocalTarget

LocalTarget::LocalTarget(LocalTree& tree, QString path, Placement placement, qint64 sourceOffset,
                         qint64 targetOffset, int remotePermissions)
    : tree_(tree), path_(std::move(path)), placement_(placement), inPlace_(placement != Placement::Replace),
      sourceOffset_(sourceOffset), targetOffset_(targetOffset), remotePermissions_(remotePermissions) {}

// commit clears fd_ before closing, so an open fd_ here means commit was not reached. A temporary
// file still named in temporary_ is removed.
LocalTarget::~LocalTarget() {
    // Still open: the download failed. An append that did not end leaves no piece behind.
    if (fd_ >= 0 && placement_ == Placement::Append)
        (void)::ftruncate(fd_, targetOffset_);
    closeFd(fd_);
    if (!temporary_.isEmpty())
        ::unlinkat(folderFd_, temporary_.constData(), 0);
    closeFd(folderFd_);
}

void LocalTarget::failed(const char* what) const {
    if (what)
        throw TransferError(teLocalWrite, path_ + QStringLiteral(": ") + QLatin1String(what));
    throw TransferError(teLocalWrite, because(path_));
}

void LocalTarget::opened() {
    if (fd_ >= 0)
        return;
    // Only a replaced file may create missing folders; append and resume need the existing file
    // and its folder.
    const int folder = tree_.folderOf(path_, !inPlace_, name_);
    if (folder < 0)
        failed("its folder is gone");
    // The folder's descriptor belongs to the tree and may be closed by a later folderOf, so a
    // private copy is kept for the rename and the unlink.
    folderFd_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (folderFd_ < 0)
        failed();
    if (inPlace_) {
        // Not blocking: a pipe put in the file's place must not hold the run (the
        // flag changes nothing for a regular file).
        fd_ = ::openat(folderFd_, name_.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0)
            failed();
        if (!S_ISREG(st.st_mode))
            failed("not a regular file");
        return;
    }
    fd_ = createTemporaryBeside(folderFd_, name_, QByteArrayLiteral("download"), 0600, temporary_);
    if (fd_ < 0)
        failed(errno == EEXIST ? "no temporary name was free" : nullptr);
}

void LocalTarget::write(qint64 pos, const char* data, qint64 len) {
    if (fd_ < 0)
        opened();
    // Example: resuming from remote byte 500 into a local file at byte 1000, data at pos 600 lands
    // at 1100. A temporary file starts at 0, so there it lands at 100.
    qint64 at = (inPlace_ ? targetOffset_ : 0) + (pos - sourceOffset_);
    while (len > 0) {
        const ssize_t n = ::pwrite(fd_, data, size_t(len), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failed();
        data += n;
        at += n;
        len -= n;
    }
}

void LocalTarget::commit() {
    if (fd_ < 0)
        opened();
    if (!temporary_.isEmpty()) {
        // The remote bits are kept with owner write added, and then the umask applies: remote 0444
        // with umask 022 gives 0644, and unknown bits give 0666 & ~022 = 0644.
        const mode_t wanted = remotePermissions_ >= 0 ? (mode_t(remotePermissions_) & 0777) | S_IWUSR : 0666;
        if (::fchmod(fd_, wanted & ~tree_.creationMask()) != 0)
            failed();
    }
    // A full disk may show only now, on file systems that write late.
    const int fd = fd_;
    // fd_ is cleared first so that, if close fails, the destructor neither closes again nor cuts
    // back an append.
    fd_ = -1;
    if (::close(fd) != 0)
        failed();
    if (temporary_.isEmpty())
        return;
    if (::renameat(folderFd_, temporary_.constData(), folderFd_, name_.constData()) != 0)
        failed();
    // temporary_ is cleared only after the rename, so a failed rename still lets the destructor
    // remove the temporary file.
    temporary_.clear();
}

} // namespace mb
