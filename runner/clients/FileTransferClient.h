#pragma once

#include "runner/clients/TransferEvents.h"
#include "runner/clients/TransferTypes.h"
#include "shared/crypto/StoredPassword.h"

#include <QString>

#include <functional>
#include <initializer_list>

namespace mb {

class RemoteFileSystem;
class TDirList;
class TransferEngine;

// What every file-transfer client shares: logging, the mandatory-argument
// test, the four transfers with their path rules, the file-operation and
// progress handlers, the summary line and the error event. A protocol derives
// from it and supplies its RemoteFileSystem.
class FileTransferClient : protected TransferEvents {
public:
    virtual ~FileTransferClient() = default;

    bool Upload(const QString& LocalPath, const QString& RemotePath, bool Recursive = false,
                int FileExistsAction = feaOverwriteIfDiffSize);
    bool UploadFiles(const QString& LocalDir, const QString& FileMask, const QString& RemotePath,
                     bool Recursive = false, int FileExistsAction = feaOverwriteIfDiffSize);
    bool Download(const QString& RemotePath, const QString& LocalDir, bool Recursive = false,
                  int FileExistsAction = feaOverwriteIfDiffSize);
    bool DownloadFiles(const QString& RemotePath, const QString& FileMask, const QString& LocalDir,
                       bool Recursive = false, int FileExistsAction = feaOverwriteIfDiffSize);

    // Remote file and folder operations that every protocol does alike.
    bool Rename(const QString& OldFileName, const QString& NewFileName);
    bool RenameDir(const QString& OldDirName, const QString& NewDirName);
    bool MakeDir(const QString& RemDir);
    bool ListDir(const QString& RemDir, TDirList* DirObj);

    // The connection properties every client publishes.
    QString ServerAddr() const { return addr_; }
    void setServerAddr(const QString& value) { addr_ = value; }
    int ServerPort() const { return port_; }
    // 0 or less: the protocol's own port.
    void setServerPort(int value) { port_ = value <= 0 ? defaultPort() : value; }
    QString Username() const { return user_; }
    void setUsername(const QString& value) { user_ = value; }
    QString Password() const { return password_; }
    void setPassword(const QString& value) { password_ = value; }
    // KiB per second; 0 is no limit.
    int ULSpeedLimit() const { return ulLimit_; }
    void setULSpeedLimit(int value) { ulLimit_ = value <= 0 ? 0 : value; }
    int DLSpeedLimit() const { return dlLimit_; }
    void setDLSpeedLimit(int value) { dlLimit_ = value <= 0 ? 0 : value; }
    bool Compression() const { return compression_; }
    void setCompression(bool value) { compression_ = value; }

    bool CaseSensitive() const { return fCaseSens; }
    void setCaseSensitive(bool value) { fCaseSens = value; }

    // Forwards to the run's log.
    void Log(int t, const QString& s);

    // The handlers the transfer engine calls (public so that their rules can be tested alone).
    void ClientFileOperation(const QString& RemotePath, const QString& LocalPath, bool& Skip, bool& Cancel);
    void ClientProgress(qint64 Total, qint64 Current, bool& Cancel);
    bool ClientMessageLoop();
    // "Error %d" at level 4; 0 logs "File transfer OK" at level 1.
    virtual void ClientError(int ErrorCode);

    // Working state of the running transfer.
    TDoing doing = doNothing;
    bool fCaseSens = false;
    qint64 batchNumFiles = 0; // files announced since the transfer started
    double batchMB = 0;       // KB moved by the last transfer (bytes / 1024); MB once the summary switches
    int UpdFreq = 1;          // position in the cycle of five progress events

protected:
    // Empty (after trimming codes up to 32) arguments log the mandatory message for method.
    bool mandatory(const char* method, std::initializer_list<QString> args);
    // A file or folder operation on paths: startLine (level 0), work, then
    // doneLine (level 1) and True; any exception logs failLine (level 4) and
    // gives False. A path holding NUL (or half of a surrogate pair) is refused
    // before anything is done; it and a time-out are also reported by the
    // error event.
    bool remoteOperation(const QString& startLine, std::initializer_list<QString> paths,
                         const std::function<void()>& work, const QString& doneLine, const QString& failLine);
    // The same with a done line that is formed after the work.
    bool remoteOperation(const QString& startLine, std::initializer_list<QString> paths,
                         const std::function<void()>& work, const std::function<QString()>& doneLine,
                         const QString& failLine);
    // Whether any of the texts holds NUL or half of a surrogate pair (error 10).
    static bool holdsNul(std::initializer_list<QString> texts);

    // The protocol's remote side; throws TransferError(teConnectionLost) when not connected.
    virtual RemoteFileSystem& remote() = 0;
    // Runs work while the protocol watches its network waits for an abort.
    virtual void withConnection(const std::function<void()>& work) { work(); }
    // The port a new client and a port of 0 or less stand for.
    virtual int defaultPort() const = 0;
    // LoadProfile's frame: "Loading profile: %s", the warning for a missing
    // file, apply with the profile file's path, "Profile %s loaded".
    bool loadProfile(const QString& ProfileName, const char* extension,
                     const std::function<void(const QString& file)>& apply);
    // The connection settings every profile holds; the password is stored enciphered.
    template <class Profile> void applyProfileConnection(const Profile& p) {
        setServerAddr(p.ServerAddr);
        setServerPort(p.ServerPort);
        setUsername(p.Username);
        setPassword(Decrypt3(p.Password));
        setULSpeedLimit(p.ULSpeedLimit);
        setDLSpeedLimit(p.DLSpeedLimit);
        setCompression(p.Compression);
        setCaseSensitive(p.CaseSensitive);
    }
    // Whether ListDir fills the items' owner, group and permissions.
    virtual bool listsOwnership() const { return true; }

    void ResetBatch();

    QString addr_ = QStringLiteral("127.0.0.1");
    int port_ = 0;
    QString user_;
    QString password_;
    int ulLimit_ = 0;
    int dlLimit_ = 0;
    bool compression_ = false;

private:
    enum class Direction { Up, Down };
    bool transfer(Direction dir, const QString& localFolder, const QString& remoteFolder, const QString& mask,
                  bool recursive, int fileExistsAction, const QString& firstLine);
    void summary(Direction dir, qint64 elapsedMs);

    // TransferEvents
    void fileOperation(const QString& remotePath, const QString& localPath, bool& skip,
                       bool& cancel) override;
    void progress(qint64 total, qint64 current, bool& cancel) override;
    bool messageLoop() override;
    void warning(const QString& text) override;
    void failure(const QString& text) override;
};

} // namespace mb
