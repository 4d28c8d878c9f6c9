#pragma once

#include "runner/clients/RemoteFileSystem.h"
#include "runner/clients/TransferError.h"
#include "runner/clients/TransferTypes.h"

#include <QElapsedTimer>

#include <optional>

namespace mb {

class TransferEvents;

// The one transfer engine every file-transfer client uses: it walks folders,
// matches masks, applies the file-exists modes, reports each file and each
// block, throttles, and moves the bytes through the protocol's RemoteFileSystem.
// Folder paths passed in end in "/" (or are empty for the current folder).
//
// Errors: a failure that leaves the connection usable (one file cannot be read
// or written) is remembered and the walk goes on with the next item; the first
// such error is thrown at the end. Connection loss, time-outs and cancellation
// are thrown at once.
class TransferEngine {
public:
    TransferEngine(RemoteFileSystem& remote, TransferEvents& events);

    // Limits in KiB per second; 0 or less means no limit.
    void setSpeedLimits(int uploadKiBs, int downloadKiBs);

    void uploadFiles(const QString& localFolder, const QString& mask, const QString& remoteFolder,
                     TransferMode mode, bool caseSensitive, bool recursive);
    void downloadFiles(const QString& remoteFolder, const QString& mask, const QString& localFolder,
                       TransferMode mode, bool caseSensitive, bool recursive);
    // Removes the files matching mask (and in subfolders when recursive); folders stay.
    void removeFiles(const QString& remoteFolder, const QString& mask, bool caseSensitive, bool recursive);
    // Removes a folder; with recursive also everything in it.
    void removeDirectory(const QString& path, bool recursive);
    // Creates path and its missing parents, walking from the first component.
    void makePath(const QString& path);

    // Bytes moved by this engine so far.
    qint64 bytesMoved() const { return moved_; }

    // A name from a server that may become a local path or a path component:
    // not empty, not "." or "..", no "/" and no NUL.
    static bool isSafeEntryName(const QString& name);
    // folder + name with one "/" between them (folder may be empty).
    static QString join(const QString& folder, const QString& name);

private:
    struct Plan {
        bool skip = false;
        qint64 sourceOffset = 0;
        qint64 targetOffset = 0;
        bool truncate = true;
    };
    static Plan plan(TransferMode mode, qint64 sourceSize, qint64 targetSize);

    void uploadFolder(const QString& localFolder, const QString& mask, const QString& remoteFolder,
                      TransferMode mode, bool caseSensitive, bool recursive);
    void uploadOne(const QString& localPath, const QString& remotePath, std::optional<qint64> remoteSize,
                   TransferMode mode);
    void downloadFolder(const QString& remoteFolder, const QString& mask, const QString& localFolder,
                        TransferMode mode, bool caseSensitive, bool recursive);
    void downloadOne(const QString& remotePath, qint64 remoteSize, const QString& localPath,
                     TransferMode mode);
    // Entries of a remote folder that are safe to use, sorted by name; unsafe ones are reported.
    std::vector<RemoteEntry> safeEntries(const QString& folder);

    bool announce(const QString& remotePath, const QString& localPath);
    void blockMoved(qint64 total, qint64& current, qint64 bytes, int limitKiBs);
    void throttle(int limitKiBs);
    // Runs one item; remembers a non-fatal error and rethrows fatal ones.
    template <class F> void item(F&& work);

    RemoteFileSystem& remote_;
    TransferEvents& events_;
    int upLimit_ = 0;
    int downLimit_ = 0;
    qint64 moved_ = 0;
    qint64 throttled_ = 0;
    QElapsedTimer clock_;
    std::optional<TransferError> firstError_;
};

} // namespace mb
