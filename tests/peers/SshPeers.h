#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// SSH servers for the client tests, on 127.0.0.1 with a free port, started in
// their own process group and stopped by PID with the object.
namespace mbtest {

// OpenSSH's sshd (tests/peers/sshd-peer.sh) with public-key login for the
// current account and SFTP through internal-sftp.
class SshdPeer {
public:
    bool start();
    quint16 port() const { return port_; }
    // The private key the server accepts (OpenSSH format, no pass phrase).
    QString clientKey() const { return dir_.filePath(QStringLiteral("client_ed25519")); }
    // The server's host key as a ".pub" line.
    QByteArray hostKeyLine() const;
    QString hostKeyFile() const { return dir_.filePath(QStringLiteral("host_ed25519.pub")); }
    // The account the server logs in.
    QString user() const;
    // The processes that serve the connections made so far (the listener's descendants).
    QList<pid_t> sessionProcesses() const { return descendantsOf(server_.pid()); }

private:
    TempDir dir_;
    ServerProcess server_;
    quint16 port_ = 0;
};

// The scripted asyncssh server (tests/peers/sftp_peer.py) serving root() as "/".
class ScriptedSftpPeer {
public:
    bool start(const QStringList& options);
    quint16 port() const { return port_; }
    QString root() const { return dir_.filePath(QStringLiteral("root")); }
    QByteArray hostKeyLine() const;
    QString hostKeyFile() const { return dir_.filePath(QStringLiteral("host_ed25519.pub")); }
    QByteArray output() const { return server_.output(); }
    // The one process that serves every connection.
    pid_t pid() const { return server_.pid(); }

private:
    TempDir dir_;
    ServerProcess server_;
    quint16 port_ = 0;
};

} // namespace mbtest
