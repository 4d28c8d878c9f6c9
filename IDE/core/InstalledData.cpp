/*
 * Finds the folders that hold data installed with the programs: first beside the program, then in
 * the shared data folder under the program's prefix. The completion lists' folder is looked for in
 * the user's data folder before either of those.
 */
#include "IDE/core/InstalledData.h"

#include "shared/platform/DataPaths.h"

#include <QDir>
#include <QFileInfo>

namespace mb {

QString installedDataPath(const QString& relativePath, const QString& programFolder) {
    // The program folder comes first, so a copy beside the program wins over the one under share.
    for (const QString& base : {programFolder, programFolder + QStringLiteral("/../share/mallowbrine")}) {
        const QString path = base + u'/' + relativePath;
        if (QFileInfo::exists(path))
            return QDir::cleanPath(path);
    }
    return {};
}

QString metaDataFolder(const QString& programFolder) {
    // The user's folder is used only when it exists as a directory.
    const QString own = dataDir() + QStringLiteral("/MetaData");
    if (QFileInfo(own).isDir())
        return own;
    return installedDataPath(QStringLiteral("MetaData"), programFolder);
}

} // namespace mb
