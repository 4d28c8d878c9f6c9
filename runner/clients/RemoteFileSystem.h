#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace mb {

class LocalReader;

// One entry of a remote folder as the protocol reports it.
struct RemoteEntry {
    enum class Kind { File, Directory, Link, Other };
    QString name;
    Kind kind = Kind::File;
    qint64 size = 0;
    bool hasSize = false; // whether the server gave the size (else size is 0)
    QDateTime modified; // invalid when the server gives none
    QString owner;
    QString group;
    unsigned permissions = 0;    // the nine rwx bits as in a POSIX mode
    bool hasPermissions = false; // whether the server gave them
};

// Called after each block moved with its size; may throw to stop the file.
using BlockMoved = std::function<void(qint64 bytes)>;

// Where the bytes of a download go.
class DownloadSink {
public:
    virtual ~DownloadSink() = default;
    // The remote file is open: called once, before the first write, and only
    // then may anything local be created or changed.
    virtual void opened() = 0;
    // len bytes that stand at position pos of the remote file.
    virtual void write(qint64 pos, const char* data, qint64 len) = 0;
};

// What a protocol supplies to the transfer engine: the remote side's file
// access. Every call throws TransferError on failure.
class RemoteFileSystem {
public:
    virtual ~RemoteFileSystem() = default;

    // The folder's entries as the server lists them ("." and ".." included if sent).
    virtual std::vector<RemoteEntry> list(const QString& folder) = 0;
    // The entry at path, links followed; empty when nothing is there. (The
    // entries of a listing are not followed: a link there is a Link.)
    virtual std::optional<RemoteEntry> stat(const QString& path) = 0;
    virtual void makeDirectory(const QString& path) = 0;
    virtual void removeFile(const QString& path) = 0;
    virtual void removeDirectory(const QString& path) = 0;
    // Renames; fails when the target exists.
    virtual void rename(const QString& from, const QString& to) = 0;
    // Sends the rest of source to path from remote offset on; truncate empties
    // the file first. A file that the call creates gets the permission bits.
    // Throws when the server is seen to have taken less than was sent.
    virtual void upload(LocalReader& source, const QString& path, qint64 offset, bool truncate,
                        unsigned permissions, const BlockMoved& moved) = 0;
    // Fetches path from remote offset on into target: opens the remote file,
    // then tells target, then writes to it. size is the file's length as
    // listed, or -1 when the listing gave none: the protocol then checks what
    // arrived against a length the server states some other way, if any, and
    // throws when the file ended early.
    virtual void download(const QString& path, qint64 offset, qint64 size, DownloadSink& target,
                          const BlockMoved& moved) = 0;
};

} // namespace mb
