/*
 * Decides whether a path names a document that is already open. Names are made absolute and
 * cleaned. Two existing files are compared by their identity, and two missing ones by their
 * link-resolved folder plus the file name.
 */
#include "IDE/core/DocumentDispatch.h"

#include "IDE/platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>

namespace mb {

QString fullDocumentPath(const QString& fileName) {
    if (fileName.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

namespace {

// The name with its folder's links resolved, where the folder exists.
QString resolvedFolderPath(const QString& path) {
    const QFileInfo file(path);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : folder + u'/' + file.fileName();
}

} // namespace

bool sameDocument(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const auto first = fileIdentity(a);
    const auto second = fileIdentity(b);
    if (first && second)
        return *first == *second;
    // A file that exists and one that does not are never the same; two missing ones fall back to
    // the cleaned absolute path when their folder does not exist.
    return !first && !second && resolvedFolderPath(a) == resolvedFolderPath(b);
}

int findOpenDocument(const QStringList& openFileNames, const QString& path) {
    // Searching from the end returns the newest of several pages that show one file.
    for (qsizetype i = openFileNames.size() - 1; i >= 0; --i)
        if (sameDocument(openFileNames.at(i), path))
            return static_cast<int>(i);
    return -1;
}

} // namespace mb
