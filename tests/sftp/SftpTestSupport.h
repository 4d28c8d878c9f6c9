#pragma once

#include "peers/SshPeers.h"
#include "runner/core/TMF.h"
#include "runner/trust/TrustPrompter.h"
#include "support/TestSupport.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace mb {
class TSFTPClient;
}

namespace sftptest {

// Collects what the run logs while it lives; resets the run's flags around a test.
class LogCapture : public mb::LogSink {
public:
    struct Line {
        int level;
        QString text;
    };
    LogCapture();
    ~LogCapture() override;
    void logLine(int level, const QString& text) override;
    void progress(int percent) override;

    bool has(int level, const QString& text) const;
    bool hasMatch(int level, const QString& pattern) const;
    int count(int level) const;
    QStringList texts() const;
    QString dump() const;
    void clear() {
        lines.clear();
        progressValues.clear();
    }

    std::vector<Line> lines;
    std::vector<int> progressValues;
    std::function<void(int)> onProgress;
};

// Answers trust questions from a queue (refuse when empty) and records them.
class ScriptedPrompter : public mb::TrustPrompter {
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;
    mb::TrustAnswer askKey(const mb::KeyQuestion& q) override;
    mb::TrustAnswer askCertificate(const mb::CertQuestion& q) override;

    std::deque<mb::TrustAnswer> answers;
    // Runs while a question waits for its answer (as a script's event may).
    std::function<void()> whileAsked;
    std::vector<mb::KeyQuestion> keys;
    std::vector<mb::CertQuestion> certificates;
};

// The run's data folder in a temporary folder for one test.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    QString path() const { return dir_.path(); }
    QString keysFolder() const { return dir_.path() + QStringLiteral("/SSHSrvKeys"); }
    QStringList keyFiles() const;

private:
    mbtest::TempDir dir_;
};

using SshdPeer = mbtest::SshdPeer;
using ScriptedPeer = mbtest::ScriptedSftpPeer;

// Writes the trust file that pins keyLine for 127.0.0.1:port (or another address).
void pinKey(const DataFolder& data, const QByteArray& keyLine, quint16 port,
            const QString& address = QStringLiteral("127.0.0.1"));

// A client for the sshd peer with its key pinned and the client key added, opened.
std::unique_ptr<mb::TSFTPClient> openedClient(const DataFolder& data, const SshdPeer& peer);

bool writeText(const QString& path, const QByteArray& bytes);
QByteArray readText(const QString& path);
using mbtest::filesUnder;
using mbtest::pattern;

} // namespace sftptest
