#pragma once

#include <QFile>
#include <QString>

namespace mb {

// Opens `file` (a QFile not open yet; its own name is not used) on the file at `path`, found by the
// path's own bytes (shared/platform/NativePath.h), so that a name holding bytes
// that are not UTF-8 opens that file and no other. `mode` is ReadOnly, or
// WriteOnly with Truncate to create or empty the file. On failure: the
// errno value, and the reason as text in *error; 0 when the file is open.
int openNativeFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* error = nullptr);
// Whether a regular file is at `path`, found the same way.
bool isNativeFile(const QString& path);

} // namespace mb
