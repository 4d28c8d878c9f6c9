#include "peers/FtpPeers.h"

#include <QCryptographicHash>
#include <QDir>

namespace mbtest {

bool makeCertificate(const QString& folder, const QString& stem, const QString& cn) {
    QDir().mkpath(folder);
    const ProcessResult r = runProcess(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-keyout"), folder + u'/' + stem + QStringLiteral(".key"),
         QStringLiteral("-out"), folder + u'/' + stem + QStringLiteral(".pem"), QStringLiteral("-days"),
         QStringLiteral("30"), QStringLiteral("-subj"),
         QStringLiteral("/CN=%1/O=Mallowbrine Test/OU=Tests/L=Here/ST=There/C=DE").arg(cn)});
    return r.exitCode == 0;
}

QString pinCertificate(const QString& folder, const QString& certPem, const QString& host) {
    const ProcessResult der = runProcess(QStringLiteral("openssl"),
                                         {QStringLiteral("x509"), QStringLiteral("-in"), certPem,
                                          QStringLiteral("-outform"), QStringLiteral("DER")});
    if (der.exitCode != 0 || der.out.isEmpty())
        return {};
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(der.out, QCryptographicHash::Md5).toHex());
    QDir().mkpath(folder);
    const ProcessResult p12 = runProcess(
        QStringLiteral("openssl"),
        {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-nokeys"), QStringLiteral("-in"),
         certPem, QStringLiteral("-passout"), QStringLiteral("pass:"), QStringLiteral("-out"),
         folder + u'/' + host + u'.' + md5 + QStringLiteral(".pfx")});
    return p12.exitCode == 0 ? md5 : QString();
}

bool PyFtpPeer::start(const QStringList& options) {
    QDir().mkpath(root());
    // The server takes a free port itself and says which.
    QStringList args{sourceDir() + QStringLiteral("/tests/peers/ftp_peer.py"), QStringLiteral("--port"),
                     QStringLiteral("0"), QStringLiteral("--root"), root()};
    if (options.contains(QStringLiteral("--tls"))) {
        if (!makeCertificate(dir_.path(), QStringLiteral("cert"), QStringLiteral("127.0.0.1")))
            return false;
        args << QStringLiteral("--cert") << certFile() << QStringLiteral("--key")
             << dir_.filePath(QStringLiteral("cert.key"));
    }
    args += options;
    if (!server_.start(QStringLiteral("/usr/bin/python3"), args))
        return false;
    port_ = announcedPort(server_, "ready ");
    if (port_ == 0)
        qWarning("FTP peer did not start:\n%s", server_.output().constData());
    return port_ != 0;
}

bool ProftpdPeer::start(const QString& mode) {
    QDir().mkpath(root());
    const QString script = sourceDir() + QStringLiteral("/tests/peers/proftpd-peer.sh");
    port_ = startOnFreePort(server_, [&](quint16 port) {
        return server_.start(QStringLiteral("/bin/bash"),
                             {script, dir_.filePath(QStringLiteral("conf")), QString::number(port), root(), mode});
    });
    if (port_ == 0)
        qWarning("ProFTPD did not start:\n%s", server_.output().constData());
    return port_ != 0;
}

} // namespace mbtest
