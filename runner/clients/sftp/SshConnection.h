#pragma once

#include "runner/clients/RemoteFileSystem.h"
#include "runner/trust/ServerKey.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct ssh_session_struct;
struct sftp_session_struct;
struct ssh_key_struct;

namespace mb {

class NetworkWatch;

// A private key for public-key login, owned.
using SshPrivateKey = std::unique_ptr<ssh_key_struct, void (*)(ssh_key_struct*)>;
// Loads a private key file (OpenSSH or PEM form) with passPhrase; empty when
// it does not load. Never asks anyone for a pass phrase: an encrypted key
// with a wrong or empty one does not load.
SshPrivateKey loadPrivateKey(const QString& fileName, const QString& passPhrase);

// An SSH connection with its SFTP session, over libssh. Reads no ssh
// configuration, known-hosts file, agent or default identity: the server key
// is judged by the observer, and only the keys handed in are offered.
class SshConnection : public RemoteFileSystem {
public:
    // Authentication types in the client's numbering.
    enum AuthType { atRhosts = 1, atPublicKey = 2, atPassword = 4, atHostBased = 8, atKeyboard = 16 };

    struct Settings {
        QString host;
        int port = 22;
        QString user;
        QString password;
        bool compression = false;
        int authTypes = atPassword | atKeyboard;
        std::vector<ssh_key_struct*> keys; // not owned
    };

    // The steps of opening, as they happen.
    class Observer {
    public:
        virtual ~Observer() = default;
        // A server key; false refuses it and ends the connection.
        virtual bool keyValidate(const ServerKey& key, bool formallyValid) = 0;
        virtual void banner(const QByteArray& text) = 0;
        virtual void authenticationStart(int supportedAuths) = 0;
        virtual void authenticationAttempt(int authType) = 0;
        virtual void authenticationFailed(int authType) = 0;
        virtual void authenticationSuccess() = 0;
        // Whether to go on; asked from another thread too while the opening
        // waits for the server. False ends the open as aborted.
        virtual bool keepGoing() { return true; }
        // Called on the opening thread between short waits while the
        // connection is made (a front may look at its Abort button there).
        virtual void waiting() {}
    };

    SshConnection();
    ~SshConnection() override;
    SshConnection(const SshConnection&) = delete;
    SshConnection& operator=(const SshConnection&) = delete;

    // Connects, checks the server key, logs in and starts SFTP. Throws
    // std::runtime_error with libssh's reason on failure, TransferError
    // (teAborted) once the observer says not to go on, TransferError
    // (teTimeout) when a step waits for the server longer than the network
    // time-out (nothing stays open).
    void open(const Settings& settings, Observer& observer);
    void close();
    bool isOpen() const;

    // The server as the last open named it (the settings' host and port):
    // where this connection goes, whatever the client's properties say now.
    const QString& host() const { return host_; }
    int port() const { return port_; }
    // The server's software as its version line names it ("OpenSSH_9.2p1 Debian-2").
    QString serverSoftware() const { return software_; }
    int sftpVersion() const { return sftpVersion_; }

    // Runs work while a watch ends blocked network waits once keepGoing says
    // no (errors then surface as TransferError(teAborted)) or once one waits
    // for the server longer than the network time-out (teTimeout). After
    // such an error, and after a lost connection, the connection is closed.
    void watched(const std::function<bool()>& keepGoing, const std::function<void()>& work);

    // RemoteFileSystem
    std::vector<RemoteEntry> list(const QString& folder) override;
    std::optional<RemoteEntry> stat(const QString& path) override;
    void makeDirectory(const QString& path) override;
    void removeFile(const QString& path) override;
    void removeDirectory(const QString& path) override;
    void rename(const QString& from, const QString& to) override;
    void upload(LocalReader& source, const QString& path, qint64 offset, bool truncate, unsigned permissions,
                const BlockMoved& moved) override;
    void download(const QString& path, qint64 offset, qint64 size, DownloadSink& target,
                  const BlockMoved& moved) override;

private:
    void connect(Observer& observer);
    void handshake(const Settings& settings, Observer& observer);
    void authenticate(const Settings& settings, Observer& observer);
    int tryAuth(int type, const Settings& settings);
    void checkBanner(Observer& observer);
    QByteArray remotePath(const QString& path) const;
    void requireOpen() const;
    [[noreturn]] void fail(const QString& what);
    void progressed();    // a reply arrived: the watch's clock starts over
    bool missing() const; // the last SFTP failure was "no such file"

    ssh_session_struct* session_ = nullptr;
    sftp_session_struct* sftp_ = nullptr;
    NetworkWatch* watch_ = nullptr; // times the network waits while one watches
    QString host_;
    int port_ = 0;
    QString software_;
    int sftpVersion_ = 0;
    bool bannerSeen_ = false;
};

} // namespace mb
