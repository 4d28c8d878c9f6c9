// Servers that report a failure of one file as if the connection were lost:
// an FTP transfer ended by a final reply that is no success fails that file
// alone, and the session goes on.
#include "ClientScripts.h"
#include "peers/FtpPeers.h"

using namespace clientse2e;
using sftpe2e::exact;
using sftpe2e::linesMatch;
using sftpe2e::pas;
using sftpe2e::RunResult;
using sftpe2e::ScriptRunner;

namespace {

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
