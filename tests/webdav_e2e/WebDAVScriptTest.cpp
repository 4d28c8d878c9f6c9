// Scripts that use TWebDAVClient, run by MallowbrineEx against nginx and
// apache2, over http and https: every upload action with the lines it logs
// and the files it leaves, a resume the server honours (apache2) or refuses
// (nginx), the listing, and the failures a script sees.
#include "peers/FtpPeers.h"
#include "peers/HttpPeers.h"
#include "ScriptRun.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

using mbtest::DavPeer;
using sftpe2e::exact;
using sftpe2e::linesMatch;
using sftpe2e::pas;
using sftpe2e::RunResult;
using sftpe2e::ScriptRunner;

namespace {

struct DavSetup {
    DavPeer::Kind kind;
    bool tls;
};

std::ostream& operator<<(std::ostream& os, const DavSetup& s) {
    return os << (s.kind == DavPeer::Kind::Nginx ? "nginx" : "apache2") << '/' << (s.tls ? "https" : "http");
}

QString md5Pinned(const ScriptRunner& ex, const DavPeer& server) {
    return mbtest::pinCertificate(ex.data() + QStringLiteral("/WebDAVSrvCerts"), server.certFile(),
                                  QStringLiteral("127.0.0.1"));
}

// A script that opens the server at url, runs body and closes.
QByteArray job(const QString& url, const QByteArray& body, const QString& password = QStringLiteral("secret")) {
    return "var c: TWebDAVClient; d: TDirList; i: integer;\nbegin\n  c := TWebDAVClient.Create;\n"
           "  c.ServerURL := " + pas(url) + ";\n  c.Username := 'tester';\n  c.Password := " + pas(password) +
           ";\n  if c.Open then\n  begin\n" + body + "    c.Close;\n  end;\n  c.Free;\nend.\n";
}

QStringList opening(const QString& url, const QString& md5) {
    QStringList l{exact(QStringLiteral("Connecting to %1").arg(url))};
    if (!md5.isEmpty())
        l << exact(QStringLiteral("Server key [%1] received").arg(md5))
          << exact(QStringLiteral("Server certificate was found in trusted cache"));
    l << exact(QStringLiteral("Connection to %1 established").arg(url));
    return l;
}

QStringList whole(const QString& url, const QString& md5, const QStringList& between) {
    return QStringList{QStringLiteral("Loading script: .*job\\d+\\.qlavpas")} + opening(url, md5) + between +
           QStringList{exact(QStringLiteral("Connection closed")), QStringLiteral("Run time: \\d+\\.\\d{3} seconds")};
}

class WebDAV : public ::testing::TestWithParam<DavSetup> {};

TEST_P(WebDAV, EveryUploadActionAndTheListing) {
    const DavSetup s = GetParam();
    DavPeer server;
    ASSERT_TRUE(server.start(s.kind));
    ScriptRunner ex;
    const QString md5 = s.tls ? md5Pinned(ex, server) : QString();
    ASSERT_TRUE(!s.tls || !md5.isEmpty());
    mbtest::TempDir local;
    const QByteArray data = mbtest::pattern(250, 1);
    // A body this large is read from its file block by block while it is
    // sent; a small one goes whole, with the request.
    const QByteArray large = mbtest::pattern(3 * 65536 + 7, 9);
    // Local files (most of 250 bytes); what stands on the server before.
    struct File {
        const char* name;
        const char* action;
        QByteArray local;
        QByteArray before; // null: missing
        QByteArray after;
        const char* suffix;
    } files[] = {
        {"over write.bin", "feaOverwrite", data, mbtest::pattern(300, 2), data, ""},
        {"skip#10.bin", "feaSkip", data, mbtest::pattern(10, 3), mbtest::pattern(10, 3), " (skipped)"},
        {"skip-empty.bin", "feaSkip", data, QByteArray(""), data, ""},
        {"skip-missing.bin", "feaSkip", data, QByteArray(), data, ""},
        {"resume 100%.bin", "feaResume", data, data.left(100), data, " (resumed)"},
        {"resume-equal.bin", "feaResume", data, mbtest::pattern(250, 4), mbtest::pattern(250, 4), " (skipped)"},
        {"resume-larger.bin", "feaResume", data, mbtest::pattern(300, 5), mbtest::pattern(300, 5), " (skipped)"},
        {"diff-same.bin", "feaOverwriteIfDiffSize", data, mbtest::pattern(250, 6), mbtest::pattern(250, 6),
         " (skipped)"},
        {"diff-other.bin", "feaOverwriteIfDiffSize", data, mbtest::pattern(20, 7), data, ""},
        {"append.bin", "feaAppendToEnd", data, mbtest::pattern(20, 8), mbtest::pattern(20, 8), nullptr},
        {"large-over.bin", "feaOverwrite", large, mbtest::pattern(300, 10), large, ""},
        // What is left to send after the part on the server is large too.
        {"large-resume.bin", "feaResume", large, large.left(65536 + 3), large, " (resumed)"},
    };
    QByteArray body;
    QStringList expected;
    const QString base = server.url(s.tls);
    for (const File& f : files) {
        const QString name = QString::fromLatin1(f.name);
        ASSERT_TRUE(mbtest::writeFile(local.filePath(name), f.local));
        if (!f.before.isNull()) {
            ASSERT_TRUE(server.put(QStringLiteral("in dir/") + name, f.before));
        }
        body += "    c.Upload(" + pas(local.filePath(name)) + ", '/in dir', False, " + f.action + ");\n";
        const QString target = base + QStringLiteral("/in%20dir/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
        if (f.suffix == nullptr) {
            expected << exact(local.filePath(name) +
                              QStringLiteral(": WebDAV cannot append to a remote file, the upload is skipped"));
            continue;
        }
        expected << exact(local.filePath(name) + QStringLiteral(" -> ") + target + QLatin1String(f.suffix));
        // nginx refuses a ranged PUT: the whole file goes again.
        if (QLatin1String(f.suffix) == u" (resumed)" && s.kind == DavPeer::Kind::Nginx)
            expected << exact(QStringLiteral("The server did not resume %1: the whole file is sent").arg(target));
    }
    // The default action replaces; a file in a new folder of the script's making needs the folder.
    ASSERT_TRUE(server.put(QStringLiteral("in dir/sub/keep.txt"), "k"));
    body += "    c.Upload(" + pas(local.filePath(QStringLiteral("over write.bin"))) + ", 'in dir/sub');\n";
    expected << exact(local.filePath(QStringLiteral("over write.bin")) + QStringLiteral(" -> ") + base +
                      QStringLiteral("/in%20dir/sub/over%20write.bin"));
    body += "    d := TDirList.Create;\n    c.ListDir('/in dir/', d);\n"
            "    for i := 0 to d.Count - 1 do\n"
            "      Log('item ' + d[i].Name + '|' + IntToStr(d[i].Size) + '|' + BoolToStr(d[i].IsDir) + '|' +\n"
            "          d[i].Path + '|' + BoolToStr(d[i].Time > 45000));\n    d.Free;\n";
    expected << exact(QStringLiteral("Listing remote directory /in dir/..."))
             << exact(QStringLiteral("Directory list acquired [%1 items]").arg(std::size(files) + 1));
    const RunResult r = ex.run(job(base, body));
    ASSERT_TRUE(r.ended);
    QStringList lines = r.lines();
    QStringList items;
    for (const QString& l : lines)
        if (l.startsWith(QStringLiteral("item ")))
            items << l.mid(5);
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("item "); }),
                lines.end());
    EXPECT_TRUE(linesMatch(lines, whole(base, md5, expected)));
    for (const File& f : files)
        EXPECT_EQ(mbtest::readFile(server.root() + QStringLiteral("/in dir/") + QLatin1String(f.name)), f.after)
            << f.name;
    EXPECT_EQ(mbtest::readFile(server.root() + QStringLiteral("/in dir/sub/over write.bin")), data);
    // Every entry but the collection itself, named (apache2 sends no display
    // name), with its size and a time (nginx sends no creation date).
    QStringList want;
    for (const File& f : files)
        want << QStringLiteral("%1|%2|0|%3/in dir|-1").arg(QLatin1String(f.name)).arg(f.after.size()).arg(base);
    want << QStringLiteral("sub|0|-1|%1/in dir|-1").arg(base);
    items.sort();
    want.sort();
    EXPECT_EQ(items, want);
}

