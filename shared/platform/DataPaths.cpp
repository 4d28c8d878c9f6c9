/*
 * Works out where the programs keep data, settings and run-time files from the environment, with
 * home-folder fallbacks, and writes files that only the user may read. Each folder path goes
 * through withoutTrailingSlash before a fixed name is appended. ensurePrivateDir and
 * writeFileWithMode turn a path into its file-system bytes with nativePath, and they force
 * permission bits with chmod or fchmod because mkdir and file creation are narrowed by the umask.
 * writePrivateFile is writeFileWithMode with the mode fixed.
 */
#include "shared/platform/DataPaths.h"

#include "shared/platform/NativePath.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mb {

namespace {

// A variable that is unset and one set to the empty string both give an empty string, so callers
// take their fallback in either case.
QString envPath(const char* name) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString() : QString::fromLocal8Bit(v);
}

QString homeDir() {
    const QString home = envPath("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

// A lone "/" is kept: "///" becomes "/", and "/a//" becomes "/a".
QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString dataDir() {
    const QString own = envPath("MALLOWBRINE_DATA_DIR");
    if (!own.isEmpty())
        return withoutTrailingSlash(own);
    QString base = envPath("XDG_DATA_HOME");
    if (base.isEmpty())
        base = homeDir() + QStringLiteral("/.local/share");
    return withoutTrailingSlash(base) + QStringLiteral("/Mallowbrine");
}

QString configDir() {
    QString base = envPath("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = homeDir() + QStringLiteral("/.config");
    return withoutTrailingSlash(base) + QStringLiteral("/Mallowbrine");
}

QString provideRuntimeDir() {
    const QString given = envPath("XDG_RUNTIME_DIR");
    if (!given.isEmpty())
        return given;
    const uid_t self = ::geteuid();
    // The effective user id in the name gives each user a folder of their own: a temporary folder
    // "/tmp" and uid 1000 give "/tmp/mallowbrine-runtime-1000".
    const QString dir =
        withoutTrailingSlash(QDir::tempPath()) + QStringLiteral("/mallowbrine-runtime-%1").arg(self);
    const QByteArray native = QFile::encodeName(dir);
    // EEXIST is accepted because a folder from an earlier run is reused, and the lstat below
    // decides whether that folder may be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // The name is predictable in a shared folder: use only a real folder of our
    // own, and never follow a link put there by someone else.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != self)
        return QString();
    // Only the permission bits are compared, so a folder left with a wider mode is narrowed to
    // 0700 before it is used.
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return QString();
    // Overwrite is set so that code reading the variable later in this process sees this folder.
    if (::setenv("XDG_RUNTIME_DIR", native.constData(), 1) != 0)
        return QString();
    return dir;
}

bool ensurePrivateDir(const QString& path) {
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(path);
    QFileInfo info(clean);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    // The recursion stops at the root, where absolutePath() gives the path itself.
    if (parent != clean && !QFileInfo(parent).isDir() && !ensurePrivateDir(parent))
        return false;
    const QByteArray native = nativePath(clean);
    // EEXIST is tolerated, so a folder that appears after the isDir check does not fail the call;
    // the final isDir decides the result.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // mkdir honours the umask; the mode must be 0700 whatever it is.
    ::chmod(native.constData(), 0700);
    return QFileInfo(clean).isDir();
}

bool writeFileWithMode(const QString& path, std::span<const QByteArray> parts, unsigned mode,
                       QString* error) {
    const QByteArray target = nativePath(path);
    // A short temporary name, so that any name that fits in the folder can be
    // written (a suffix on the target's own name could pass the name limit).
    const qsizetype slash = target.lastIndexOf('/');
    // "/a/b.txt" gives the template "/a/.mb-XXXXXX"; a name with no "/" gives ".mb-XXXXXX" in the
    // current folder.
    QByteArray temp = (slash < 0 ? QByteArray() : target.left(slash + 1)) + ".mb-XXXXXX";
    auto fail = [&](int err) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(err));
        return false;
    };
    if (target.isEmpty() || target.endsWith('/'))
        return fail(ENOENT);
    // mkostemp fills in the Xs of temp itself, so discard and rename use the name that was
    // actually created.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    auto discard = [&](int err) {
        ::close(fd);
        ::unlink(temp.constData());
        return fail(err);
    };
    // fchmod is not narrowed by the umask, and masking with 0777 drops any setuid, setgid or
    // sticky bit from mode.
    if (::fchmod(fd, static_cast<mode_t>(mode & 0777)) != 0)
        return discard(errno);
    for (const QByteArray& bytes : parts) {
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        // A short write moves p forward and writes the rest, and EINTR retries the same bytes.
        while (left > 0) {
            const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return discard(errno);
            }
            p += n;
            left -= n;
        }
    }
    // The data reaches the disk before the rename makes the target name point at it.
    if (::fsync(fd) != 0)
        return discard(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(err);
    }
    // rename works on the name itself, so a link at the target is replaced, not followed.
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(err);
    }
    return true;
}

bool writePrivateFile(const QString& path, std::span<const QByteArray> parts, QString* error) {
    return writeFileWithMode(path, parts, 0600, error);
}

bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error) {
    return writePrivateFile(path, std::span<const QByteArray>(&bytes, 1), error);
}

} // namespace mb
