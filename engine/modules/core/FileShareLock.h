#pragma once

#include <QByteArray>
#include <QString>

namespace mb {

// The platform side of file streams: opening a file with the access a stream
// asks for and an advisory lock (flock) for its sharing mode.
enum class FileAccess { Read, Write, ReadWrite, Create };
enum class ShareLock { None, Shared, Exclusive };

struct OpenedFile {
    int fd = -1;   // -1 when the file could not be opened or locked
    QString error; // the reason then
};

// Create makes or truncates the file (read and write access). The lock is
// taken without waiting; a file that another stream holds in a conflicting
// mode is not opened.
OpenedFile openSharedFile(const QString& path, FileAccess access, ShareLock lock);
// Closes a descriptor that nothing took over.
void closeSharedFile(int fd);

// Replaces the whole content of the file at path with bytes, as the
// SaveToFile of every script class does: written beside the file and put in
// its place when whole (shared/platform/ReplacementFile.h), so that a failed
// write leaves it as it was. A file that a stream holds exclusively is
// refused, as creating a stream on it would be. Raises "Cannot create file"
// on failure.
void saveWholeFile(const QString& path, const QByteArray& bytes);

} // namespace mb
