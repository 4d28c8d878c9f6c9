#pragma once

#include "peers/FtpPeers.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>

#include <optional>

// WebDAV and S3 servers for the client tests and benchmarks, on 127.0.0.1
// with free ports, each started in its own process group and stopped by PID
// with the object.
namespace mbtest {

// nginx (tests/peers/nginx-dav-peer.sh) or apache2 (apache-dav-peer.sh):
// root() served at "/dav/" over http and https, user tester, password secret.
class DavPeer {
public:
    enum class Kind { Nginx, Apache };
    // The certificate the https side shows instead of its own (before start).
    void setCertificate(const CertificateSpec& spec) { spec_ = spec; }
    bool start(Kind kind);
    quint16 httpPort() const { return http_; }
    quint16 httpsPort() const { return https_; }
    // "http://127.0.0.1:PORT/dav" (https with tls).
    QString url(bool tls) const;
    QString root() const { return dir_.filePath(QStringLiteral("root")); }
    QString certFile() const { return dir_.filePath(QStringLiteral("conf/cert.pem")); }
    // The server's process (nginx serves from this one process alone).
    pid_t pid() const { return server_.pid(); }
    // Puts a file under root() as the server's own (apache2's workers run as nobody).
    bool put(const QString& relative, const QByteArray& bytes) const;

private:
    Kind kind_ = Kind::Nginx;
    std::optional<CertificateSpec> spec_;
    TempDir dir_;
    ServerProcess server_;
    quint16 http_ = 0, https_ = 0;
};

// tests/peers/http_cut_peer.py: an http server that breaks off its answers
// ("--cut-answers") or the uploads it takes ("--drop-uploads N").
class CutHttpPeer {
public:
    bool start(const QStringList& options);
    quint16 port() const { return port_; }
    // "http://127.0.0.1:PORT/dav".
    QString url() const;
    QByteArray output() const { return server_.output(); }

private:
    ServerProcess server_;
    quint16 port_ = 0;
};

// s3rver 3.7.1 behind tests/peers/s3_gate.py, which checks every signature:
// keys S3RVER / S3RVER. endpoint() is what MALLOWBRINE_S3_ENDPOINT names.
class S3Peer {
public:
    // The certificate the gate shows with tls (before start).
    void setCertificate(const CertificateSpec& spec) { spec_ = spec; }
    // gateOptions: more arguments for the gate, such as "--break-pages".
    bool start(bool tls, const QStringList& gateOptions = {});
    // Creates bucket when missing and puts the objects, "KEY" (empty) or
    // "KEY\tSIZE" each, straight into s3rver (tests/peers/s3_fill.py).
    bool fill(const QString& bucket, const QStringList& objects) const;
    QString endpoint() const;
    quint16 port() const { return gate_; }
    QString certFile() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    // The gate's lines: one "refused ..." per request whose signature failed.
    QByteArray gateOutput() const { return gateProcess_.output(); }
    QByteArray s3rverOutput() const { return s3rver_.output(); }
    pid_t s3rverPid() const { return s3rver_.pid(); }

private:
    bool tls_ = false;
    CertificateSpec spec_;
    TempDir dir_;
    ServerProcess s3rver_;
    ServerProcess gateProcess_;
    quint16 upstream_ = 0, gate_ = 0;
};

} // namespace mbtest
