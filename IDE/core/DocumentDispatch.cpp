#include "IDE/core/DocumentDispatch.h"

#include <QDir>
#include <QFileInfo>

namespace mb {

QString fullDocumentPath(const QString& fileName) {
    if (fileName.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

int findOpenDocument(const QStringList& openFileNames, const QString& path) {
    for (qsizetype i = openFileNames.size() - 1; i >= 0; --i)
        if (!path.isEmpty() && openFileNames.at(i) == path)
            return static_cast<int>(i);
    return -1;
}

} // namespace mb
