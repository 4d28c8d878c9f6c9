#pragma once

#include "runner/trust/CertTrustStore.h"
#include "runner/trust/CertificateFile.h"
#include "runner/trust/TlsHook.h"

#include <QString>

#include <functional>
#include <optional>

namespace mb {

// The certificate check that the TLS clients (FTPS, WebDAV, S3) share: the
// trusted certificates of the client's trust folder, the question to the
// user about any other certificate, the client certificate of AddCert, and
// the TLS hook that runs the check inside every handshake of a curl handle.
//
// A client creates one with its folder ("FTPSSrvCerts", "WebDAVSrvCerts",
// "S3SrvCerts", "SMTPSrvCerts") when it is created, marks its Open with
// setConnecting, and calls install on every curl handle it uses. Each
// connection is judged for the host it goes to, whenever it is made. A
// certificate accepted once is trusted for that host for the rest of the
// client's life; it is stored only when it is accepted and kept.
class CertificateTrust : public TlsJudge {
public:
    using LogFn = std::function<void(int level, const QString& text)>;
    using AlertFn = std::function<void(int code, bool fatal, bool remote)>;

    // Loads the trust folder (created when missing); a file that does not load
    // is skipped with a level-5 line.
    CertificateTrust(const QString& folderName, LogFn log);

    // True while the client's Open runs: the check then logs its level-1 lines.
    void setConnecting(bool value) { connecting_ = value; }
    bool connecting() const { return connecting_; }
    // Every certificate passes without a line, a question or a file (S3's AutoTrust).
    void setAutoTrust(bool value) { autoTrust_ = value; }
    bool autoTrust() const { return autoTrust_; }
    // Where TLS alerts go (the client's TLS error handler). The alert that
    // ends a handshake whose certificate the check refused is not passed on:
    // the refusal has its own line.
    void setAlertHandler(AlertFn handler) { onAlert_ = std::move(handler); }

    // AddCert: reads a client certificate (PKCS #12, PEM or DER) with
    // password; the last one that loads is offered to servers that ask.
    bool addClientCertificate(const QString& fileName, const QString& password);

    // Runs the check in every handshake of easy's connections.
    void install(CURL* easy) { installTlsHook(easy, *this); }

    // The protocol version of the last handshake (TLS1_2_VERSION...), 0 before any.
    int lastTlsVersion() const { return tlsVersion_; }
    QString folder() const { return folder_; }
    const CertTrustStore& trusted() const { return CS; }

    // TlsJudge
    bool judgeServer(const ServerCertificate& cert, const std::vector<ServerCertificate>& sent,
                     const QString& host, const QString& peerAddress) override;
    void alert(int code, bool fatal, bool remote) override;
    void handshakeDone(int version) override {
        tlsVersion_ = version;
        refused_ = false;
    }
    const CertificateBundle* clientCertificate() const override { return CliCS ? &*CliCS : nullptr; }

private:
    QString folder_;
    LogFn log_;
    AlertFn onAlert_;
    CertTrustStore CS;
    std::optional<CertificateBundle> CliCS;
    bool connecting_ = false;
    bool autoTrust_ = false;
    bool refused_ = false; // the last certificate judged was refused
    int tlsVersion_ = 0;
};

} // namespace mb
