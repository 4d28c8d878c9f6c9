#pragma once

#include "support/TestSupport.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace mbtest {

// The mail server smtp_peer.py on 127.0.0.1, started and stopped by the test.
// With auth (user, password) it demands a login. With tls it offers STARTTLS
// with a certificate of its own (certFile()), and takes a login only over TLS.
class SmtpPeer {
public:
    explicit SmtpPeer(const QStringList& auth = {}, bool tls = false);
    bool started() const { return started_; }
    quint16 port() const { return port_; }
    QString log() const { return QString::fromUtf8(server_.output()); }
    // The messages received so far, as the server's mail parser saw them.
    std::vector<QJsonObject> messages() const;
    // One line per login attempt: "login tls=True" or "login tls=False".
    QStringList logins() const;
    QString certFile() const { return out_.filePath(QStringLiteral("cert.pem")); }

private:
    TempDir out_;
    ServerProcess server_;
    quint16 port_ = 0;
    bool started_ = false;
};

// The texts of a JSON array (the recipients of a message).
QStringList jsonStrings(const QJsonValue& v);

} // namespace mbtest
