/*
 * Carries out the operations every protocol client shares, on top of the RemoteFileSystem a
 * subclass supplies. The four transfer methods check their arguments and split a path into folder
 * and mask. They then meet in transfer, which resets the batch counters, runs a TransferEngine
 * inside withConnection, logs a summary and reports errors through ClientError. Rename, RenameDir,
 * MakeDir and ListDir go through remoteOperation, which frames the work with start, done and
 * failure lines. The engine calls back through the TransferEvents overrides into the Client*
 * handlers, which count files, thin out progress and poll the run's abort flag; doing tells them
 * the direction and is set before the engine starts.
 */
#include "runner/clients/FileTransferClient.h"

#include "runner/clients/ClientArguments.h"
#include "runner/clients/ErrorLine.h"
#include "runner/clients/RemoteFileSystem.h"
#include "runner/clients/TransferEngine.h"
#include "runner/clients/TransferError.h"
#include "runner/common/DateTime.h"
#include "runner/core/TMF.h"
#include "runner/dirlist/TDirList.h"
#include "shared/locale/FormatSettings.h"
#include "shared/profiles/ProfilePaths.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace mb {

namespace {

// Lets a mask or file name be appended directly: "in" becomes "in/", while "in/" stays as it is.
QString withSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// One replace pass turns "a///b" into "a//b", because each "//" becomes "/" without rescanning;
// the loop repeats until "a/b".
QString collapseSlashes(QString path) {
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

// Folders first, then by name compared after upper-casing ASCII letters.
bool listedBefore(const RemoteEntry& a, const RemoteEntry& b) {
    const bool da = a.kind == RemoteEntry::Kind::Directory, db = b.kind == RemoteEntry::Kind::Directory;
    // Folders sort before files, whatever their names.
    if (da != db)
        return da;
    // Compares code units up to the shorter length and folds only ASCII a-z, so "b" and "B" tie.
    // On a full tie the shorter name comes first, e.g. "ab" before "abc".
    const qsizetype n = std::min(a.name.size(), b.name.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.name[i].unicode(), y = b.name[i].unicode();
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return x < y;
    }
    return a.name.size() < b.name.size();
}

} // namespace

void FileTransferClient::Log(int t, const QString& s) {
    MF().Log(t, s);
}

bool FileTransferClient::mandatory(const char* method, std::initializer_list<QString> args) {
    return mandatoryArguments(method, args);
}

bool FileTransferClient::loadProfile(const QString& ProfileName, const char* extension,
                                     const std::function<void(const QString&)>& apply) {
    Log(TMF::lvStart, QStringLiteral("Loading profile: %1").arg(ProfileName));
    const QString file = profileFileName(ProfileName, extension);
    // A missing or non-regular file gives a warning and false, and apply is never called.
    if (!QFileInfo(file).isFile()) {
        Log(TMF::lvWarning, QStringLiteral("Warning: profile not found"));
        return false;
    }
    apply(file);
    Log(TMF::lvInfo, QStringLiteral("Profile %1 loaded").arg(ProfileName));
    return true;
}

// Runs at the start of each transfer, so the summary counts only that transfer's files and bytes
// and the progress thinning starts a fresh cycle.
void FileTransferClient::ResetBatch() {
    batchNumFiles = 0;
    batchMB = 0;
    UpdFreq = 1;
}

bool FileTransferClient::Upload(const QString& LocalPath, const QString& RemotePath, bool Recursive,
                                int FileExistsAction) {
    if (!mandatory("Upload", {LocalPath, RemotePath}))
        return false;
    const qsizetype slash = LocalPath.lastIndexOf(u'/');
    // A bare mask names files of the current folder.
    const QString folder = slash < 0 ? QStringLiteral("./") : LocalPath.left(slash + 1);
    const QString mask = LocalPath.mid(slash + 1);
    return transfer(Direction::Up, folder, RemotePath, mask, Recursive, FileExistsAction,
                    QStringLiteral("Uploading %1 to %2").arg(folder + mask, RemotePath));
}

bool FileTransferClient::UploadFiles(const QString& LocalDir, const QString& FileMask,
                                     const QString& RemotePath, bool Recursive, int FileExistsAction) {
    if (!mandatory("UploadFiles", {LocalDir, FileMask, RemotePath}))
        return false;
    // Here the mask comes separately; LocalDir only gains a trailing slash, and folder + FileMask
    // forms the logged source.
    const QString folder = withSlash(LocalDir);
    return transfer(Direction::Up, folder, RemotePath, FileMask, Recursive, FileExistsAction,
                    QStringLiteral("Uploading %1 to %2").arg(folder + FileMask, RemotePath));
}

bool FileTransferClient::Download(const QString& RemotePath, const QString& LocalDir, bool Recursive,
                                  int FileExistsAction) {
    if (!mandatory("Download", {LocalDir, RemotePath}))
        return false;
    // The remote side must hold a slash: "/pub/a.zip" gives folder "/pub/" and mask "a.zip". A
    // bare "a.zip" is refused with a warning before the start line is logged.
    const qsizetype slash = RemotePath.lastIndexOf(u'/');
    if (slash < 0) {
        Log(TMF::lvWarning, QStringLiteral("Bad remote path format"));
        return false;
    }
    const QString remoteFolder = RemotePath.left(slash + 1);
    const QString mask = RemotePath.mid(slash + 1);
    return transfer(Direction::Down, withSlash(LocalDir), remoteFolder, mask, Recursive, FileExistsAction,
                    QStringLiteral("Downloading %1 to %2").arg(remoteFolder + mask, LocalDir));
}

bool FileTransferClient::DownloadFiles(const QString& RemotePath, const QString& FileMask,
                                       const QString& LocalDir, bool Recursive, int FileExistsAction) {
    if (!mandatory("DownloadFiles", {LocalDir, FileMask, RemotePath}))
        return false;
    // The remote folder is used as given; only the local folder gains a trailing slash.
    return transfer(Direction::Down, withSlash(LocalDir), RemotePath, FileMask, Recursive, FileExistsAction,
                    QStringLiteral("Downloading %1 to %2").arg(RemotePath + FileMask, LocalDir));
}

bool FileTransferClient::transfer(Direction dir, const QString& localFolder, const QString& remoteFolder,
                                  const QString& mask, bool recursive, int fileExistsAction,
                                  const QString& firstLine) {
    const TransferMode mode = transferModeFor(fileExistsAction);
    Log(TMF::lvStart, firstLine);
    // Cut short at the NUL (or with a stand-in for a broken character), such a path would name another file.
    if (holdsNul({localFolder, remoteFolder, mask})) {
        ClientError(teBadPath);
        return false;
    }
    // Set before the engine runs so the file and progress handlers know the direction. Every path
    // through the try reaches the reset to doNothing below.
    doing = dir == Direction::Up ? doUpload : doDownload;
    bool ok = false;
    try {
        // The clock covers the whole connection and engine run, so the summary time includes
        // connecting.
        ResetBatch();
        QElapsedTimer clock;
        clock.start();
        withConnection([&] {
            TransferEngine engine(remote(), *this);
            engine.setSpeedLimits(ulLimit_, dlLimit_);
            try {
                if (dir == Direction::Up)
                    engine.uploadFiles(localFolder, mask, remoteFolder, mode, fCaseSens, recursive);
                else
                    engine.downloadFiles(remoteFolder, mask, localFolder, mode, fCaseSens, recursive);
            } catch (...) {
                // Bytes are read on failure too, so batchMB holds what moved before the exception,
                // which is then rethrown to the outer handlers.
                batchMB = double(engine.bytesMoved()) / 1024.0;
                throw;
            }
            batchMB = double(engine.bytesMoved()) / 1024.0;
        });
        // Reached only when the engine returned normally; a failed transfer logs no summary.
        summary(dir, clock.elapsed());
        ok = true;
    } catch (const TransferError& e) {
        // The refusal text, if any, precedes the "Error %d" line.
        reportRefusal(e);
        ClientError(e.code());
    } catch (const std::exception&) {
        // Any exception that is not a TransferError is reported as a remote failure.
        ClientError(teRemoteFailure);
    }
    doing = doNothing;
    return ok;
}

void FileTransferClient::summary(Direction dir, qint64 elapsedMs) {
    // A zero elapsed time becomes a tiny value so the rate stays finite.
    const double seconds = elapsedMs == 0 ? 0.0000001 : double(elapsedMs) / 1000.0;
    QString unit = QStringLiteral("KB");
    // Exactly 1024 KB stays in KB. 3072 KB in 1500 ms becomes 3.00 MB in 1.50 sec at 2.00 MB/sec.
    if (batchMB > 1024) {
        batchMB /= 1024;
        unit = QStringLiteral("MB");
    }
    const double rate = batchMB / seconds;
    const QString text = dir == Direction::Up
                             ? QStringLiteral("%1 file(s) uploaded: %2 %3 in %4 sec (%5 %6/sec)")
                             : QStringLiteral("%1 file(s) downloaded: %2 %3 in %4 sec (%5 %6/sec)");
    // The file count is printed without decimals; size, time and rate with two.
    Log(TMF::lvInfo, text.arg(formatFixed(double(batchNumFiles), 0, true), formatFixed(batchMB, 2, true),
                              unit, formatFixed(seconds, 2, true), formatFixed(rate, 2, true), unit));
}

// isValidUtf16 also catches a lone surrogate, so a broken pair is refused like a NUL.
bool FileTransferClient::holdsNul(std::initializer_list<QString> texts) {
    for (const QString& t : texts)
        if (t.contains(QChar(0)) || !t.isValidUtf16())
            return true;
    return false;
}

bool FileTransferClient::remoteOperation(const QString& startLine, std::initializer_list<QString> paths,
                                         const std::function<void()>& work, const QString& doneLine,
                                         const QString& failLine) {
    // The fixed done line is wrapped in a lambda so both overloads share one body.
    return remoteOperation(
        startLine, paths, work, [&] { return doneLine; }, failLine);
}

bool FileTransferClient::remoteOperation(const QString& startLine, std::initializer_list<QString> paths,
                                         const std::function<void()>& work,
                                         const std::function<QString()>& doneLine, const QString& failLine) {
    Log(TMF::lvStart, startLine);
    try {
        // The start line is already logged, so a refused path still shows which operation was
        // tried. Throwing here sends the refusal through the same handler as server errors.
        if (holdsNul(paths))
            throw TransferError(teBadPath, QStringLiteral("a path holds NUL"));
        withConnection(work);
    } catch (const TransferError& e) {
        // Only a bad path and a time-out get an "Error %d" line; other transfer errors go straight
        // to the refusal text and failLine.
        if (e.code() == teBadPath || e.code() == teTimeout)
            ClientError(e.code());
        reportRefusal(e);
        Log(TMF::lvError, failLine);
        return false;
    } catch (const std::exception&) {
        Log(TMF::lvError, failLine);
        return false;
    }
    // doneLine is formed only after work succeeded, so ListDir's count reflects the filled list.
    Log(TMF::lvInfo, doneLine());
    return true;
}

bool FileTransferClient::Rename(const QString& OldFileName, const QString& NewFileName) {
    if (!mandatory("Rename", {OldFileName, NewFileName}))
        return false;
    return remoteOperation(
        QStringLiteral("Renaming remote file %1...").arg(OldFileName), {OldFileName, NewFileName},
        [&] { remote().rename(OldFileName, NewFileName); },
        QStringLiteral("Remote file %1 renamed to %2").arg(OldFileName, NewFileName),
        QStringLiteral("Failed to rename file %1 -> %2").arg(OldFileName, NewFileName));
}

bool FileTransferClient::RenameDir(const QString& OldDirName, const QString& NewDirName) {
    if (!mandatory("RenameDir", {OldDirName, NewDirName}))
        return false;
    // Uses the same remote rename as Rename; only the messages differ.
    return remoteOperation(
        QStringLiteral("Renaming remote directory %1...").arg(OldDirName), {OldDirName, NewDirName},
        [&] { remote().rename(OldDirName, NewDirName); },
        QStringLiteral("Remote directory %1 renamed to %2").arg(OldDirName, NewDirName),
        QStringLiteral("Failed to rename directory %1 -> %2").arg(OldDirName, NewDirName));
}

bool FileTransferClient::MakeDir(const QString& RemDir) {
    if (!mandatory("MakeDir", {RemDir}))
        return false;
    return remoteOperation(
        QStringLiteral("Creating remote directory %1...").arg(RemDir), {RemDir},
        [&] { TransferEngine(remote(), *this).makePath(RemDir); },
        QStringLiteral("Remote directory %1 created").arg(RemDir),
        QStringLiteral("Failed to create directory %1").arg(RemDir));
}

bool FileTransferClient::ListDir(const QString& RemDir, TDirList* DirObj) {
    // A null DirObj fails the check by passing a blank text, so the usual mandatory message is
    // logged.
    if (!mandatory("ListDir", {RemDir}) || (!DirObj && !mandatory("ListDir", {QString()})))
        return false;
    QString dir = RemDir;
    // One trailing slash is dropped: "/pub/" is listed as "/pub", and each item gets Path "/pub".
    if (dir.endsWith(u'/'))
        dir.chop(1);
    return remoteOperation(
        QStringLiteral("Listing remote directory %1...").arg(RemDir), {RemDir},
        [&] {
            // Cleared before listing, so a listing that fails does not leave the old items behind.
            DirObj->Clear();
            // The root stripped to nothing is still the root.
            std::vector<RemoteEntry> entries =
                remote().list(dir.isEmpty() && !RemDir.isEmpty() ? RemDir : dir);
            // Sorted before "." and ".." are skipped, so those two are never added or counted.
            std::sort(entries.begin(), entries.end(), listedBefore);
            for (const RemoteEntry& e : entries) {
                if (e.name == u"." || e.name == u"..")
                    continue;
                TDirListItem& item = DirObj->Add();
                item.Name = e.name;
                item.Path = dir;
                item.IsDir = e.kind == RemoteEntry::Kind::Directory;
                // A folder keeps the item's default size.
                if (!item.IsDir)
                    item.Size = e.size;
                // An entry without a valid time keeps the default Time; a valid one is converted
                // to local time first.
                if (e.modified.isValid())
                    item.Time = LocalDateTimeValue(e.modified.toLocalTime());
                // Protocols that report no ownership stop here, leaving owner, group and
                // permission flags at their defaults.
                if (!listsOwnership())
                    continue;
                item.Owner = e.owner;
                item.Group = e.group;
                // The bits are read in octal: 0754 gives user rwx, group r-x and others r--.
                const unsigned m = e.permissions;
                item.UserRead = m & 0400;
                item.UserWrite = m & 0200;
                item.UserExe = m & 0100;
                item.GroupRead = m & 040;
                item.GroupWrite = m & 020;
                item.GroupExe = m & 010;
                item.OtherRead = m & 04;
                item.OtherWrite = m & 02;
                item.OtherExe = m & 01;
            }
        },
        [&] { return QStringLiteral("Directory list acquired [%1 items]").arg(DirObj->Count()); },
        QStringLiteral("Failed to list directory %1").arg(dir));
}

void FileTransferClient::ClientFileOperation(const QString& RemotePath, const QString& LocalPath,
                                             bool& /*Skip*/, bool& Cancel) {
    // The count rises on every call; Skip is not consulted.
    ++batchNumFiles;
    // Doubled slashes from joining folder and name are collapsed before logging, e.g. "out//a.txt"
    // becomes "out/a.txt".
    const QString local = collapseSlashes(LocalPath);
    const QString remote = collapseSlashes(RemotePath);
    if (doing == doUpload) {
        Log(TMF::lvUploaded, local + QStringLiteral(" -> ") + remote);
    } else if (doing == doDownload) {
        // The file's folder is made by the transfer once the remote file is
        // open, without following links below the target folder.
        Log(TMF::lvDownloaded, remote + QStringLiteral(" -> ") + local);
    }
    // An abort of the run is passed back to the engine as Cancel.
    if (MF().Aborted)
        Cancel = true;
}

void FileTransferClient::ClientProgress(qint64 Total, qint64 Current, bool& Cancel) {
    // Only every fifth event updates the bar. With UpdFreq at 1 to 4 the call just counts up, or
    // shows 100 when Current equals Total. At 5 it resets to 1 and reports, e.g. 512 of 2048 gives
    // 25.
    if (UpdFreq % 5 != 0) {
        if (Current == Total)
            MF().Prog(100);
        else
            ++UpdFreq;
        return;
    }
    UpdFreq = 1;
    // No progress is shown outside a transfer, or while Total or Current is zero or less.
    if (doing == doNothing || Total <= 0 || Current <= 0)
        return;
    MF().Prog(int(std::nearbyint(double(Current) / double(Total) * 100.0)));
    // Abort is checked only on the reporting calls, so Cancel may come up to four events late.
    if (MF().Aborted)
        Cancel = true;
}

bool FileTransferClient::ClientMessageLoop() {
    // Tells the engine to go on until the run is aborted.
    return !MF().Aborted;
}

void FileTransferClient::ClientError(int ErrorCode) {
    if (ErrorCode != 0)
        logErrorCode(ErrorCode);
    else
        Log(TMF::lvInfo, QStringLiteral("File transfer OK"));
}

// The engine reaches the handlers only through these overrides; engine warnings and failures go to
// the log at warning and error level.
void FileTransferClient::fileOperation(const QString& remotePath, const QString& localPath, bool& skip,
                                       bool& cancel) {
    ClientFileOperation(remotePath, localPath, skip, cancel);
}

void FileTransferClient::progress(qint64 total, qint64 current, bool& cancel) {
    ClientProgress(total, current, cancel);
}

bool FileTransferClient::messageLoop() {
    return ClientMessageLoop();
}

void FileTransferClient::warning(const QString& text) {
    Log(TMF::lvWarning, text);
}

void FileTransferClient::failure(const QString& text) {
    Log(TMF::lvError, text);
}

} // namespace mb
