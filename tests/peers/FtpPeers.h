#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// FTP servers for the client tests, on 127.0.0.1 with a free port, started
// in their own process group and stopped by PID with the object. Both serve
// root() as "/" to the user tester with the password secret.
namespace mbtest {

// What a certificate made at test time (tests/peers/make_cert.py) is like.
struct CertificateSpec {
    QString cn = QStringLiteral("127.0.0.1");
    QStringList san;   // "DNS:name" or "IP:address"; none: the CN's
    int fromDays = -1; // the validity, in days from now
    int toDays = 30;
    QString issuer;  // the stem of a CA (its path, or its name in the same folder); empty: self-signed
    bool ca = false; // may sign others
};

// pyftpdlib (tests/peers/ftp_peer.py). options: "--tls explicit",
// "--no-mlst", "--dos", "--tls10", "--listing FILE", "--drop-after N"...
class PyFtpPeer {
public:
    // The certificate a TLS server shows instead of its own (before start).
    void setCertificate(const CertificateSpec& spec) { spec_ = spec; }
    bool start(const QStringList& options = {});
    quint16 port() const { return port_; }
    QString root() const { return dir_.filePath(QStringLiteral("root")); }
    // The server's certificate (PEM) when it speaks TLS.
    QString certFile() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    QByteArray output() const { return server_.output(); }
    // How many times a client logged in so far.
    int logins() const { return int(output().count("logged in")); }

private:
    CertificateSpec spec_;
    TempDir dir_;
    ServerProcess server_;
    quint16 port_ = 0;
};

// ProFTPD (tests/peers/proftpd-peer.sh), mode "plain", "explicit" or "implicit".
class ProftpdPeer {
public:
    bool start(const QString& mode);
    quint16 port() const { return port_; }
    QString root() const { return dir_.filePath(QStringLiteral("root")); }
    QString certFile() const { return dir_.filePath(QStringLiteral("conf/cert.pem")); }

private:
    TempDir dir_;
    ServerProcess server_;
    quint16 port_ = 0;
};

// A certificate and its key as PEM files in folder, named stem.pem and stem.key.
bool makeCertificate(const QString& folder, const QString& stem, const CertificateSpec& spec);
// A self-signed certificate and key for CN (and CN as its one alternative name).
bool makeCertificate(const QString& folder, const QString& stem, const QString& cn);

// Trusts the certificate in the PEM file for host as a user would with
// openssl: "<host>.<md5 of the DER form>.pfx", PKCS #12 without a key and
// with an empty password, in folder. The MD5 in lower-case hex, empty on failure.
QString pinCertificate(const QString& folder, const QString& certPem, const QString& host);

} // namespace mbtest
