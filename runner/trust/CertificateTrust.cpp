/*
 * Carries out the TLS certificate check for one client. The constructor loads the trust folder,
 * addClientCertificate reads the certificate offered to servers, and judgeServer decides each
 * server certificate. judgeServer passes everything when auto trust is on, then tries the trusted
 * set for the host, and otherwise builds a CertQuestion for the process-wide prompter. A refusal
 * sets refused_, which makes alert drop the local alert that ends the refused handshake.
 */
#include "runner/trust/CertificateTrust.h"

#include "runner/core/TMF.h"
#include "runner/trust/TrustFolders.h"
#include "runner/trust/TrustPrompter.h"

#include <QFile>

namespace mb {

namespace {
// Files above 16 MiB are turned down before anything is read into memory.
constexpr qint64 kMaxCertificateFileSize = 16 * 1024 * 1024;
} // namespace

CertificateTrust::CertificateTrust(const QString& folderName, LogFn log)
    : folder_(trustFolder(folderName)), log_(std::move(log)) {
    CS.load(folder_, [this](const QString& path) {
        log_(TMF::lvWarning, QStringLiteral("Trust file %1 could not be loaded and is skipped").arg(path));
    });
}

bool CertificateTrust::addClientCertificate(const QString& fileName, const QString& password) {
    QFile f(fileName);
    // An oversized or unopenable file returns false and leaves any earlier client certificate in
    // place.
    if (f.size() > kMaxCertificateFileSize || !f.open(QIODevice::ReadOnly))
        return false;
    std::optional<CertificateBundle> b = readCertificateFile(f.readAll(), password.toUtf8());
    if (!b)
        return false;
    CliCS = std::move(b);
    return true;
}

bool CertificateTrust::judgeServer(const ServerCertificate& cert, const std::vector<ServerCertificate>& sent,
                                   const QString& host, const QString& peerAddress) {
    // Cleared first so that a refusal in an earlier handshake cannot swallow an alert of this one.
    refused_ = false;
    if (autoTrust_)
        return true;
    if (connecting_)
        log_(TMF::lvInfo, QStringLiteral("Server key [%1] received").arg(cert.md5Hex()));
    if (CS.trusts(host, cert)) {
        if (connecting_)
            log_(TMF::lvInfo, QStringLiteral("Server certificate was found in trusted cache"));
        return true;
    }
    CertQuestion q;
    cert.describe(q);
    q.srvHost = host;
    q.srvIP = peerAddress;
    q.faults = cert.faults(host, sent);
    q.trustFile = folder_ + u'/' + CertTrustStore::fileName(host, cert);
    const TrustAnswer answer = trustPrompter().askCertificate(q);
    if (!answer.accept) {
        log_(TMF::lvError, QStringLiteral("Server Key was refused, connection will not be established"));
        refused_ = true;
        return false;
    }
    // A failed save only logs a warning; the certificate is still accepted and the connection goes
    // ahead.
    CS.add(host, cert);
    if (answer.keep && !CertTrustStore::save(folder_, host, cert))
        log_(TMF::lvWarning, QStringLiteral("Trust file %1 could not be written").arg(q.trustFile));
    return true;
}

void CertificateTrust::alert(int code, bool fatal, bool remote) {
    // Only one local alert after a refusal is dropped; remote alerts, and any alert without a
    // pending refusal, reach onAlert_.
    if (refused_ && !remote) {
        refused_ = false;
        return;
    }
    if (onAlert_)
        onAlert_(code, fatal, remote);
}

} // namespace mb
