// TSFTPClient against OpenSSH's sshd on loopback (public-key login).
#include "SftpTestSupport.h"

#include "runner/clients/sftp/TSFTPClient.h"
#include "runner/dirlist/TDirList.h"
#include "runner/trust/ConsoleTrustPrompter.h"
#include "runner/trust/ServerKey.h"
#include "runner/trust/SshTrustStore.h"
#include "shared/crypto/StoredPassword.h"
#include "shared/profiles/ProfilePaths.h"
#include "shared/profiles/TSFTPProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace mb;
using namespace sftptest;

namespace {

// Fixture that gives each test its own data folder for trust files, a log capture, a scripted
// trust prompter, a running sshd peer and two scratch folders, one for the remote side and one for
// the local side. If the peer cannot be started, SetUp stops the test before its body runs, and
// the port is printed to help trace the failure.
class SshdTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peer.start()) << peer.port(); }

    // Remote and local work folders (absolute; the peer's account sees the same file system).
    QString remote(const QString& rel = {}) const {
        // Joins a relative part onto the scratch folder. An empty part gives the folder itself
        // with no trailing slash, so remote("in") is "<dir>/in" and remote() is "<dir>". Because
        // the peer's account shares this file system, tests check remote results with plain QFile
        // calls.
        return remoteDir.path() + (rel.isEmpty() ? QString() : u'/' + rel);
    }
    QString local(const QString& rel = {}) const {
        // Same joining rule as remote(), applied to the local scratch folder.
        return localDir.path() + (rel.isEmpty() ? QString() : u'/' + rel);
    }

    // Opens a connected client through the support helper, using the fixture's data folder and
    // peer. The check is EXPECT, not ASSERT, so the client can still be returned; callers ASSERT
    // on the result themselves. The log dump shows why a connect failed.
    std::unique_ptr<TSFTPClient> open() {
        auto c = openedClient(data, peer);
        EXPECT_TRUE(c) << log.dump().toStdString();
        return c;
    }

    // Holds the trust key files. Tests read it through keysFolder() and keyFiles(), and clear it
    // between cases.
    DataFolder data;
    // Collects each log line with its level and text, plus progress values. Tests clear it before
    // a step so that only that step's lines are checked.
    LogCapture log;
    // In these tests it records each host-key question in keys and replies from the answers list.
    // whileAsked runs while a question is open.
    ScriptedPrompter prompter;
    SshdPeer peer;
    mbtest::TempDir remoteDir;
    mbtest::TempDir localDir;
};

} // namespace

// open() is expected to pin the host key, so no question is asked. The log must then show the
// connect, auth and established lines in this fixed order.
TEST_F(SshdTest, OpenWithPinnedKeyLogsEveryStep) {
    auto c = open();
    ASSERT_TRUE(c);
    EXPECT_TRUE(prompter.keys.empty()) << "a pinned key is accepted without a question";
    const QString target = QStringLiteral("sftp://127.0.0.1:%1").arg(peer.port());
    const QStringList t = log.texts();
    // At least six lines are needed, because t[0] to t[4] are read below and the server line is
    // matched separately.
    ASSERT_GE(t.size(), 6) << log.dump().toStdString();
    EXPECT_EQ(log.lines[0].level, TMF::lvStart);
    EXPECT_EQ(t[0], QStringLiteral("Connecting to %1...").arg(target));
    EXPECT_EQ(t[1], QStringLiteral("Server supports PKI auth(s)"));
    EXPECT_EQ(log.lines[2].level, TMF::lvSshAuth);
    EXPECT_EQ(t[2], QStringLiteral("Attempting PKI auth..."));
    EXPECT_EQ(t[3], QStringLiteral("Successfully authenticated"));
    EXPECT_EQ(t[4], QStringLiteral("Connection to %1 established").arg(target));
    // The server line carries the sshd version word and the protocol in brackets, so it is matched
    // by pattern rather than exact text.
    EXPECT_TRUE(log.hasMatch(TMF::lvInfo, QStringLiteral("Server: OpenSSH_\\S+.* \\(SFTPv3\\)")))
        << log.dump().toStdString();
    // Clearing the log first leaves only Close's own output for the count below.
    log.clear();
    c->Close();
    // Close writes exactly one line.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.has(TMF::lvInfo, QStringLiteral("Connection closed")));
    // A closed client refuses work, and the folder is checked on disk so a false return cannot
    // hide a created folder.
    EXPECT_FALSE(c->MakeDir(remote(QStringLiteral("after-close"))));
    EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("after-close"))));
}

