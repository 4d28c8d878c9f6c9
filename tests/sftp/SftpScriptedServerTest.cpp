// TSFTPClient against the scripted asyncssh server: password and
// keyboard-interactive login, banners, hostile names, dropped connections.
#include "SftpTestSupport.h"

#include "runner/clients/sftp/TSFTPClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace mb;
using namespace sftptest;

namespace {

class ScriptedTest : public ::testing::Test {
protected:
    bool start(const QStringList& options) {
        if (!peer.start(options))
            return false;
        pinKey(data, peer.hostKeyLine(), peer.port());
        return true;
    }
    std::unique_ptr<TSFTPClient> client(const QString& password) {
        auto c = std::make_unique<TSFTPClient>();
        c->setServerPort(peer.port());
        c->setUsername(QStringLiteral("tester"));
        c->setPassword(password);
        return c;
    }
    std::unique_ptr<TSFTPClient> opened() {
        auto c = client(QStringLiteral("pw"));
        EXPECT_TRUE(c->Open()) << log.dump().toStdString() << peer.output().toStdString();
        return c;
    }
    QString root(const QString& rel) const { return peer.root() + u'/' + rel; }

    DataFolder data;
    LogCapture log;
    ScriptedPrompter prompter;
    ScriptedPeer peer;
    mbtest::TempDir localDir;
};

} // namespace

TEST_F(ScriptedTest, LoginMethodsAndBanner) {
    ASSERT_TRUE(
        start({QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--kbdint"),
               QStringLiteral("code"), QStringLiteral("--banner"), QStringLiteral("Welcome, tester")}));
    const QString connecting = QStringLiteral("Connecting to sftp://127.0.0.1:%1...").arg(peer.port());
    const QString established =
        QStringLiteral("Connection to sftp://127.0.0.1:%1 established").arg(peer.port());
    const QString failed = QStringLiteral("Could not connect to sftp://127.0.0.1:%1").arg(peer.port());
    const struct {
        const char* what;
        QString password;
        QStringList expected; // every line of Open, in order
    } cases[] = {
        {"password",
         QStringLiteral("pw"),
         {connecting, QStringLiteral("Banner: Welcome, tester"),
          QStringLiteral("Server supports PASSWORD,KEYBOARD auth(s)"),
          QStringLiteral("Attempting PASSWORD auth..."), QStringLiteral("Successfully authenticated"),
          established, QStringLiteral("Server: AsyncSSH_2.10.1 (SFTPv3)")}},
        {"keyboard-interactive answers the hidden prompt with the password",
         QStringLiteral("code"),
         {connecting, QStringLiteral("Banner: Welcome, tester"),
          QStringLiteral("Server supports PASSWORD,KEYBOARD auth(s)"),
          QStringLiteral("Attempting PASSWORD auth..."),
          QStringLiteral("Could not authenticate via PASSWORD"),
          QStringLiteral("Attempting KEYBOARD auth..."), QStringLiteral("Successfully authenticated"),
          established, QStringLiteral("Server: AsyncSSH_2.10.1 (SFTPv3)")}},
        {"both fail",
         QStringLiteral("wrong"),
         {connecting, QStringLiteral("Banner: Welcome, tester"),
          QStringLiteral("Server supports PASSWORD,KEYBOARD auth(s)"),
          QStringLiteral("Attempting PASSWORD auth..."),
          QStringLiteral("Could not authenticate via PASSWORD"),
          QStringLiteral("Attempting KEYBOARD auth..."),
          QStringLiteral("Could not authenticate via KEYBOARD"), failed}},
    };
    for (const auto& k : cases) {
        log.clear();
        auto c = client(k.password);
        c->Open();
        EXPECT_EQ(log.texts(), k.expected) << k.what << "\n" << log.dump().toStdString();
        for (const auto& l : log.lines) {
            const bool authStep = l.text.startsWith(QStringLiteral("Attempting")) ||
                                  l.text.startsWith(QStringLiteral("Could not authenticate"));
            EXPECT_EQ(l.level == TMF::lvSshAuth, authStep) << l.text.toStdString();
        }
    }
}

