#pragma once

#include "runner/platform/FileStatus.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>

namespace mb::platform {

// An open file: a descriptor closed with the object. Only regular files are
// opened (never waiting on a pipe). Every operation returns false on failure
// and keeps the system error number for error().
class FileHandle {
public:
    enum class Access {
        Read,               // an existing file, for reading
        Write,              // an existing file, for writing; nothing is emptied
        WriteOrCreate,      // as Write; a missing file is created
        AppendOrCreate,     // every write goes to the end; a missing file is created
        CreateNew,          // a new file only: fails when the name exists, also as a link
        CreateNewReadWrite, // as CreateNew, and readable too
        ReadAppendOrCreate, // reads anywhere, writes go to the end; a missing file is
                            // created; a link at the name is refused
    };

    FileHandle() = default;
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // New files get createMode (less the umask).
    bool open(const QString& path, Access access, unsigned createMode = 0666);
    bool isOpen() const { return fd_ >= 0; }
    int error() const { return error_; }
    QString errorText() const { return errorText(error_); }
    // The text of an error number of these handles or the system's; an
    // ECANCELED from a write that an abort stopped reads as kAborted.
    static QString errorText(int error);

    // Reads, writes and copies check this flag between blocks and fail once
    // it is set (the run was aborted), so a long copy on slow media ends soon.
    void watchAbort(const std::atomic<bool>* flag) { abort_ = flag; }

    // error() values of our own, beside the system's error numbers.
    static constexpr int kNotARegularFile = -1; // a pipe, a device or a socket
    static constexpr int kAborted = -2;

    // Takes a write lock on the whole file without waiting. Such locks stand for
    // "another program has this file open for writing": a second writer that
    // asks for one is refused while the first holds it. Released by close().
    bool tryLockForWriting();
    // The same lock, waiting until the holder lets it go.
    bool lockForWriting();

    FileStatus status() const;
    bool seek(std::int64_t offset);
    bool truncate(std::int64_t length);
    // Reads up to maxBytes from the current position; fewer at the end of the file.
    bool read(std::int64_t maxBytes, QByteArray& out);
    // Reads from the current position to the end.
    bool readAll(QByteArray& out);
    bool writeAll(const char* data, std::int64_t size);
    bool writeAll(const QByteArray& bytes) { return writeAll(bytes.constData(), bytes.size()); }
    // Asks the system to put what was written on the disk.
    bool sync();
    // Copies the rest of source (from its position) to this file's position.
    bool copyFrom(FileHandle& source);
    // Copies the rest of this file (from its position) to the descriptor's
    // position; the errors, reading or writing, are this handle's.
    bool copyTo(int targetFd);
    // Closes the descriptor; false when the system reports a late write error.
    bool close();

private:
    bool fail();
    bool aborted();

    int fd_ = -1;
    int error_ = 0;
    const std::atomic<bool>* abort_ = nullptr;
};

} // namespace mb::platform