TEST_P(WebDAV, FailuresAreLoggedOrRaised) {
    const DavSetup s = GetParam();
    DavPeer server;
    ASSERT_TRUE(server.start(s.kind));
    ScriptRunner ex;
    const QString md5 = s.tls ? md5Pinned(ex, server) : QString();
    mbtest::TempDir local;
    const QString file = local.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(mbtest::writeFile(file, "abc"));
    const QString base = server.url(s.tls);
    const QByteArray body =
        "    c.Upload(" + pas(file) + ", '/no/such/parent');\n"
        "    c.Upload('', '/x');\n"
        "    d := TDirList.Create;\n    c.ListDir('  ', d);\n    c.ListDir('/nothere/', d);\n    d.Free;\n"
        "    try\n      c.Upload(" + pas(local.path()) + ", '/', True);\n    except\n"
        "      Log('caught: ' + ExceptionMessage);\n    end;\n"
        "    c.Upload(" + pas(local.filePath(QStringLiteral("missing.txt"))) + ", '/');\n"
        "    Log('not reached');\n";
    const RunResult r = ex.run(job(base, body));
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(linesMatch(
        r.lines(),
        QStringList{QStringLiteral("Loading script: .*")} + opening(base, md5) +
            QStringList{exact(file + QStringLiteral(" -> ") + base + QStringLiteral("/no/such/parent/a.txt")),
                        // apache2 answers a missing parent as WebDAV says, nginx with its own failure.
                        exact(QStringLiteral("WebDAV Error: %1/no/such/parent/a.txt %2")
                                  .arg(base, s.kind == DavPeer::Kind::Apache
                                                 ? QStringLiteral("409 Conflict")
                                                 : QStringLiteral("500 Internal Server Error"))),
                        exact(QStringLiteral("Method \"Upload\": cannot leave mandatory parameters empty")),
                        exact(QStringLiteral("Method \"ListDir\": cannot leave mandatory parameters empty")),
                        exact(QStringLiteral("Listing remote directory /nothere/...")),
                        exact(QStringLiteral("Failed to list directory /nothere")),
                        exact(QStringLiteral("Error 8")), QStringLiteral("caught: .*not a regular file.*"),
                        exact(QStringLiteral("Error 7")),
                        QStringLiteral("Runtime error: .*missing\\.txt: No such file or directory.*")}));
}

