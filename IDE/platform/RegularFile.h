#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace mb {

// Where a file lives: two names of one file (through a linked folder, a
// symbolic or a hard link) have the same identity; two files never do.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of what the path names, links followed; nullopt when there is
// nothing (or nothing reachable) there.
std::optional<FileIdentity> fileIdentity(const QString& path);

// Whether nothing is there to read: no file of that name, or a link to none.
// A name that cannot be looked up (a loop of links, a folder that may not be
// searched) is not missing: reading it tells why.
bool fileMissing(const QString& path);

// What the path names, links followed, when that is not a regular file, as
// the user reads it ("a named pipe", "a device", "a socket", "a folder");
// empty for a regular file and where there is nothing.
QString nonRegularKind(const QString& path);

// Reads a file whole, if it is a regular file: a named pipe, a device, a
// socket or a folder is refused with a reason and never waited on or read
// from, and no more than maxBytes are ever read (a file that is or grows
// larger is refused). False with the reason, as the user reads it, otherwise.
bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& reason);

} // namespace mb
