// TSFTPClient against the scripted asyncssh server: password and
// keyboard-interactive login, banners, hostile names, dropped connections.
#include "SftpTestSupport.h"

#include "runner/clients/sftp/TSFTPClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

using namespace mb;
using namespace sftptest;

namespace {

// Each test starts its own scripted peer through start, and the data folder, log capture, prompter
// and temporary local folder last as long as that test.
class ScriptedTest : public ::testing::Test {
protected:
    bool start(const QStringList& options) {
        if (!peer.start(options))
            return false;
        // The peer's host key line is pinned for its port only after the peer is up, since the
        // port is known only then.
        pinKey(data, peer.hostKeyLine(), peer.port());
        return true;
    }
    // Builds a client for the peer's port as user tester without opening it, so a test can check
    // the log of a login that fails.
    std::unique_ptr<TSFTPClient> client(const QString& password) {
        auto c = std::make_unique<TSFTPClient>();
        c->setServerPort(peer.port());
        c->setUsername(QStringLiteral("tester"));
        c->setPassword(password);
        return c;
    }
    // The password "pw" matches the "--password pw" that every test passes to start; on failure
    // the log and the peer's output are shown.
    std::unique_ptr<TSFTPClient> opened() {
        auto c = client(QStringLiteral("pw"));
        EXPECT_TRUE(c->Open()) << log.dump().toStdString() << peer.output().toStdString();
        // The client is returned even when Open failed, so the callers' ASSERT_TRUE(c) checks only
        // that one was made.
        return c;
    }
    // Maps a path under the server's root to the peer's folder on disk, so tests seed and read the
    // server's files directly.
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
        // The log is cleared before each Open so that texts() holds that Open's lines alone, in
        // the order of the expected list.
        log.clear();
        auto c = client(k.password);
        // The result of Open is not checked here: the expected lines, ending in established or in
        // the failure, tell it.
        c->Open();
        EXPECT_EQ(log.texts(), k.expected) << k.what << "\n" << log.dump().toStdString();
        // Exactly the Attempting and Could not authenticate lines are logged at lvSshAuth; the
        // banner, method list and outcome lines use other levels.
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
    // escape and abs sit in the server's root, outside /h, so the check after Delete shows whether
    // any name under /h reached them.
    writeText(root(QStringLiteral("escape")), "outside");
    writeText(root(QStringLiteral("abs")), "outside");
    auto c = opened();
    ASSERT_TRUE(c);
    const QString target = localDir.path() + QStringLiteral("/in/target");
    // The walk is run without and with recursion; with feaOverwrite the second pass gives the same
    // files and the same counts of warnings and downloads.
    for (const bool recursive : {false, true}) {
        log.clear();
        EXPECT_TRUE(c->Download(QStringLiteral("/h/"), target, recursive, feaOverwrite))
            << log.dump().toStdString();
        // filesUnder lists paths relative to the whole local folder, so a file written anywhere
        // outside in/target would appear here.
        EXPECT_EQ(filesUnder(localDir.path()),
                  (QStringList{QStringLiteral("in/target/a\r\nb"), QStringLiteral("in/target/good.txt")}));
        EXPECT_EQ(readText(target + QStringLiteral("/a\r\nb")), "crlf");
        // Every pass logs four warnings and two downloads, which are good.txt and the name with CR
        // LF kept as it is.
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
    // The peer drops the connection after 1024 * 1024, and big.bin holds 6 * 1024 * 1024, so the
    // drop comes while big.bin is in transfer.
    ASSERT_TRUE(start({QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--drop-after"),
                       QString::number(1024 * 1024)}));
    const QByteArray body = pattern(6 * 1024 * 1024, 5);
    writeText(root(QStringLiteral("d/big.bin")), body);
    writeText(root(QStringLiteral("d/small.txt")), "small");
    const QString outside = localDir.path();
    const QString target = outside + QStringLiteral("/t");
    // A local big.bin is already there so that the test shows whether feaOverwrite replaced it
    // with a partial copy.
    writeText(target + QStringLiteral("/big.bin"), "the copy that was there");
    {
        auto c = opened();
        ASSERT_TRUE(c);
        log.clear();
        EXPECT_FALSE(c->Download(QStringLiteral("/d/*"), target, false, feaOverwrite));
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Error 1"))) << log.dump().toStdString();
        // No info line with "file(s)" is logged for the download that broke off.
        EXPECT_FALSE(log.hasMatch(TMF::lvInfo, QStringLiteral(".*file\\(s\\).*")));
        // The copy that was there is whole, and nothing partial is left beside it.
        EXPECT_EQ(readText(target + QStringLiteral("/big.bin")), "the copy that was there");
        // QDir::Hidden makes a hidden partial file left in the target show up here as well.
        EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("big.bin")});
        EXPECT_EQ(filesUnder(outside), QStringList{QStringLiteral("t/big.bin")});
        // The connection is gone: later operations fail cleanly.
        log.clear();
        // The same client, whose connection was dropped, now fails MakeDir with an error line.
        EXPECT_FALSE(c->MakeDir(QStringLiteral("/later")));
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Failed to create directory /later")));
    }
    {
        writeText(outside + QStringLiteral("/up/big.bin"), body);
        // A new client is opened, since the first one's connection is gone.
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
    // A relative path is created under the server's root, and "/abs/c" lands at abs/c under that
    // root too; the log shows the path as given.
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

TEST_F(ScriptedTest, ARefusedFileFailsAloneAndTheLocalCopyStays) {
    ASSERT_TRUE(start({QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--deny"),
                       QStringLiteral("secret.txt")}));
    writeText(root(QStringLiteral("d/open.txt")), "open");
    writeText(root(QStringLiteral("d/secret.txt")), "the server's secret, longer than the local copy");
    auto c = opened();
    ASSERT_TRUE(c);
    const QString target = localDir.path() + QStringLiteral("/t");
    const struct {
        const char* what;
        QString remote;
        int action;
        // The resume and append cases name secret.txt alone, so open.txt is never written there
        // and the empty expectation stands for a missing file.
        QByteArray open; // what the other file's download gives
    } cases[] = {
        {"overwrite", QStringLiteral("/d/*"), feaOverwrite, "open"},
        {"resume", QStringLiteral("/d/secret.txt"), feaResume, {}},
        {"append", QStringLiteral("/d/secret.txt"), feaAppendToEnd, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The target is emptied first so that the open.txt from the overwrite case does not carry
        // over into the later cases.
        QDir(target).removeRecursively();
        // "the copy" is shorter than the server's text, so resuming or appending would change it
        // if a single byte were written.
        writeText(target + QStringLiteral("/secret.txt"), "the copy");
        log.clear();
        EXPECT_FALSE(c->Download(k.remote, target, false, k.action));
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Error 5"))) << log.dump().toStdString();
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("/d/secret.txt: permission denied")))
            << log.dump().toStdString();
        EXPECT_EQ(readText(target + QStringLiteral("/secret.txt")), "the copy");
        EXPECT_EQ(readText(target + QStringLiteral("/open.txt")), k.open) << "the walk goes on";
    }
}

TEST_F(ScriptedTest, DeleteGoesOnPastAFileItCannotRemove) {
    ASSERT_TRUE(start({QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--deny"),
                       QStringLiteral("b.txt")}));
    auto c = opened();
    ASSERT_TRUE(c);
    const struct {
        const char* what;
        std::function<bool()> call;
        QString shown;
        QStringList left;
    } cases[] = {
        {"Delete with a mask",
         [&] { return c->Delete(QStringLiteral("/del/*.txt")); },
         QStringLiteral("/del/*.txt"),
         {QStringLiteral("del/b.txt"), QStringLiteral("del/sub/b.txt"), QStringLiteral("del/sub/d.txt")}},
        {"DeleteFiles, recursive",
         [&] { return c->DeleteFiles(QStringLiteral("/del"), QStringLiteral("*"), true); },
         QStringLiteral("/del/*"),
         {QStringLiteral("del/b.txt"), QStringLiteral("del/sub/b.txt")}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The same five files are written again before each case, since the case before removed
        // some of them.
        for (const char* f : {"a.txt", "b.txt", "c.txt", "sub/b.txt", "sub/d.txt"})
            writeText(root(QStringLiteral("del/")) + QLatin1String(f), "x");
        log.clear();
        // The call returns false because of b.txt, yet the files after it are deleted, as the left
        // list shows.
        EXPECT_FALSE(k.call());
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("/del/b.txt: permission denied")))
            << log.dump().toStdString();
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Failed to delete file(s) %1").arg(k.shown)));
        EXPECT_EQ(filesUnder(peer.root()), k.left);
        // /del is removed after each case so that the next one starts from the same five files and
        // filesUnder sees only its own.
        QDir(root(QStringLiteral("del"))).removeRecursively();
    }
}

