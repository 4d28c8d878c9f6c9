// The header of an HTTP answer as the WebDAV and S3 clients read it, line by
// line: well-formed lines, old-style folded ones, and malformed ones that
// must not become headers.
#include "runner/clients/http/HttpConnection.h"
#include "runner/trust/CertificateTrust.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace mb;

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Feeds the answer one line per call, each with its "\n" put back and its "\r" left in, as libcurl
// hands header lines over. The last piece gets a "\n" even though the input has none. The same
// HttpResponse carries over between calls, which lets a folded line join the header before it.
HttpResponse read(const QByteArray& answer) {
    HttpResponse r;
    for (const QByteArray& line : answer.split('\n'))
        readHttpHeaderLine(r, line + '\n');
    return r;
}

// Only the first colon splits a line, and blanks and tabs are trimmed from the value. Any
// whitespace, control character or separator in the name, or no name at all, drops the line. A
// line starting with a blank or tab is folded into the last kept header with one space, so " : 5"
// extends X-A. Such a line is dropped right after the status line, after a dropped line, and after
// the blank line that ends the header.
TEST(HttpHeaderLines, MalformedLinesCarryNoHeader) {
    const struct {
        const char* what;
        QByteArray lines; // after the status line
        Headers headers;
    } cases[] = {
        {"plain", "Content-Length: 5\r\nETag:\"x\"\r", {{"Content-Length", "5"}, {"ETag", "\"x\""}}},
        {"blanks around the value", "X-A:   a b \t\r", {{"X-A", "a b"}}},
        {"empty value", "X-A:\r", {{"X-A", ""}}},
        {"colon in the value", "Location: http://h:8/x\r", {{"Location", "http://h:8/x"}}},
        {"no colon", "Content-Length 5\r", {}},
        {"no name", ": 5\r", {}},
        {"blank before the colon", "Content-Length : 5\r", {}},
        {"tab before the colon", "Content-Length\t: 5\r", {}},
        {"blank inside the name", "Content Length: 5\r", {}},
        {"control character in the name", "Content\x01Length: 5\r", {}},
        {"separator in the name", "Content(Length): 5\r", {}},
        {"a folded line continues its header", "X-A: one\r\n two\r\n\tthree\r", {{"X-A", "one two three"}}},
        {"a folded blank line adds nothing", "X-A: one\r\n \r", {{"X-A", "one"}}},
        {"a folded line after an empty value", "X-A:\r\n two\r", {{"X-A", "two"}}},
        {"name only blanks", "X-A: one\r\n : 5\r", {{"X-A", "one : 5"}}},
        {"folded right after the status line", " : 5\r\n\tX-B: 1\r\nX-C: 2\r", {{"X-C", "2"}}},
        {"folded after a dropped line", "X-A: one\r\nBad Name: x\r\n y\r", {{"X-A", "one"}}},
        {"folded after the end of the header", "X-A: one\r\n\r\n two\r", {{"X-A", "one"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpResponse r = read("HTTP/1.1 200 OK\r\n" + c.lines);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.headers, c.headers);
        for (const auto& h : r.headers)
            EXPECT_FALSE(h.first.trimmed().isEmpty());
    }
    // A status line starts the answer again.
    const HttpResponse again =
        read("HTTP/1.1 100 Continue\r\nX-A: one\r\n\r\nHTTP/1.1 201 Created\r\n two\r\nX-B: 2\r");
    // The interim 100 answer's headers are discarded, and " two" right after the new status line
    // has nothing to join, so only X-B stays.
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(again.reason, QByteArray("Created"));
    EXPECT_EQ(again.headers, (Headers{{"X-B", "2"}}));
}

// The same through a connection: libcurl hands each line over as the server
// sent it, and the answer holds only the well-formed headers.
TEST(HttpHeaderLines, AnAnswerWithMalformedLines) {
    mbtest::TempDir dir;
    const QByteArray answer =
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-A: one\r\n two\r\n : 5\r\nX-B : 3\r\n"
        "Content Type: x\r\nX-C: 4\r\nConnection: close\r\n\r\nok";
    ASSERT_TRUE(mbtest::writeFile(dir.filePath(QStringLiteral("answer")), answer));
    mbtest::ServerProcess server;
    // The server reads until the blank line that ends the request, then sends the file's bytes
    // unchanged and closes, so libcurl sees the malformed lines exactly as written.
    ASSERT_TRUE(server.start(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"),
                              QStringLiteral("import socket,sys\n"
                                             "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen(1)\n"
                                             "print('ready %d' % s.getsockname()[1], flush=True)\n"
                                             "c,_=s.accept(); data=b''\n"
                                             "while b'\\r\\n\\r\\n' not in data: data+=c.recv(4096)\n"
                                             "c.sendall(open(sys.argv[1],'rb').read()); c.close()\n"),
                              dir.filePath(QStringLiteral("answer"))}));
    const quint16 port = mbtest::announcedPort(server, "ready ");
    // If the port is zero, the failure shows the server's output.
    ASSERT_NE(port, 0) << server.output().constData();
    const mbtest::EnvGuard data("MALLOWBRINE_DATA_DIR", QFile::encodeName(dir.path()));
    CertificateTrust trust(QStringLiteral("WebDAVSrvCerts"), [](int, const QString&) {});
    HttpConnection http(trust);
    HttpRequest get;
    get.url = "http://127.0.0.1:" + QByteArray::number(port) + "/";
    const HttpResponse r = http.perform(get);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, QByteArray("ok"));
    // " two" and " : 5" fold into X-A as "one two : 5". "X-B : 3" and "Content Type: x" are
    // dropped, and X-C and Connection after them still come through.
    EXPECT_EQ(
        r.headers,
        (Headers{{"Content-Length", "2"}, {"X-A", "one two : 5"}, {"X-C", "4"}, {"Connection", "close"}}));
}

} // namespace