// The key is judged and kept for the server the connection goes to, even when
// the client's properties name another one by the time the answer comes.
TEST_F(SshdTest, AKeyIsJudgedAndKeptForTheServerTheConnectionGoesTo) {
    // No server address is set here, yet the question below names 127.0.0.1. The test relies on
    // that default address.
    TSFTPClient c;
    c.setServerPort(peer.port());
    c.setUsername(peer.user());
    ASSERT_TRUE(c.AddPK(peer.clientKey()));
    // One answer: accept and keep the key.
    prompter.answers = {{true, true}};
    // Changes the client's address while the question is still open. The key must still be judged
    // and stored for the address the connection was made to.
    prompter.whileAsked = [&] { c.setServerAddr(QStringLiteral("localhost")); };
    ASSERT_TRUE(c.Open()) << log.dump().toStdString();
    ASSERT_EQ(prompter.keys.size(), 1u);
    // srvIP has the form "address:port".
    EXPECT_EQ(prompter.keys[0].srvIP, QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    const auto key = ServerKey::parse(peer.hostKeyLine());
    ASSERT_TRUE(key);
    EXPECT_EQ(data.keyFiles(),
              QStringList{SshTrustStore::fileName(QStringLiteral("127.0.0.1"), peer.port(), *key)});
    EXPECT_TRUE(c.trustedKeys().trusts(QStringLiteral("127.0.0.1"), peer.port(), *key));
    // Trust is per address, so the same key is not trusted for localhost.
    EXPECT_FALSE(c.trustedKeys().trusts(QStringLiteral("localhost"), peer.port(), *key));
    // The next Open goes to the name the properties give now, and is asked about.
    c.Close();
    // Clearing the callback keeps the address at localhost for the second Open.
    prompter.whileAsked = nullptr;
    // The new question is for localhost:port, and no further answer is scripted for it; the test
    // expects this Open to fail.
    EXPECT_FALSE(c.Open());
    ASSERT_EQ(prompter.keys.size(), 2u);
    EXPECT_EQ(prompter.keys[1].srvIP, QStringLiteral("localhost:%1").arg(peer.port()));
}

TEST_F(SshdTest, NoKeyAddedMeansNoUsableMethod) {
    // Pins the host key, so the failure below can only come from the missing client key.
    pinKey(data, peer.hostKeyLine(), peer.port());
    TSFTPClient c;
    c.setServerPort(peer.port());
    c.setUsername(peer.user());
    EXPECT_FALSE(c.Open());
    EXPECT_TRUE(log.has(TMF::lvInfo, QStringLiteral("Server supports PKI auth(s)")));
    // Without an added key the client never starts a public-key attempt, so no lvSshAuth line
    // appears.
    EXPECT_EQ(log.count(TMF::lvSshAuth), 0) << "no attempt without a key";
    EXPECT_TRUE(
        log.has(TMF::lvError, QStringLiteral("Could not connect to sftp://127.0.0.1:%1").arg(peer.port())));
}

// Checks AddPK on good, missing, locked, PEM and garbage files. Any failing AddPK clears the 2 bit
// of authTypes, even after an earlier success; the 4|16 part stays. Example: a good key gives
// 2|4|16, then a missing file gives 4|16.
TEST_F(SshdTest, AddPKRules) {
    pinKey(data, peer.hostKeyLine(), peer.port());
    mbtest::TempDir keys;
    const QString locked = keys.filePath(QStringLiteral("locked"));
    // An ed25519 key in the default OpenSSH form, locked with a pass phrase.
    ASSERT_EQ(
        mbtest::runProcess(QStringLiteral("ssh-keygen"),
                           {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                            QStringLiteral("-N"), QStringLiteral("s3cret"), QStringLiteral("-f"), locked})
            .exitCode,
        0);
    // An encrypted key in the PEM form: with an empty pass phrase the key
    // library would ask on the terminal unless it is answered for it.
    const QString pem = keys.filePath(QStringLiteral("pem"));
    // The same pass phrase on an ecdsa key saved in PEM form.
    ASSERT_EQ(mbtest::runProcess(QStringLiteral("ssh-keygen"),
                                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ecdsa"),
                                  QStringLiteral("-m"), QStringLiteral("PEM"), QStringLiteral("-N"),
                                  QStringLiteral("s3cret"), QStringLiteral("-f"), pem})
                  .exitCode,
              0);
    // A file that no key parser can read.
    mbtest::writeFile(keys.filePath(QStringLiteral("garbage")), "not a key");
    TSFTPClient c;
    // Each step gives the file, its pass phrase, the expected AddPK result and the authTypes
    // expected right after it. The steps run in order on one client.
    const struct {
        QString file, pass;
        bool ok;
        int typesAfter;
    } steps[] = {
        {peer.clientKey(), {}, true, 2 | 4 | 16},
        {keys.filePath(QStringLiteral("missing")), {}, false, 4 | 16},
        {locked, QStringLiteral("wrong"), false, 4 | 16},
        {locked, QStringLiteral("s3cret"), true, 2 | 4 | 16},
        {pem, {}, false, 4 | 16},
        {pem, QStringLiteral("wrong"), false, 4 | 16},
        {pem, QStringLiteral("s3cret"), true, 2 | 4 | 16},
        {locked, {}, false, 4 | 16},
        {keys.filePath(QStringLiteral("garbage")), {}, false, 4 | 16},
    };
    // The file name in each message shows which step went wrong.
    for (const auto& s : steps) {
        EXPECT_EQ(c.AddPK(s.file, s.pass), s.ok) << s.file.toStdString();
        EXPECT_EQ(c.authTypes(), s.typesAfter) << s.file.toStdString();
    }
    // AddPK reports only through its return value, never through the log.
    EXPECT_TRUE(log.lines.empty()) << "AddPK logs nothing";
    // The last failure switched public keys off although good keys are stored.
    c.setServerPort(peer.port());
    c.setUsername(peer.user());
    // The last step (garbage) left bit 2 off, so no public key is offered and Open fails, even
    // though good keys were added before.
    EXPECT_FALSE(c.Open());
    // One more good AddPK turns public keys back on.
    ASSERT_TRUE(c.AddPK(peer.clientKey()));
    EXPECT_TRUE(c.Open()) << log.dump().toStdString();
}

// ---- trust

TEST_F(SshdTest, UnknownKeyRefusedInConsoleModeWithoutTerminal) {
    // The prompter's terminal path cannot be opened. In console mode this means the unknown key is
    // refused, not accepted.
    ConsoleTrustPrompter console(QStringLiteral("/nonexistent/tty"));
    setTrustPrompter(&console);
    TSFTPClient c;
    c.setServerPort(peer.port());
    c.setUsername(peer.user());
    ASSERT_TRUE(c.AddPK(peer.clientKey()));
    const bool opened = c.Open();
    // The scripted prompter is restored before any ASSERT can return early. Otherwise later tests
    // would keep the console prompter.
    setTrustPrompter(&prompter);
    EXPECT_FALSE(opened);
    const auto key = ServerKey::parse(peer.hostKeyLine());
    ASSERT_TRUE(key);
    EXPECT_TRUE(log.has(TMF::lvInfo, QStringLiteral("Server key [%1] received").arg(key->md5Hex())));
    // The path the warning must name: keysFolder/<address>_<port>.<md5>.srvkey.
    const QString file =
        data.keysFolder() + QStringLiteral("/127.0.0.1_%1.%2.srvkey").arg(peer.port()).arg(key->md5Hex());
    bool explained = false;
    // A single warning line must hold all four items together: md5, sha1, the trust file path and
    // the base64 key blob.
    for (const auto& l : log.lines)
        explained |= l.level == TMF::lvWarning && l.text.contains(key->md5Hex()) &&
                     l.text.contains(key->sha1Hex()) && l.text.contains(file) &&
                     l.text.contains(QString::fromLatin1(key->blob.toBase64()));
    EXPECT_TRUE(explained) << log.dump().toStdString();
    EXPECT_TRUE(
        log.has(TMF::lvError, QStringLiteral("Server Key was refused, connection will not be established")));
    EXPECT_TRUE(
        log.has(TMF::lvError, QStringLiteral("Could not connect to sftp://127.0.0.1:%1").arg(peer.port())));
    // A refused key stops the connection before any login attempt.
    EXPECT_EQ(log.count(TMF::lvSshAuth), 0) << "no login after a refused key";
    // A refused key writes no trust file.
    EXPECT_TRUE(data.keyFiles().isEmpty());
}

