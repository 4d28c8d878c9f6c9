#pragma once

#include "runner/clients/RemoteFileSystem.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace mb {

// The local folder tree that a download writes into. The root is the folder
// the script named: a link there or above it is the user's own choice and is
// followed. Below the root, folders are entered and created one at a time
// without following links, so no file is ever written through a linked
// folder; and a folder is created only when a file is written into it.
// Failures throw TransferError (teLocalWrite, teBadPath).
class LocalTree {
public:
    // root ends in "/" (or is empty for the current folder); the paths handed
    // to the tree are root followed by the rest.
    explicit LocalTree(QString root);
    ~LocalTree();
    LocalTree(const LocalTree&) = delete;
    LocalTree& operator=(const LocalTree&) = delete;

    // What is at path, without following a link there: its size when it is a
    // regular file, -1 when nothing is (also when its folder does not exist
    // yet), -2 when something else is (a folder, a link, a device).
    qint64 fileSize(const QString& path);
    // The open folder that holds path and the file's own name in it; the
    // folder and its missing parents are created when create is set, else -1
    // when it is missing. The descriptor stays the tree's.
    int folderOf(const QString& path, bool create, QByteArray& name);
    // Throws teLocalWrite when path is too long for the system's calls.
    static void checkLength(const QString& path);
    // The process's file-creation mask, read when the tree was made.
    mode_t creationMask() const { return umask_; }

private:
    int openRoot(bool create);

    QString root_;
    int rootFd_ = -1;
    QString cachedFolder_;
    int cachedFd_ = -1;
    mode_t umask_ = 022;
};

// One file that a download writes. A new or replaced file goes into a
// temporary file beside it (created 0600, exclusively, never through a link)
// that is renamed over the final name once the whole file has arrived, and is
// removed when the download fails; so a failed download never leaves a
// partial file under the final name nor harms the copy that was there.
// Appending and resuming write into the existing file in place: a failed
// append cuts the file back to the length it had (the append is whole or
// not there), a failed resume keeps what came (the next resume goes on from
// there). Nothing local is touched before the protocol reports the remote
// file open.
class LocalTarget : public DownloadSink {
public:
    enum class Placement { Replace, Append, Resume };

    // sourceOffset: where in the remote file the download starts;
    // targetOffset: where that byte goes in the local file (in place only).
    // remotePermissions: the remote file's nine rwx bits, or -1 when unknown.
    LocalTarget(LocalTree& tree, QString path, Placement placement, qint64 sourceOffset, qint64 targetOffset,
                int remotePermissions);
    ~LocalTarget() override;
    LocalTarget(const LocalTarget&) = delete;
    LocalTarget& operator=(const LocalTarget&) = delete;

    void opened() override;
    void write(qint64 pos, const char* data, qint64 len) override;
    // The whole file has arrived: a new file gets its mode and its name.
    void commit();

private:
    [[noreturn]] void failed(const char* what = nullptr) const;

    LocalTree& tree_;
    QString path_;
    Placement placement_;
    bool inPlace_;
    qint64 sourceOffset_;
    qint64 targetOffset_;
    int remotePermissions_;
    int folderFd_ = -1;
    int fd_ = -1;
    QByteArray name_;
    QByteArray temporary_; // set while a temporary file exists
};

} // namespace mb
