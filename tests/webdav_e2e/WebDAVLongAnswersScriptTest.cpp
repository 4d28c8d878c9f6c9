// Answers of a WebDAV server that carry a body the client never reads (to
// OPTIONS, to a PUT): one of the length of an error page is passed over, one
// far longer is refused as it comes instead of being held in memory, and the
// operation fails with a line that says why.
#include "peers/HttpPeers.h"
#include "ScriptRun.h"

#include <QRegularExpression>

using mbtest::CutHttpPeer;
using sftpe2e::exact;
using sftpe2e::linesMatch;
using sftpe2e::pas;
using sftpe2e::RunResult;
using sftpe2e::ScriptRunner;

namespace {

TEST(WebDAVLongAnswers, AnAnswerFarLongerThanAnErrorPageIsRefused) {
    mbtest::TempDir local;
    const QString file = local.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(mbtest::writeFile(file, "some text"));
    const QString loading = QStringLiteral("Loading script: .*job\\d+\\.qlavpas");
    const QString runTime = QStringLiteral("Run time: \\d+\\.\\d{3} seconds");
    const QString page16k = QStringLiteral("16384"), page16m = QString::number(16 * 1024 * 1024);
    struct Case {
        const char* what;
        QString padded; // METHOD=BYTES
        // Lines after the script's first, from the connection on, with URL for the server's address.
        QStringList lines;
    } cases[] = {
        {"pages of an ordinary length",
         QStringLiteral("OPTIONS=") + page16k,
         {exact("Connecting to URL"), exact("Connection to URL established"), exact("FILE -> URL/a.txt"),
          exact("uploaded"), exact("Connection closed")}},
        {"a long answer to OPTIONS",
         QStringLiteral("OPTIONS=") + page16m,
         {exact("Connecting to URL"),
          exact("The server's answer to URL/ is larger than 1 MB: it is refused"),
          exact("Could not connect to URL")}},
        {"a long answer to PUT",
         QStringLiteral("PUT=") + page16m,
         {exact("Connecting to URL"), exact("Connection to URL established"), exact("FILE -> URL/a.txt"),
          exact("The server's answer to URL/a.txt is larger than 1 MB: it is refused"), exact("Error 6"),
          exact("raised"), exact("Connection closed")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CutHttpPeer server;
        ASSERT_TRUE(server.start({QStringLiteral("--padded"), c.padded}));
        const QString url = server.url();
        ScriptRunner ex;
        const RunResult r = ex.run(
            "var c: TWebDAVClient;\nbegin\n  c := TWebDAVClient.Create;\n  c.ServerURL := " + pas(url) +
            ";\n  c.Username := 'tester';\n  c.Password := 'secret';\n  if c.Open then\n  begin\n"
            "    try\n      c.Upload(" + pas(file) + ", '/');\n      Log('uploaded');\n"
            "    except\n      Log('raised');\n    end;\n    c.Close;\n  end;\n  c.Free;\nend.\n");
        ASSERT_TRUE(r.ended);
        QStringList want{loading};
        for (const QString& line : c.lines)
            want << QString(line).replace(QStringLiteral("URL"), QRegularExpression::escape(url))
                        .replace(QStringLiteral("FILE"), QRegularExpression::escape(file));
        want << runTime;
        EXPECT_TRUE(linesMatch(r.lines(), want)) << r.out.constData();
    }
}

} // namespace