// Checks each first answer to the trust question. Only "accept and keep" writes a file; a kept
// tick on a refusal stores nothing. A second Open is asked again unless a file was written.
TEST_F(SshdTest, TrustAnswers) {
    const auto key = ServerKey::parse(peer.hostKeyLine());
    ASSERT_TRUE(key);
    const QString fileName = QStringLiteral("127.0.0.1_%1.%2.srvkey").arg(peer.port()).arg(key->md5Hex());
    // first is the answer as {accept, keep}. stored means the trust file exists after the first
    // Open.
    const struct {
        const char* what;
        TrustAnswer first;
        bool opens;
        bool stored;
        bool askedAgain; // by a second Open of the same client
    } cases[] = {
        {"accept once", {true, false}, true, false, true},
        {"accept and keep", {true, true}, true, true, false},
        {"refuse", {false, false}, false, false, true},
        {"refuse with keep ticked", {false, true}, false, false, true},
    };
    for (const auto& k : cases) {
        // Each case starts with no trust files, so a key kept by an earlier case cannot skip this
        // case's question.
        QDir(data.keysFolder()).removeRecursively();
        prompter.keys.clear();
        // The first Open uses the case's answer. Any extra question gets a refusal.
        prompter.answers = {k.first, TrustAnswer{false, false}};
        log.clear();
        TSFTPClient c;
        c.setServerPort(peer.port());
        c.setUsername(peer.user());
        ASSERT_TRUE(c.AddPK(peer.clientKey()));
        // The log dump goes with the case name, so a wrong Open result can be traced.
        EXPECT_EQ(c.Open(), k.opens) << k.what << "\n" << log.dump().toStdString();
        ASSERT_EQ(prompter.keys.size(), 1u) << k.what;
        const KeyQuestion& q = prompter.keys[0];
        EXPECT_EQ(q.md5, key->md5Hex());
        EXPECT_EQ(q.sha1, key->sha1Hex());
        EXPECT_EQ(q.srvIP, QStringLiteral("127.0.0.1:%1").arg(peer.port()));
        // srvName is the server's version word, which begins with OpenSSH_ for this peer.
        EXPECT_TRUE(q.srvName.startsWith(QStringLiteral("OpenSSH_"))) << q.srvName.toStdString();
        EXPECT_TRUE(q.valid);
        EXPECT_EQ(data.keyFiles(), k.stored ? QStringList{fileName} : QStringList{}) << k.what;
        c.Close();
        // The second Open is refused if asked, and its result is ignored. Only the number of
        // questions is checked.
        prompter.answers = {TrustAnswer{false, false}};
        c.Open();
        EXPECT_EQ(prompter.keys.size(), k.askedAgain ? 2u : 1u) << k.what;
    }
    // The kept key: CR LF line, private mode, and a new client trusts it without a question.
    const QString path = data.keysFolder() + u'/' + fileName;
    prompter.keys.clear();
    // Accept and keep, so the trust file can be inspected.
    prompter.answers = {TrustAnswer{true, true}};
    {
        // The block ends the client, so only the file is left when a new client is checked below.
        TSFTPClient c;
        c.setServerPort(peer.port());
        c.setUsername(peer.user());
        c.AddPK(peer.clientKey());
        ASSERT_TRUE(c.Open());
    }
    // The trust file holds the key in OpenSSH line form and ends in CR LF.
    EXPECT_EQ(readText(path), key->toOpenSshLine());
    EXPECT_TRUE(readText(path).endsWith("\r\n"));
    // In Qt's permission flags, 0x0077 covers every group and other bit. Those bits must all be
    // clear.
    EXPECT_EQ(QFile::permissions(path) & 0x0077, 0) << "only the owner may read a trust file";
    prompter.keys.clear();
    // A client with no earlier state reads the kept file and connects without asking.
    TSFTPClient fresh;
    fresh.setServerPort(peer.port());
    fresh.setUsername(peer.user());
    fresh.AddPK(peer.clientKey());
    EXPECT_TRUE(fresh.Open());
    EXPECT_TRUE(prompter.keys.empty());
}

TEST_F(SshdTest, KeyTrustIsBoundToAddressAndPort) {
    const QByteArray line = peer.hostKeyLine();
    const struct {
        QString address;
        int portDelta;
    } elsewhere[] = {
        {QStringLiteral("127.0.0.1"), 1}, {QStringLiteral("localhost"), 0}, {QStringLiteral("127.0.0.2"), 0}};
    for (const auto& e : elsewhere)
        pinKey(data, line, quint16(peer.port() + e.portDelta), e.address);
    TSFTPClient c;
    c.setServerPort(peer.port());
    c.setUsername(peer.user());
    c.AddPK(peer.clientKey());
    // No answer is scripted, so the question for this server ends in refusal and Open fails.
    EXPECT_FALSE(c.Open()) << "the key is pinned for other servers only";
    ASSERT_EQ(prompter.keys.size(), 1u);
    // trusted lists keys already kept for this address and port; it is empty here.
    EXPECT_TRUE(prompter.keys[0].trusted.empty()) << "no key is trusted for this server";
    // A file written by hand in the RFC 4716 form for this server is trusted.
    const mbtest::ProcessResult rfc =
        mbtest::runProcess(QStringLiteral("ssh-keygen"),
                           {QStringLiteral("-e"), QStringLiteral("-f"), QStringLiteral("/dev/stdin")},
                           QProcessEnvironment::systemEnvironment(), 30000, line);
    ASSERT_EQ(rfc.exitCode, 0) << rfc.err.toStdString();
    const auto key = ServerKey::parse(line);
    // The file name ends in "handmade", not the md5, and the test still expects the key to be
    // trusted. So the name's fingerprint part is not what trust depends on.
    writeText(data.keysFolder() + QStringLiteral("/127.0.0.1_%1.handmade.srvkey").arg(peer.port()), rfc.out);
    prompter.keys.clear();
    TSFTPClient d;
    d.setServerPort(peer.port());
    d.setUsername(peer.user());
    d.AddPK(peer.clientKey());
    EXPECT_TRUE(d.Open()) << log.dump().toStdString();
    // A trusted file means no question is asked at all.
    EXPECT_TRUE(prompter.keys.empty());
}

