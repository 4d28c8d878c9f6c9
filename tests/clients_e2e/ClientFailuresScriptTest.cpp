// The four clients failing the same way side by side: a refused connection, a
// server that accepts and then says nothing, a wrong password, a server
// that nobody trusts, and a connection dropped or stalled while data moves.
// Each client names the same error number (or none) and its own failure
// line, and no failed download leaves a file.
#include "ClientScripts.h"
#include "peers/FtpPeers.h"
#include "peers/HttpPeers.h"
#include "peers/SshPeers.h"

#include <QDir>

#include <functional>

using namespace clientse2e;
using sftpe2e::exact;
using sftpe2e::linesMatch;
using sftpe2e::pas;
using sftpe2e::RunResult;
using sftpe2e::ScriptRunner;

namespace {

// The lines of a run whose Open fails after the lines of middle.
QStringList failedOpen(const Target& t, const QStringList& middle) {
    // Builds the full expected log of a run whose Open fails: the loading line, the client's
    // connecting lines, then middle, then the failed-connect line, the "not opened" that whileOpen
    // logs in its else branch, and the run-time line. For a refused SFTP target middle is empty,
    // so five patterns result, with the SFTP client's single connecting line in second place.
    return QStringList{kLoading} + connecting(t) + middle +
           QStringList{exact(couldNotConnect(t)), exact("not opened"), kRunTime};
}

// A regular expression rather than an exact line, so any 32 lowercase hex digits in the brackets
// match; every unknown-server row shares it, SFTP and the TLS clients alike.
const QString kKeyReceived = QStringLiteral("Server key \\[[0-9a-f]{32}\\] received");
// In every unknown-server row this is the last line before the failed-connect line.
const QString kRefused = exact(QStringLiteral("Server Key was refused, connection will not be established"));

// Shared by the FTPS, WebDAV https and S3 https rows; the trailing ".*" lets the rest of the
// refusal line vary.
QString certificateRefused() {
    return QStringLiteral("Server certificate of 127\\.0\\.0\\.1 refused: no terminal to ask .*");
}

TEST(ClientFailures, EveryClientReportsEachFailureAlike) {
    // A silent server is given up after two seconds.
    const mbtest::EnvGuard timeout("MALLOWBRINE_NETWORK_TIMEOUT", "2");
    // Holds both the file the upload rows send and the folder the download rows write into.
    mbtest::TempDir local;
    const QString big = local.filePath(QStringLiteral("up/big.bin"));
    // The 4 MiB file (4194304 bytes) is larger than the 1000000-byte drop and stall points set
    // below, so the upload is cut before it ends.
    ASSERT_TRUE(put(big, mbtest::pattern(4 * 1024 * 1024, 3)));
    // down is not created here; if no download ever makes it, entryList on the missing folder is
    // empty and the last check still holds.
    const QString down = local.filePath(QStringLiteral("down"));

    // sftp serves the wrong-password and unknown-server rows; sftpDropping serves only the
    // dropped-download row.
    mbtest::ScriptedSftpPeer sftp, sftpDropping;
    ASSERT_TRUE(sftp.start({QStringLiteral("--password"), QStringLiteral("secret")}));
    ASSERT_TRUE(sftpDropping.start({QStringLiteral("--password"), QStringLiteral("secret"),
                                    QStringLiteral("--drop-after"), QStringLiteral("1000000")}));
    ASSERT_TRUE(put(sftpDropping.root() + QStringLiteral("/big.bin"), mbtest::pattern(4 * 1024 * 1024, 4)));
    // ftpStallingUploads gets no big.bin because its row uploads rather than downloads.
    mbtest::PyFtpPeer ftp, ftps, ftpDropping, ftpStalling, ftpStallingUploads;
    ASSERT_TRUE(ftp.start());
    ASSERT_TRUE(ftps.start({QStringLiteral("--tls"), QStringLiteral("explicit")}));
    ASSERT_TRUE(ftpDropping.start({QStringLiteral("--drop-after"), QStringLiteral("1000000")}));
    ASSERT_TRUE(put(ftpDropping.root() + QStringLiteral("/big.bin"), mbtest::pattern(4 * 1024 * 1024, 5)));
    // Servers that hang once a megabyte has moved: one stalled mid-transfer is given up as a silent one is.
    ASSERT_TRUE(ftpStalling.start({QStringLiteral("--stall-after"), QStringLiteral("1000000")}));
    ASSERT_TRUE(ftpStallingUploads.start({QStringLiteral("--stall-after"), QStringLiteral("1000000")}));
    ASSERT_TRUE(put(ftpStalling.root() + QStringLiteral("/big.bin"), mbtest::pattern(4 * 1024 * 1024, 6)));
    mbtest::DavPeer dav;
    ASSERT_TRUE(dav.start(mbtest::DavPeer::Kind::Nginx));
    mbtest::CutHttpPeer davDropping;
    ASSERT_TRUE(davDropping.start({QStringLiteral("--drop-uploads"), QStringLiteral("1000000")}));
    mbtest::S3Peer s3, s3s, s3Cutting;
    ASSERT_TRUE(s3.start(false));
    ASSERT_TRUE(s3s.start(true));
    // "--cut-listings" is passed so the listing that OpenBucket reads is the thing cut off, the S3
    // counterpart of a dropped transfer.
    ASSERT_TRUE(s3Cutting.start(false, {QStringLiteral("--cut-listings")}));
    // 200 entries put into bucket bkt for OpenBucket's listing to read.
    QStringList keys;
    for (int i = 0; i < 200; ++i)
        keys << QStringLiteral("in/file%1.txt\t10").arg(i);
    ASSERT_TRUE(s3Cutting.fill(QStringLiteral("bkt"), keys));

    // refusing gives a loopback port nothing listens on; silent accepts and never answers. A zero
    // port means neither could be set up, so the test stops.
    mbtest::ClosedLoopbackPort refusing;
    mbtest::LoopbackListener silent;
    ASSERT_NE(refusing.port(), 0);
    ASSERT_NE(silent.port(), 0);

    // The default password "secret" is the right one for every test server; passing "wrong" builds
    // the wrong-password targets.
    const auto at = [](Client c, quint16 port, bool tls = false, const char* password = "secret") {
        Target t;
        t.client = c;
        t.port = port;
        t.tls = tls;
        t.password = QLatin1String(password);
        return t;
    };
    // Every row that uses openOnly expects Open to fail, so "opened" appears in none of their
    // expected lines.
    const QByteArray openOnly = whileOpen("    Log('opened');\n");
    const QByteArray download = whileOpen("    c.Download('/big.bin', " + pas(down) + ");\n");
    // The try/except keeps a raised upload from ending the script, so Close still runs; the WebDAV
    // drop row expects "raised", while the FTP stalled-upload row has none.
    const QByteArray upload = whileOpen("    try\n      c.Upload(" + pas(big) +
                                        ", '/');\n    except\n      Log('raised');\n    end;\n");
    const QByteArray openBucket = whileOpen("    c.OpenBucket('bkt');\n");

    // One scenario for one client: the script body it runs and the patterns its log must match.
    struct Row {
        const char* scenario;
        Target target;
        QByteArray body;
        // The lines of the whole run, or from the first of them on when tail is set.
        QStringList lines;
        bool tail = false;
        // Pins the SFTP server's key (the other clients' servers stay unknown unless asked for).
        bool trusted = true;
    };
    // The servers whose host key can be pinned; the run loop picks the one whose port matches the
    // row's.
    const mbtest::ScriptedSftpPeer* const sftpOf[] = {&sftp, &sftpDropping};
    std::vector<Row> rows;
    // Two rows per client, eight in all; the silent listener is given up after the two-second
    // timeout set above, which the "Error 3" line stands for.
    for (Client c : {Client::Sftp, Client::Ftp, Client::WebDAV, Client::S3}) {
        const Target refused = at(c, refusing.port()), stalled = at(c, silent.port());
        rows.push_back({"refused", refused, openOnly, failedOpen(refused, {})});
        rows.push_back({"stalled", stalled, openOnly, failedOpen(stalled, {exact("Error 3")})});
    }
    // Only SFTP logs its authentication steps between connecting and failing; the other three go
    // straight to the failed-connect line.
    const Target sftpWrong = at(Client::Sftp, sftp.port(), false, "wrong"),
                 ftpWrong = at(Client::Ftp, ftp.port(), false, "wrong"),
                 davWrong = at(Client::WebDAV, dav.httpPort(), false, "wrong"),
                 s3Wrong = at(Client::S3, s3.port(), false, "wrong");
    rows.push_back({"wrong password", sftpWrong, openOnly,
                    failedOpen(sftpWrong, {exact("Server supports PASSWORD auth(s)"),
                                           exact("Attempting PASSWORD auth..."),
                                           exact("Could not authenticate via PASSWORD")})});
    rows.push_back({"wrong password", ftpWrong, openOnly, failedOpen(ftpWrong, {})});
    rows.push_back({"wrong password", davWrong, openOnly, failedOpen(davWrong, {})});
    rows.push_back({"wrong password", s3Wrong, openOnly, failedOpen(s3Wrong, {})});
    // sftpUnknown uses the same server as the wrong-password row; its row clears trusted so no key
    // is pinned and the server stays unknown.
    const Target sftpUnknown = at(Client::Sftp, sftp.port()),
                 ftpsUnknown = at(Client::Ftp, ftps.port(), true),
                 davUnknown = at(Client::WebDAV, dav.httpsPort(), true),
                 s3Unknown = at(Client::S3, s3s.port(), true);
    // tail false compares the whole log; trusted false skips the pinning in the run loop.
    rows.push_back(
        {"unknown server", sftpUnknown, openOnly,
         failedOpen(sftpUnknown,
                    {kKeyReceived,
                     QStringLiteral("Server key of 127\\.0\\.0\\.1:\\d+ refused: no terminal to ask .*"),
                     kRefused}),
         false, false});
    // These TLS servers are never pinned, since pinning is done only for SFTP, so each fails on
    // its certificate.
    for (const Target& t : {ftpsUnknown, davUnknown, s3Unknown})
        rows.push_back(
            {"unknown server", t, openOnly, failedOpen(t, {kKeyReceived, certificateRefused(), kRefused})});
    // Shared by the three download rows, which differ only in the error number of the third line.
    const QString downLine = exact(QStringLiteral("Downloading /big.bin to %1").arg(down));
    const QString fetched = exact(QStringLiteral("/big.bin -> %1/big.bin").arg(down));
    // tail is set because the lines before the download depend on the client's connecting lines;
    // only the last five are compared.
    rows.push_back({"dropped",
                    at(Client::Sftp, sftpDropping.port()),
                    download,
                    {downLine, fetched, exact("Error 1"), exact("Connection closed"), kRunTime},
                    true});
    rows.push_back({"dropped",
                    at(Client::Ftp, ftpDropping.port()),
                    download,
                    {downLine, fetched, exact("Error 1"), exact("Connection closed"), kRunTime},
                    true});
    // A server that stalls mid-transfer names the same error 3 as the silent server that never
    // answers.
    rows.push_back({"stalled while data moves",
                    at(Client::Ftp, ftpStalling.port()),
                    download,
                    {downLine, fetched, exact("Error 3"), exact("Connection closed"), kRunTime},
                    true});
    // Here the upload is cut while sending; unlike the WebDAV drop, no "raised" line is expected.
    rows.push_back({"stalled while data moves",
                    at(Client::Ftp, ftpStallingUploads.port()),
                    upload,
                    {exact(big + QStringLiteral(" -> /big.bin")), exact("Error 3"), exact("Connection closed"),
                     kRunTime},
                    true});
    // WebDAV's transfer line names the full server URL, so the target is kept to build it.
    const Target davDrop = at(Client::WebDAV, davDropping.port());
    rows.push_back({"dropped",
                    davDrop,
                    upload,
                    {exact(big + QStringLiteral(" -> ") + address(davDrop) + QStringLiteral("/big.bin")),
                     exact("Error 1"), exact("raised"), exact("Connection closed"), kRunTime},
                    true});
    // S3 moves no file: the listing that OpenBucket reads is cut off instead,
    // and an operation that is no transfer names only time-outs.
    rows.push_back({"dropped",
                    at(Client::S3, s3Cutting.port()),
                    openBucket,
                    {exact("Opening bucket bkt"), exact("Could not open/create bucket bkt"),
                     exact("Disconnected from S3 web service"), kRunTime},
                    true});

    // Each row is checked separately; the trace names the client and the scenario of any failing
    // expectation.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(nameOf(row.target.client)) + ", " + row.scenario);
        // A fresh runner per row, so a key pinned for one row does not carry over to the next.
        ScriptRunner ex;
        // Pins the host key of whichever SFTP server listens on the row's port, unless the row
        // must meet an unknown server.
        if (row.target.client == Client::Sftp && row.trusted)
            for (const mbtest::ScriptedSftpPeer* p : sftpOf)
                if (p->port() == row.target.port)
                    sftpe2e::pinKey(ex.keysFolder(), sftpe2e::hostKey(p->hostKeyFile()),
                                    QStringLiteral("127.0.0.1"), p->port());
        // run sets the S3 endpoint for S3 targets before the script runs.
        const RunResult r = run(ex, row.target, job(row.target, row.body));
        // A run that never ended has no final lines to compare, so the row stops here.
        ASSERT_TRUE(r.ended);
        QStringList lines = r.lines();
        // Keeps the last row.lines.size() lines: a 12-line log checked against 5 patterns gives
        // mid(7); a log shorter than the patterns is kept whole by the clamp at 0.
        if (row.tail)
            lines = lines.mid(std::max<qsizetype>(0, lines.size() - row.lines.size()));
        EXPECT_TRUE(linesMatch(lines, row.lines)) << r.out.toStdString();
    }
    // No download that failed left a file behind, whole or in part.
    EXPECT_TRUE(QDir(down).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
