#include "SftpTestSupport.h"

#include "runner/clients/sftp/TSFTPClient.h"
#include "runner/trust/ServerKey.h"
#include "runner/trust/SshTrustStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

namespace sftptest {

LogCapture::LogCapture() {
    mb::MF().setSink(this);
    mb::MF().Aborted = false;
    mb::MF().SkipComments = false;
    mb::MF().SyncUI = false;
}

LogCapture::~LogCapture() {
    mb::MF().setSink(nullptr);
    mb::MF().Aborted = false;
}

void LogCapture::logLine(int level, const QString& text) {
    lines.push_back({level, text});
}

void LogCapture::progress(int percent) {
    progressValues.push_back(percent);
    if (onProgress)
        onProgress(percent);
}

bool LogCapture::has(int level, const QString& text) const {
    for (const Line& l : lines)
        if (l.level == level && l.text == text)
            return true;
    return false;
}

bool LogCapture::hasMatch(int level, const QString& pattern) const {
    const QRegularExpression rx(QStringLiteral("^(?:") + pattern + QStringLiteral(")$"));
    for (const Line& l : lines)
        if (l.level == level && rx.match(l.text).hasMatch())
            return true;
    return false;
}

int LogCapture::count(int level) const {
    int n = 0;
    for (const Line& l : lines)
        n += l.level == level;
    return n;
}

QStringList LogCapture::texts() const {
    QStringList t;
    for (const Line& l : lines)
        t << l.text;
    return t;
}

QString LogCapture::dump() const {
    QString s;
    for (const Line& l : lines)
        s += QString::number(l.level) + QStringLiteral(" | ") + l.text + u'\n';
    return s;
}

ScriptedPrompter::ScriptedPrompter() {
    mb::setTrustPrompter(this);
}
ScriptedPrompter::~ScriptedPrompter() {
    mb::setTrustPrompter(nullptr);
}

mb::TrustAnswer ScriptedPrompter::askKey(const mb::KeyQuestion& q) {
    keys.push_back(q);
    if (answers.empty())
        return {};
    const mb::TrustAnswer a = answers.front();
    answers.pop_front();
    return a;
}

mb::TrustAnswer ScriptedPrompter::askCertificate(const mb::CertQuestion& q) {
    certificates.push_back(q);
    if (answers.empty())
        return {};
    const mb::TrustAnswer a = answers.front();
    answers.pop_front();
    return a;
}

DataFolder::DataFolder() {
    mb::MF().CmAppData = dir_.path();
}
DataFolder::~DataFolder() {
    mb::MF().CmAppData.clear();
}

QStringList DataFolder::keyFiles() const {
    return QDir(keysFolder()).entryList({QStringLiteral("*.srvkey")}, QDir::Files, QDir::Name);
}

bool SshdPeer::start() {
    port_ = mbtest::freeLoopbackPort();
    const QString script = mbtest::sourceDir() + QStringLiteral("/tests/peers/sshd-peer.sh");
    if (!server_.start(QStringLiteral("/bin/bash"), {script, dir_.path(), QString::number(port_)}))
        return false;
    return mbtest::waitForPort(port_);
}

QByteArray SshdPeer::hostKeyLine() const {
    return readText(dir_.filePath(QStringLiteral("host_ed25519.pub")));
}

QString SshdPeer::user() const {
    const QByteArray u = qgetenv("USER");
    if (!u.isEmpty())
        return QString::fromLocal8Bit(u);
    return ::getuid() == 0 ? QStringLiteral("root") : QString();
}

bool ScriptedPeer::start(const QStringList& options) {
    port_ = mbtest::freeLoopbackPort();
    QDir().mkpath(root());
    const QString key = dir_.filePath(QStringLiteral("host_ed25519"));
    const mbtest::ProcessResult made = mbtest::runProcess(
        QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                       QStringLiteral("-N"), QString(), QStringLiteral("-f"), key});
    if (made.exitCode != 0)
        return false;
    QStringList args{mbtest::sourceDir() + QStringLiteral("/tests/peers/sftp_peer.py"),
                     QStringLiteral("--port"),
                     QString::number(port_),
                     QStringLiteral("--host-key"),
                     key,
                     QStringLiteral("--root"),
                     root()};
    args += options;
    if (!server_.start(QStringLiteral("/usr/bin/python3"), args))
        return false;
    for (int i = 0; i < 300; ++i) {
        if (server_.output().contains("READY"))
            return true;
        if (!server_.running())
            return false;
        QThread::msleep(50);
    }
    return false;
}

QByteArray ScriptedPeer::hostKeyLine() const {
    return readText(dir_.filePath(QStringLiteral("host_ed25519.pub")));
}

void pinKey(const DataFolder& data, const QByteArray& keyLine, quint16 port, const QString& address) {
    const auto key = mb::ServerKey::parse(keyLine);
    ASSERT_TRUE(key.has_value());
    ASSERT_TRUE(mb::SshTrustStore::save(data.keysFolder(), address, port, *key));
}

std::unique_ptr<mb::TSFTPClient> openedClient(const DataFolder& data, const SshdPeer& peer) {
    pinKey(data, peer.hostKeyLine(), peer.port());
    auto client = std::make_unique<mb::TSFTPClient>();
    client->setServerPort(peer.port());
    client->setUsername(peer.user());
    if (!client->AddPK(peer.clientKey()) || !client->Open())
        return nullptr;
    return client;
}

bool writeText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    return mbtest::writeFile(path, bytes);
}

QByteArray readText(const QString& path) {
    return mbtest::readFile(path);
}

QByteArray pattern(qsizetype n, int seed) {
    QByteArray b(n, Qt::Uninitialized);
    quint32 x = 2166136261u ^ quint32(seed);
    for (qsizetype i = 0; i < n; ++i) {
        x = x * 16777619u + 0x9e3779b9u;
        b[i] = char(x >> 24);
    }
    return b;
}

QStringList filesUnder(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace sftptest
