#include "runner/platform/Trash.h"

#include "runner/platform/FileHandle.h"
#include "runner/platform/FileStatus.h"
#include "runner/platform/FileSystem.h"
#include "shared/platform/DataPaths.h"
#include "shared/platform/NativePath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mb::platform {

namespace {

// A record is "<name>" in files/ and "<name>.trashinfo" in info/: both must
// fit the file system's name limit.
constexpr qsizetype kNameMax = 255;
constexpr char kInfoSuffix[] = ".trashinfo";
constexpr qsizetype kRecordMax = kNameMax - qsizetype(sizeof(kInfoSuffix) - 1);
// Only a name that is taken leads to another try; this many are plenty.
constexpr int kMaxTries = 1000;

struct TrashFolder {
    QString root;   // holds files/ and info/
    QString topDir; // for a trash at the top of a file system: paths are kept relative to it
};

// The record name of the given try: the item's name, then with ".2", ".3",
// ..., cut at a character boundary where it would pass the limit.
QByteArray recordName(const QByteArray& name, int attempt) {
    const QByteArray suffix = attempt == 0 ? QByteArray() : '.' + QByteArray::number(attempt + 1);
    QByteArray stem = name;
    const qsizetype room = kRecordMax - suffix.size();
    if (stem.size() > room) {
        qsizetype cut = room;
        // Never end inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xc0) == 0x80)
            --cut;
        stem.truncate(cut);
    }
    return stem + suffix;
}

bool setError(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

bool usableTrash(const QString& root) {
    return ensureOwnedPrivateDir(root) && ensureOwnedPrivateDir(root + QStringLiteral("/files")) &&
           ensureOwnedPrivateDir(root + QStringLiteral("/info"));
}

// The home trash; it must exist before anything is moved into it.
QString homeTrash() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !dataHome.startsWith(u'/') || !ensurePrivateDir(dataHome))
        return {};
    const QString trash = dataHome + QStringLiteral("/Trash");
    return usableTrash(trash) ? trash : QString();
}

// The folder at which the file system of `path` (an absolute path) is mounted.
QString mountTop(const QString& path, std::uint64_t device) {
    QString top = path;
    for (;;) {
        const qsizetype slash = top.lastIndexOf(u'/');
        const QString parent = slash <= 0 ? QStringLiteral("/") : top.left(slash);
        const FileStatus st = fileStatus(parent, false);
        if (!st.exists || st.device != device)
            return top;
        if (parent == QLatin1String("/"))
            return parent;
        top = parent;
    }
}

// $top/.Trash/$uid when $top/.Trash is a real, sticky folder; else $top/.Trash-$uid.
QString topTrash(const QString& top) {
    const QString base = top == QLatin1String("/") ? QString() : top;
    const QString uid = QString::number(::geteuid());
    const QString shared = base + QStringLiteral("/.Trash");
    struct stat st {};
    if (::lstat(nativePath(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        (st.st_mode & S_ISVTX) && usableTrash(shared + u'/' + uid))
        return shared + u'/' + uid;
    const QString own = base + QStringLiteral("/.Trash-") + uid;
    return usableTrash(own) ? own : QString();
}

QByteArray infoText(const QString& path) {
    return "[Trash Info]\nPath=" + nativePath(path).toPercentEncoding("/") + "\nDeletionDate=" +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';
}

// rename() that never replaces what is at `to`.
int renameNoClobber(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

bool moveToTrash(const QString& path, QString* error) {
    if (error)
        error->clear();
    QString target = path;
    while (target.size() > 1 && target.endsWith(u'/'))
        target.chop(1);
    if (target.isEmpty())
        return false;
    target = QDir::cleanPath(QDir::current().absoluteFilePath(target));
    const FileStatus item = fileStatus(target, false);
    if (!item.exists || target == QLatin1String("/"))
        return false;

    TrashFolder trash;
    trash.root = homeTrash();
    if (trash.root.isEmpty() ||
        fileStatus(trash.root + QStringLiteral("/files"), false).device != item.device) {
        trash.topDir = mountTop(target, item.device);
        trash.root = topTrash(trash.topDir);
    }
    if (trash.root.isEmpty())
        return setError(error, QStringLiteral("No trash can be used on its file system"));
    if (target == trash.root || target.startsWith(trash.root + u'/'))
        return setError(error, QStringLiteral("It is in the trash already"));

    QString recorded = target;
    if (!trash.topDir.isEmpty())
        recorded = trash.topDir == QLatin1String("/") ? target.mid(1) : target.mid(trash.topDir.size() + 1);
    const QByteArray info = infoText(recorded);
    const QByteArray source = nativePath(target);
    const QByteArray name = source.mid(source.lastIndexOf('/') + 1);
    const QByteArray root = nativePath(trash.root);

    for (int attempt = 0; attempt < kMaxTries; ++attempt) {
        const QByteArray record = recordName(name, attempt);
        const QString infoFile = pathFromNative(root + "/info/" + record + kInfoSuffix);
        FileHandle f;
        if (!f.open(infoFile, FileHandle::Access::CreateNew, 0600)) {
            if (f.error() == EEXIST)
                continue;
            return setError(error, f.errorText());
        }
        if (!f.writeAll(info) || !f.close()) {
            const QString why = f.errorText();
            ::unlink(nativePath(infoFile).constData());
            return setError(error, why);
        }
        const int err = renameNoClobber(source, root + "/files/" + record);
        if (err == 0)
            return true;
        ::unlink(nativePath(infoFile).constData());
        if (err != EEXIST)
            return setError(error, systemErrorText(err));
    }
    return setError(error, QStringLiteral("No free name in the trash"));
}

} // namespace mb::platform
