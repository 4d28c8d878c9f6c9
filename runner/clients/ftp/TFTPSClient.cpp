/*
 * Drives an FTP or FTPS session for the scripting layer on top of FtpConnection. Open builds the
 * connection settings from the client's fields, logs the TLS version and the server's extensions,
 * and turns connection failures into log lines and script errors. Later operations reach the
 * server only through remote(), which fails with teConnectionLost while nothing is open. Deletions
 * run through TransferEngine with a RemotePattern filter and then report every exact name (a mask
 * without wildcards) that no deleted file matched.
 */
#include "runner/clients/ftp/TFTPSClient.h"

#include "runner/clients/TransferEngine.h"
#include "runner/clients/TransferError.h"
#include "runner/clients/ftp/RemotePattern.h"
#include "runner/core/TMF.h"
#include "shared/profiles/TFTPSProfile.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <array>
#include <optional>

namespace mb {

namespace {

constexpr const char* kFolderName = "FTPSSrvCerts";
// The features Open reports, in this order.
constexpr std::array<const char*, 7> kExtensions{"MLST", "MDTM", "SIZE", "REST", "XCRC", "XMD5", "XSHA1"};

} // namespace

TFTPSClient::TFTPSClient()
    : trust_(QLatin1String(kFolderName), [this](int level, const QString& text) { Log(level, text); }),
      Client(trust_) {
    doing = doNothing;
    fIntMode = modeExplicit;
    DataModuleCreate();
}

TFTPSClient::~TFTPSClient() = default;

void TFTPSClient::DataModuleCreate() {
    fCaseSens = false;
    addr_ = QStringLiteral("127.0.0.1");
    port_ = 21;
    // TLS alerts from the trust store are logged by ClientSSLError.
    trust_.setAlertHandler([this](int code, bool fatal, bool remote) { ClientSSLError(code, fatal, remote); });
}

QString TFTPSClient::tlsVersionName(int version) {
    // A version outside these six gives an empty name, and Open then leaves out the line about
    // protection.
    switch (version) {
    case SSL2_VERSION:
        return QStringLiteral("SSL v2.0");
    case SSL3_VERSION:
        return QStringLiteral("SSL v3.0");
    case TLS1_VERSION:
        return QStringLiteral("TLS v1.0");
    case TLS1_1_VERSION:
        return QStringLiteral("TLS v1.1");
    case TLS1_2_VERSION:
        return QStringLiteral("TLS v1.2");
    case TLS1_3_VERSION:
        return QStringLiteral("TLS v1.3");
    default:
        return {};
    }
}

QString TFTPSClient::extensionText(const QStringList& features) {
    QString text;
    // With features SIZE, UTF8 and MDTM this gives "MDTM, SIZE": only listed extensions, in
    // kExtensions order, the trailing ", " chopped; none gives an empty text.
    for (const char* name : kExtensions)
        if (features.contains(QLatin1String(name)))
            text += QLatin1String(name) + QStringLiteral(", ");
    if (text.size() > 2)
        text.chop(2);
    return text;
}

QString TFTPSClient::target(const QString& scheme) const {
    return QStringLiteral("%1://%2:%3").arg(scheme, addr_).arg(port_);
}

bool TFTPSClient::AddCert(const QString& FileName, const QString& Password) {
    return trust_.addClientCertificate(FileName, Password);
}

bool TFTPSClient::LoadProfile(const QString& ProfileName) {
    return loadProfile(ProfileName, TFTPSProfile::kExtension, [this](const QString& file) {
        TFTPSProfile p;
        p.LoadFromFile(file);
        applyProfileConnection(p);
        setPassiveMode(p.PassiveMode);
        setUseFTPS(p.UseFTPS);
        setFTPSMode(int(p.FTPSMode));
        // A blank Certificate adds no client certificate; one that is given is loaded without a
        // password, and AddCert's result is not checked.
        const QString cert = p.Certificate.trimmed();
        if (!cert.isEmpty())
            AddCert(cert, {});
    });
}

bool TFTPSClient::Open() {
    // Stays true for the whole attempt and is reset after success or after either caught exception
    // type.
    trust_.setConnecting(true);
    const bool implicit = fIntMode == modeImplicit;
    const QString scheme = useFtps_ ? QStringLiteral("ftps") : QStringLiteral("ftp");
    if (passive_)
        Log(TMF::lvStart, QStringLiteral("Passive mode selected"));
    if (useFtps_)
        Log(TMF::lvStart, QStringLiteral("SSL/TLS mode enabled"));
    // libcurl does not start TLS on an active data connection.
    if (useFtps_ && !passive_)
        Log(TMF::lvWarning, QStringLiteral("Active mode is not available with FTPS: passive mode is used"));
    Log(TMF::lvStart, QStringLiteral("Connecting to %1...").arg(target(scheme)));
    bool ok = false;
    try {
        FtpConnection::Settings s;
        s.host = addr_;
        s.port = port_;
        s.user = user_;
        s.password = password_;
        s.tls = useFtps_;
        s.implicitTls = implicit;
        // TLS forces passive mode, matching the warning above.
        s.passive = passive_ || useFtps_;
        // The first hook hands ClientMessageLoop's answer to the connection's loop; the second
        // only lets the window process its messages.
        Client.open(s, {[this] { return ClientMessageLoop(); },
                        // Making the connection logs nothing for a while: the
                        // window's Abort button is looked at here.
                        [] { MF().ProcessMessages(); }});
        Log(TMF::lvInfo, QStringLiteral("Connection to %1 established").arg(target(scheme)));
        const QString version = tlsVersionName(trust_.lastTlsVersion());
        if (useFtps_ && !version.isEmpty())
            Log(TMF::lvInfo, QStringLiteral("Connection is protected with %1 (%2)")
                                 .arg(version, implicit ? QStringLiteral("implicit") : QStringLiteral("explicit")));
        Log(TMF::lvInfo, QStringLiteral("Supported extensions: %1").arg(extensionText(Client.features())));
        ok = true;
    } catch (const TransferError& e) {
        // Only a timeout and a bad path reach the script as errors; every failure logs that the
        // connection could not be made, and Open returns false.
        if (e.code() == teTimeout || e.code() == teBadPath)
            ClientError(e.code());
        Log(TMF::lvError, QStringLiteral("Could not connect to %1").arg(target(scheme)));
    } catch (const std::exception&) {
        Log(TMF::lvError, QStringLiteral("Could not connect to %1").arg(target(scheme)));
    }
    trust_.setConnecting(false);
    return ok;
}

void TFTPSClient::Close() {
    Client.close();
    Log(TMF::lvInfo, QStringLiteral("Connection closed"));
}

RemoteFileSystem& TFTPSClient::remote() {
    // Every remote operation passes through here, so after Close or a failed Open it fails with
    // teConnectionLost without touching the connection.
    if (!Client.isOpen())
        throw TransferError(teConnectionLost, QStringLiteral("not connected"));
    return Client;
}

void TFTPSClient::ClientSSLError(int ErrorCode, bool, bool) {
    Log(TMF::lvError,
        QStringLiteral("SSL/TLS error code %1: %2").arg(ErrorCode).arg(tlsAlertText(ErrorCode)));
}

void TFTPSClient::deleteMatching(const QString& path, const QString& pattern, bool recursive) {
    // fCaseSens applies to the masks; an expression keeps its own case rule.
    const RemotePattern names(pattern, fCaseSens);
    // Of the names deleted only those a mask without wildcards could name are
    // kept: a name that matches nothing is a file that is not there (masks
    // may match nothing), and what is there goes all the same.
    QStringList named;
    TransferEngine(remote(), *this)
        .removeFiles(
            path,
            [&](const QString& name) {
                if (!names.matches(name))
                    return false;
                // Each exact-name match is kept once, however many folders it turned up in.
                if (names.named(name) && !named.contains(name))
                    named << name;
                return true;
            },
            recursive);
    // With pattern "a.txt|*.log" over a folder holding only b.log: b.log is removed, named stays
    // empty, and the error then names a.txt after the deletion has happened.
    const QStringList missing = names.missingNames(named);
    if (!missing.isEmpty())
        throw TransferError(teRemoteNotFound,
                            path + QStringLiteral(": no file named ") + missing.join(QStringLiteral(", ")));
}

bool TFTPSClient::Delete(const QString& RemotePath, bool Recursive) {
    if (!mandatory("Delete", {RemotePath}))
        return false;
    const qsizetype slash = RemotePath.lastIndexOf(u'/');
    if (slash < 0) {
        Log(TMF::lvWarning, QStringLiteral("Bad remote path format"));
        return false;
    }
    return remoteOperation(
        QStringLiteral("Deleting remote file(s) %1...").arg(RemotePath), {RemotePath},
        [&] { deleteMatching(RemotePath.left(slash + 1), RemotePath.mid(slash + 1), Recursive); },
        QStringLiteral("Remote file(s) %1 deleted").arg(RemotePath),
        QStringLiteral("Failed to delete file(s) %1").arg(RemotePath));
}

bool TFTPSClient::DeleteFiles(const QString& RemotePath, const QString& FileMask, bool Recursive) {
    if (!mandatory("DeleteFiles", {RemotePath, FileMask}))
        return false;
    // Used only in the messages; deleteMatching gets the folder and mask apart.
    const QString shown = RemotePath + u'/' + FileMask;
    return remoteOperation(
        QStringLiteral("Deleting remote file(s) %1...").arg(shown), {RemotePath, FileMask},
        [&] { deleteMatching(RemotePath, FileMask, Recursive); },
        QStringLiteral("Remote file(s) %1 deleted").arg(shown),
        QStringLiteral("Failed to delete file(s) %1").arg(shown));
}

bool TFTPSClient::DeleteDir(const QString& RemDir, bool ForceDelete) {
    if (!mandatory("DeleteDir", {RemDir}))
        return false;
    const QString failed = QStringLiteral("Failed to delete directory %1").arg(RemDir);
    // A path no command could carry is refused before anything is tested.
    if (holdsNul({RemDir}) || !FtpConnection::sendable(RemDir)) {
        ClientError(teBadPath);
        Log(TMF::lvError, failed);
        return false;
    }
    // The existence test comes before the operation's own error handling: an
    // error while testing (no connection, say) reaches the script.
    const std::optional<RemoteEntry> there = remote().stat(RemDir);
    // Anything that is not a directory, a file or link included, counts as absent and gives a
    // warning rather than an error.
    if (!there || there->kind != RemoteEntry::Kind::Directory) {
        Log(TMF::lvWarning, QStringLiteral("Remote path %1 does not exist").arg(RemDir));
        return false;
    }
    return remoteOperation(
        QStringLiteral("Deleting remote directory %1...").arg(RemDir), {RemDir},
        [&] { TransferEngine(remote(), *this).removeDirectory(RemDir, ForceDelete); },
        QStringLiteral("Remote directory %1 deleted").arg(RemDir), failed);
}

} // namespace mb
