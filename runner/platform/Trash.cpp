#include "runner/platform/Trash.h"

#include "runner/platform/FileStatus.h"
#include "runner/platform/FileSystem.h"
#include "shared/platform/DataPaths.h"

#include <QFile>
#include <QStandardPaths>

namespace mb::platform {

bool moveToTrash(const QString& path) {
    QString target = path;
    if (target.size() > 1 && target.endsWith(u'/'))
        target.chop(1);
    if (target.isEmpty() || !fileStatus(target, false).exists)
        return false;
    // The home trash must exist before Qt is asked: when Qt cannot set it up,
    // it moves the item into "files" below the current folder instead.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !dataHome.startsWith(u'/'))
        return false;
    if (!ensurePrivateDir(dataHome))
        return false;
    const QString trash = dataHome + QStringLiteral("/Trash");
    if (!ensureOwnedPrivateDir(trash) || !ensureOwnedPrivateDir(trash + QStringLiteral("/files")) ||
        !ensureOwnedPrivateDir(trash + QStringLiteral("/info")))
        return false;
    QString where;
    return QFile::moveToTrash(target, &where) && where.startsWith(u'/');
}

} // namespace mb::platform
