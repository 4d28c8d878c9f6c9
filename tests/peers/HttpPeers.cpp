/*
 * Starts the WebDAV, cutting HTTP and S3 peers and builds their URLs. DavPeer::start picks two
 * ports itself and retries when either is not listening, while the Python peers pick their own
 * ports and announce them. S3Peer chains two processes: s3rver first, then s3_gate.py pointed at
 * s3rver's announced port. Clients use the gate's endpoint, while fill writes to s3rver directly.
 * setCertificate must come before start, which makes the certificate only where it is used.
 */
#include "peers/HttpPeers.h"

#include "peers/FtpPeers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>


namespace mbtest {

bool DavPeer::start(Kind kind) {
    kind_ = kind;
    const QString conf = dir_.filePath(QStringLiteral("conf"));
    // With no spec the https side keeps the script's own certificate. With one, makeCertificate
    // writes cert.pem and cert.key, and the key is renamed to key.pem; either failure ends start
    // before any server runs.
    if (spec_ && (!makeCertificate(conf, QStringLiteral("cert"), *spec_) ||
                  !QFile::rename(conf + QStringLiteral("/cert.key"), conf + QStringLiteral("/key.pem"))))
        return false;
    const QString script = sourceDir() + (kind == Kind::Nginx ? QStringLiteral("/tests/peers/nginx-dav-peer.sh")
                                                              : QStringLiteral("/tests/peers/apache-dav-peer.sh"));
    // A port that another test's server took between the look and the start
    // ends this server at once, or leaves it listening on the other alone:
    // such a start is made again with other ports.
    for (int attempt = 0; attempt < 5; ++attempt) {
        http_ = freeLoopbackPort();
        // The https port must differ from the http one, because two separate lookups can hand back
        // the same free port.
        do
            https_ = freeLoopbackPort();
        while (https_ == http_);
        // A failed launch of the script is not retried; only a server that does not come up
        // listening gets another attempt.
        if (!server_.start(QStringLiteral("/bin/bash"), {script, dir_.filePath(QStringLiteral("conf")),
                                                         QString::number(http_), QString::number(https_), root()}))
            return false;
        if (server_.waitForListener(http_) && server_.waitForListener(https_))
            return true;
        // Stopped before the next attempt, up to five attempts in all; the warning below shows the
        // last attempt's output.
        server_.stop();
    }
    qWarning("The WebDAV server did not start:\n%s", server_.output().constData());
    return false;
}

QString DavPeer::url(bool tls) const {
    return QStringLiteral("%1://127.0.0.1:%2/dav").arg(tls ? QStringLiteral("https") : QStringLiteral("http")).arg(tls ? https_ : http_);
}

bool DavPeer::put(const QString& relative, const QByteArray& bytes) const {
    const QString path = root() + u'/' + relative;
    QDir().mkpath(QFileInfo(path).path());
    if (!writeFile(path, bytes))
        return false;
    // As root, apache2's workers run as nobody, so on each put the whole root, including folders
    // mkpath just made, is handed to nobody:nogroup. nginx and non-root runs keep the files as
    // written.
    if (kind_ == Kind::Apache && ::geteuid() == 0)
        return runProcess(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), root()})
                   .exitCode == 0;
    return true;
}

bool CutHttpPeer::start(const QStringList& options) {
    if (!server_.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{sourceDir() + QStringLiteral("/tests/peers/http_cut_peer.py")} + options))
        return false;
    port_ = announcedPort(server_, "ready ");
    // The announced port is not enough on its own; start also waits for that port before reporting
    // success.
    return port_ != 0 && waitForPort(port_);
}

QString CutHttpPeer::url() const {
    return QStringLiteral("http://127.0.0.1:%1/dav").arg(port_);
}

bool S3Peer::start(bool tls, const QStringList& gateOptions) {
    tls_ = tls;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // s3rver's continuation tokens are enciphered with DES.
    env.insert(QStringLiteral("NODE_OPTIONS"), QStringLiteral("--openssl-legacy-provider"));
    // Both servers take a free port themselves and say which, so that peers
    // started at the same moment cannot meet on one.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("s3rver"));
    if (program.isEmpty() || !s3rver_.start(program,
                                            {QStringLiteral("-d"), dir_.filePath(QStringLiteral("data")),
                                             QStringLiteral("-a"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                             QStringLiteral("0"), QStringLiteral("--no-vhost-buckets")},
                                            env))
        return false;
    // s3rver announces the port it chose in its listening line; 0 means none was read, and start
    // fails.
    upstream_ = announcedPort(s3rver_, "listening on 127.0.0.1:");
    if (upstream_ == 0)
        return false;
    QStringList args{sourceDir() + QStringLiteral("/tests/peers/s3_gate.py"), QStringLiteral("--port"),
                     QStringLiteral("0"), QStringLiteral("--upstream"), QString::number(upstream_)};
    if (tls) {
        // Only the gate gets the certificate, so TLS ends at the gate and s3rver stays plain http
        // on its own port.
        if (!makeCertificate(dir_.path(), QStringLiteral("cert"), spec_))
            return false;
        args << QStringLiteral("--cert") << certFile() << QStringLiteral("--key")
             << dir_.filePath(QStringLiteral("cert.key"));
    }
    args += gateOptions;
    if (!gateProcess_.start(QStringLiteral("/usr/bin/python3"), args))
        return false;
    gate_ = announcedPort(gateProcess_, "ready ");
    if (gate_ != 0 && waitForPort(gate_))
        return true;
    qWarning("S3 peer did not start: %s\n%s", s3rver_.output().constData(), gateProcess_.output().constData());
    return false;
}

QString S3Peer::endpoint() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(gate_);
}

} // namespace mbtest

namespace mbtest {

bool S3Peer::fill(const QString& bucket, const QStringList& objects) const {
    // Goes to upstream_ over plain http, bypassing the gate, so no signing or certificate is
    // needed even with tls. Objects are joined one per line with a final newline: {"a", "b\t10"}
    // becomes "a\nb\t10\n".
    const ProcessResult r = runProcess(
        QStringLiteral("/usr/bin/python3"),
        {sourceDir() + QStringLiteral("/tests/peers/s3_fill.py"), QStringLiteral("--endpoint"),
         QStringLiteral("http://127.0.0.1:%1").arg(upstream_), QStringLiteral("--bucket"), bucket},
        QProcessEnvironment::systemEnvironment(), 120000, objects.join(u'\n').toUtf8() + '\n');
    if (r.exitCode != 0)
        qWarning("s3_fill.py failed: %s%s", r.out.constData(), r.err.constData());
    return r.exitCode == 0;
}

} // namespace mbtest
