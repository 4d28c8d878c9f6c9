#include "library/peers/SmtpPeer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace mbtest {

SmtpPeer::SmtpPeer(const QStringList& auth) {
    port_ = freeLoopbackPort();
    const QString script = sourceDir() + QStringLiteral("/tests/library/peers/smtp_peer.py");
    QStringList args{script, QString::number(port_), out_.path()};
    args += auth;
    started_ = server_.start(QStringLiteral("/usr/bin/python3"), args) && waitForPort(port_);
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
