// Scripts that use TFTPSClient, run by MallowbrineEx against pyftpdlib and
// ProFTPD: every operation in plain FTP, explicit and implicit FTPS, passive
// and active; the three listing forms; deletion patterns; DeleteDir.
#include "FtpScriptSupport.h"
#include "peers/FtpPeers.h"

#include <QDir>
#include <QFileInfo>

#include <QRegularExpression>

#include <memory>
#include <sstream>

using namespace ftpe2e;
using sftpe2e::exact;
using sftpe2e::linesMatch;
using sftpe2e::pas;
using sftpe2e::RunResult;
using sftpe2e::ScriptRunner;
using sftpe2e::statements;

namespace {

// One server setup; tls is empty for plain FTP, and passive sets the connection's data mode.
struct ServerSetup {
    const char* server; // "pyftpdlib" or "proftpd"
    const char* tls;    // "", "explicit", "implicit"
    bool passive;
};

// Prints a setup as server/tls/mode, an empty tls as "plain", for the trace in the resume test.
std::ostream& operator<<(std::ostream& os, const ServerSetup& s) {
    return os << s.server << '/' << (*s.tls ? s.tls : "plain") << '/' << (s.passive ? "passive" : "active");
}

// A server of either kind, started for one test.
class AnyServer {
public:
    // ProFTPD takes the mode name, "plain" when tls is empty; pyftpdlib takes "--tls" and the
    // mode, or no options. Each accessor reads py_ when it is set and pro_ otherwise.
    bool start(const ServerSetup& s) {
        if (QLatin1String(s.server) == u"proftpd") {
            pro_ = std::make_unique<mbtest::ProftpdPeer>();
            return pro_->start(*s.tls ? QString::fromLatin1(s.tls) : QStringLiteral("plain"));
        }
        py_ = std::make_unique<mbtest::PyFtpPeer>();
        return py_->start(*s.tls ? QStringList{QStringLiteral("--tls"), QString::fromLatin1(s.tls)} : QStringList{});
    }
    quint16 port() const { return py_ ? py_->port() : pro_->port(); }
    QString root() const { return py_ ? py_->root() : pro_->root(); }
    QString certFile() const { return py_ ? py_->certFile() : pro_->certFile(); }

private:
    std::unique_ptr<mbtest::PyFtpPeer> py_;
    std::unique_ptr<mbtest::ProftpdPeer> pro_;
};

class EveryOperation : public ::testing::TestWithParam<ServerSetup> {};

// Runs one script of every operation on each setup, then checks both the logged lines, in order,
// and the files left on each side.
TEST_P(EveryOperation, LogsItsStepsAndDoesItsWork) {
    const ServerSetup s = GetParam();
    AnyServer server;
    ASSERT_TRUE(server.start(s));
    ScriptRunner ex;
    mbtest::TempDir localDir;
    Connection c;
    c.port = server.port();
    c.tls = QString::fromLatin1(s.tls);
    c.passive = s.passive;
    QString md5;
    if (!c.tls.isEmpty()) {
        md5 = mbtest::pinCertificate(ex.data() + QStringLiteral("/FTPSSrvCerts"), server.certFile(),
                                     QStringLiteral("127.0.0.1"));
        ASSERT_FALSE(md5.isEmpty());
    }
    const QString L = localDir.path();
    // The sizes give the summaries: a, b and d are 3072, 1024 and 2048 bytes, so the three matched
    // by "*.txt" total 6144 bytes, "6.00 KB", and big, 3 MB and 17 bytes, shows as "3.00 MB".
    const QByteArray a = mbtest::pattern(3072, 1), b = mbtest::pattern(1024, 2), d = mbtest::pattern(2048, 3);
    const QByteArray big = mbtest::pattern(3 * 1024 * 1024 + 17, 5);
    ASSERT_TRUE(put(L + "/src/a.txt", a));
    ASSERT_TRUE(put(L + "/src/b.TXT", b));
    ASSERT_TRUE(put(L + "/src/c.log", "c"));
    ASSERT_TRUE(put(L + "/src/sub/d.txt", d));
    ASSERT_TRUE(put(L + "/big/big.bin", big));
    // Files already on the server: the later DeleteFiles with "*.txt|*.log" takes y.log and must
    // leave x.dat.
    ASSERT_TRUE(put(server.root() + "/keep/x.dat", "x"));
    ASSERT_TRUE(put(server.root() + "/keep/y.log", "y"));
    // The steps build on each other: UploadFiles with True goes into sub, and its "*.txt" also
    // takes b.TXT but not c.log; the three files in /all are then downloaded with "*.txt" and
    // True, two with "*.TXT" without descending, and listed as sub, a.txt and b.TXT. Delete
    // "*.TXT" then takes a.txt and b.TXT, the expression takes sub/d.txt, and DeleteDir with True
    // takes /mm with z.txt, which was /m/n/a.txt before both renames.
    const QByteArray body = statements({
        "c.MakeDir('/m/n')",
        "c.Upload(" + pas(L + "/src/a.txt") + ", '/m/n')",
        "c.UploadFiles(" + pas(L + "/src") + ", '*.txt', '/all', True)",
        "c.Upload(" + pas(L + "/big/*") + ", '/big')",
        "c.Download('/all/*.txt', " + pas(L + "/back") + ", True)",
        "c.DownloadFiles('/all', '*.TXT', " + pas(L + "/back2") + ")",
        "c.Download('/big/big.bin', " + pas(L + "/back3") + ")",
        "l := TDirList.Create",
        "c.ListDir('/all/', l)",
        "for i := 0 to l.Count - 1 do\n"
        "      if l[i].IsDir then Log('dir ' + l[i].Name + ' in ' + l[i].Path)\n"
        "      else Log('file ' + l[i].Name + ' ' + IntToStr(l[i].Size) + ' in ' + l[i].Path + ' [' + l[i].Owner + ']')",
        "l.Free",
        "c.Rename('/m/n/a.txt', '/m/n/z.txt')",
        "c.RenameDir('/m', '/mm')",
        "c.Delete('/all/*.TXT')",
        "c.DeleteFiles('/keep', '*.txt|*.log', True)",
        "c.DeleteFiles('/all', 'regex:^d\\.', True)",
        "c.DeleteDir('/mm', True)",
    });
    // The declarations add the list and loop variables the script's listing loop uses.
    const RunResult r = ex.run(job(c, body, " l: TDirList; i: Integer;"));
    ASSERT_TRUE(r.ended);
    const QStringList expected{
        exact("Creating remote directory /m/n..."),
        exact("Remote directory /m/n created"),
        exact("Uploading " + L + "/src/a.txt to /m/n"),
        exact(L + "/src/a.txt -> /m/n/a.txt"),
        summary(1, "uploaded", "3.00", "KB"),
        exact("Uploading " + L + "/src/*.txt to /all"),
        exact(L + "/src/a.txt -> /all/a.txt"),
        exact(L + "/src/b.TXT -> /all/b.TXT"),
        exact(L + "/src/sub/d.txt -> /all/sub/d.txt"),
        summary(3, "uploaded", "6.00", "KB"),
        exact("Uploading " + L + "/big/* to /big"),
        exact(L + "/big/big.bin -> /big/big.bin"),
        summary(1, "uploaded", "3.00", "MB"),
        exact("Downloading /all/*.txt to " + L + "/back"),
        exact("/all/a.txt -> " + L + "/back/a.txt"),
        exact("/all/b.TXT -> " + L + "/back/b.TXT"),
        exact("/all/sub/d.txt -> " + L + "/back/sub/d.txt"),
        summary(3, "downloaded", "6.00", "KB"),
        exact("Downloading /all*.TXT to " + L + "/back2"),
        exact("/all/a.txt -> " + L + "/back2/a.txt"),
        exact("/all/b.TXT -> " + L + "/back2/b.TXT"),
        summary(2, "downloaded", "4.00", "KB"),
        exact("Downloading /big/big.bin to " + L + "/back3"),
        exact("/big/big.bin -> " + L + "/back3/big.bin"),
        summary(1, "downloaded", "3.00", "MB"),
        exact("Listing remote directory /all/..."),
        exact("Directory list acquired [3 items]"),
        exact("dir sub in /all"),
        // FTP listings give no owner.
        exact("file a.txt 3072 in /all []"),
        exact("file b.TXT 1024 in /all []"),
        exact("Renaming remote file /m/n/a.txt..."),
        exact("Remote file /m/n/a.txt renamed to /m/n/z.txt"),
        exact("Renaming remote directory /m..."),
        exact("Remote directory /m renamed to /mm"),
        exact("Deleting remote file(s) /all/*.TXT..."),
        exact("Remote file(s) /all/*.TXT deleted"),
        exact("Deleting remote file(s) /keep/*.txt|*.log..."),
        exact("Remote file(s) /keep/*.txt|*.log deleted"),
        exact("Deleting remote file(s) /all/regex:^d\\...."),
        exact("Remote file(s) /all/regex:^d\\. deleted"),
        exact("Deleting remote directory /mm..."),
        exact("Remote directory /mm deleted"),
    };
    // On a mismatch the runner's whole output and error text are printed.
    EXPECT_TRUE(linesMatch(r.lines(), whole(c, expected, md5))) << r.out.toStdString() << r.err.toStdString();

    EXPECT_EQ(mbtest::readFile(L + "/back/a.txt"), a);
    EXPECT_EQ(mbtest::readFile(L + "/back/b.TXT"), b);
    EXPECT_EQ(mbtest::readFile(L + "/back/sub/d.txt"), d);
    EXPECT_EQ(mbtest::readFile(L + "/back3/big.bin"), big);
    EXPECT_EQ(mbtest::filesUnder(L + "/back2"), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.TXT")}));
    EXPECT_EQ(mbtest::readFile(server.root() + "/big/big.bin"), big);
    // Only these two files remain on the server: y.log went by pattern, everything in /all by
    // Delete and the expression, z.txt with /mm; the empty /all/sub stays.
    EXPECT_EQ(mbtest::filesUnder(server.root()),
              (QStringList{QStringLiteral("big/big.bin"), QStringLiteral("keep/x.dat")}));
    EXPECT_TRUE(QFileInfo(server.root() + "/all/sub").isDir()) << "DeleteFiles leaves the folders";
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/mm"));
}

// Eight setups: both servers plain in passive and active mode, implicit TLS passive on both,
// explicit TLS passive on pyftpdlib and active on ProFTPD.
INSTANTIATE_TEST_SUITE_P(Servers, EveryOperation,
                         ::testing::Values(ServerSetup{"pyftpdlib", "", false}, ServerSetup{"pyftpdlib", "", true},
                                           ServerSetup{"pyftpdlib", "explicit", true},
                                           ServerSetup{"pyftpdlib", "implicit", true}, ServerSetup{"proftpd", "", false},
                                           ServerSetup{"proftpd", "", true}, ServerSetup{"proftpd", "explicit", false},
                                           ServerSetup{"proftpd", "implicit", true}));

// The same tree listed by MLSD, by Unix LIST lines and by DOS LIST lines.
TEST(FtpListings, EveryFormReadsTheSameTree) {
    // Each form pairs server options with the extensions set on the Connection: the default server
    // offers MLST, "--no-mlst" leaves LIST, and "--dos" gives DOS lines.
    const struct {
        QStringList options;
        QString extensions;
    } forms[] = {{{}, QStringLiteral("MLST, MDTM, SIZE, REST")},
                 {{QStringLiteral("--no-mlst")}, QStringLiteral("MDTM, SIZE, REST")},
                 {{QStringLiteral("--no-mlst"), QStringLiteral("--dos")}, QStringLiteral("MDTM, SIZE, REST")}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.options.join(u' ').toStdString());
        mbtest::PyFtpPeer server;
        ASSERT_TRUE(server.start(form.options));
        const QString R = server.root();
        ASSERT_TRUE(put(R + "/t/a b.txt", "blank in the name"));
        ASSERT_TRUE(put(R + "/t/Zed.bin", mbtest::pattern(70000)));
        ASSERT_TRUE(put(R + "/t/dir one/inner.txt", "inner"));
        ScriptRunner ex;
        mbtest::TempDir local;
        Connection c;
        c.port = server.port();
        c.extensions = form.extensions;
        const QByteArray body = statements({
            "l := TDirList.Create",
            "c.ListDir('/t', l)",
            "for i := 0 to l.Count - 1 do\n"
            "      Log(l[i].Name + ' ' + IntToStr(l[i].Size) + ' ' + BoolToStr(l[i].IsDir) + ' ' + "
            "FormatDateTime('yyyy', l[i].Time))",
            "l.Free",
            "c.Download('/t/*', " + pas(local.path()) + ", True, feaOverwrite)",
            "c.DeleteDir('/t', True)",
        });
        const RunResult r = ex.run(job(c, body, " l: TDirList; i: Integer;"));
        ASSERT_TRUE(r.ended);
        // The year may be this one or the last, since a line without a year can be placed back a
        // year, and IsDir is matched in either printed form. The 68.38 KB summary is 70000 + 17 +
        // 5 = 70022 bytes over 1024.
        const QString year = QString::number(QDate::currentDate().year());
        const QString yearNow = QStringLiteral("(%1|%2)").arg(year).arg(year.toInt() - 1);
        EXPECT_TRUE(linesMatch(r.lines(),
                               whole(c, {exact("Listing remote directory /t..."),
                                         exact("Directory list acquired [3 items]"),
                                         "dir one 0 (True|-1) " + yearNow,
                                         "a b\\.txt 17 (False|0) " + yearNow,
                                         "Zed\\.bin 70000 (False|0) " + yearNow,
                                         exact("Downloading /t/* to " + local.path()),
                                         exact("/t/Zed.bin -> " + local.path() + "/Zed.bin"),
                                         exact("/t/a b.txt -> " + local.path() + "/a b.txt"),
                                         exact("/t/dir one/inner.txt -> " + local.path() + "/dir one/inner.txt"),
                                         summary(3, "downloaded", "68.38", "KB"),
                                         exact("Deleting remote directory /t..."),
                                         exact("Remote directory /t deleted")})))
            << r.out.toStdString();
        EXPECT_EQ(mbtest::readFile(local.path() + "/Zed.bin"), mbtest::pattern(70000));
        EXPECT_EQ(mbtest::readFile(local.path() + "/dir one/inner.txt"), "inner");
        // DeleteDir with True removed the whole tree, inner files included.
        EXPECT_FALSE(QFileInfo::exists(R + "/t"));
    }
}

// Which files each pattern deletes; folders always stay.
TEST(FtpPatterns, DeleteTakesTheNamesItsPatternMatches) {
    // One server for all cases; the tree under /in is rebuilt before each, so every call starts
    // from the same eight files.
    mbtest::PyFtpPeer server;
    ASSERT_TRUE(server.start());
    const QStringList tree{"in/a1.txt", "in/ab.txt", "in/abc.txt", "in/b.log", "in/c.dat", "in/A2.TXT",
                           "in/sub/d.txt", "in/sub/e.log"};
    // When DeleteFiles' third argument or Delete's second is True the call reaches into sub,
    // otherwise sub/e.log stays; masks ignore case here, so "a?.txt" takes a1.txt, ab.txt and
    // A2.TXT but not abc.txt, while the expression "^a\d" takes a1.txt only.
    const struct {
        QByteArray call;
        QStringList left;
    } cases[] = {
        {"c.DeleteFiles('/in', '*.txt|*.log', True)", {"in/c.dat"}},
        {"c.DeleteFiles('/in', ' *.log | *.dat ', False)",
         {"in/A2.TXT", "in/a1.txt", "in/ab.txt", "in/abc.txt", "in/sub/d.txt", "in/sub/e.log"}},
        // An empty piece is no mask that takes everything.
        {"c.DeleteFiles('/in', '*.log|', False)",
         {"in/A2.TXT", "in/a1.txt", "in/ab.txt", "in/abc.txt", "in/c.dat", "in/sub/d.txt", "in/sub/e.log"}},
        // Case as the expression says, whatever CaseSensitive says.
        {"c.DeleteFiles('/in', 'ReGeX:^a\\d', True)",
         {"in/A2.TXT", "in/ab.txt", "in/abc.txt", "in/b.log", "in/c.dat", "in/sub/d.txt", "in/sub/e.log"}},
        {"c.Delete('/in/a?.txt')", {"in/abc.txt", "in/b.log", "in/c.dat", "in/sub/d.txt", "in/sub/e.log"}},
        {"c.Delete('/in/*.txt', True)", {"in/b.log", "in/c.dat", "in/sub/e.log"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.call.toStdString());
        QDir(server.root() + "/in").removeRecursively();
        for (const QString& f : tree)
            ASSERT_TRUE(put(server.root() + u'/' + f, "x"));
        ScriptRunner ex;
        Connection c;
        c.port = server.port();
        const RunResult r = ex.run(job(c, statements({k.call})));
        ASSERT_TRUE(r.ended);
        // Each call logs one " deleted" line, however many files it takes.
        EXPECT_EQ(r.lines().filter(QStringLiteral(" deleted")).size(), 1) << r.out.toStdString();
        QStringList left = k.left;
        // The expected list is sorted before it is compared with filesUnder.
        left.sort();
        EXPECT_EQ(mbtest::filesUnder(server.root()), left);
        // Folders stay whatever the pattern takes.
        EXPECT_TRUE(QFileInfo(server.root() + "/in/sub").isDir());
    }
}

// feaResume goes on where the local file ends, and the server's REST answer
// lets the rest come, with and without TLS.
TEST(FtpResume, ADownloadGoesOnWhereTheLocalFileEnds) {
    // The local copy holds the first 102407 bytes of the 307200, so resuming leaves 204793 to
    // fetch, and the result must equal the whole file; only passive setups are used, with and
    // without explicit TLS, on both servers.
    const QByteArray whole = mbtest::pattern(300 * 1024, 8);
    for (const ServerSetup& s :
         {ServerSetup{"pyftpdlib", "", true}, ServerSetup{"pyftpdlib", "explicit", true},
          ServerSetup{"proftpd", "", true}, ServerSetup{"proftpd", "explicit", true}}) {
        std::ostringstream name;
        name << s;
        SCOPED_TRACE(name.str());
        AnyServer server;
        ASSERT_TRUE(server.start(s));
        ASSERT_TRUE(put(server.root() + "/in/big.bin", whole));
        ScriptRunner ex;
        Connection c;
        c.port = server.port();
        c.tls = QString::fromLatin1(s.tls);
        // The certificate is pinned for c.address, the host the script connects to.
        if (!c.tls.isEmpty()) {
            ASSERT_FALSE(mbtest::pinCertificate(ex.data() + QStringLiteral("/FTPSSrvCerts"),
                                                server.certFile(), c.address)
                             .isEmpty());
        }
        mbtest::TempDir local;
        ASSERT_TRUE(put(local.path() + "/big.bin", whole.left(100 * 1024 + 7)));
        const RunResult r = ex.run(
            job(c, statements({"c.Download('/in/big.bin', " + pas(local.path()) + ", False, feaResume)"})));
        ASSERT_TRUE(r.ended);
        // Exactly one summary for one file, so the resumed transfer counts as a single download.
        EXPECT_EQ(r.lines().filter(QRegularExpression(QStringLiteral("^1 file\\(s\\) downloaded: "))).size(),
                  1)
            << r.out.toStdString();
        EXPECT_EQ(mbtest::readFile(local.path() + "/big.bin"), whole);
    }
}

// Five deletions on ProFTPD in one script: forced on a tree and unforced on an empty folder
// succeed, unforced on a folder holding a file fails, and a missing path or a file given as a
// folder is reported as not existing, with no Deleting line. The script goes on past each failure.
TEST(FtpDeleteDir, ForcedOrNotPresentOrMissing) {
    mbtest::ProftpdPeer server;
    ASSERT_TRUE(server.start(QStringLiteral("plain")));
    const QString R = server.root();
    ASSERT_TRUE(put(R + "/a/b/c.txt", "c"));
    ASSERT_TRUE(put(R + "/full/x", "x"));
    ASSERT_TRUE(QDir().mkpath(R + "/empty"));
    ScriptRunner ex;
    Connection c;
    c.port = server.port();
    const RunResult r = ex.run(job(c, statements({"c.DeleteDir('/a', True)", "c.DeleteDir('/empty')",
                                                  "c.DeleteDir('/full')", "c.DeleteDir('/nothere', True)",
                                                  "c.DeleteDir('/full/x')"})));
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(linesMatch(r.lines(), whole(c, {exact("Deleting remote directory /a..."),
                                                exact("Remote directory /a deleted"),
                                                exact("Deleting remote directory /empty..."),
                                                exact("Remote directory /empty deleted"),
                                                exact("Deleting remote directory /full..."),
                                                exact("Failed to delete directory /full"),
                                                exact("Remote path /nothere does not exist"),
                                                exact("Remote path /full/x does not exist")})))
        << r.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(R + "/a"));
    EXPECT_FALSE(QFileInfo::exists(R + "/empty"));
    // The failed unforced delete left /full and its file untouched.
    EXPECT_EQ(mbtest::readFile(R + "/full/x"), "x");
}

} // namespace