// Another key trusted for this very address and port: the question says so.
TEST_F(SshdTest, AChangedKeyIsAskedAboutAsChanged) {
    mbtest::TempDir keys;
    const QString other = keys.filePath(QStringLiteral("other"));
    // Makes a second host key without a pass phrase (-N with an empty value) to stand as the key
    // trusted before.
    ASSERT_EQ(mbtest::runProcess(QStringLiteral("ssh-keygen"),
                                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                  QStringLiteral("-N"), QString(), QStringLiteral("-f"), other})
                  .exitCode,
              0);
    const auto old = ServerKey::parse(readText(other + QStringLiteral(".pub")));
    ASSERT_TRUE(old);
    // Trusts that other key for this very address and port. The server then shows a different key.
    pinKey(data, old->toOpenSshLine(), peer.port());
    TSFTPClient c;
    c.setServerPort(peer.port());
    c.setUsername(peer.user());
    c.AddPK(peer.clientKey());
    // No answer is scripted, so the changed key is refused.
    EXPECT_FALSE(c.Open());
    ASSERT_EQ(prompter.keys.size(), 1u);
    const KeyQuestion& q = prompter.keys[0];
    // The question lists the one key already trusted here, by md5 and sha1, beside the new key's
    // own md5.
    ASSERT_EQ(q.trusted.size(), 1u);
    EXPECT_EQ(q.trusted[0].md5, old->md5Hex());
    EXPECT_EQ(q.trusted[0].sha1, old->sha1Hex());
    EXPECT_EQ(q.md5, ServerKey::parse(peer.hostKeyLine())->md5Hex());
}

// ---- transfers

TEST_F(SshdTest, UploadAndDownloadOneFileWithSummary) {
    auto c = open();
    ASSERT_TRUE(c);
    // 2560*1024+7 = 2,621,447 bytes, which is 2,621,447 / 1,048,576 = 2.500007 MB, printed as
    // "2.50 MB". The 7 extra bytes keep the size off a block boundary.
    const QByteArray body = pattern(2560 * 1024 + 7, 1);
    writeText(local(QStringLiteral("up/big.bin")), body);
    log.clear();
    // The target is a folder that does not exist yet. The file must arrive as in/big.bin.
    ASSERT_TRUE(c->Upload(local(QStringLiteral("up/big.bin")), remote(QStringLiteral("in"))))
        << log.dump().toStdString();
    EXPECT_EQ(readText(remote(QStringLiteral("in/big.bin"))), body);
    // The first line names the source file and the target folder.
    EXPECT_EQ(log.lines[0].text, QStringLiteral("Uploading %1 to %2")
                                     .arg(local(QStringLiteral("up/big.bin")), remote(QStringLiteral("in"))));
    // The per-file line shows the full target path after " -> ".
    EXPECT_TRUE(log.has(TMF::lvUploaded, local(QStringLiteral("up/big.bin")) + QStringLiteral(" -> ") +
                                             remote(QStringLiteral("in/big.bin"))));
    EXPECT_TRUE(log.hasMatch(
        TMF::lvInfo,
        QStringLiteral("1 file\\(s\\) uploaded: 2\\.50 MB in [0-9.,]+ sec \\([0-9.,]+ MB/sec\\)")))
        << log.dump().toStdString();
    // Progress must be reported, end at 100, and never go down.
    ASSERT_FALSE(log.progressValues.empty());
    EXPECT_EQ(log.progressValues.back(), 100);
    EXPECT_TRUE(std::is_sorted(log.progressValues.begin(), log.progressValues.end()));

    log.clear();
    // The nested local folder down/deep is created by the download.
    ASSERT_TRUE(c->Download(remote(QStringLiteral("in/big.bin")), local(QStringLiteral("down/deep"))));
    EXPECT_EQ(readText(local(QStringLiteral("down/deep/big.bin"))), body);
    EXPECT_TRUE(log.has(TMF::lvDownloaded, remote(QStringLiteral("in/big.bin")) + QStringLiteral(" -> ") +
                                               local(QStringLiteral("down/deep/big.bin"))));
    EXPECT_TRUE(log.hasMatch(TMF::lvInfo, QStringLiteral("1 file\\(s\\) downloaded: 2\\.50 MB in .*")))
        << log.dump().toStdString();
    // doing goes back to doNothing after a transfer.
    EXPECT_EQ(c->doing, doNothing);
}

TEST_F(SshdTest, SummaryCountsSmallFilesAndStaysInKB) {
    auto c = open();
    ASSERT_TRUE(c);
    for (int i = 0; i < 4; ++i)
        writeText(local(QStringLiteral("s/f%1.txt").arg(i)), pattern(256 * 1024, i));
    // The empty file still counts as a file: 5 in the summary.
    writeText(local(QStringLiteral("s/empty.txt")), {});
    log.clear();
    // Exactly 1,048,576 bytes is shown as "1,024.00 KB", with a thousands comma, and not as 1.00
    // MB.
    ASSERT_TRUE(c->UploadFiles(local(QStringLiteral("s")), QStringLiteral("*.txt"), remote()));
    EXPECT_TRUE(
        log.hasMatch(TMF::lvInfo, QStringLiteral("5 file\\(s\\) uploaded: 1,024\\.00 KB in .* KB/sec\\)")))
        << log.dump().toStdString();
}

