#pragma once

#include <QString>

#include <cstdint>

namespace mb::platform {

// A moment of a file's life as the file system keeps it (UTC).
struct FileTime {
    std::int64_t seconds = 0;     // since 1970-01-01 00:00:00 UTC
    std::int32_t nanoseconds = 0; // 0 to 999999999
};

// What the file system reports about one entry.
struct FileStatus {
    bool exists = false;
    bool isDir = false;
    bool isFile = false; // a regular file
    bool isLink = false; // only when the link itself was asked for
    std::int64_t size = 0;
    unsigned owner = 0;
    unsigned mode = 0; // permission bits
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    FileTime accessed;
    FileTime modified;
    FileTime changed;
    bool hasBirthTime = false;
    FileTime born;

    bool sameFileAs(const FileStatus& other) const {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
    // The creation time: the birth time where the file system keeps one, else the change time.
    FileTime created() const { return hasBirthTime ? born : changed; }
};

// Status of path. followLinks: report a link's target (a dangling link then does not exist).
FileStatus fileStatus(const QString& path, bool followLinks = true);

// The text of a system error number.
QString systemErrorText(int error);

} // namespace mb::platform
