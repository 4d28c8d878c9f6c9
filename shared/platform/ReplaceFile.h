#pragma once

#include <QByteArray>
#include <QString>

namespace mb {

// Writes the bytes as the file's new content through a temporary file in the
// same folder that is renamed into place only when every byte is written, so
// a failed write (full disk, size limit) leaves the old file as it was. An
// existing file keeps its permissions. False with the reason on failure.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace mb