TEST_F(SshdTest, RecursiveTransfersWithMasks) {
    auto c = open();
    ASSERT_TRUE(c);
    // Mixed letter case, two folder levels and a dot-file. These test the mask's case rule,
    // recursion, and that hidden files are not skipped.
    const QStringList tree{QStringLiteral("a.txt"),      QStringLiteral("B.TXT"),
                           QStringLiteral("c.log"),      QStringLiteral("sub/d.txt"),
                           QStringLiteral("sub/e.log"),  QStringLiteral("sub/deeper/f.Txt"),
                           QStringLiteral(".hidden.txt")};
    for (int i = 0; i < tree.size(); ++i)
        writeText(local(QStringLiteral("src/") + tree[i]), pattern(1000 + i, i));
    // The expected lists are sorted paths. Case-insensitive matching takes B.TXT and f.Txt;
    // case-sensitive matching drops them. Non-recursive runs take only top-level files.
    const struct {
        bool caseSensitive;
        bool recursive;
        QStringList expected;
    } cases[] = {
        {false, false, {QStringLiteral(".hidden.txt"), QStringLiteral("B.TXT"), QStringLiteral("a.txt")}},
        {false,
         true,
         {QStringLiteral(".hidden.txt"), QStringLiteral("B.TXT"), QStringLiteral("a.txt"),
          QStringLiteral("sub/d.txt"), QStringLiteral("sub/deeper/f.Txt")}},
        {true, true, {QStringLiteral(".hidden.txt"), QStringLiteral("a.txt"), QStringLiteral("sub/d.txt")}},
    };
    int n = 0;
    for (const auto& k : cases) {
        // Each case uploads to its own folder (up0, up1, ...), so results do not mix.
        const QString up = QStringLiteral("up%1").arg(n++);
        c->setCaseSensitive(k.caseSensitive);
        ASSERT_TRUE(
            c->UploadFiles(local(QStringLiteral("src")), QStringLiteral("*.txt"), remote(up), k.recursive))
            << log.dump().toStdString();
        // The file contents must match as well as the names.
        EXPECT_EQ(filesUnder(remote(up)), k.expected);
        for (const QString& f : k.expected)
            EXPECT_EQ(readText(remote(up + u'/' + f)), readText(local(QStringLiteral("src/") + f)));
    }
    // Downloads: the remote tree is the local source copied over as a whole first.
    ASSERT_TRUE(c->UploadFiles(local(QStringLiteral("src")), QStringLiteral("*"),
                               remote(QStringLiteral("all")), true));
    EXPECT_EQ(filesUnder(remote(QStringLiteral("all"))).size(), tree.size());
    n = 0;
    for (const auto& k : cases) {
        const QString down = QStringLiteral("d%1").arg(n++);
        c->setCaseSensitive(k.caseSensitive);
        // Here the mask is the last part of the remote path, not a separate argument.
        ASSERT_TRUE(c->Download(remote(QStringLiteral("all/*.txt")), local(down), k.recursive))
            << log.dump().toStdString();
        EXPECT_EQ(filesUnder(local(down)), k.expected);
        for (const QString& f : k.expected)
            EXPECT_EQ(readText(local(down + u'/' + f)), readText(local(QStringLiteral("src/") + f)));
    }
    // With case ignored, the mask *.LOG matches e.log. Without recursion, only all/sub itself is
    // searched.
    c->setCaseSensitive(false);
    ASSERT_TRUE(c->DownloadFiles(remote(QStringLiteral("all/sub")), QStringLiteral("*.LOG"),
                                 local(QStringLiteral("logs"))));
    EXPECT_EQ(filesUnder(local(QStringLiteral("logs"))), QStringList{QStringLiteral("e.log")});
}

TEST_F(SshdTest, FileExistsActionsBothWays) {
    auto c = open();
    ASSERT_TRUE(c);
    const QByteArray src = "0123456789";
    // Table of file-exists actions. Each runs once upward and once downward. moved says whether a
    // per-file line and a count of 1 are expected.
    const struct {
        const char* what;
        int action;
        QByteArray existing; // empty: no target
        bool hasTarget;
        QByteArray expected;
        bool moved; // a file line is logged
    } cases[] = {
        {"none there", feaSkip, {}, false, src, true},
        {"diff size, same size", feaOverwriteIfDiffSize, "abcdefghij", true, "abcdefghij", false},
        {"diff size, other size", feaOverwriteIfDiffSize, "abc", true, src, true},
        {"overwrite", feaOverwrite, "abcdefghijklmnop", true, src, true},
        {"skip", feaSkip, "abc", true, "abc", false},
        {"append", feaAppendToEnd, "abc", true, "abc0123456789", true},
        {"resume shorter", feaResume, "ABCD", true, "ABCD456789", true},
        {"resume equal", feaResume, "ABCDEFGHIJ", true, "ABCDEFGHIJ", false},
        {"resume longer", feaResume, "0123456789XY", true, src, true},
        {"unknown action", 7, "abc", true, "abc", false},
    };
    int n = 0;
    for (const auto& k : cases) {
        for (const bool up : {true, false}) {
            // Folder names like "c5u" or "c5d" keep each case and direction apart.
            const QString id = QStringLiteral("c%1%2").arg(n).arg(up ? u'u' : u'd');
            const QString from =
                up ? local(id + QStringLiteral("/src")) : remote(id + QStringLiteral("/src"));
            const QString to = up ? remote(id + QStringLiteral("/dst")) : local(id + QStringLiteral("/dst"));
            writeText(from + QStringLiteral("/f.dat"), src);
            // The target folder exists even when no target file is written.
            QDir().mkpath(to);
            if (k.hasTarget)
                writeText(to + QStringLiteral("/f.dat"), k.existing);
            log.clear();
            // Arguments: file, target folder, no recursion, and the action for an existing file.
            const bool ok = up ? c->Upload(from + QStringLiteral("/f.dat"), to, false, k.action)
                               : c->Download(from + QStringLiteral("/f.dat"), to, false, k.action);
            EXPECT_TRUE(ok) << k.what << (up ? " up" : " down") << "\n" << log.dump().toStdString();
            EXPECT_EQ(readText(to + QStringLiteral("/f.dat")), k.expected)
                << k.what << (up ? " up" : " down");
            EXPECT_EQ(log.count(up ? TMF::lvUploaded : TMF::lvDownloaded), k.moved ? 1 : 0) << k.what;
            // A summary line appears even when nothing moved, and then it reads "0 file(s)".
            EXPECT_TRUE(
                log.hasMatch(TMF::lvInfo, QStringLiteral("%1 file\\(s\\) %2loaded: .*")
                                              .arg(k.moved ? 1 : 0)
                                              .arg(up ? QStringLiteral("up") : QStringLiteral("down"))))
                << k.what << "\n"
                << log.dump().toStdString();
        }
        ++n;
    }
}

