// Servers that send less than they said they would: a file shorter than its
// listed length (SFTP; FTP with the listing's length or with SIZE), or than
// the length they give when the listing gives none (SFTP's stat of the open
// file, FTP's SIZE), an answer shorter than its Content-Length (WebDAV, S3).
// The transfer or the listing fails, and the good local copy stays as it was.
// An upload onto a file listed without a length resumes or appends only
// where the server says the file ends.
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
    // Listings without sizes, and no length in the opening reply: the open
    // file's attributes (SFTP) and SIZE (FTP) tell the length.
    mbtest::ScriptedSftpPeer sftpUnsized;
    ASSERT_TRUE(sftpUnsized.start({QStringLiteral("--password"), QStringLiteral("secret"),
                                   QStringLiteral("--short-by"), QStringLiteral("500"),
                                   QStringLiteral("--unsized-listing")}));
    ASSERT_TRUE(put(sftpUnsized.root() + QStringLiteral("/in/f.bin"), whole));
    mbtest::PyFtpPeer ftpUnsized;
    ASSERT_TRUE(ftpUnsized.start({QStringLiteral("--short-by"), QStringLiteral("500"),
                                  QStringLiteral("--unannounced"), QStringLiteral("--no-size-fact")}));
    ASSERT_TRUE(put(ftpUnsized.root() + QStringLiteral("/in/f.bin"), whole));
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
        {{Client::Sftp, sftpUnsized.port()},
         "feaOverwrite",
         good,
         QStringLiteral("/in/f.bin: the server sent 180 of 680 bytes"),
         good},
        {{Client::Ftp, ftpUnsized.port()},
         "feaOverwrite",
         good,
         QStringLiteral("/in/f.bin: the server sent 180 of 680 bytes"),
         good},
        {{Client::Sftp, sftpUnsized.port()},
         "feaAppendToEnd",
         good,
         QStringLiteral("/in/f.bin: the server sent 180 of 680 bytes"),
         good},
        {{Client::Ftp, ftpUnsized.port()},
         "feaAppendToEnd",
         good,
         QStringLiteral("/in/f.bin: the server sent 180 of 680 bytes"),
         good},
        // Without a length the rest cannot be told: the whole file comes again.
        {{Client::Ftp, ftpUnsized.port()},
         "feaResume",
         whole.left(100),
         QStringLiteral("/in/f.bin: the server sent 180 of 680 bytes"),
         whole.left(100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.target.client)) + " " + c.mode);
        mbtest::TempDir local;
        const QString copy = local.filePath(QStringLiteral("f.bin"));
        ASSERT_TRUE(put(copy, c.before));
        ScriptRunner ex;
        if (c.target.client == Client::Sftp)
            for (const mbtest::ScriptedSftpPeer* p : {&sftp, &sftpUnsized})
                sftpe2e::pinKey(ex.keysFolder(), sftpe2e::hostKey(p->hostKeyFile()), QStringLiteral("127.0.0.1"),
                                p->port());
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

