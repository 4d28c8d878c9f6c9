#include "library/peers/SmtpPeer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace mbtest {

SmtpPeer::SmtpPeer(const QStringList& auth) {
    const QString script = sourceDir() + QStringLiteral("/tests/library/peers/smtp_peer.py");
    port_ = startOnFreePort(server_, [&](quint16 port) {
        return server_.start(QStringLiteral("/usr/bin/python3"), QStringList{script, QString::number(port), out_.path()} + auth);
    });
    started_ = port_ != 0;
}

std::vector<QJsonObject> SmtpPeer::messages() const {
    std::vector<QJsonObject> out;
    for (int i = 1;; ++i) {
        const QByteArray json = readFile(out_.filePath(QStringLiteral("msg-%1.json").arg(i)));
        if (json.isEmpty())
            return out;
        out.push_back(QJsonDocument::fromJson(json).object());
    }
}

QStringList jsonStrings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& e : v.toArray())
        out.append(e.toString());
    return out;
}

} // namespace mbtest