TEST_F(SshdTest, ResumeMovesOnlyTheMissingBytes) {
    auto c = open();
    ASSERT_TRUE(c);
    // The remote copy is 3 MiB. The local copy is its first 2 MiB.
    const QByteArray body = pattern(2048 * 1024 + 1024 * 1024, 9); // 3 MiB
    writeText(remote(QStringLiteral("r/big.bin")), body);
    writeText(local(QStringLiteral("l/big.bin")), body.left(2048 * 1024));
    // Resume moves only the bytes after the local size, 3,145,728 - 2,097,152 = 1,048,576. The
    // summary counts those: "1,024.00 KB".
    ASSERT_TRUE(
        c->Download(remote(QStringLiteral("r/big.bin")), local(QStringLiteral("l")), false, feaResume));
    EXPECT_EQ(readText(local(QStringLiteral("l/big.bin"))), body);
    EXPECT_TRUE(log.hasMatch(TMF::lvInfo, QStringLiteral("1 file\\(s\\) downloaded: 1,024\\.00 KB in .*")))
        << log.dump().toStdString();
}

TEST_F(SshdTest, BareMaskUploadsFromTheCurrentFolder) {
    auto c = open();
    ASSERT_TRUE(c);
    writeText(local(QStringLiteral("cwd/x.txt")), "x");
    writeText(local(QStringLiteral("cwd/y.bin")), "y");
    const QString before = QDir::currentPath();
    // A mask with no folder is resolved against the process's current folder.
    ASSERT_TRUE(QDir::setCurrent(local(QStringLiteral("cwd"))));
    log.clear();
    const bool ok = c->Upload(QStringLiteral("*.txt"), remote(QStringLiteral("bare")));
    // The current folder is restored before any check can end the test, so later tests keep their
    // folder.
    QDir::setCurrent(before);
    EXPECT_TRUE(ok) << log.dump().toStdString();
    EXPECT_EQ(log.lines[0].text,
              QStringLiteral("Uploading ./*.txt to %1").arg(remote(QStringLiteral("bare"))));
    EXPECT_EQ(filesUnder(remote(QStringLiteral("bare"))), QStringList{QStringLiteral("x.txt")});
}

