// TFTPSClient's certificate trust, old servers, hostile input, abort and
// dropped connections, run by MallowbrineEx against pyftpdlib.
#include "FtpScriptSupport.h"
#include "peers/FtpPeers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

using namespace ftpe2e;
using sftpe2e::exact;
using sftpe2e::linesMatch;
using sftpe2e::pas;
using sftpe2e::RunResult;
using sftpe2e::ScriptRunner;
using sftpe2e::statements;

namespace {

// The folder inside the runner's data directory where trusted server certificates are kept as
// files.
QString certsOf(const ScriptRunner& ex) {
    return ex.data() + QStringLiteral("/FTPSSrvCerts");
}

// Lists only regular files, so a test can check how many certificates a run left behind.
QStringList trustFiles(const ScriptRunner& ex) {
    return QDir(certsOf(ex)).entryList(QDir::Files);
}

// Each test gets its own server using explicit TLS, with the Connection set to its port.
// Certificates are pinned per test, if at all.
class FtpsTrust : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp stops the test before its body runs, so no test goes on without
        // a server.
        ASSERT_TRUE(server.start({QStringLiteral("--tls"), QStringLiteral("explicit")}));
        c.port = server.port();
        c.tls = QStringLiteral("explicit");
    }
    mbtest::PyFtpPeer server;
    Connection c;
};

TEST_F(FtpsTrust, UnknownCertificateIsRefusedWithoutATerminalAndNothingIsWritten) {
    ScriptRunner ex;
    const RunResult r = ex.run(job(c, statements({"Log('inside')"})));
    ASSERT_TRUE(r.ended);
    // No "Connection ... established" line is expected. The refusal line names the place where a
    // pinned copy would have to be saved, a file named after the host and the MD5 fingerprint.
    EXPECT_TRUE(linesMatch(r.lines(), {QStringLiteral("Loading script: job\\d+\\.qlavpas"),
                                       exact("Passive mode selected"), exact("SSL/TLS mode enabled"),
                                       exact("Connecting to " + target(c) + "..."),
                                       "Server key \\[[0-9a-f]{32}\\] received",
                                       "Server certificate of 127\\.0\\.0\\.1 refused: no terminal to ask "
                                       "\\(fingerprint MD5 [0-9a-f]{32}, SHA1 "
                                       "[0-9a-f]{40}\\)\\. To trust it, save the certificate as "
                                       ".*/FTPSSrvCerts/127\\.0\\.0\\.1\\.[0-9a-f]{32}\\.pfx "
                                       "\\(PKCS #12 with an empty password\\)",
                                       exact("Server Key was refused, connection will not be established"),
                                       exact("Could not connect to " + target(c)), exact("not opened"),
                                       QStringLiteral("Run time: \\d+\\.\\d{3} seconds")}))
        << r.out.toStdString();
    // An empty trust folder shows that refusing the certificate pinned nothing.
    EXPECT_EQ(trustFiles(ex), QStringList{});
    // The server never logs a login, so the refusal happens before USER and PASS are sent.
    EXPECT_FALSE(server.output().contains("logged in")) << "no credential left before the refusal";
}

TEST_F(FtpsTrust, ACertificatePinnedForAnotherHostIsAskedAbout) {
    ScriptRunner ex;
    ASSERT_FALSE(mbtest::pinCertificate(certsOf(ex), server.certFile(), QStringLiteral("localhost")).isEmpty());
    const RunResult r = ex.run(job(c, statements({"Log('inside')"})));
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(r.out.contains("refused: no terminal to ask")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("not opened"));
}

