/*
 * Starts the Python mail server for a test on a free loopback port and reads back what it recorded
 * in the peer's temporary folder: each received message as a numbered JSON file, and each login
 * attempt as one line.
 */
#include "library/peers/SmtpPeer.h"

#include "peers/FtpPeers.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace mbtest {

SmtpPeer::SmtpPeer(const QStringList& auth, bool tls) {
    const QString script = sourceDir() + QStringLiteral("/tests/library/peers/smtp_peer.py");
    QStringList options = auth;
    if (tls) {
        // If the certificate cannot be made, the server is never started, so port_ stays 0 and
        // started() is false.
        if (!makeCertificate(out_.path(), QStringLiteral("cert"), QStringLiteral("127.0.0.1")))
            return;
        options << QStringLiteral("--tls") << certFile() << out_.filePath(QStringLiteral("cert.key"));
    }
    port_ = startOnFreePort(server_, [&](quint16 port) {
        return server_.start(QStringLiteral("/usr/bin/python3"),
                             QStringList{script, QString::number(port), out_.path()} + options);
    });
    started_ = port_ != 0;
}

std::vector<QJsonObject> SmtpPeer::messages() const {
    std::vector<QJsonObject> out;
    // Reads msg-1.json, msg-2.json and so on, and stops at the first number whose file reads as
    // empty.
    for (int i = 1;; ++i) {
        const QByteArray json = readFile(out_.filePath(QStringLiteral("msg-%1.json").arg(i)));
        if (json.isEmpty())
            return out;
        out.push_back(QJsonDocument::fromJson(json).object());
    }
}

QStringList SmtpPeer::logins() const {
    QStringList out;
    // Empty lines are skipped, such as the one after a final line break.
    for (const QByteArray& line : readFile(out_.filePath(QStringLiteral("logins"))).split('\n'))
        if (!line.isEmpty())
            out << QString::fromUtf8(line);
    return out;
}

QStringList jsonStrings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& e : v.toArray())
        out.append(e.toString());
    return out;
}

} // namespace mbtest
