// A WebDAV run that waits on a server that went silent: Ctrl+C ends it as
// aborted (not with a run-time error) at once, and without Ctrl+C the
// network time-out ends the upload with an error the script could catch.
#include "peers/HttpPeers.h"
#include "ScriptRun.h"

using mbtest::DavPeer;
using sftpe2e::exact;
using sftpe2e::linesMatch;
using sftpe2e::pas;
using sftpe2e::ScriptRunner;

namespace {

// The script logs "after the upload" only when Upload returns normally, so its absence shows that
// the upload ended the script.
QByteArray uploadJob(const QString& url, const QString& file) {
    return "var c: TWebDAVClient;\nbegin\n  c := TWebDAVClient.Create;\n  c.ServerURL := " + pas(url) +
           ";\n  c.Username := 'tester';\n  c.Password := 'secret';\n"
           "  if c.Open then\n  begin\n    c.Upload(" + pas(file) + ", '/');\n    Log('after the upload');\n"
           "    c.Close;\n  end\n  else\n    Log('not opened');\n  c.Free;\nend.\n";
}

TEST(WebDAVInterrupt, CtrlCEndsAnUploadToASilentServerAsAborted) {
    DavPeer server;
    ASSERT_TRUE(server.start(DavPeer::Kind::Nginx));
    ScriptRunner ex;
    mbtest::TempDir local;
    const QString file = local.filePath(QStringLiteral("big.bin"));
    // 128 MiB of pattern bytes with seed 1; the second test uses seed 2 and so gets other bytes.
    ASSERT_TRUE(mbtest::writeFile(file, mbtest::pattern(128 * 1024 * 1024, 1)));
    const QString url = server.url(false);
    const ScriptRunner::StalledRun o = ex.runAndStall(uploadJob(url, file), " -> ", {server.pid()}, true);
    EXPECT_LT(o.tookMs, 15000) << "well before the 60-second time-out";
    // Should the "established" line be missing, indexOf gives -1 and the slice starts at 0, so the
    // whole output is matched and printed on mismatch.
    EXPECT_TRUE(
        linesMatch(o.lines.mid(o.lines.indexOf(QStringLiteral("Connection to %1 established").arg(url)) + 1),
                   {exact(file + QStringLiteral(" -> ") + url + QStringLiteral("/big.bin")), exact("Error 2"),
                    QStringLiteral("Run time: \\d+\\.\\d{3} seconds"),
                    exact(QStringLiteral("Script execution aborted"))}))
        << o.lines.join(u'\n').toStdString();
}

TEST(WebDAVInterrupt, ASilentServerTimesTheUploadOut) {
    DavPeer server;
    ASSERT_TRUE(server.start(DavPeer::Kind::Nginx));
    // The guard keeps the shorter network time-out for this test only and restores the variable
    // when the test ends.
    mbtest::EnvGuard timeout("MALLOWBRINE_NETWORK_TIMEOUT", "2");
    ScriptRunner ex;
    mbtest::TempDir local;
    const QString file = local.filePath(QStringLiteral("big.bin"));
    ASSERT_TRUE(mbtest::writeFile(file, mbtest::pattern(128 * 1024 * 1024, 2)));
    const QString url = server.url(false);
    const ScriptRunner::StalledRun o = ex.runAndStall(uploadJob(url, file), " -> ", {server.pid()}, false);
    EXPECT_LT(o.tookMs, 30000);
    // At least two lines are needed before indexing from the end: the last must be a run-time
    // error mentioning "in time", the one before it "Error 3".
    ASSERT_GE(o.lines.size(), 2);
    EXPECT_EQ(o.lines[o.lines.size() - 2], QStringLiteral("Error 3"));
    EXPECT_TRUE(o.lines.last().startsWith(QStringLiteral("Runtime error: ")) && o.lines.last().contains("in time"))
        << o.lines.join(u'\n').toStdString();
    EXPECT_FALSE(o.lines.contains(QStringLiteral("after the upload")));
}

} // namespace
