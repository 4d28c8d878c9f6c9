#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace mb {

// A path as the system's calls take it. The system reads a path only up to a
// NUL, so a path that holds one would name another file (its first part):
// such a path gives the empty path, which every call refuses.
inline QByteArray nativePath(const QString& path) {
    return path.contains(QChar(0)) ? QByteArray() : QFile::encodeName(path);
}

} // namespace mb