// The share's own collection ("/") lists like any folder below it, whether
// ServerURL ends in "/" or not: nginx answers only for the collection's
// address with its "/".
TEST_P(WebDAV, TheBaseCollectionListsLikeAnyFolder) {
    const DavSetup s = GetParam();
    DavPeer server;
    ASSERT_TRUE(server.start(s.kind));
    ASSERT_TRUE(server.put(QStringLiteral("top.txt"), "t"));
    ASSERT_TRUE(server.put(QStringLiteral("sub/inner.txt"), "i"));
    ScriptRunner ex;
    const QString md5 = s.tls ? md5Pinned(ex, server) : QString();
    const QByteArray list = "    d := TDirList.Create;\n"
                            "    for i := 0 to 2 do\n    begin\n"
                            "      if i = 0 then c.ListDir('/', d) else if i = 1 then c.ListDir('sub', d)\n"
                            "      else c.ListDir('/sub/', d);\n"
                            "      Log('count ' + IntToStr(d.Count));\n"
                            "    end;\n    d.Free;\n";
    for (const QString& base : {server.url(s.tls), server.url(s.tls) + u'/'}) {
        SCOPED_TRACE(base.toStdString());
        const RunResult r = ex.run(job(base, list));
        ASSERT_TRUE(r.ended);
        EXPECT_TRUE(linesMatch(r.lines(), whole(base, md5,
                                                {exact(QStringLiteral("Listing remote directory /...")),
                                                 exact(QStringLiteral("Directory list acquired [2 items]")),
                                                 exact(QStringLiteral("count 2")),
                                                 exact(QStringLiteral("Listing remote directory sub...")),
                                                 exact(QStringLiteral("Directory list acquired [1 items]")),
                                                 exact(QStringLiteral("count 1")),
                                                 exact(QStringLiteral("Listing remote directory /sub/...")),
                                                 exact(QStringLiteral("Directory list acquired [1 items]")),
                                                 exact(QStringLiteral("count 1"))})))
            << r.out.constData();
    }
}

TEST_P(WebDAV, OpenFailsForAWrongPasswordADeadServerAndARefusedCertificate) {
    const DavSetup s = GetParam();
    DavPeer server;
    ASSERT_TRUE(server.start(s.kind));
    ScriptRunner ex;
    const QString base = server.url(s.tls);
    const mbtest::ClosedLoopbackPort closed;
    const QString dead = QStringLiteral("http://127.0.0.1:%1/dav").arg(closed.port());
    struct Case {
        QString url;
        QString password;
        bool pin;
    } cases[] = {{base, QStringLiteral("wrong"), true}, {dead, QStringLiteral("secret"), true},
                 {base, QStringLiteral("secret"), false}};
    for (const Case& c : cases) {
        if (c.pin)
            md5Pinned(ex, server);
        else
            QDir(ex.data() + QStringLiteral("/WebDAVSrvCerts")).removeRecursively();
        if (!c.pin && !s.tls)
            continue;
        const RunResult r = ex.run(job(c.url, "    Log('opened');\n", c.password));
        ASSERT_TRUE(r.ended);
        const QStringList lines = r.lines();
        EXPECT_TRUE(lines.contains(QStringLiteral("Could not connect to %1").arg(c.url))) << r.out.constData();
        EXPECT_FALSE(lines.contains(QStringLiteral("opened")));
        if (!c.pin) {
            EXPECT_TRUE(lines.contains(QStringLiteral("Server Key was refused, connection will not be established")))
                << r.out.constData();
            // The alert that ends the refused handshake adds nothing to the refusal.
            EXPECT_TRUE(lines.filter(QStringLiteral("WebDAV error code")).isEmpty()) << r.out.constData();
        }
    }
}

