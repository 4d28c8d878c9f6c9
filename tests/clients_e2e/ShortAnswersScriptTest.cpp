// Servers that send less than they said they would: a file shorter than its
// listed length (SFTP; FTP with the listing's length or with SIZE), an answer
// shorter than its Content-Length (WebDAV, S3). The transfer or the listing
// fails, and the good local copy stays as it was.
#include "ClientScripts.h"
#include "peers/FtpPeers.h"
#include "peers/HttpPeers.h"
#include "peers/SshPeers.h"

using namespace clientse2e;
using sftpe2e::exact;
using sftpe2e::linesMatch;
using sftpe2e::pas;
using sftpe2e::RunResult;
using sftpe2e::ScriptRunner;

namespace {

TEST(ShortAnswers, AFileEndedEarlyFailsAndLeavesTheLocalCopy) {
    const QByteArray whole = mbtest::pattern(680, 6);
    mbtest::ScriptedSftpPeer sftp;
    ASSERT_TRUE(sftp.start({QStringLiteral("--password"), QStringLiteral("secret"),
                            QStringLiteral("--short-by"), QStringLiteral("500")}));
    ASSERT_TRUE(put(sftp.root() + QStringLiteral("/in/f.bin"), whole));
    mbtest::PyFtpPeer ftp;
    // The opening reply names no length: the listing (and SIZE) do.
    ASSERT_TRUE(
        ftp.start({QStringLiteral("--short-by"), QStringLiteral("500"), QStringLiteral("--unannounced")}));
    ASSERT_TRUE(put(ftp.root() + QStringLiteral("/in/f.bin"), whole));
    const QByteArray good = mbtest::pattern(680, 7);
    const struct {
        Target target;
        const char* mode;
        QByteArray before; // the local copy
        QString failure;
        QByteArray after;
    } cases[] = {
        {{Client::Sftp, sftp.port()},
         "feaOverwrite",
         good,
         QStringLiteral("/in/f.bin: the server sent 180 of 680 bytes"),
         good},
        {{Client::Ftp, ftp.port()},
         "feaOverwrite",
         good,
         QStringLiteral("/in/f.bin: the server sent 180 of 680 bytes"),
         good},
        // Resuming after 100 bytes: the rest, 580 bytes, is what the listing
        // promises; what came is where it belongs, for the next resume.
        {{Client::Sftp, sftp.port()},
         "feaResume",
         whole.left(100),
         QStringLiteral("/in/f.bin: the server sent 80 of 580 bytes"),
         whole.left(180)},
        {{Client::Ftp, ftp.port()},
         "feaResume",
         whole.left(100),
         QStringLiteral("/in/f.bin: the server sent 80 of 580 bytes"),
         whole.left(180)},
        // A piece of a file appended would stay in the middle of the copy
        // once the append is done again.
        {{Client::Sftp, sftp.port()},
         "feaAppendToEnd",
         good,
         QStringLiteral("/in/f.bin: the server sent 180 of 680 bytes"),
         good},
        {{Client::Ftp, ftp.port()},
         "feaAppendToEnd",
         good,
         QStringLiteral("/in/f.bin: the server sent 180 of 680 bytes"),
         good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.target.client)) + " " + c.mode);
        mbtest::TempDir local;
        const QString copy = local.filePath(QStringLiteral("f.bin"));
        ASSERT_TRUE(put(copy, c.before));
        ScriptRunner ex;
        if (c.target.client == Client::Sftp)
            sftpe2e::pinKey(ex.keysFolder(), sftpe2e::hostKey(sftp.hostKeyFile()),
                            QStringLiteral("127.0.0.1"), sftp.port());
        const RunResult r =
            run(ex, c.target,
                job(c.target, whileOpen("    c.Download('/in/f.bin', " + pas(local.path()) + ", False, " +
                                        c.mode + ");\n    c.MakeDir('/in/later');\n")));
        ASSERT_TRUE(r.ended);
        const QStringList lines = r.lines();
        const qsizetype first = lines.indexOf("/in/f.bin -> " + copy);
        ASSERT_GE(first, 0) << r.out.toStdString();
        EXPECT_TRUE(
            linesMatch(lines.mid(first + 1, 5),
                       {exact(c.failure), exact("Error 6"), exact("Creating remote directory /in/later..."),
                        exact("Remote directory /in/later created"), exact("Connection closed")}))
            << r.out.toStdString();
        EXPECT_EQ(mbtest::readFile(copy), c.after);
    }
}

TEST(ShortAnswers, AnAnswerCutShortOfItsLengthFailsTheListing) {
    mbtest::CutHttpPeer dav;
    ASSERT_TRUE(dav.start({QStringLiteral("--cut-answers")}));
    mbtest::S3Peer s3;
    ASSERT_TRUE(s3.start(false, {QStringLiteral("--cut-listings")}));
    ASSERT_TRUE(
        s3.fill(QStringLiteral("bkt"), {QStringLiteral("in/a.txt\t3"), QStringLiteral("in/b.txt\t4")}));
    const Target davTarget{Client::WebDAV, dav.port()}, s3Target{Client::S3, s3.port()};
    const struct {
        Target target;
        QByteArray body;
        QStringList lines;
    } cases[] = {
        {davTarget,
         "    c.ListDir('/in', d);\n    Log('items: ' + IntToStr(d.Count));\n",
         {exact("Listing remote directory /in..."), exact("Failed to list directory /in"), exact("items: 0"),
          exact("Connection closed")}},
        {s3Target,
         "    Log('open: ' + BoolToStr(c.OpenBucket('bkt')));\n    c.ListDir('in', d);\n"
         "    Log('items: ' + IntToStr(d.Count));\n",
         {exact("Opening bucket bkt"), exact("Could not open/create bucket bkt"), exact("open: 0"),
          exact("items: 0"), exact("Disconnected from S3 web service")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.target.client));
        ScriptRunner ex;
        const RunResult r = run(ex, c.target, job(c.target, whileOpen(c.body)));
        ASSERT_TRUE(r.ended);
        const QStringList lines = r.lines();
        EXPECT_TRUE(linesMatch(lines.mid(lines.size() - c.lines.size() - 1), c.lines + QStringList{kRunTime}))
            << r.out.toStdString() << s3.gateOutput().toStdString() << s3.s3rverOutput().toStdString();
    }
}

} // namespace
