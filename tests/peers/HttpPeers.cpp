#include "peers/HttpPeers.h"

#include "peers/FtpPeers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace mbtest {

bool DavPeer::start(Kind kind) {
    kind_ = kind;
    http_ = freeLoopbackPort();
    https_ = freeLoopbackPort();
    while (https_ == http_)
        https_ = freeLoopbackPort();
    const QString script = sourceDir() + (kind == Kind::Nginx ? QStringLiteral("/tests/peers/nginx-dav-peer.sh")
                                                              : QStringLiteral("/tests/peers/apache-dav-peer.sh"));
    if (!server_.start(QStringLiteral("/bin/bash"), {script, dir_.filePath(QStringLiteral("conf")),
                                                     QString::number(http_), QString::number(https_), root()}))
        return false;
    return waitForPort(http_) && waitForPort(https_);
}

QString DavPeer::url(bool tls) const {
    return QStringLiteral("%1://127.0.0.1:%2/dav").arg(tls ? QStringLiteral("https") : QStringLiteral("http")).arg(tls ? https_ : http_);
}

bool DavPeer::put(const QString& relative, const QByteArray& bytes) const {
    const QString path = root() + u'/' + relative;
    QDir().mkpath(QFileInfo(path).path());
    if (!writeFile(path, bytes))
        return false;
    if (kind_ == Kind::Apache && ::geteuid() == 0)
        return runProcess(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), root()})
                   .exitCode == 0;
    return true;
}

bool S3Peer::start(bool tls, const QStringList& gateOptions) {
    tls_ = tls;
    upstream_ = freeLoopbackPort();
    gate_ = freeLoopbackPort();
    while (gate_ == upstream_)
        gate_ = freeLoopbackPort();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // s3rver's continuation tokens are enciphered with DES.
    env.insert(QStringLiteral("NODE_OPTIONS"), QStringLiteral("--openssl-legacy-provider"));
    const QString program = QStandardPaths::findExecutable(QStringLiteral("s3rver"));
    if (program.isEmpty() || !s3rver_.start(program,
                       {QStringLiteral("-d"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-a"),
                        QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(upstream_),
                        QStringLiteral("--no-vhost-buckets"), QStringLiteral("--silent")},
                       env))
        return false;
    QStringList args{sourceDir() + QStringLiteral("/tests/peers/s3_gate.py"), QStringLiteral("--port"),
                     QString::number(gate_), QStringLiteral("--upstream"), QString::number(upstream_)};
    if (tls) {
        if (!makeCertificate(dir_.path(), QStringLiteral("cert"), QStringLiteral("127.0.0.1")))
            return false;
        args << QStringLiteral("--cert") << certFile() << QStringLiteral("--key")
             << dir_.filePath(QStringLiteral("cert.key"));
    }
    args += gateOptions;
    if (!gateProcess_.start(QStringLiteral("/usr/bin/python3"), args))
        return false;
    for (int i = 0; i < 600 && !gateProcess_.output().contains("ready"); ++i) {
        if (!gateProcess_.running())
            return false;
        QThread::msleep(50);
    }
    if (waitForPort(upstream_) && waitForPort(gate_))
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
