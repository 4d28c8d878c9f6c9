#pragma once

#include "runner/trust/OpenSslPtr.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace mb {

struct CertQuestion;

// An X.509 certificate that a TLS server presented, kept in its DER form.
// Two certificates are the same when their encodings are.
class ServerCertificate {
public:
    // Empty when der is not one whole certificate.
    static std::optional<ServerCertificate> fromDer(const QByteArray& der);
    static std::optional<ServerCertificate> fromX509(const X509* cert);

    const QByteArray& der() const { return der_; }
    X509Ptr x509() const;

    // Digests of the encoding, in lower-case hex without separators.
    QString md5Hex() const;
    QString sha1Hex() const;

    bool selfSigned() const;
    // Why the certificate does not verify for host (a name or an IP address)
    // now, with the system's roots and the certificates the server sent
    // along: "expired", "not yet valid", "host name mismatch", "self-signed",
    // "unknown issuer", or OpenSSL's words for any other fault. Empty when it
    // verifies.
    QStringList faults(const QString& host, const std::vector<ServerCertificate>& sent) const;
    // The question's certificate rows: fingerprints, validity, issuer and subject.
    void describe(CertQuestion& question) const;

    bool operator==(const ServerCertificate& other) const { return der_ == other.der_; }

private:
    explicit ServerCertificate(QByteArray der) : der_(std::move(der)) {}
    QByteArray der_;
};

} // namespace mb