// The server fails a write in the middle of the requests in flight: the file
// fails, the replies still due are read, and the connection serves on.
TEST_F(ScriptedTest, AFailedWriteEndsTheFileAndTheConnectionServesOn) {
    ASSERT_TRUE(start({QStringLiteral("--password"), QStringLiteral("pw"),
                       QStringLiteral("--fail-writes-from"), QString::number(1024 * 1024)}));
    const QString src = localDir.path() + QStringLiteral("/src");
    writeText(src + QStringLiteral("/big.bin"), pattern(8 * 1024 * 1024, 6));
    writeText(src + QStringLiteral("/small.txt"), "small");
    auto c = opened();
    ASSERT_TRUE(c);
    log.clear();
    EXPECT_FALSE(c->Upload(src + QStringLiteral("/big.bin"), QStringLiteral("/u")));
    EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Error 6"))) << log.dump().toStdString();
    EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("/u/big.bin: no space left on the test server")))
        << log.dump().toStdString();
    log.clear();
    // The small upload succeeds on the same connection, so the replies that were still due after
    // the failed write were read off.
    EXPECT_TRUE(c->Upload(src + QStringLiteral("/small.txt"), QStringLiteral("/u")))
        << log.dump().toStdString();
    EXPECT_EQ(readText(root(QStringLiteral("u/small.txt"))), "small");
    EXPECT_TRUE(c->MakeDir(QStringLiteral("/u/later")));
    EXPECT_TRUE(QFileInfo(root(QStringLiteral("u/later"))).isDir());
}