TEST_F(ScriptedTest, HostileNamesNeverLeaveTheTargetFolder) {
    ASSERT_TRUE(start({QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--hostile-dir"),
                       QStringLiteral("/h")}));
    writeText(root(QStringLiteral("h/good.txt")), "good");
    writeText(root(QStringLiteral("h/a\r\nb")), "crlf");
    writeText(root(QStringLiteral("escape")), "outside");
    writeText(root(QStringLiteral("abs")), "outside");
    auto c = opened();
    ASSERT_TRUE(c);
    const QString target = localDir.path() + QStringLiteral("/in/target");
    for (const bool recursive : {false, true}) {
        log.clear();
        EXPECT_TRUE(c->Download(QStringLiteral("/h/"), target, recursive, feaOverwrite))
            << log.dump().toStdString();
        EXPECT_EQ(filesUnder(localDir.path()),
                  (QStringList{QStringLiteral("in/target/a\r\nb"), QStringLiteral("in/target/good.txt")}));
        EXPECT_EQ(readText(target + QStringLiteral("/a\r\nb")), "crlf");
        EXPECT_EQ(log.count(TMF::lvWarning), 4) << log.dump().toStdString();
        EXPECT_EQ(log.count(TMF::lvDownloaded), 2);
    }
    // Deleting by mask never follows such names either.
    EXPECT_TRUE(c->Delete(QStringLiteral("/h/*")));
    EXPECT_EQ(readText(root(QStringLiteral("escape"))), "outside");
    EXPECT_EQ(readText(root(QStringLiteral("abs"))), "outside");
    EXPECT_FALSE(QFileInfo::exists(root(QStringLiteral("h/good.txt"))));
}

TEST_F(ScriptedTest, DroppedConnectionMidTransfer) {
    ASSERT_TRUE(start({QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--drop-after"),
                       QString::number(1024 * 1024)}));
    const QByteArray body = pattern(6 * 1024 * 1024, 5);
    writeText(root(QStringLiteral("d/big.bin")), body);
    writeText(root(QStringLiteral("d/small.txt")), "small");
    const QString outside = localDir.path();
    const QString target = outside + QStringLiteral("/t");
    {
        auto c = opened();
        ASSERT_TRUE(c);
        log.clear();
        EXPECT_FALSE(c->Download(QStringLiteral("/d/*"), target));
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Error 1"))) << log.dump().toStdString();
        EXPECT_FALSE(log.hasMatch(TMF::lvInfo, QStringLiteral(".*file\\(s\\).*")));
        for (const QString& f : filesUnder(outside))
            EXPECT_TRUE(f.startsWith(QStringLiteral("t/"))) << f.toStdString();
        EXPECT_LT(QFileInfo(target + QStringLiteral("/big.bin")).size(), body.size());
        // The connection is gone: later operations fail cleanly.
        log.clear();
        EXPECT_FALSE(c->MakeDir(QStringLiteral("/later")));
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Failed to create directory /later")));
    }
    {
        writeText(outside + QStringLiteral("/up/big.bin"), body);
        auto c = opened();
        ASSERT_TRUE(c);
        log.clear();
        EXPECT_FALSE(c->Upload(outside + QStringLiteral("/up/big.bin"), QStringLiteral("/u")));
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Error 1"))) << log.dump().toStdString();
        EXPECT_FALSE(log.hasMatch(TMF::lvInfo, QStringLiteral(".*file\\(s\\).*")));
    }
}

TEST_F(ScriptedTest, MakeDirWalksRelativePathsFromTheirFirstComponent) {
    ASSERT_TRUE(start({QStringLiteral("--password"), QStringLiteral("pw")}));
    auto c = opened();
    ASSERT_TRUE(c);
    const struct {
        QString path;
        QString created;
    } cases[] = {
        {QStringLiteral("single"), QStringLiteral("single")},
        {QStringLiteral("rel/a/b"), QStringLiteral("rel/a/b")},
        {QStringLiteral("/abs/c"), QStringLiteral("abs/c")},
    };
    for (const auto& k : cases) {
        log.clear();
        EXPECT_TRUE(c->MakeDir(k.path)) << log.dump().toStdString();
        EXPECT_TRUE(QFileInfo(root(k.created)).isDir()) << k.path.toStdString();
        EXPECT_EQ(log.texts(), (QStringList{QStringLiteral("Creating remote directory %1...").arg(k.path),
                                            QStringLiteral("Remote directory %1 created").arg(k.path)}));
    }
}
