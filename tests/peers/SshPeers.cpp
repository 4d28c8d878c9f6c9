/*
 * Starts the SSH peers and reports their host keys and login account. SshdPeer runs sshd-peer.sh
 * on a port that startOnFreePort chooses. ScriptedSftpPeer first makes a fresh host key with
 * ssh-keygen, then lets sftp_peer.py pick its own port and reads it from the line after "READY ".
 */
#include "peers/SshPeers.h"

#include <QDir>

#include <unistd.h>

namespace mbtest {

bool SshdPeer::start() {
    const QString script = sourceDir() + QStringLiteral("/tests/peers/sshd-peer.sh");
    port_ = startOnFreePort(server_, [&](quint16 port) {
        return server_.start(QStringLiteral("/bin/bash"), {script, dir_.path(), QString::number(port)});
    });
    if (port_ == 0)
        qWarning("sshd did not start:\n%s", server_.output().constData());
    return port_ != 0;
}

QByteArray SshdPeer::hostKeyLine() const {
    return readFile(hostKeyFile());
}

QString SshdPeer::user() const {
    // USER names the account when set. Otherwise only uid 0 is known to be root, and any other
    // account gives an empty name.
    const QByteArray u = qgetenv("USER");
    if (!u.isEmpty())
        return QString::fromLocal8Bit(u);
    return ::getuid() == 0 ? QStringLiteral("root") : QString();
}

bool ScriptedSftpPeer::start(const QStringList& options) {
    QDir().mkpath(root());
    const QString key = dir_.filePath(QStringLiteral("host_ed25519"));
    // Makes an ed25519 key with an empty pass phrase (-N followed by an empty argument);
    // ssh-keygen also writes host_ed25519.pub, the file hostKeyFile names.
    const ProcessResult made = runProcess(
        QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                       QStringLiteral("-N"), QString(), QStringLiteral("-f"), key});
    if (made.exitCode != 0)
        return false;
    QStringList args{sourceDir() + QStringLiteral("/tests/peers/sftp_peer.py"),
                     QStringLiteral("--port"),
                     QStringLiteral("0"),
                     QStringLiteral("--host-key"),
                     key,
                     QStringLiteral("--root"),
                     root()};
    args += options;
    if (!server_.start(QStringLiteral("/usr/bin/python3"), args))
        return false;
    // The server takes a free port itself and says which.
    port_ = announcedPort(server_, "READY ");
    if (port_ != 0)
        return true;
    qWarning("SFTP peer did not start:\n%s", server_.output().constData());
    return false;
}

QByteArray ScriptedSftpPeer::hostKeyLine() const {
    return readFile(hostKeyFile());
}

} // namespace mbtest