// Each connection is judged for the host it goes to: after ServerAddr changes,
// the open connection and its data connections still go to (and are judged
// for) the server it was opened for, and the next Open goes to the new name,
// for which the certificate is not trusted.
TEST_F(FtpsTrust, EachConnectionIsJudgedForTheHostItGoesTo) {
    ScriptRunner ex;
    ASSERT_FALSE(
        mbtest::pinCertificate(certsOf(ex), server.certFile(), QStringLiteral("127.0.0.1")).isEmpty());
    ASSERT_TRUE(put(server.root() + "/in/a.txt", "a"));
    // The address is changed while connected. ListDir still reaches the original server ("listed
    // 1"), but the reopen after Close is judged for "localhost" and refused.
    const RunResult r = ex.run(job(c,
                                   statements({"c.ServerAddr := 'localhost'", "d := TDirList.Create",
                                               "c.ListDir('/in', d)", "Log('listed ' + IntToStr(d.Count))",
                                               "d.Free", "c.Close", "if c.Open then Log('opened again')"}),
                                   " d: TDirList;"));
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(r.lines().contains(QStringLiteral("listed 1"))) << r.out.toStdString();
    EXPECT_FALSE(r.lines().contains(QStringLiteral("opened again"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Server certificate of localhost refused: no terminal to ask"))
        << r.out.toStdString();
    EXPECT_TRUE(r.lines().contains(QStringLiteral("Could not connect to ftps://localhost:%1").arg(c.port)))
        << r.out.toStdString();
}

TEST_F(FtpsTrust, TheTerminalAcceptsOnceOrKeeps) {
    const struct {
        QByteArray reply;
        int filesAfter;
        int askedOnSecondRun;
    } cases[] = {{"a", 0, 1}, {"s", 1, 0}, {"r", 0, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.reply.toStdString());
        ScriptRunner ex;
        // Two Opens of one client: an accepted certificate is trusted for the client's life.
        const QByteArray twice = job(c, statements({"c.Close", "if c.Open then Log('again')"}));
        // The extra "r" would answer a second prompt. The check below requires that only one
        // prompt appears, because the reopen reuses the trust already given.
        const RunResult r = ex.runOnTerminal(twice, {k.reply, "r"});
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.terminal.count("Validate Server Certificate"), 1) << r.terminal.toStdString();
        EXPECT_EQ(r.out.contains("again"), k.reply != "r") << r.out.toStdString();
        EXPECT_EQ(trustFiles(ex).size(), k.filesAfter);
        // The second run uses the same runner and therefore the same trust folder. It answers "r",
        // so "inside" appears only when a saved certificate made the prompt unnecessary.
        const RunResult second = ex.runOnTerminal(job(c, statements({"Log('inside')"})), {"r"});
        ASSERT_TRUE(second.ended);
        EXPECT_EQ(second.terminal.count("Validate Server Certificate"), k.askedOnSecondRun);
        EXPECT_EQ(second.out.contains("inside"), k.askedOnSecondRun == 0);
    }
}

TEST(FtpsOldServer, ATls10ServerIsRefused) {
    mbtest::PyFtpPeer server;
    ASSERT_TRUE(server.start({QStringLiteral("--tls"), QStringLiteral("implicit"), QStringLiteral("--tls10")}));
    ScriptRunner ex;
    Connection c;
    c.port = server.port();
    c.tls = QStringLiteral("implicit");
    // Pinning the certificate removes the trust refusal, so the protocol-version failure is the
    // only thing left to stop the connection.
    ASSERT_FALSE(mbtest::pinCertificate(certsOf(ex), server.certFile(), c.address).isEmpty());
    const RunResult r = ex.run(job(c, statements({"Log('inside')"})));
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(
        linesMatch(r.lines().mid(4, 3), {exact("SSL/TLS error code 70: protocol version"),
                                         exact("Could not connect to " + target(c)), exact("not opened")}))
        << r.out.toStdString();
}

TEST(FtpHostile, LineBreaksInPathsAreRefusedBeforeAnyCommand) {
    mbtest::PyFtpPeer server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(put(server.root() + "/in/a.txt", "a"));
    ScriptRunner ex;
    mbtest::TempDir local;
    ASSERT_TRUE(put(local.path() + "/up.txt", "u"));
    Connection c;
    c.port = server.port();
    // Each path embeds CR, LF or both through Pascal character codes, with an FTP command written
    // after the break.
    const RunResult r = ex.run(job(c, statements({
                                          "c.MakeDir('/a'#13#10'MKD /b')",
                                          "c.DeleteFiles('/in'#10'DELE /in/a.txt', '*')",
                                          "c.DeleteDir('/in'#13'x', True)",
                                          "c.Upload(" + pas(local.path() + "/up.txt") + ", '/x'#10'y')",
                                          "c.Rename('/in/a.txt', '/in/b'#13#10'.txt')",
                                      })));
    ASSERT_TRUE(r.ended);
    const QStringList lines = r.lines();
    // Each of the five calls is expected to fail with Error 10. Four of them also log a "Failed"
    // line; no such line is checked for Upload.
    EXPECT_EQ(lines.filter(QStringLiteral("Error 10")).size(), 5) << r.out.toStdString();
    for (const char* failed : {"Failed to create directory", "Failed to delete file(s)", "Failed to delete directory",
                               "Failed to rename file"})
        EXPECT_EQ(lines.filter(QLatin1String(failed)).size(), 1) << failed;
    // The server keeps only the fixture file and its folder, and no MKD ever reaches it.
    EXPECT_EQ(mbtest::filesUnder(server.root()), QStringList{QStringLiteral("in/a.txt")});
    EXPECT_EQ(QDir(server.root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("in")});
    EXPECT_FALSE(server.output().contains("MKD")) << server.output().toStdString();
}

// A listing holds at most two million entries: a server that lists more
// (short lines, cheap to send, each an entry to keep) fails the listing with
// a line that says why, in ListDir and in a transfer alike; a folder of a
// million entries lists whole, with LIST and with MLSD.
TEST(FtpHostile, AListingPastWhatOneMayHoldFailsWithAClearError) {
    const struct {
        int entries;
        bool mlsd;
        bool lists;
    } cases[] = {{1000000, false, true}, {1000000, true, true}, {2000001, false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.entries) + (k.mlsd ? " MLSD" : " LIST"));
        mbtest::PyFtpPeer server;
        QStringList options{QStringLiteral("--many-entries"), QString::number(k.entries)};
        if (!k.mlsd)
            options << QStringLiteral("--no-mlst");
        ASSERT_TRUE(server.start(options));
        ScriptRunner ex;
        mbtest::TempDir local;
        Connection c;
        c.port = server.port();
        QList<QByteArray> body{"d := TDirList.Create", "c.ListDir('/', d)",
                               "Log('listed ' + IntToStr(d.Count))", "d.Free"};
        // A transfer lists the folder too, and fails alike (on a new
        // connection: the refused listing may end the old one).
        if (!k.lists)
            body << "c.Close"
                 << "if c.Open then c.Download('/nothing*', " + pas(local.path()) + ")";
        const RunResult r = ex.run(job(c, statements(body), " d: TDirList;"));
        ASSERT_TRUE(r.ended);
        const QStringList lines = r.lines();
        const QString refused =
            QStringLiteral("The listing of / holds more than 2000000 entries, more than one "
                           "listing may hold: it is refused");
        if (k.lists) {
            EXPECT_TRUE(lines.contains(QStringLiteral("listed %1").arg(k.entries)))
                << r.out.right(2000).toStdString();
            EXPECT_FALSE(lines.contains(refused));
        } else {
            // The refused ListDir leaves the list empty ("listed 0") instead of keeping part of
            // it.
            EXPECT_TRUE(lines.contains(QStringLiteral("listed 0"))) << r.out.right(2000).toStdString();
            EXPECT_EQ(lines.filter(refused).size(), 2) << r.out.right(2000).toStdString();
            EXPECT_TRUE(lines.contains(QStringLiteral("Failed to list directory ")));
            EXPECT_TRUE(lines.contains(QStringLiteral("Error 6"))) << r.out.right(2000).toStdString();
        }
    }
}

TEST(FtpHostile, ListedNamesThatCouldEscapeAreSkipped) {
    mbtest::TempDir conf;
    // Six lines are unsafe or unreadable: a parent escape, an absolute path, a subfolder path, a
    // line without fields, ".", and a line that has no name. Only ok.txt remains.
    const QByteArray listing = "-rw-r--r--   1 u g 1 Jan  1  2020 ../evil.txt\r\n"
                               "-rw-r--r--   1 u g 1 Jan  1  2020 /etc/evil.txt\r\n"
                               "-rw-r--r--   1 u g 1 Jan  1  2020 sub/evil.txt\r\n"
                               "garbage line without fields\r\n"
                               "-rw-r--r--   1 u g 1 Jan  1  2020 .\r\n"
                               "-rw-r--r--   1 u g 1 Jan  1 10:00\r\n"
                               "-rw-r--r--   1 u g 1 Jan  1  2020 ok.txt\r\n";
    ASSERT_TRUE(mbtest::writeFile(conf.filePath(QStringLiteral("listing")), listing));
    mbtest::PyFtpPeer server;
    ASSERT_TRUE(server.start({QStringLiteral("--no-mlst"), QStringLiteral("--listing"),
                              conf.filePath(QStringLiteral("listing"))}));
    ASSERT_TRUE(put(server.root() + "/in/ok.txt", "k"));
    ScriptRunner ex;
    mbtest::TempDir local;
    Connection c;
    c.port = server.port();
    const RunResult r = ex.run(job(c, statements({"c.Download('/in/*', " + pas(local.path() + "/d") + ")",
                                                  "c.DeleteFiles('/in', '*')"})));
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(mbtest::filesUnder(local.path()), QStringList{QStringLiteral("d/ok.txt")}) << r.out.toStdString();
    // One skip line is expected for each of the six lines other than ok.txt.
    EXPECT_EQ(r.lines().filter(QStringLiteral("Skipped unsafe name")).size(), 6) << r.out.toStdString();
    // DeleteFiles still removes the safe entry while skipping the rest.
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/in/ok.txt"));
}

// The server lists a folder inside every folder, for ever.
TEST(FtpHostile, EndlesslyNestedFoldersEndTheWalkAndLeaveTheConnectionUsable) {
    mbtest::PyFtpPeer server;
    ASSERT_TRUE(server.start({QStringLiteral("--endless-dir"), QStringLiteral("d")}));
    ScriptRunner ex;
    mbtest::TempDir local;
    Connection c;
    c.port = server.port();
    const QString t = local.path() + "/t";
    const RunResult r = ex.run(
        job(c, statements({"c.Download('/d/*', " + pas(t) + ", True)", "c.DeleteFiles('/d', '*', True)",
                           "c.DeleteDir('/d', True)", "c.MakeDir('/later')"})));
    ASSERT_TRUE(r.ended);
    // The first folder not entered, 257 levels below /d, as the transfers and the removals name it.
    const QString stops = QStringLiteral(": folders nested more than 256 levels deep; the walk stops here");
    // 258 "d" levels follow "/": /d plus 257 more. Transfer messages end the folder with a slash
    // and removal messages do not, which is why there are two patterns.
    const QString tooDeep = exact(QStringLiteral("/d/") + QStringLiteral("d/").repeated(257) + stops);
    const QString removalTooDeep = exact(QStringLiteral("/d") + QStringLiteral("/d").repeated(257) + stops);
    // The same limit stops Download, DeleteFiles and DeleteDir. MakeDir afterwards still succeeds,
    // so the connection stays usable.
    EXPECT_TRUE(linesMatch(
        r.lines(),
        whole(c, {exact("Downloading /d/* to " + t), tooDeep, exact("Error 6"),
                  exact("Deleting remote file(s) /d/*..."), removalTooDeep, exact("Failed to delete file(s) /d/*"),
                  exact("Deleting remote directory /d..."), removalTooDeep, exact("Failed to delete directory /d"),
                  exact("Creating remote directory /later..."), exact("Remote directory /later created")})))
        << r.out.toStdString();
    // The walk found no file, so no local target folder is created.
    EXPECT_FALSE(QFileInfo::exists(t)) << "no folder is made where no file went";
    EXPECT_TRUE(QFileInfo(server.root() + "/later").isDir());
}

// A reply followed by one line too many: the requests after it end (closing
// the connection read that line from freed memory, or for ever), the
// server's work is done, the run goes on to its end.
TEST(FtpHostile, ALineAfterAReplyLeavesTheRunGoing) {
    // The three extras are a complete reply line, text that is not a reply, and the start of a
    // multi-line reply that never ends.
    for (const char* extra : {"250 one line too many", "junk", "230-more to come"}) {
        SCOPED_TRACE(extra);
        mbtest::PyFtpPeer server;
        ASSERT_TRUE(server.start({QStringLiteral("--extra-line"), QString::fromLatin1(extra)}));
        ScriptRunner ex;
        Connection c;
        c.port = server.port();
        const RunResult r = ex.run(
            job(c, statements({"c.MakeDir('/a')", "c.MakeDir('/b')", "c.MakeDir('/c')", "Log('went on')"})));
        ASSERT_TRUE(r.ended) << r.out.toStdString();
        EXPECT_TRUE(r.lines().contains(QStringLiteral("went on"))) << r.out.toStdString();
        // Only /a is checked, because the extra line may stop the later MakeDir calls; the run
        // itself must still reach "went on".
        EXPECT_TRUE(QFileInfo(server.root() + "/a").isDir());
    }
}

TEST(FtpConnectionLoss, ADroppedConnectionFailsWithError1AndIsNotMadeAgain) {
    mbtest::PyFtpPeer server;
    ASSERT_TRUE(server.start({QStringLiteral("--drop-after"), QStringLiteral("1000000")}));
    ASSERT_TRUE(put(server.root() + "/in/big.bin", mbtest::pattern(4 * 1024 * 1024)));
    ASSERT_TRUE(put(server.root() + "/in/small.txt", "s"));
    ScriptRunner ex;
    mbtest::TempDir local;
    Connection c;
    c.port = server.port();
    const RunResult r = ex.run(job(c, statements({"c.Download('/in/big.bin', " + pas(local.path()) + ")",
                                                  "c.Download('/in/small.txt', " + pas(local.path()) + ")",
                                                  "c.MakeDir('/new')"})));
    ASSERT_TRUE(r.ended);
    // After the drop, the small download and MakeDir fail too; neither gets a new connection.
    EXPECT_TRUE(linesMatch(r.lines(), whole(c, {exact("Downloading /in/big.bin to " + local.path()),
                                                exact("/in/big.bin -> " + local.path() + "/big.bin"),
                                                exact("Error 1"),
                                                exact("Downloading /in/small.txt to " + local.path()),
                                                exact("Error 1"), exact("Creating remote directory /new..."),
                                                exact("Failed to create directory /new")})))
        << r.out.toStdString();
    // A single login shows that the client did not reconnect after the drop.
    EXPECT_EQ(server.logins(), 1);
    // The partly received big.bin is removed as well.
    EXPECT_EQ(mbtest::filesUnder(local.path()), QStringList{}) << "no partial file is left";
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/new"));
}

TEST(FtpConnectionLoss, AFileCutShortByTheServerFailsAndLeavesNoFile) {
    // The server says how long the file is, sends less and calls it done.
    mbtest::PyFtpPeer server;
    ASSERT_TRUE(server.start({QStringLiteral("--short-by"), QStringLiteral("1000")}));
    ASSERT_TRUE(put(server.root() + "/in/big.bin", mbtest::pattern(300 * 1024)));
    ScriptRunner ex;
    mbtest::TempDir local;
    Connection c;
    c.port = server.port();
    const RunResult r = ex.run(
        job(c, statements({"c.Download('/in/big.bin', " + pas(local.path()) + ")", "c.MakeDir('/new')"})));
    ASSERT_TRUE(r.ended);
    // 307200 is 300 × 1024, the size announced; the "--short-by 1000" option makes the server send
    // 1000 fewer bytes, 306200.
    EXPECT_TRUE(r.out.contains("/in/big.bin: the server sent 306200 of 307200 bytes")) << r.out.toStdString();
    EXPECT_EQ(mbtest::filesUnder(local.path()), QStringList{}) << "no partial file is left";
    // A short file fails only that download; MakeDir succeeds on the same single login.
    EXPECT_TRUE(QFileInfo(server.root() + "/new").isDir()) << "the connection stays usable";
    EXPECT_EQ(server.logins(), 1);
}

TEST(FtpAbort, ASignalStopsARunningTransfer) {
    mbtest::PyFtpPeer server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(put(server.root() + "/in/big.bin", mbtest::pattern(8 * 1024 * 1024)));
    ScriptRunner ex;
    mbtest::TempDir local;
    Connection c;
    c.port = server.port();
    // 256 KiB/s: the download takes half a minute unless stopped.
    QByteArray script = job(c, statements({"c.DLSpeedLimit := 256",
                                           "c.Download('/in/big.bin', " + pas(local.path()) + ")",
                                           "Log('after the download')"}));
    QProcess p;
    ex.start(p, script);
    ASSERT_TRUE(p.waitForStarted(60000));
    QByteArray out;
    const QByteArray started = "/in/big.bin -> ";
    // Output is collected until the download's transfer line shows the file is in progress. A read
    // timeout ends the loop, and the ASSERT below reports it.
    while (!out.contains(started) && p.waitForReadyRead(60000))
        out += p.readAllStandardOutput();
    ASSERT_TRUE(out.contains(started)) << out.toStdString();
    // This wait is expected to time out; it lets the throttled transfer run a little longer before
    // the signal.
    p.waitForFinished(500);
    QElapsedTimer clock;
    clock.start();
    // SIGINT is sent straight to the process id; QProcess has no call that sends that signal.
    ASSERT_EQ(::kill(pid_t(p.processId()), SIGINT), 0);
    const bool ended = p.waitForFinished(60000);
    // A process that ignores the signal is killed, so none is left running when the ASSERT fails.
    if (!ended)
        p.kill();
    ASSERT_TRUE(ended);
    // Stopping within ten seconds, against the half minute the throttled download would take,
    // shows the signal cut the transfer short.
    EXPECT_LT(clock.elapsed(), 10000);
    out += p.readAllStandardOutput();
    // The abort gives Error 2, ends the script before the next statement and leaves no partial
    // local file.
    EXPECT_TRUE(out.contains("Error 2\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("Script execution aborted")) << out.toStdString();
    EXPECT_FALSE(out.contains("after the download")) << out.toStdString();
    EXPECT_EQ(mbtest::filesUnder(local.path()), QStringList{});
}

} // namespace
