// Servers that report success for what they did not do, or report a failure
// of one file as if the connection were lost: an upload answered "done"
// before the server had the whole file fails as a cut connection does (and
// the next file still goes); an FTP transfer ended by a final reply that is
// no success fails that file alone, and the session goes on.
#include "ClientScripts.h"
#include "peers/FtpPeers.h"
#include "peers/HttpPeers.h"

#include <QRegularExpression>

using namespace clientse2e;
using sftpe2e::exact;
using sftpe2e::linesMatch;
using sftpe2e::pas;
using sftpe2e::RunResult;
using sftpe2e::ScriptRunner;

namespace {

QString escaped(const QString& text) {
    return QRegularExpression::escape(text);
}

// WebDAV: the server answers 201 Created (and closes) part-way through the
// body, or at once. The upload raises with error 1, as for a dropped
// connection; the next one goes through.
TEST(EarlyAnswers, AWebDAVUploadAnsweredBeforeTheServerHasItAllRaises) {
    mbtest::TempDir local;
    const QString big = local.filePath(QStringLiteral("big.bin"));
    const QString small = local.filePath(QStringLiteral("small.txt"));
    ASSERT_TRUE(put(big, mbtest::pattern(20 * 1024 * 1024, 8)));
    ASSERT_TRUE(put(small, "small"));
    for (const char* readFirst : {"10485760", "0"}) {
        SCOPED_TRACE(readFirst);
        mbtest::CutHttpPeer dav;
        ASSERT_TRUE(dav.start({QStringLiteral("--early-answer"), QString::fromLatin1(readFirst)}));
        const Target t{Client::WebDAV, dav.port()};
        const QString url = address(t);
        ScriptRunner ex;
        const RunResult r = run(ex, t,
                                job(t, whileOpen("    try\n      c.Upload(" + pas(big) +
                                                 ", '/');\n    except\n      Log('raised: ' + ExceptionMessage);\n"
                                                 "    end;\n    c.Upload(" +
                                                 pas(small) + ", '/');\n    Log('after');\n")));
        ASSERT_TRUE(r.ended);
        const QStringList lines = r.lines();
        EXPECT_TRUE(linesMatch(
            lines.mid(lines.size() - 7),
            {exact(big + " -> " + url + "/big.bin"), exact("Error 1"),
             "raised: " + escaped(url + "/big.bin") + ": the server took \\d+ of 20971520 bytes",
             exact(small + " -> " + url + "/small.txt"), exact("after"), exact("Connection closed"), kRunTime}))
            << r.out.toStdString();
    }
}

// FTP: the server stops reading the data connection, closes it and says
// "226" with the end of the file still unread in the system's buffers. The
// length it stored is short: that file fails with error 6 and the next goes.
TEST(EarlyAnswers, AnFtpUploadTheServerStoresInPartFailsThatFile) {
    mbtest::PyFtpPeer ftp;
    ASSERT_TRUE(ftp.start({QStringLiteral("--stop-reading"), QStringLiteral("512000")}));
    mbtest::TempDir local;
    const QString L = local.path();
    ASSERT_TRUE(put(L + QStringLiteral("/a.bin"), mbtest::pattern(600000, 9)));
    ASSERT_TRUE(put(L + QStringLiteral("/b.bin"), mbtest::pattern(100, 10)));
    ASSERT_TRUE(put(ftp.root() + QStringLiteral("/in/keep.txt"), "k"));
    const Target t{Client::Ftp, ftp.port()};
    ScriptRunner ex;
    const RunResult r =
        run(ex, t, job(t, whileOpen("    c.Upload(" + pas(L + "/*.bin") + ", '/in');\n    c.MakeDir('/in/later');\n")));
    ASSERT_TRUE(r.ended);
    const QStringList lines = r.lines();
    const qsizetype first = lines.indexOf("Uploading " + L + "/*.bin to /in");
    ASSERT_GE(first, 0) << r.out.toStdString();
    EXPECT_TRUE(linesMatch(lines.mid(first + 1, 6),
                           {exact(L + "/a.bin -> /in/a.bin"), "/in/a\\.bin: the server took \\d+ of 600000 bytes",
                            exact(L + "/b.bin -> /in/b.bin"), exact("Error 6"),
                            exact("Creating remote directory /in/later..."),
                            exact("Remote directory /in/later created")}))
        << r.out.toStdString();
    EXPECT_EQ(mbtest::readFile(ftp.root() + QStringLiteral("/in/b.bin")), mbtest::pattern(100, 10));
}

// A final reply that is no success, after the data of a STOR, APPE, RETR or
// a listing, ends that one transfer: the control connection is fine, so the
// next file is tried, the transfer fails with error 6, and the session goes
// on. A download ended so leaves no file.
TEST(EarlyAnswers, AnFtpFinalReplyOfFailureEndsOnlyThatFile) {
    mbtest::TempDir local;
    const QString L = local.path();
    ASSERT_TRUE(put(L + QStringLiteral("/up/a.bin"), mbtest::pattern(3000000, 11)));
    ASSERT_TRUE(put(L + QStringLiteral("/up/b.bin"), mbtest::pattern(100, 12)));
    const QString down = L + QStringLiteral("/down");
    const auto uploads = [&](const char* mode) {
        return "    c.Upload(" + pas(L + "/up/*.bin") + ", '/in', False, " + mode + ");\n";
    };
    const QString upLine = "Uploading " + L + "/up/*.bin to /in";
    const QString downLine = "Downloading /in/*.bin to " + down;
    const QStringList upFiles{exact(L + "/up/a.bin -> /in/a.bin"), exact("/in/a.bin: 451 local error"),
                              exact(L + "/up/b.bin -> /in/b.bin"), exact("/in/b.bin: 451 local error")};
    const QStringList downFiles{exact("/in/a.bin -> " + down + "/a.bin"), exact("/in/a.bin: 426 aborted"),
                                exact("/in/b.bin -> " + down + "/b.bin"), exact("/in/b.bin: 426 aborted")};
    const struct {
        const char* final;
        QByteArray body;
        QString first; // the transfer's first line
        QStringList files;
    } cases[] = {
        {"STOR=451 local error", uploads("feaOverwrite"), upLine, upFiles},
        {"APPE=451 local error", uploads("feaAppendToEnd"), upLine, upFiles},
        {"RETR=426 aborted", "    c.Download('/in/*.bin', " + pas(down) + ");\n", downLine, downFiles},
        // The listing the download starts with fails: no file is tried.
        {"MLSD=451 local error", "    c.Download('/in/*.bin', " + pas(down) + ");\n", downLine, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.final);
        mbtest::PyFtpPeer ftp;
        ASSERT_TRUE(ftp.start({QStringLiteral("--final"), QString::fromLatin1(c.final)}));
        ASSERT_TRUE(put(ftp.root() + QStringLiteral("/in/a.bin"), "remote a"));
        ASSERT_TRUE(put(ftp.root() + QStringLiteral("/in/b.bin"), "remote b"));
        const Target t{Client::Ftp, ftp.port()};
        ScriptRunner ex;
        const RunResult r = run(ex, t, job(t, whileOpen(c.body + "    c.MakeDir('/in/later');\n")));
        ASSERT_TRUE(r.ended);
        const QStringList lines = r.lines();
        const qsizetype first = lines.indexOf(c.first);
        ASSERT_GE(first, 0) << r.out.toStdString();
        EXPECT_TRUE(linesMatch(lines.mid(first + 1, c.files.size() + 3),
                               c.files + QStringList{exact("Error 6"), exact("Creating remote directory /in/later..."),
                                                     exact("Remote directory /in/later created")}))
            << r.out.toStdString();
        EXPECT_TRUE(mbtest::filesUnder(down).isEmpty()) << "a download that failed leaves nothing";
    }
}

} // namespace
