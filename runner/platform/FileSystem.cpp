#include "runner/platform/FileSystem.h"

#include "runner/platform/FileStatus.h"
#include "shared/paths/FilePaths.h"
#include "shared/platform/NativePath.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace mb::platform {

namespace {
QByteArray encoded(const QString& path) {
    return nativePath(path);
}
} // namespace

QStringList directoryNames(const QString& dir) {
    QStringList names;
    DIR* d = ::opendir(encoded(dir.isEmpty() ? QStringLiteral(".") : dir).constData());
    if (!d)
        return names;
    while (const dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if ((n[0] == '.' && n[1] == 0) || (n[0] == '.' && n[1] == '.' && n[2] == 0))
            continue;
        names.append(pathFromNative(n));
    }
    ::closedir(d);
    return names;
}

bool renameNoReplace(const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty())
        return false;
    const QByteArray f = encoded(from), t = encoded(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a hard link cannot replace
    // either, so link and unlink keep the promise for files.
    if (::link(f.constData(), t.constData()) == 0) {
        if (::unlink(f.constData()) == 0)
            return true;
        ::unlink(t.constData());
    }
    return false;
}

bool removeFile(const QString& path) {
    if (path.isEmpty())
        return false;
    return ::unlink(encoded(path).constData()) == 0;
}

bool makePath(const QString& path) {
    if (path.isEmpty())
        return false;
    if (fileStatus(path).isDir)
        return true;
    // Folder by folder, each by its own bytes.
    const QByteArray native = encoded(path);
    for (qsizetype at = native.indexOf('/', 1); at >= 0; at = native.indexOf('/', at + 1))
        ::mkdir(native.left(at).constData(), 0777);
    ::mkdir(native.constData(), 0777);
    return fileStatus(path).isDir;
}

bool isOwnedDirectory(const QString& path) {
    const FileStatus st = fileStatus(path, false);
    return st.exists && st.isDir && !st.isLink && st.owner == ::geteuid();
}

bool ensureOwnedPrivateDir(const QString& path) {
    QString clean = path;
    while (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    const QString parent = ExtractFilePath(clean);
    if (!parent.isEmpty() && !makePath(parent))
        return false;
    if (::mkdir(encoded(clean).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isOwnedDirectory(clean);
}

namespace {

// path as a folder of this user's, no link, mode 0700: made when missing,
// narrowed when wider. False when it is anything else.
bool ownPrivateDir(const QString& path) {
    const QByteArray native = encoded(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                      ((st.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return ours;
}

} // namespace

namespace {

// The folders made beside names taken by others, for the rest of the run:
// the name taken and the folder that serves in its place.
std::vector<std::pair<QString, QString>>& madeBeside() {
    static std::vector<std::pair<QString, QString>> made;
    return made;
}

// Lets a folder the run made be emptied: its owner may always widen it.
int openUp(const char* path, const struct stat*, int type, FTW*) {
    if (type == FTW_D)
        ::chmod(path, 0700);
    return 0;
}

int removeEntry(const char* path, const struct stat*, int type, FTW*) {
    if (type == FTW_DP)
        ::rmdir(path);
    else
        ::unlink(path);
    return 0;
}

} // namespace

QString privateFolderOrBeside(const QString& path) {
    if (ownPrivateDir(path))
        return path;
    // The name was taken first: a folder whose name cannot be foreseen, made
    // once for the run (mkdtemp makes it 0700 and never reuses a name).
    for (const auto& [taken, made] : madeBeside())
        if (taken == path && isOwnedDirectory(made))
            return made;
    QByteArray pattern = encoded(path + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    madeBeside().emplace_back(path, pathFromNative(pattern));
    return madeBeside().back().second;
}

QString privateTempDir() {
    const QString base = tempDir();
    if (!makePath(base))
        return {};
    return privateFolderOrBeside(base + QStringLiteral("/mallowbrine-%1").arg(::geteuid()));
}

void removeFoldersMadeBeside() {
    // The last made first: one made inside another goes before it.
    auto& made = madeBeside();
    for (auto at = made.rbegin(); at != made.rend(); ++at) {
        const QByteArray native = encoded(at->second);
        // Links inside are removed, never followed; nothing on another file
        // system is touched.
        ::nftw(native.constData(), &openUp, 16, FTW_PHYS | FTW_MOUNT);
        ::nftw(native.constData(), &removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    }
    made.clear();
}

bool createPrivateDir(const QString& path) {
    if (path.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    const QByteArray native = encoded(path);
    if (::mkdir(native.constData(), 0700) != 0)
        return false;
    // mkdir honours the umask: the mode is set as it must be.
    return ::chmod(native.constData(), 0700) == 0;
}

QString tempDir() {
    // As given, not resolved: a folder that does not exist yet is created by the callers.
    QString t = qEnvironmentVariable("TMPDIR");
    if (!t.startsWith(u'/'))
        t = QStringLiteral("/tmp");
    while (t.size() > 1 && t.endsWith(u'/'))
        t.chop(1);
    return t;
}

} // namespace mb::platform
