#pragma once

#include <QString>

namespace mb {

// Local files of a transfer, through the platform's file calls. Both classes
// throw TransferError (teLocalRead, teLocalWrite, teLocalNotFound) on failure.

// A local source file read from a position on.
class LocalReader {
public:
    LocalReader(const QString& path, qint64 offset);
    ~LocalReader();
    LocalReader(const LocalReader&) = delete;
    LocalReader& operator=(const LocalReader&) = delete;

    qint64 size() const { return size_; }
    // Up to max bytes into buf; 0 at the end.
    qint64 read(char* buf, qint64 max);

private:
    int fd_ = -1;
    qint64 size_ = 0;
    QString path_;
};

// A local target file. Opening never follows a link at the final name, so a
// download cannot be redirected out of its folder by a planted link.
class LocalWriter {
public:
    enum class Open { Truncate, Keep };
    LocalWriter(const QString& path, Open how);
    ~LocalWriter();
    LocalWriter(const LocalWriter&) = delete;
    LocalWriter& operator=(const LocalWriter&) = delete;

    // Size when opened (0 after Truncate).
    qint64 initialSize() const { return initialSize_; }
    // Writes len bytes at position pos of the file.
    void writeAt(qint64 pos, const char* data, qint64 len);

private:
    int fd_ = -1;
    qint64 initialSize_ = 0;
    QString path_;
};

// lstat of a local path: its size when it is a regular file; -1 when nothing is
// there; -2 when something other than a regular file is there.
qint64 localFileSize(const QString& path);

} // namespace mb