// The remote file holds 100 bytes, taken for the first 100 of the local one;
// its listing gives no length. The file's own entry (SFTP's stat, FTP's SIZE)
// tells it; without any length the whole file is sent again, and nothing is
// appended.
TEST(ShortAnswers, AnUploadOntoAFileListedWithoutALengthAsksForIt) {
    const QByteArray whole = mbtest::pattern(680, 13);
    const QByteArray there = mbtest::pattern(100, 14);
    mbtest::ScriptedSftpPeer sftp;
    ASSERT_TRUE(sftp.start({QStringLiteral("--password"), QStringLiteral("secret"),
                            QStringLiteral("--unsized-listing")}));
    mbtest::PyFtpPeer ftp, ftpNoSize;
    ASSERT_TRUE(ftp.start({QStringLiteral("--no-size-fact")}));
    ASSERT_TRUE(ftpNoSize.start({QStringLiteral("--no-size-fact"), QStringLiteral("--no-size")}));
    mbtest::TempDir local;
    const QString source = local.filePath(QStringLiteral("f.bin"));
    ASSERT_TRUE(put(source, whole));
    const struct {
        Target target;
        QString root;
        const char* mode;
        QStringList lines; // after the first line
        QByteArray after;  // the remote file
    } cases[] = {
        {{Client::Sftp, sftp.port()},
         sftp.root(),
         "feaResume",
         {exact(source + " -> /in/f.bin")},
         there + whole.mid(100)},
        {{Client::Ftp, ftp.port()}, ftp.root(), "feaResume", {exact(source + " -> /in/f.bin")}, there + whole.mid(100)},
        {{Client::Ftp, ftp.port()}, ftp.root(), "feaAppendToEnd", {exact(source + " -> /in/f.bin")}, there + whole},
        {{Client::Ftp, ftpNoSize.port()}, ftpNoSize.root(), "feaResume", {exact(source + " -> /in/f.bin")}, whole},
        {{Client::Ftp, ftpNoSize.port()},
         ftpNoSize.root(),
         "feaAppendToEnd",
         {exact("/in/f.bin: the server gives no length to append to"), exact("Error 6")},
         there},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.target.client)) + " " + c.mode + " " + std::to_string(c.target.port));
        const QString remote = c.root + QStringLiteral("/in/f.bin");
        ASSERT_TRUE(put(remote, there));
        ScriptRunner ex;
        if (c.target.client == Client::Sftp)
            sftpe2e::pinKey(ex.keysFolder(), sftpe2e::hostKey(sftp.hostKeyFile()), QStringLiteral("127.0.0.1"),
                            sftp.port());
        const RunResult r = run(ex, c.target,
                                job(c.target, whileOpen("    c.Upload(" + pas(source) + ", '/in', False, " +
                                                        c.mode + ");\n")));
        ASSERT_TRUE(r.ended);
        const QStringList lines = r.lines();
        const qsizetype first = lines.indexOf("Uploading " + source + " to /in");
        ASSERT_GE(first, 0) << r.out.toStdString();
        EXPECT_TRUE(linesMatch(lines.mid(first + 1, c.lines.size()), c.lines)) << r.out.toStdString();
        EXPECT_EQ(mbtest::readFile(remote), c.after);
    }
}

TEST(ShortAnswers, AnAnswerCutShortOfItsLengthFailsTheListing) {
    // The answer names its length; or gives none and ends with the
    // connection; or comes in chunks whose last never comes.
    mbtest::CutHttpPeer dav, davUnsized, davChunked;
    ASSERT_TRUE(dav.start({QStringLiteral("--cut-answers")}));
    ASSERT_TRUE(davUnsized.start({QStringLiteral("--cut-answers"), QStringLiteral("--unsized")}));
    ASSERT_TRUE(davChunked.start({QStringLiteral("--cut-answers"), QStringLiteral("--chunked")}));
    mbtest::S3Peer s3;
    ASSERT_TRUE(s3.start(false, {QStringLiteral("--cut-listings")}));
    ASSERT_TRUE(
        s3.fill(QStringLiteral("bkt"), {QStringLiteral("in/a.txt\t3"), QStringLiteral("in/b.txt\t4")}));
    const Target s3Target{Client::S3, s3.port()};
    const QByteArray davList = "    c.ListDir('/in', d);\n    Log('items: ' + IntToStr(d.Count));\n";
    const QStringList davFailed{exact("Listing remote directory /in..."), exact("Failed to list directory /in"),
                                exact("items: 0"), exact("Connection closed")};
    const struct {
        Target target;
        QByteArray body;
        QStringList lines;
    } cases[] = {
        {{Client::WebDAV, dav.port()}, davList, davFailed},
        {{Client::WebDAV, davUnsized.port()}, davList, davFailed},
        {{Client::WebDAV, davChunked.port()}, davList, davFailed},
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
