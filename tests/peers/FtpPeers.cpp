/*
 * Builds TLS material for the test servers and starts the FTP peers. makeCertificate turns a
 * CertificateSpec into arguments for make_cert.py. pinCertificate turns a PEM certificate into the
 * pinned PKCS #12 file named after its MD5. PyFtpPeer::start calls makeCertificate only when
 * "--tls" is among its options, then reads the port the Python server announces, while
 * ProftpdPeer::start leaves the port to startOnFreePort. Each start returns false at the first
 * failed step and warns with the server's output when the server itself did not come up.
 */
#include "peers/FtpPeers.h"

#include <QCryptographicHash>
#include <QDir>

namespace mbtest {

bool makeCertificate(const QString& folder, const QString& stem, const CertificateSpec& spec) {
    // make_cert.py writes into folder, so it is created first; mkpath also succeeds when the
    // folder already exists.
    QDir().mkpath(folder);
    QStringList args{sourceDir() + QStringLiteral("/tests/peers/make_cert.py"),
                     QStringLiteral("--out"),
                     folder + u'/' + stem,
                     QStringLiteral("--cn"),
                     spec.cn,
                     QStringLiteral("--from"),
                     QString::number(spec.fromDays),
                     QStringLiteral("--to"),
                     QString::number(spec.toDays)};
    // One "--san" pair per entry; with none, the script falls back on the CN, as CertificateSpec
    // describes.
    for (const QString& name : spec.san)
        args << QStringLiteral("--san") << name;
    // A relative issuer is a stem in the same folder: issuer "ca" with folder "/t" becomes
    // "/t/ca", while an absolute path is passed unchanged.
    if (!spec.issuer.isEmpty())
        args << QStringLiteral("--issuer")
             << (spec.issuer.startsWith(u'/') ? spec.issuer : folder + u'/' + spec.issuer);
    if (spec.ca)
        args << QStringLiteral("--ca");
    const ProcessResult r = runProcess(QStringLiteral("/usr/bin/python3"), args);
    if (r.exitCode != 0)
        qWarning("make_cert.py failed: %s", r.err.constData());
    return r.exitCode == 0;
}

bool makeCertificate(const QString& folder, const QString& stem, const QString& cn) {
    CertificateSpec spec;
    spec.cn = cn;
    return makeCertificate(folder, stem, spec);
}

QString pinCertificate(const QString& folder, const QString& certPem, const QString& host) {
    const ProcessResult der = runProcess(QStringLiteral("openssl"),
                                         {QStringLiteral("x509"), QStringLiteral("-in"), certPem,
                                          QStringLiteral("-outform"), QStringLiteral("DER")});
    // Empty DER output also counts as failure, since hashing nothing would still yield an MD5 and
    // a file name.
    if (der.exitCode != 0 || der.out.isEmpty())
        return {};
    // The pin name hashes the DER bytes, not the PEM text, so different PEM wrappings of one
    // certificate give the same name.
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
        if (!makeCertificate(dir_.path(), QStringLiteral("cert"), spec_))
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
