#pragma once

#include "runner/clients/RemoteFileSystem.h"
#include "runner/clients/TransferError.h"
#include "runner/clients/TransferTypes.h"

#include <QElapsedTimer>

#include <functional>
#include <optional>

namespace mb {

class LocalTree;
class TransferEvents;

// The one transfer engine every file-transfer client uses: it walks folders,
// matches masks, applies the file-exists modes, reports each file and each
// block, throttles, and moves the bytes through the protocol's RemoteFileSystem.
// Folder paths passed in end in "/" (or are empty for the current folder).
//
// On the side being written no link is ever followed: a remote link or other
// entry that is not a plain file where a file goes fails that file, and a
// local file is written only into folders entered without following links
// (LocalTree). A download replaces a local file only once the whole new file
// has arrived (LocalTarget). On the side being read, links are the user's own
// choice: a linked file is sent or fetched as the file it points to, a linked
// folder is not entered.
//
// Walks hold one listing at a time: a folder's files are done before its
// subfolders are entered, and of its listing only the names of the
// subfolders still to enter are kept meanwhile, so memory does not grow with
// depth times listing.
//
// Errors: a failure that leaves the connection usable (one file cannot be read
// or written) is reported through TransferEvents::failure and remembered, and
// the walk goes on with the next item; the first such error is thrown at the
// end. Connection loss, time-outs and cancellation are thrown at once, and so
// is FolderTooDeep (reported first): remote folders are entered no deeper
// than kDeepestFolderLevel. A local path too long for the system's calls
// fails its file or folder.
class TransferEngine {
public:
    TransferEngine(RemoteFileSystem& remote, TransferEvents& events);

    // Limits in KiB per second; 0 or less means no limit.
    void setSpeedLimits(int uploadKiBs, int downloadKiBs);

    // A mask without "*" or "?" names one file: when no file of that name is
    // found, the transfer fails with teLocalNotFound (upload) or
    // teRemoteNotFound (download), as a missing folder does. A mask that
    // matches nothing moves nothing and succeeds.
    void uploadFiles(const QString& localFolder, const QString& mask, const QString& remoteFolder,
                     TransferMode mode, bool caseSensitive, bool recursive);
    void downloadFiles(const QString& remoteFolder, const QString& mask, const QString& localFolder,
                       TransferMode mode, bool caseSensitive, bool recursive);
    // Removes the files matching mask (and in subfolders when recursive);
    // folders stay. A mask that names one file fails as uploadFiles says.
    void removeFiles(const QString& remoteFolder, const QString& mask, bool caseSensitive, bool recursive);
    // The same for the files whose names take accepts; whether a name that
    // was asked for is missing is the caller's to tell.
    void removeFiles(const QString& remoteFolder, const std::function<bool(const QString& name)>& take,
                     bool recursive);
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
    // targetSize: -1 when there is no target, kUnknownLength when its length is not known.
    static Plan plan(TransferMode mode, qint64 sourceSize, qint64 targetSize);

    // What the walk knows of a remote folder before it enters it.
    enum class RemoteFolder { Unknown, Missing, Present };
    void uploadFolder(const QString& localFolder, const QString& mask, const QString& remoteFolder,
                      RemoteFolder known, TransferMode mode, bool caseSensitive, bool recursive);
    // remoteSize: nothing when no file is there (see plan for its values).
    void uploadOne(const QString& localPath, const QString& remotePath, std::optional<qint64> remoteSize,
                   TransferMode mode);
    // level: how far below the folder the script named remoteFolder is.
    void downloadFolder(const QString& remoteFolder, const QString& mask, const QString& localFolder,
                        TransferMode mode, bool caseSensitive, bool recursive, int level);
    void downloadOne(const QString& remotePath, const RemoteEntry& entry, const QString& localPath,
                     TransferMode mode);
    void removeMatching(const QString& remoteFolder, const std::function<bool(const QString&)>& take,
                        bool recursive, int level);
    void removeContents(const QString& path, int level);
    // Throws FolderTooDeep, reported, when folder at level is too deep to enter.
    void enter(const QString& folder, int level);
    // Entries of a remote folder that are safe to use, sorted by name; unsafe ones are reported.
    std::vector<RemoteEntry> safeEntries(const QString& folder);

    bool announce(const QString& remotePath, const QString& localPath);
    void blockMoved(qint64 total, qint64& current, qint64 bytes, int limitKiBs);
    void throttle(int limitKiBs);
    // Runs one item; reports and remembers a non-fatal error and rethrows fatal ones.
    template <class F> void item(F&& work);
    // Remembers an error to be thrown at the end of the walk.
    void remember(const TransferError& e);
    void throwRemembered();

    RemoteFileSystem& remote_;
    TransferEvents& events_;
    LocalTree* tree_ = nullptr; // the local side of the running download
    int upLimit_ = 0;
    int downLimit_ = 0;
    qint64 moved_ = 0;
    qint64 matched_ = 0; // files the running transfer found matching its mask
    qint64 throttled_ = 0;
    QElapsedTimer clock_;
    std::optional<TransferError> firstError_;
};

} // namespace mb
