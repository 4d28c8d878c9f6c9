/*
 * Drives a script's SFTP session over an SshConnection: it builds the connection settings from its
 * properties and loaded private keys, opens the connection, and logs each step of opening. The
 * connection reports those steps through the Observer methods, which this class forwards to its
 * Client* handlers. Server keys the trust store does not know are put to the trust prompter, and
 * kept answers are stored. Remote deletes go through TransferEngine on the open connection.
 * Network waits are watched through ClientMessageLoop, so a script can abort them.
 */
#include "runner/clients/sftp/TSFTPClient.h"

#include "runner/clients/TransferEngine.h"
#include "runner/clients/TransferError.h"
#include "runner/core/TMF.h"
#include "runner/trust/TrustFolders.h"
#include "runner/trust/TrustPrompter.h"
#include "shared/profiles/TSFTPProfile.h"

#include <array>

namespace mb {

namespace {

// The five SshConnection::AuthType bits, in the order ClientAuthenticationStart names them.
constexpr std::array<int, 5> kAuthTypes{1, 2, 4, 8, 16};

} // namespace

TSFTPClient::TSFTPClient() {
    doing = doNothing;
    DataModuleCreate();
}

TSFTPClient::~TSFTPClient() = default;

void TSFTPClient::DataModuleCreate() {
    fCaseSens = false;
    addr_ = QStringLiteral("127.0.0.1");
    port_ = 22;
    // Public-key login stays off until AddPK loads a key, because no key exists before that.
    authTypes_ &= ~SshConnection::atPublicKey;
    // Loads the trusted server keys once, when the client is created. A broken trust file is
    // logged and skipped, and does not fail construction.
    TKS.load(trustFolder(QLatin1String(SshTrustStore::kFolderName)), [this](const QString& path) {
        Log(TMF::lvWarning, QStringLiteral("Trust file %1 could not be loaded and is skipped").arg(path));
    });
}

QString TSFTPClient::authName(int type) {
    switch (type) {
    case 1:
        return QStringLiteral("RHOSTS");
    case 2:
        return QStringLiteral("PKI");
    case 4:
        return QStringLiteral("PASSWORD");
    case 8:
        return QStringLiteral("HOSTBASED");
    case 16:
        return QStringLiteral("KEYBOARD");
    default:
        return {};
    }
}

// Only versions 0 to 6 get a name, so 3 gives "SFTPv3"; any other value gives an empty string in
// the log.
QString TSFTPClient::sftpVersionName(int version) {
    if (version < 0 || version > 6)
        return {};
    return QStringLiteral("SFTPv%1").arg(version);
}

QString TSFTPClient::target() const {
    return QStringLiteral("sftp://%1:%2").arg(addr_).arg(port_);
}

bool TSFTPClient::AddPK(const QString& FileName, const QString& PassPhrase) {
    SshPrivateKey key = loadPrivateKey(FileName, PassPhrase);
    // A key that does not load turns public-key login off in authTypes_.
    if (!key) {
        authTypes_ &= ~SshConnection::atPublicKey;
        return false;
    }
    // KS owns every loaded key for the client's lifetime, because Settings::keys only borrows the
    // raw pointers.
    KS.push_back(std::move(key));
    authTypes_ |= SshConnection::atPublicKey;
    return true;
}

bool TSFTPClient::LoadProfile(const QString& ProfileName) {
    return loadProfile(ProfileName, TSFTPProfile::kExtension, [this](const QString& file) {
        TSFTPProfile p;
        p.LoadFromFile(file);
        applyProfileConnection(p);
        const QString key = p.PublicKey.trimmed();
        if (!key.isEmpty())
            AddPK(key);
    });
}

bool TSFTPClient::Open() {
    Log(TMF::lvStart, QStringLiteral("Connecting to %1...").arg(target()));
    try {
        SshConnection::Settings s;
        s.host = addr_;
        s.port = port_;
        s.user = user_;
        s.password = password_;
        s.compression = compression_;
        s.authTypes = authTypes_;
        // The pointers stay valid during open because KS keeps the keys alive.
        for (const SshPrivateKey& k : KS)
            s.keys.push_back(k.get());
        Client.open(s, *this);
        Log(TMF::lvInfo, QStringLiteral("Connection to %1 established").arg(target()));
        Log(TMF::lvInfo, QStringLiteral("Server: %1 (%2)")
                             .arg(Client.serverSoftware(), sftpVersionName(Client.sftpVersion())));
        return true;
    } catch (const TransferError& e) {
        // TransferError is caught before std::exception so that a time-out is also reported
        // through ClientError. Other failures are only logged, and both paths return false.
        if (e.code() == teTimeout)
            ClientError(teTimeout);
        Log(TMF::lvError, QStringLiteral("Could not connect to %1").arg(target()));
        return false;
    } catch (const std::exception&) {
        Log(TMF::lvError, QStringLiteral("Could not connect to %1").arg(target()));
        return false;
    }
}

void TSFTPClient::Close() {
    Client.close();
    Log(TMF::lvInfo, QStringLiteral("Connection closed"));
}

RemoteFileSystem& TSFTPClient::remote() {
    // Operations on a closed connection surface as a lost connection instead of reaching
    // SshConnection.
    if (!Client.isOpen())
        throw TransferError(teConnectionLost, QStringLiteral("not connected"));
    return Client;
}

void TSFTPClient::withConnection(const std::function<void()>& work) {
    // Blocked network waits end as soon as the message loop says the script should stop.
    Client.watched([this] { return ClientMessageLoop(); }, work);
}

bool TSFTPClient::Delete(const QString& RemotePath, bool Recursive) {
    if (!mandatory("Delete", {RemotePath}))
        return false;
    const qsizetype slash = RemotePath.lastIndexOf(u'/');
    if (slash < 0) {
        Log(TMF::lvWarning, QStringLiteral("Bad remote path format"));
        return false;
    }
    return remoteOperation(
        QStringLiteral("Deleting remote file(s) %1...").arg(RemotePath), {RemotePath},
        [&] {
            TransferEngine(remote(), *this)
                .removeFiles(RemotePath.left(slash + 1), RemotePath.mid(slash + 1), fCaseSens, Recursive);
        },
        QStringLiteral("Remote file(s) %1 deleted").arg(RemotePath),
        QStringLiteral("Failed to delete file(s) %1").arg(RemotePath));
}

bool TSFTPClient::DeleteFiles(const QString& RemotePath, const QString& FileMask, bool Recursive) {
    if (!mandatory("DeleteFiles", {RemotePath, FileMask}))
        return false;
    const QString shown = RemotePath + u'/' + FileMask;
    return remoteOperation(
        QStringLiteral("Deleting remote file(s) %1...").arg(shown), {RemotePath, FileMask},
        [&] { TransferEngine(remote(), *this).removeFiles(RemotePath, FileMask, fCaseSens, Recursive); },
        QStringLiteral("Remote file(s) %1 deleted").arg(shown),
        QStringLiteral("Failed to delete file(s) %1").arg(shown));
}

bool TSFTPClient::DeleteDir(const QString& RemDir, bool ForceDelete) {
    if (!mandatory("DeleteDir", {RemDir}))
        return false;
    return remoteOperation(
        QStringLiteral("Deleting remote directory %1...").arg(RemDir), {RemDir},
        [&] {
            TransferEngine engine(remote(), *this);
            // Forced deletion first empties the folder recursively with the mask "*", so the
            // directory removal that follows finds it empty.
            if (ForceDelete)
                engine.removeFiles(RemDir, QStringLiteral("*"), true, true);
            engine.removeDirectory(RemDir, ForceDelete);
        },
        QStringLiteral("Remote directory %1 deleted").arg(RemDir),
        QStringLiteral("Failed to delete directory %1").arg(RemDir));
}

// ---- connection steps

void TSFTPClient::ClientAuthenticationStart(int SupportedAuths) {
    QString names;
    for (int type : kAuthTypes)
        if (SupportedAuths & type)
            names += authName(type) + u',';
    // Drops the trailing comma: SupportedAuths 6 gives "PKI,PASSWORD". When nothing matches, names
    // stays empty.
    if (names.size() > 1)
        names.chop(1);
    Log(TMF::lvInfo, QStringLiteral("Server supports %1 auth(s)").arg(names));
}

void TSFTPClient::ClientAuthenticationAttempt(int AuthType) {
    // Auth types outside the five known bits are not logged.
    if (!authName(AuthType).isEmpty())
        Log(TMF::lvSshAuth, QStringLiteral("Attempting %1 auth...").arg(authName(AuthType)));
}

void TSFTPClient::ClientAuthenticationFailed(int AuthenticationType) {
    if (!authName(AuthenticationType).isEmpty())
        Log(TMF::lvSshAuth,
            QStringLiteral("Could not authenticate via %1").arg(authName(AuthenticationType)));
}

void TSFTPClient::ClientAuthenticationSuccess() {
    Log(TMF::lvInfo, QStringLiteral("Successfully authenticated"));
}

void TSFTPClient::ClientBanner(const QByteArray& Text) {
    Log(TMF::lvInfo, QStringLiteral("Banner: %1").arg(QString::fromUtf8(Text)));
}

bool TSFTPClient::ClientKeyValidate(const ServerKey& key, bool formallyValid) {
    // The server this connection goes to: the properties may name another by
    // now (a script's event may change them while the question waits).
    const QString addr = Client.host();
    const int port = Client.port();
    // A key already trusted for this host and port is accepted without asking.
    if (TKS.trusts(addr, port, key))
        return true;
    Log(TMF::lvInfo, QStringLiteral("Server key [%1] received").arg(key.md5Hex()));
    const QString folder = trustFolder(QLatin1String(SshTrustStore::kFolderName));
    KeyQuestion q;
    q.srvName = Client.serverSoftware();
    q.srvIP = addr + u':' + QString::number(port);
    q.md5 = key.md5Hex();
    q.sha1 = key.sha1Hex();
    q.valid = formallyValid;
    q.trustFile = folder + u'/' + SshTrustStore::fileName(addr, port, key);
    q.keyLine = key.toOpenSshLine();
    // Lists the keys already trusted for this server, so the prompt can show them beside the new
    // one.
    for (const ServerKey& known : TKS.keysFor(addr, port))
        q.trusted.push_back({known.md5Hex(), known.sha1Hex()});
    const TrustAnswer answer = trustPrompter().askKey(q);
    if (!answer.accept) {
        Log(TMF::lvError, QStringLiteral("Server Key was refused, connection will not be established"));
        return false;
    }
    // Only a kept key is remembered; one accepted once is asked about again on the next Open.
    if (answer.keep) {
        // A kept key goes both into the in-memory store, for later Opens in this run, and into a
        // file in the trust folder.
        TKS.add(addr, port, key);
        SshTrustStore::save(folder, addr, port, key);
    }
    return true;
}

// The Observer callbacks are private and only forward to the public Client* handlers.
bool TSFTPClient::keyValidate(const ServerKey& key, bool formallyValid) {
    return ClientKeyValidate(key, formallyValid);
}
void TSFTPClient::banner(const QByteArray& text) {
    ClientBanner(text);
}
void TSFTPClient::authenticationStart(int supportedAuths) {
    ClientAuthenticationStart(supportedAuths);
}
void TSFTPClient::authenticationAttempt(int authType) {
    ClientAuthenticationAttempt(authType);
}
void TSFTPClient::authenticationFailed(int authType) {
    ClientAuthenticationFailed(authType);
}
void TSFTPClient::authenticationSuccess() {
    ClientAuthenticationSuccess();
}
bool TSFTPClient::keepGoing() {
    // Asked during connection waits, possibly from another thread. A false result ends the open as
    // aborted.
    return ClientMessageLoop();
}
void TSFTPClient::waiting() {
    // Making the connection logs nothing for a while: the window's Abort
    // button is looked at here, as at each log line.
    MF().ProcessMessages();
}

} // namespace mb