TEST_F(SshdTest, TransferFailuresReportErrorCodes) {
    auto c = open();
    ASSERT_TRUE(c);
    writeText(local(QStringLiteral("a.txt")), "a");
    writeText(remote(QStringLiteral("r/a.txt")), "a");
    QDir().mkpath(remote(QStringLiteral("locked")));
    QFile::setPermissions(remote(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);
    // Each case gives a failing call and the number that its "Error N" line must carry.
    const struct {
        const char* what;
        std::function<bool()> call;
        int code;
    } cases[] = {
        {"missing remote folder",
         [&] { return c->Download(remote(QStringLiteral("nope/*")), local(QStringLiteral("x"))); }, 4},
        {"missing local folder",
         [&] { return c->UploadFiles(local(QStringLiteral("nope")), QStringLiteral("*"), remote()); }, 7},
        {"NUL in remote path",
         [&] {
             // QChar(0) puts a NUL inside the remote path.
             return c->Upload(local(QStringLiteral("a.txt")), remote(QStringLiteral("n")) + QChar(0) + u'x');
         },
         10},
        {"local target is a folder",
         [&] {
             // A folder takes the place where the downloaded file would be written, so the
             // overwrite cannot happen.
             QDir().mkpath(local(QStringLiteral("t/a.txt")));
             return c->Download(remote(QStringLiteral("r/a.txt")), local(QStringLiteral("t")), false,
                                feaOverwrite);
         },
         9},
    };
    for (const auto& k : cases) {
        log.clear();
        EXPECT_FALSE(k.call()) << k.what;
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Error %1").arg(k.code)))
            << k.what << "\n"
            << log.dump().toStdString();
        // A failed transfer writes no file(s) summary.
        EXPECT_FALSE(log.hasMatch(TMF::lvInfo, QStringLiteral(".*file\\(s\\).*")))
            << "no summary after a failure";
        // doing also goes back to doNothing after a failure.
        EXPECT_EQ(c->doing, doNothing);
    }
    QFile::setPermissions(remote(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SshdTest, AbortMidTransfer) {
    // 24 MiB is large enough that progress is reported before the transfer ends.
    const QByteArray body = pattern(24 * 1024 * 1024, 3);
    writeText(local(QStringLiteral("big.bin")), body);
    writeText(remote(QStringLiteral("r/big.bin")), body);
    for (const bool up : {true, false}) {
        // A connection of its own: once the run is aborted, the watch on the
        // network may shut the socket down at any moment, so the connection
        // that saw the abort is not used again.
        MF().Aborted = false;
        auto c = open();
        ASSERT_TRUE(c);
        log.clear();
        // The first progress report raises the abort flag. The transfer then stops with Error 2
        // and no summary.
        log.onProgress = [](int) { MF().Aborted = true; };
        const bool ok = up ? c->Upload(local(QStringLiteral("big.bin")), remote(QStringLiteral("up")))
                           : c->Download(remote(QStringLiteral("r/big.bin")), local(QStringLiteral("down")));
        log.onProgress = nullptr;
        EXPECT_FALSE(ok) << (up ? "up" : "down");
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Error 2"))) << log.dump().toStdString();
        EXPECT_FALSE(log.hasMatch(TMF::lvInfo, QStringLiteral(".*file\\(s\\).*")));
        EXPECT_EQ(c->doing, doNothing);
        const QString partial =
            up ? remote(QStringLiteral("up/big.bin")) : local(QStringLiteral("down/big.bin"));
        // The partial file is checked to be shorter than the source.
        EXPECT_LT(QFileInfo(partial).size(), body.size()) << "stopped before the end";
    }
    // Reset so that later tests do not start in the aborted state.
    MF().Aborted = false;
}

// ---- file and folder operations

TEST_F(SshdTest, FileAndFolderOperations) {
    auto c = open();
    ASSERT_TRUE(c);
    // Each file's content is its own relative path, so a wrongly renamed or kept file shows by its
    // content.
    for (const char* f : {"in/a.txt", "in/b.TXT", "in/c.log", "in/sub/d.txt", "in/sub/e.log"})
        writeText(remote(QString::fromLatin1(f)), f);
    const QString in = remote(QStringLiteral("in"));

    log.clear();
    // A mask in the path deletes a.txt and b.TXT but leaves sub/d.txt. Case is ignored by default,
    // and there is no recursion by default.
    EXPECT_TRUE(c->Delete(in + QStringLiteral("/*.txt")));
    EXPECT_EQ(log.texts(), (QStringList{QStringLiteral("Deleting remote file(s) %1/*.txt...").arg(in),
                                        QStringLiteral("Remote file(s) %1/*.txt deleted").arg(in)}));
    EXPECT_EQ(filesUnder(in), (QStringList{QStringLiteral("c.log"), QStringLiteral("sub/d.txt"),
                                           QStringLiteral("sub/e.log")}));

    log.clear();
    // The true argument makes it recursive: c.log and sub/e.log go.
    EXPECT_TRUE(c->DeleteFiles(in, QStringLiteral("*.LOG"), true));
    EXPECT_EQ(log.texts(), (QStringList{QStringLiteral("Deleting remote file(s) %1/*.LOG...").arg(in),
                                        QStringLiteral("Remote file(s) %1/*.LOG deleted").arg(in)}));
    EXPECT_EQ(filesUnder(in), QStringList{QStringLiteral("sub/d.txt")});

    // Rename never replaces an existing target.
    writeText(remote(QStringLiteral("in/x.txt")), "x");
    log.clear();
    // The target exists, so the rename fails and d.txt keeps its content.
    EXPECT_FALSE(c->Rename(remote(QStringLiteral("in/x.txt")), remote(QStringLiteral("in/sub/d.txt"))));
    EXPECT_TRUE(log.has(
        TMF::lvError, QStringLiteral("Failed to rename file %1 -> %2")
                          .arg(remote(QStringLiteral("in/x.txt")), remote(QStringLiteral("in/sub/d.txt")))));
    EXPECT_EQ(readText(remote(QStringLiteral("in/sub/d.txt"))), "in/sub/d.txt");
    EXPECT_TRUE(c->Rename(remote(QStringLiteral("in/x.txt")), remote(QStringLiteral("in/y.txt"))));
    EXPECT_TRUE(log.has(TMF::lvInfo,
                        QStringLiteral("Remote file %1 renamed to %2")
                            .arg(remote(QStringLiteral("in/x.txt")), remote(QStringLiteral("in/y.txt")))));
    EXPECT_EQ(readText(remote(QStringLiteral("in/y.txt"))), "x");

    // MakeDir walks the path and creates what is missing.
    log.clear();
    // Every missing folder on the path is created.
    EXPECT_TRUE(c->MakeDir(remote(QStringLiteral("in/m/n/o"))));
    EXPECT_TRUE(QFileInfo(remote(QStringLiteral("in/m/n/o"))).isDir());
    // A trailing slash on a folder that already exists still succeeds.
    EXPECT_TRUE(c->MakeDir(remote(QStringLiteral("in/m/n/o/"))));
    // The path passes through a file, so creation fails and is logged.
    EXPECT_FALSE(c->MakeDir(remote(QStringLiteral("in/y.txt/p"))));
    EXPECT_TRUE(
        log.has(TMF::lvError,
                QStringLiteral("Failed to create directory %1").arg(remote(QStringLiteral("in/y.txt/p")))));

    // RenameDir, also refusing to replace.
    EXPECT_FALSE(c->RenameDir(remote(QStringLiteral("in/m")), remote(QStringLiteral("in/sub"))));
    EXPECT_TRUE(QFileInfo(remote(QStringLiteral("in/sub/d.txt"))).exists());
    EXPECT_TRUE(c->RenameDir(remote(QStringLiteral("in/m")), remote(QStringLiteral("in/mm"))));
    EXPECT_TRUE(QFileInfo(remote(QStringLiteral("in/mm/n/o"))).isDir());

    // DeleteDir of a non-empty folder needs ForceDelete.
    log.clear();
    // A folder that still holds d.txt is not deleted without the force flag.
    EXPECT_FALSE(c->DeleteDir(remote(QStringLiteral("in/sub"))));
    EXPECT_TRUE(log.has(
        TMF::lvError, QStringLiteral("Failed to delete directory %1").arg(remote(QStringLiteral("in/sub")))));
    // With force, the whole tree goes, including nested folders like in/mm/n/o.
    EXPECT_TRUE(c->DeleteDir(remote(QStringLiteral("in/mm")), true));
    EXPECT_TRUE(c->DeleteDir(remote(QStringLiteral("in/sub")), true));
    EXPECT_TRUE(log.has(TMF::lvInfo,
                        QStringLiteral("Remote directory %1 deleted").arg(remote(QStringLiteral("in/sub")))));
    EXPECT_EQ(filesUnder(in), QStringList{QStringLiteral("y.txt")});
    EXPECT_EQ(QDir(in).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});

    // NUL in a remote path is refused before it reaches the server.
    log.clear();
    // The NUL stops the call before any rename. Exactly two error lines appear, one of them "Error
    // 10", and no file moves.
    EXPECT_FALSE(c->Rename(remote(QStringLiteral("in/y.txt")),
                           remote(QStringLiteral("in/z")) + QChar(0) + QStringLiteral("evil")));
    EXPECT_EQ(log.count(TMF::lvError), 2);
    EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Error 10")));
    EXPECT_TRUE(QFileInfo::exists(remote(QStringLiteral("in/y.txt"))));
    EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("in/z"))));
}

// ---- listing and profiles

