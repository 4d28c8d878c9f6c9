#include "peers/SshPeers.h"

#include <QDir>
#include <QThread>

#include <unistd.h>

namespace mbtest {

bool SshdPeer::start() {
    port_ = freeLoopbackPort();
    const QString script = sourceDir() + QStringLiteral("/tests/peers/sshd-peer.sh");
    if (!server_.start(QStringLiteral("/bin/bash"), {script, dir_.path(), QString::number(port_)}))
        return false;
    return waitForPort(port_);
}

QByteArray SshdPeer::hostKeyLine() const {
    return readFile(hostKeyFile());
}

QString SshdPeer::user() const {
    const QByteArray u = qgetenv("USER");
    if (!u.isEmpty())
        return QString::fromLocal8Bit(u);
    return ::getuid() == 0 ? QStringLiteral("root") : QString();
}

bool ScriptedSftpPeer::start(const QStringList& options) {
    port_ = freeLoopbackPort();
    QDir().mkpath(root());
    const QString key = dir_.filePath(QStringLiteral("host_ed25519"));
    const ProcessResult made = runProcess(
        QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                       QStringLiteral("-N"), QString(), QStringLiteral("-f"), key});
    if (made.exitCode != 0)
        return false;
    QStringList args{sourceDir() + QStringLiteral("/tests/peers/sftp_peer.py"),
                     QStringLiteral("--port"),
                     QString::number(port_),
                     QStringLiteral("--host-key"),
                     key,
                     QStringLiteral("--root"),
                     root()};
    args += options;
    if (!server_.start(QStringLiteral("/usr/bin/python3"), args))
        return false;
    for (int i = 0; i < 600; ++i) {
        if (server_.output().contains("READY"))
            return true;
        if (!server_.running())
            break;
        QThread::msleep(50);
    }
    qWarning("SFTP peer did not start:\n%s", server_.output().constData());
    return false;
}

QByteArray ScriptedSftpPeer::hostKeyLine() const {
    return readFile(hostKeyFile());
}

} // namespace mbtest