// The certificate is trusted for one name of the server; a ServerURL changed
// after Open to another name (here the same server, as a hostile one would
// present the certificate it was given) makes a new connection, which is
// judged for the host it goes to: refused without a terminal, so no request
// and no password reaches it.
TEST(WebDAVTrust, AServerURLChangedAfterOpenIsJudgedForItsOwnHost) {
    DavPeer server;
    ASSERT_TRUE(server.start(DavPeer::Kind::Nginx));
    ScriptRunner ex;
    ASSERT_FALSE(mbtest::pinCertificate(ex.data() + QStringLiteral("/WebDAVSrvCerts"), server.certFile(),
                                        QStringLiteral("localhost"))
                     .isEmpty());
    ASSERT_TRUE(server.put(QStringLiteral("sub/a.txt"), "a"));
    const QString trusted = QStringLiteral("https://localhost:%1/dav").arg(server.httpsPort());
    const QString other = QStringLiteral("https://127.0.0.1:%1/dav").arg(server.httpsPort());
    const QByteArray listing = "    d := TDirList.Create;\n    c.ListDir('/sub/', d);\n"
                               "    Log('listed ' + IntToStr(d.Count) + ' at ' + c.ServerURL);\n";
    const RunResult r = ex.run(
        job(trusted, listing + "    c.ServerURL := " + pas(other) + ";\n" + listing + "    d.Free;\n"));
    ASSERT_TRUE(r.ended);
    const QStringList lines = r.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("listed 1 at ") + trusted)) << r.out.constData();
    EXPECT_TRUE(lines.contains(QStringLiteral("listed 0 at ") + other)) << r.out.constData();
    EXPECT_TRUE(r.out.contains("Server certificate of 127.0.0.1 refused: no terminal to ask"))
        << r.out.constData();
    EXPECT_EQ(lines.filter(QStringLiteral("Failed to list directory /sub")).size(), 1) << r.out.constData();
}

// The answer of a listing is read as it arrives and each resource kept as it
// comes: a collection of a million files with every property a server gives
// (far larger an answer than a client could hold whole) lists; one that
// lists more than two million files fails with a line that says why.
TEST(WebDAVListing, AMillionListsAndPastWhatOneMayHoldIsRefused) {
    const struct {
        int entries;
        bool props;
        bool lists;
    } cases[] = {{1000000, true, true}, {2000001, false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.entries);
        mbtest::ServerProcess server;
        QStringList args{mbtest::sourceDir() + QStringLiteral("/tests/peers/dav_listing_peer.py"),
                         QStringLiteral("--entries"), QString::number(k.entries)};
        if (k.props)
            args << QStringLiteral("--props");
        ASSERT_TRUE(server.start(QStringLiteral("/usr/bin/python3"), args));
        const quint16 port = mbtest::announcedPort(server, "ready ");
        ASSERT_NE(port, 0) << server.output().constData();
        ScriptRunner ex;
        const QString url = QStringLiteral("http://127.0.0.1:%1/dav").arg(port);
        const RunResult r = ex.run(job(url, "    d := TDirList.Create;\n    c.ListDir('/', d);\n"
                                            "    Log('listed ' + IntToStr(d.Count));\n    d.Free;\n"));
        ASSERT_TRUE(r.ended);
        const QStringList lines = r.lines();
        if (k.lists) {
            EXPECT_TRUE(lines.contains(QStringLiteral("listed %1").arg(k.entries)))
                << r.out.right(2000).constData();
            EXPECT_TRUE(lines.contains(QStringLiteral("Directory list acquired [%1 items]").arg(k.entries)));
        } else {
            EXPECT_TRUE(lines.contains(QStringLiteral("listed 0"))) << r.out.right(2000).constData();
            EXPECT_TRUE(lines.contains(QStringLiteral("Failed to list directory ")));
            EXPECT_TRUE(
                lines.contains(QStringLiteral("The listing of %1 holds more than 2000000 entries, more than "
                                              "one listing may hold: it is refused")
                                   .arg(url)))
                << r.out.right(2000).constData();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, WebDAV,
                         ::testing::Values(DavSetup{DavPeer::Kind::Nginx, false}, DavSetup{DavPeer::Kind::Nginx, true},
                                           DavSetup{DavPeer::Kind::Apache, false}, DavSetup{DavPeer::Kind::Apache, true}));

} // namespace