TEST_F(SshdTest, ListDirOrderFieldsAndLines) {
    auto c = open();
    ASSERT_TRUE(c);
    writeText(remote(QStringLiteral("l/b.txt")), "bb");
    writeText(remote(QStringLiteral("l/A.txt")), "a");
    writeText(remote(QStringLiteral("l/_x")), "xxx");
    QDir().mkpath(remote(QStringLiteral("l/Zeta")));
    QDir().mkpath(remote(QStringLiteral("l/alpha")));
    // Owner read/write plus other read. The fields checked below must show exactly these bits.
    QFile::setPermissions(remote(QStringLiteral("l/b.txt")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QString folder = remote(QStringLiteral("l"));
    TDirList list;
    // The stale entry must not survive. The count is checked as 5, so ListDir replaces the list's
    // contents.
    list.Add().Name = QStringLiteral("stale");
    // Both forms must give the same Path, without a trailing slash.
    for (const QString& arg : {folder, folder + u'/'}) {
        log.clear();
        ASSERT_TRUE(c->ListDir(arg, &list)) << log.dump().toStdString();
        EXPECT_EQ(log.texts(), (QStringList{QStringLiteral("Listing remote directory %1...").arg(arg),
                                            QStringLiteral("Directory list acquired [5 items]")}));
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names << list.Items(i).Name;
        // Folders come before files. Letter case is ignored (alpha before Zeta, A.txt before
        // b.txt), and _x sorts after the lettered names.
        EXPECT_EQ(names,
                  (QStringList{QStringLiteral("alpha"), QStringLiteral("Zeta"), QStringLiteral("A.txt"),
                               QStringLiteral("b.txt"), QStringLiteral("_x")}));
        // Index 3 is b.txt in the order above.
        const TDirListItem& b = list.Items(3);
        EXPECT_EQ(b.Path, folder);
        EXPECT_EQ(b.FullName(), folder + QStringLiteral("/b.txt"));
        EXPECT_EQ(b.Size, 2);
        EXPECT_FALSE(b.IsDir);
        EXPECT_TRUE(b.UserRead && b.UserWrite && !b.UserExe && !b.GroupRead && b.OtherRead && !b.OtherWrite);
        EXPECT_EQ(b.Owner, peer.user());
        // The files were just written, so Time must be within 1.0/24 of NowDateTime.
        EXPECT_NEAR(b.Time, NowDateTime(), 1.0 / 24);
        EXPECT_TRUE(list.Items(1).IsDir);
        // A folder reports Size 0.
        EXPECT_EQ(list.Items(1).Size, 0);
    }
    log.clear();
    // The error names the folder without its trailing slash.
    EXPECT_FALSE(c->ListDir(remote(QStringLiteral("none/")), &list));
    EXPECT_EQ(log.lines.back().text,
              QStringLiteral("Failed to list directory %1").arg(remote(QStringLiteral("none"))));
    log.clear();
    // A null list is refused with a parameter message and nothing else is logged.
    EXPECT_FALSE(c->ListDir(folder, nullptr));
    EXPECT_EQ(log.texts(),
              QStringList{QStringLiteral("Method \"ListDir\": cannot leave mandatory parameters empty")});
    // The root: listed, with an empty Path.
    ASSERT_TRUE(c->ListDir(QStringLiteral("/"), &list));
    ASSERT_GT(list.Count(), 0);
    EXPECT_EQ(list.Items(0).Path, QString());
    EXPECT_TRUE(list.Items(0).FullName().startsWith(u'/'));
}

TEST_F(SshdTest, LoadProfileAppliesEveryField) {
    pinKey(data, peer.hostKeyLine(), peer.port());
    QDir().mkpath(profilesDir());
    TSFTPProfile p;
    p.ServerAddr = QStringLiteral("127.0.0.1");
    p.ServerPort = peer.port();
    p.Username = peer.user();
    // The profile stores the password enciphered, and the client gives back plain "pa55".
    p.Password = Encrypt3(QStringLiteral("pa55"));
    // Spaces around the key path are trimmed on load: bit 2 is set and Open succeeds.
    p.PublicKey = QStringLiteral("  ") + peer.clientKey() + QStringLiteral(" ");
    // A negative upload limit comes back as 0.
    p.ULSpeedLimit = -3;
    p.DLSpeedLimit = 500;
    p.Compression = true;
    p.CaseSensitive = true;
    p.SaveToFile(profileFileName(QStringLiteral("prod"), TSFTPProfile::kExtension));
    // A missing key file and a password that is not enciphered are saved to a second profile.
    // Loading it still succeeds, but bit 2 is off and the password is empty.
    p.PublicKey = QStringLiteral("/no/such/key");
    p.Password = QStringLiteral("not enciphered");
    p.SaveToFile(profileFileName(QStringLiteral("nokey"), TSFTPProfile::kExtension));

    TSFTPClient c;
    ASSERT_TRUE(c.LoadProfile(QStringLiteral("prod")));
    EXPECT_EQ(log.texts(),
              (QStringList{QStringLiteral("Loading profile: prod"), QStringLiteral("Profile prod loaded")}));
    EXPECT_EQ(c.ServerPort(), peer.port());
    EXPECT_EQ(c.Username(), peer.user());
    EXPECT_EQ(c.Password(), QStringLiteral("pa55"));
    EXPECT_EQ(c.ULSpeedLimit(), 0);
    EXPECT_EQ(c.DLSpeedLimit(), 500);
    EXPECT_TRUE(c.Compression());
    EXPECT_TRUE(c.CaseSensitive());
    EXPECT_TRUE(c.authTypes() & 2);
    EXPECT_TRUE(c.Open()) << log.dump().toStdString();

    TSFTPClient d;
    EXPECT_TRUE(d.LoadProfile(QStringLiteral("nokey")));
    EXPECT_FALSE(d.authTypes() & 2);
    EXPECT_EQ(d.Password(), QString());
    log.clear();
    // A missing profile returns false and logs a warning.
    EXPECT_FALSE(d.LoadProfile(QStringLiteral("absent")));
    EXPECT_EQ(log.texts(), (QStringList{QStringLiteral("Loading profile: absent"),
                                        QStringLiteral("Warning: profile not found")}));
    EXPECT_EQ(log.lines.back().level, TMF::lvWarning);
    // Malformed profile XML makes LoadProfile throw rather than return false.
    writeText(profileFileName(QStringLiteral("broken"), TSFTPProfile::kExtension),
              "<SFTPProfile><ServerPort>x");
    EXPECT_ANY_THROW(d.LoadProfile(QStringLiteral("broken")));
}
