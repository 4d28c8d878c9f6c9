/*
 * Test fixtures that attach to the run's global state: LogCapture becomes the log sink of mb::MF()
 * and records every logged line and progress value, ScriptedPrompter becomes the trust prompter
 * and answers from a queue, and DataFolder points the run's app-data path at a temporary folder.
 * Each attaches in its constructor and detaches in its destructor, so one of each per test is
 * expected. pinKey saves a parsed server key into the data folder's trust store, and openedClient
 * pins the peer's host key before it configures, authorises and opens a client.
 */
#include "SftpTestSupport.h"

#include "runner/clients/sftp/TSFTPClient.h"
#include "runner/trust/ServerKey.h"
#include "runner/trust/SshTrustStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace sftptest {

LogCapture::LogCapture() {
    mb::MF().setSink(this);
    // Reset here so a flag left set by an earlier test, such as Aborted set by the abort tests,
    // cannot change how this test's run behaves.
    mb::MF().Aborted = false;
    mb::MF().SkipComments = false;
    mb::MF().SyncUI = false;
}

LogCapture::~LogCapture() {
    mb::MF().setSink(nullptr);
    // Tests set Aborted to true on purpose, so it is cleared again on the way out as well.
    mb::MF().Aborted = false;
}

void LogCapture::logLine(int level, const QString& text) {
    lines.push_back({level, text});
}

void LogCapture::progress(int percent) {
    progressValues.push_back(percent);
    // The hook lets a test act at the exact moment of an update, for example stalling the server
    // at the first one.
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
    // Anchored so the pattern must match the whole line; the non-capturing group keeps alternation
    // inside the anchors, e.g. "x|y" becomes "^(?:x|y)$".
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
    // Runs after the question is recorded but before the queue is read, so it can still push the
    // answer that is then returned.
    if (whileAsked)
        whileAsked();
    // An empty queue yields a default-constructed answer.
    if (answers.empty())
        return {};
    const mb::TrustAnswer a = answers.front();
    answers.pop_front();
    return a;
}

mb::TrustAnswer ScriptedPrompter::askCertificate(const mb::CertQuestion& q) {
    certificates.push_back(q);
    if (whileAsked)
        whileAsked();
    if (answers.empty())
        return {};
    const mb::TrustAnswer a = answers.front();
    answers.pop_front();
    return a;
}

DataFolder::DataFolder() {
    // The TempDir member already exists here, so trust files written by the run land inside it.
    mb::MF().CmAppData = dir_.path();
}
DataFolder::~DataFolder() {
    mb::MF().CmAppData.clear();
}

QStringList DataFolder::keyFiles() const {
    return QDir(keysFolder()).entryList({QStringLiteral("*.srvkey")}, QDir::Files, QDir::Name);
}

void pinKey(const DataFolder& data, const QByteArray& keyLine, quint16 port, const QString& address) {
    const auto key = mb::ServerKey::parse(keyLine);
    // An ASSERT in a void helper returns only from this helper; the calling test keeps running
    // with the failure recorded.
    ASSERT_TRUE(key.has_value());
    ASSERT_TRUE(mb::SshTrustStore::save(data.keysFolder(), address, port, *key));
}

std::unique_ptr<mb::TSFTPClient> openedClient(const DataFolder& data, const SshdPeer& peer) {
    pinKey(data, peer.hostKeyLine(), peer.port());
    auto client = std::make_unique<mb::TSFTPClient>();
    client->setServerPort(peer.port());
    client->setUsername(peer.user());
    // Open is tried only if AddPK succeeds; either failure destroys the client and returns
    // nullptr.
    if (!client->AddPK(peer.clientKey()) || !client->Open())
        return nullptr;
    return client;
}

bool writeText(const QString& path, const QByteArray& bytes) {
    // Parent folders are made first so a nested path such as local/up/big.bin can be written in
    // one call.
    QDir().mkpath(QFileInfo(path).path());
    return mbtest::writeFile(path, bytes);
}

QByteArray readText(const QString& path) {
    return mbtest::readFile(path);
}

} // namespace sftptest
