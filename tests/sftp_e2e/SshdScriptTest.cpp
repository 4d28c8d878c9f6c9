// Scripts that use TSFTPClient, run by MallowbrineEx against OpenSSH's sshd on loopback.
#include "ScriptRun.h"
#include "peers/SshPeers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

using namespace sftpe2e;

namespace {

QString under(const QString& root, const QString& rel) {
    return rel.isEmpty() ? root : root + u'/' + rel;
}

bool put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    return mbtest::writeFile(path, bytes);
}

// The summary line of a transfer; time and rate vary.
QString summary(int files, const QString& verb, const QString& amount, const QString& unit) {
    return QString::number(files) + QStringLiteral(" file\\(s\\) ") + verb + QStringLiteral(": ") +
           exact(amount) + u' ' + unit + QStringLiteral(" in [0-9.,]+ sec \\([0-9.,]+ ") + unit +
           QStringLiteral("/sec\\)");
}

const QString kLoading = QStringLiteral("Loading script: job\\d+\\.qlavpas");
const QString kRunTime = QStringLiteral("Run time: \\d+\\.\\d{3} seconds");

class SshdScript : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.start()) << peer.port();
        key = hostKey(peer.hostKeyFile());
    }

    QString local(const QString& rel = {}) const { return under(localDir.path(), rel); }
    QString remote(const QString& rel = {}) const { return under(remoteDir.path(), rel); }
    QString target() const { return QStringLiteral("sftp://127.0.0.1:%1").arg(peer.port()); }
    void pinPeer() { pinKey(ex.keysFolder(), key, QStringLiteral("127.0.0.1"), peer.port()); }

    // Statements that create client c for the peer (reached at address) with the client key.
    QList<QByteArray> created(const QByteArray& address = "127.0.0.1") const {
        return {"c := TSFTPClient.Create", "c.ServerAddr := " + pas(QString::fromUtf8(address)),
                "c.ServerPort := " + QByteArray::number(peer.port()), "c.Username := " + pas(peer.user()),
                "c.AddPK(" + pas(peer.clientKey()) + ")"};
    }
    // A script that connects to the peer, runs body while connected and closes.
    QByteArray job(const QByteArray& body, const QByteArray& vars = {},
                   const QByteArray& address = "127.0.0.1", const QList<QByteArray>& settings = {}) const {
        return "var c: TSFTPClient;" + vars + "\nbegin\n" + statements(created(address) + settings) +
               "    if c.Open then\n    begin\n" + body +
               "    c.Close;\n    end\n    else\n      Log('not opened');\n    c.Free;\nend.\n";
    }
    // The lines of an Open that succeeds with a trusted key.
    QStringList opened() const {
        return {exact(QStringLiteral("Connecting to %1...").arg(target())),
                exact(QStringLiteral("Server supports PKI auth(s)")),
                exact(QStringLiteral("Attempting PKI auth...")),
                exact(QStringLiteral("Successfully authenticated")),
                exact(QStringLiteral("Connection to %1 established").arg(target())),
                QStringLiteral("Server: OpenSSH_.+ \\(SFTPv3\\)")};
    }
    // Every line of a run of job(): the start, Open, what the body logs, Close and the end.
    QStringList whole(const QStringList& between) const {
        return QStringList{kLoading} + opened() + between +
               QStringList{exact(QStringLiteral("Connection closed")), kRunTime};
    }

    mbtest::SshdPeer peer;
    HostKey key;
    ScriptRunner ex;
    mbtest::TempDir localDir;
    mbtest::TempDir remoteDir;
};

} // namespace

TEST_F(SshdScript, EveryOperationLogsItsStepsAndDoesItsWork) {
    pinPeer();
    const QByteArray a = mbtest::pattern(3072, 1), b = mbtest::pattern(1024, 2), d = mbtest::pattern(2048, 3);
    ASSERT_TRUE(put(local(QStringLiteral("src/a.txt")), a));
    ASSERT_TRUE(put(local(QStringLiteral("src/b.TXT")), b));
    ASSERT_TRUE(put(local(QStringLiteral("src/c.log")), mbtest::pattern(100, 4)));
    ASSERT_TRUE(put(local(QStringLiteral("src/sub/d.txt")), d));
    const QString R = remote(), L = local();
    const QByteArray body = statements({
        "c.MakeDir(" + pas(R + "/m/n") + ")",
        "c.Upload(" + pas(L + "/src/a.txt") + ", " + pas(R + "/m/n") + ")",
        "c.UploadFiles(" + pas(L + "/src") + ", '*.txt', " + pas(R + "/all") + ", True)",
        "c.Download(" + pas(R + "/all/*.txt") + ", " + pas(L + "/back") + ", True)",
        "c.DownloadFiles(" + pas(R + "/all") + ", '*.TXT', " + pas(L + "/back2") + ")",
        "l := TDirList.Create",
        "c.ListDir(" + pas(R + "/all/") + ", l)",
        "for i := 0 to l.Count - 1 do\n"
        "      if l[i].IsDir then Log('dir ' + l[i].Name + ' in ' + l[i].Path)\n"
        "      else Log('file ' + l[i].Name + ' ' + IntToStr(l[i].Size) + ' in ' + l[i].Path)",
        "l.Free",
        "c.Rename(" + pas(R + "/m/n/a.txt") + ", " + pas(R + "/m/n/z.txt") + ")",
        "c.RenameDir(" + pas(R + "/m") + ", " + pas(R + "/mm") + ")",
        "c.Delete(" + pas(R + "/all/*.TXT") + ")",
        "c.DeleteFiles(" + pas(R + "/all") + ", '*.txt', True)",
        "c.DeleteDir(" + pas(R + "/mm") + ", True)",
    });
    // With compression asked for, which the server offers.
    const RunResult r =
        ex.run(job(body, " l: TDirList; i: Integer;", "127.0.0.1", {"c.Compression := True"}));
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0);
    const QStringList expected{
        exact("Creating remote directory " + R + "/m/n..."),
        exact("Remote directory " + R + "/m/n created"),
        exact("Uploading " + L + "/src/a.txt to " + R + "/m/n"),
        exact(L + "/src/a.txt -> " + R + "/m/n/a.txt"),
        summary(1, "uploaded", "3.00", "KB"),
        exact("Uploading " + L + "/src/*.txt to " + R + "/all"),
        exact(L + "/src/a.txt -> " + R + "/all/a.txt"),
        exact(L + "/src/b.TXT -> " + R + "/all/b.TXT"),
        exact(L + "/src/sub/d.txt -> " + R + "/all/sub/d.txt"),
        summary(3, "uploaded", "6.00", "KB"),
        exact("Downloading " + R + "/all/*.txt to " + L + "/back"),
        exact(R + "/all/a.txt -> " + L + "/back/a.txt"),
        exact(R + "/all/b.TXT -> " + L + "/back/b.TXT"),
        exact(R + "/all/sub/d.txt -> " + L + "/back/sub/d.txt"),
        summary(3, "downloaded", "6.00", "KB"),
        // The folder and the mask are joined as given.
        exact("Downloading " + R + "/all*.TXT to " + L + "/back2"),
        exact(R + "/all/a.txt -> " + L + "/back2/a.txt"),
        exact(R + "/all/b.TXT -> " + L + "/back2/b.TXT"),
        summary(2, "downloaded", "4.00", "KB"),
        exact("Listing remote directory " + R + "/all/..."),
        exact("Directory list acquired [3 items]"),
        exact("dir sub in " + R + "/all"),
        exact("file a.txt 3072 in " + R + "/all"),
        exact("file b.TXT 1024 in " + R + "/all"),
        exact("Renaming remote file " + R + "/m/n/a.txt..."),
        exact("Remote file " + R + "/m/n/a.txt renamed to " + R + "/m/n/z.txt"),
        exact("Renaming remote directory " + R + "/m..."),
        exact("Remote directory " + R + "/m renamed to " + R + "/mm"),
        exact("Deleting remote file(s) " + R + "/all/*.TXT..."),
        exact("Remote file(s) " + R + "/all/*.TXT deleted"),
        exact("Deleting remote file(s) " + R + "/all/*.txt..."),
        exact("Remote file(s) " + R + "/all/*.txt deleted"),
        exact("Deleting remote directory " + R + "/mm..."),
        exact("Remote directory " + R + "/mm deleted"),
    };
    EXPECT_TRUE(linesMatch(r.lines(), whole(expected))) << r.err.toStdString();

    // What the operations left behind.
    EXPECT_EQ(mbtest::filesUnder(local(QStringLiteral("back"))),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.TXT"), QStringLiteral("sub/d.txt")}));
    EXPECT_EQ(mbtest::readFile(local(QStringLiteral("back/a.txt"))), a);
    EXPECT_EQ(mbtest::readFile(local(QStringLiteral("back/b.TXT"))), b);
    EXPECT_EQ(mbtest::readFile(local(QStringLiteral("back/sub/d.txt"))), d);
    EXPECT_EQ(mbtest::filesUnder(local(QStringLiteral("back2"))),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.TXT")}));
    EXPECT_EQ(mbtest::filesUnder(remote()), QStringList{});
    EXPECT_TRUE(QFileInfo(remote(QStringLiteral("all/sub"))).isDir()) << "DeleteFiles leaves the folders";
    EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("mm"))));
    EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("m"))));
}

TEST_F(SshdScript, FailedOperationsLogTheirFailureAndTheScriptGoesOn) {
    pinPeer();
    ASSERT_TRUE(put(remote(QStringLiteral("f/one.txt")), "one"));
    ASSERT_TRUE(put(remote(QStringLiteral("f/two.txt")), "two"));
    ASSERT_TRUE(put(remote(QStringLiteral("d1/x")), "x"));
    ASSERT_TRUE(QDir().mkpath(remote(QStringLiteral("d2"))));
    const QString R = remote(), L = local();
    const struct {
        QByteArray call;
        QStringList lines;
    } cases[] = {
        {"c.Upload('  ', " + pas(R + "/x") + ")",
         {exact("Method \"Upload\": cannot leave mandatory parameters empty")}},
        {"c.UploadFiles(" + pas(L) + ", '', " + pas(R) + ")",
         {exact("Method \"UploadFiles\": cannot leave mandatory parameters empty")}},
        {"c.Download('nofolder', " + pas(L + "/x") + ")", {exact("Bad remote path format")}},
        {"c.Delete('noslash')", {exact("Bad remote path format")}},
        {"c.Rename(" + pas(R + "/f/one.txt") + ", " + pas(R + "/f/two.txt") + ")",
         {exact("Renaming remote file " + R + "/f/one.txt..."),
          exact("Failed to rename file " + R + "/f/one.txt -> " + R + "/f/two.txt")}},
        {"c.RenameDir(" + pas(R + "/d1") + ", " + pas(R + "/d2") + ")",
         {exact("Renaming remote directory " + R + "/d1..."),
          exact("Failed to rename directory " + R + "/d1 -> " + R + "/d2")}},
        {"c.MakeDir(" + pas(R + "/f/one.txt/sub") + ")",
         {exact("Creating remote directory " + R + "/f/one.txt/sub..."),
          exact("Failed to create directory " + R + "/f/one.txt/sub")}},
        {"c.DeleteDir(" + pas(R + "/d1") + ")",
         {exact("Deleting remote directory " + R + "/d1..."),
          exact("Failed to delete directory " + R + "/d1")}},
        {"c.ListDir(" + pas(R + "/missing/") + ", l)",
         {exact("Listing remote directory " + R + "/missing/..."),
          exact("Failed to list directory " + R + "/missing")}},
        {"c.ListDir(" + pas(R) + ", nil)",
         {exact("Method \"ListDir\": cannot leave mandatory parameters empty")}},
        {"c.Download(" + pas(R + "/missing/*") + ", " + pas(L + "/x") + ")",
         {exact("Downloading " + R + "/missing/* to " + L + "/x"), exact("Error 4")}},
        {"c.UploadFiles(" + pas(L + "/missing") + ", '*', " + pas(R + "/x") + ")",
         {exact("Uploading " + L + "/missing/* to " + R + "/x"), exact("Error 7")}},
    };
    QByteArray body = "    l := TDirList.Create;\n";
    QStringList expected;
    for (const auto& k : cases) {
        body += "    " + k.call + ";\n";
        expected += k.lines;
    }
    body += "    Log('still running');\n    l.Free;\n";
    expected += exact(QStringLiteral("still running"));
    const RunResult r = ex.run(job(body, " l: TDirList;"));
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(linesMatch(r.lines(), whole(expected))) << r.err.toStdString();
    EXPECT_EQ(mbtest::readFile(remote(QStringLiteral("f/one.txt"))), "one");
    EXPECT_EQ(mbtest::readFile(remote(QStringLiteral("f/two.txt"))), "two");
    EXPECT_EQ(mbtest::filesUnder(remote()), (QStringList{QStringLiteral("d1/x"), QStringLiteral("f/one.txt"),
                                                         QStringLiteral("f/two.txt")}));
    EXPECT_EQ(mbtest::filesUnder(local()), QStringList{});
}

TEST_F(SshdScript, FileExistsActionsBothWays) {
    pinPeer();
    const QByteArray src = mbtest::pattern(10240, 7);
    const QByteArray four = QByteArray(4096, 'X');
    const struct {
        QByteArray action; // as the script names it
        bool hasTarget;
        QByteArray existing;
        QByteArray expected;
        bool moved;     // a file line is logged
        QString amount; // KB in the summary
    } cases[] = {
        {"feaSkip", false, {}, src, true, "10.00"},
        {"feaOverwriteIfDiffSize", true, mbtest::pattern(10240, 8), mbtest::pattern(10240, 8), false, "0.00"},
        {"feaOverwriteIfDiffSize", true, "abc", src, true, "10.00"},
        {"feaOverwrite", true, mbtest::pattern(20000, 9), src, true, "10.00"},
        {"feaSkip", true, "abc", "abc", false, "0.00"},
        {"feaAppendToEnd", true, "abc", "abc" + src, true, "10.00"},
        {"feaResume", true, four, four + src.mid(4096), true, "6.00"},
        {"feaResume", true, mbtest::pattern(10240, 8), mbtest::pattern(10240, 8), false, "0.00"},
        {"feaResume", true, src + "XY", src, true, "10.00"},
        // The default of the declaration is feaOverwriteIfDiffSize.
        {"", true, "abc", src, true, "10.00"},
        {"", true, mbtest::pattern(10240, 8), mbtest::pattern(10240, 8), false, "0.00"},
        // An unknown action skips.
        {"7", true, "abc", "abc", false, "0.00"},
    };
    QByteArray body;
    QStringList expected;
    const QString R = remote(), L = local();
    int n = 0;
    for (const auto& k : cases) {
        const QString id = QStringLiteral("/c%1").arg(n++);
        ASSERT_TRUE(put(L + id + "/src/f.dat", src));
        ASSERT_TRUE(put(R + id + "/src/f.dat", src));
        ASSERT_TRUE(QDir().mkpath(L + id + "/dst") && QDir().mkpath(R + id + "/dst"));
        if (k.hasTarget) {
            ASSERT_TRUE(put(R + id + "/dst/f.dat", k.existing));
            ASSERT_TRUE(put(L + id + "/dst/f.dat", k.existing));
        }
        const QByteArray tail = k.action.isEmpty() ? QByteArray(")") : ", False, " + k.action + ")";
        body += "    c.Upload(" + pas(L + id + "/src/f.dat") + ", " + pas(R + id + "/dst") + tail + ";\n";
        body += "    c.Download(" + pas(R + id + "/src/f.dat") + ", " + pas(L + id + "/dst") + tail + ";\n";
        expected += exact("Uploading " + L + id + "/src/f.dat to " + R + id + "/dst");
        if (k.moved)
            expected += exact(L + id + "/src/f.dat -> " + R + id + "/dst/f.dat");
        expected += summary(k.moved ? 1 : 0, "uploaded", k.amount, "KB");
        expected += exact("Downloading " + R + id + "/src/f.dat to " + L + id + "/dst");
        if (k.moved)
            expected += exact(R + id + "/src/f.dat -> " + L + id + "/dst/f.dat");
        expected += summary(k.moved ? 1 : 0, "downloaded", k.amount, "KB");
    }
    const RunResult r = ex.run(job(body));
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(linesMatch(r.lines(), whole(expected))) << r.err.toStdString();
    n = 0;
    for (const auto& k : cases) {
        const QString id = QStringLiteral("/c%1").arg(n++);
        EXPECT_EQ(mbtest::readFile(R + id + "/dst/f.dat"), k.expected) << "up " << id.toStdString();
        EXPECT_EQ(mbtest::readFile(L + id + "/dst/f.dat"), k.expected) << "down " << id.toStdString();
    }
}

TEST_F(SshdScript, RecursionWithMasks) {
    pinPeer();
    const QStringList tree{QStringLiteral(".hidden.txt"),
                           QStringLiteral("B.TXT"),
                           QStringLiteral("README"),
                           QStringLiteral("a.txt"),
                           QStringLiteral("c.log"),
                           QStringLiteral("sub/d.txt"),
                           QStringLiteral("sub/deeper/f.Txt"),
                           QStringLiteral("sub/deeper/g.dat"),
                           QStringLiteral("sub/e.log")};
    for (int i = 0; i < tree.size(); ++i) {
        ASSERT_TRUE(put(local(QStringLiteral("src/") + tree[i]), mbtest::pattern(500 + i, i)));
        ASSERT_TRUE(put(remote(QStringLiteral("tree/") + tree[i]), mbtest::pattern(500 + i, i)));
    }
    const struct {
        bool caseSensitive;
        bool recursive;
        const char* mask;
        QStringList expected;
    } cases[] = {
        // Masks ignore case unless the script asks otherwise.
        {false, false, "*.TXT", {".hidden.txt", "B.TXT", "a.txt"}},
        {false, true, "*.txt", {".hidden.txt", "B.TXT", "a.txt", "sub/d.txt", "sub/deeper/f.Txt"}},
        {true, true, "*.txt", {".hidden.txt", "a.txt", "sub/d.txt"}},
        {false, true, "?.log", {"c.log", "sub/e.log"}},
        {false, true, "*.*", tree},
        {false, false, "*", {".hidden.txt", "B.TXT", "README", "a.txt", "c.log"}},
    };
    QByteArray body;
    bool caseSensitive = false;
    int n = 0;
    for (const auto& k : cases) {
        if (k.caseSensitive != caseSensitive) {
            caseSensitive = k.caseSensitive;
            body += QByteArray("    c.CaseSensitive := ") + (caseSensitive ? "True" : "False") + ";\n";
        }
        const QByteArray rec = k.recursive ? "True" : "False";
        body += "    c.UploadFiles(" + pas(local(QStringLiteral("src"))) + ", '" + k.mask + "', " +
                pas(remote(QStringLiteral("up%1").arg(n))) + ", " + rec + ", feaOverwrite);\n";
        body += "    c.DownloadFiles(" + pas(remote(QStringLiteral("tree/"))) + ", '" + k.mask + "', " +
                pas(local(QStringLiteral("down%1").arg(n))) + ", " + rec + ", feaOverwrite);\n";
        ++n;
    }
    // A bare mask names files of the current folder.
    ASSERT_TRUE(put(ex.work() + QStringLiteral("/x.txt"), "x"));
    body += "    c.Upload('*.txt', " + pas(remote(QStringLiteral("bare"))) + ");\n";
    const RunResult r = ex.run(job(body));
    ASSERT_TRUE(r.ended);
    EXPECT_FALSE(r.out.contains("Error ")) << r.out.toStdString();
    n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mask);
        EXPECT_EQ(mbtest::filesUnder(remote(QStringLiteral("up%1").arg(n))), k.expected) << "up";
        EXPECT_EQ(mbtest::filesUnder(local(QStringLiteral("down%1").arg(n))), k.expected) << "down";
        for (const QString& f : k.expected) {
            EXPECT_EQ(mbtest::readFile(remote(QStringLiteral("up%1/").arg(n) + f)),
                      mbtest::readFile(local(QStringLiteral("src/") + f)));
            EXPECT_EQ(mbtest::readFile(local(QStringLiteral("down%1/").arg(n) + f)),
                      mbtest::readFile(local(QStringLiteral("src/") + f)));
        }
        ++n;
    }
    EXPECT_TRUE(r.lines().contains("Uploading ./*.txt to " + remote(QStringLiteral("bare"))))
        << r.out.toStdString();
    EXPECT_EQ(mbtest::filesUnder(remote(QStringLiteral("bare"))), QStringList{QStringLiteral("x.txt")});
}

// ---- trust

TEST_F(SshdScript, AnUnknownKeyIsRefusedWithoutATerminalAndTheAdviceTrustsIt) {
    const QByteArray body = "    Log('opened');\n";
    RunResult r = ex.run(job(body));
    ASSERT_TRUE(r.ended);
    const QString trustFile =
        ex.keysFolder() + QStringLiteral("/127.0.0.1_%1.%2.srvkey").arg(peer.port()).arg(key.md5);
    EXPECT_TRUE(linesMatch(
        r.lines(),
        {kLoading, exact(QStringLiteral("Connecting to %1...").arg(target())),
         exact(QStringLiteral("Server key [%1] received").arg(key.md5)),
         // Fingerprints, the file to create and what it holds.
         exact(QStringLiteral("Server key of 127.0.0.1:%1 refused: no terminal to ask").arg(peer.port())) +
             QStringLiteral(".*") + exact(key.md5) + QStringLiteral(".*") + exact(key.sha1) +
             QStringLiteral(".*") + exact(trustFile) + QStringLiteral(".*") +
             exact(QString::fromLatin1(key.line.split(' ')[1])) + QStringLiteral(".*"),
         exact(QStringLiteral("Server Key was refused, connection will not be established")),
         exact(QStringLiteral("Could not connect to %1").arg(target())), exact(QStringLiteral("not opened")),
         kRunTime}))
        << r.err.toStdString();
    // Nothing was stored: the folder is there, private and empty.
    EXPECT_TRUE(QFileInfo(ex.keysFolder()).isDir());
    EXPECT_EQ(QFile::permissions(ex.keysFolder()) & 0x0077, 0);
    EXPECT_EQ(QDir(ex.keysFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{});

    // Doing what the line says trusts the server.
    const QRegularExpressionMatch advice =
        QRegularExpression(QStringLiteral("create the file (\\S+) holding the line: (.+)$"))
            .match(r.lines().value(3));
    ASSERT_TRUE(advice.hasMatch()) << r.lines().value(3).toStdString();
    EXPECT_EQ(advice.captured(1), trustFile);
    ASSERT_TRUE(mbtest::writeFile(advice.captured(1), advice.captured(2).toUtf8() + '\n'));
    r = ex.run(job(body));
    EXPECT_TRUE(linesMatch(r.lines(), whole({exact(QStringLiteral("opened"))})));
}

TEST_F(SshdScript, APinnedKeyIsTrustedForItsAddressAndPortOnly) {
    const struct {
        QByteArray scriptAddress;
        QString pinnedAddress;
        int portDelta;
        bool trusted;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", 0, true},  {"127.0.0.1", "127.0.0.1", 1, false},
        {"127.0.0.1", "localhost", 0, false}, {"localhost", "localhost", 0, true},
        {"localhost", "127.0.0.1", 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.scriptAddress.toStdString() + " pinned for " + k.pinnedAddress.toStdString() + " +" +
                     std::to_string(k.portDelta));
        QDir(ex.keysFolder()).removeRecursively();
        pinKey(ex.keysFolder(), key, k.pinnedAddress, peer.port() + k.portDelta);
        // A file that holds no key is reported and changes nothing.
        const QString broken = ex.keysFolder() + QStringLiteral("/127.0.0.1_%1.0.srvkey").arg(peer.port());
        ASSERT_TRUE(mbtest::writeFile(broken, "not a key\n"));
        const QStringList before = QDir(ex.keysFolder()).entryList(QDir::Files);
        const RunResult r = ex.run(job("    Log('opened');\n", {}, k.scriptAddress));
        ASSERT_TRUE(r.ended);
        const QString shown = QString::fromUtf8(k.scriptAddress);
        EXPECT_EQ(r.lines().contains(QStringLiteral("opened")), k.trusted) << r.out.toStdString();
        EXPECT_EQ(r.lines().value(1),
                  QStringLiteral("Trust file %1 could not be loaded and is skipped").arg(broken));
        EXPECT_EQ(r.lines().contains(QStringLiteral("Server key [%1] received").arg(key.md5)), !k.trusted);
        EXPECT_EQ(r.lines().contains(
                      QStringLiteral("Could not connect to sftp://%1:%2").arg(shown).arg(peer.port())),
                  !k.trusted);
        // A refusal stores nothing.
        EXPECT_EQ(QDir(ex.keysFolder()).entryList(QDir::Files), before);
    }
}

TEST_F(SshdScript, TheTerminalIsAskedWhenThereIsOne) {
    const QString stored =
        ex.keysFolder() + QStringLiteral("/127.0.0.1_%1.%2.srvkey").arg(peer.port()).arg(key.md5);
    // One client opens twice; a second question is refused.
    const QByteArray script = "var c: TSFTPClient;\nbegin\n" +
                              statements(created() +
                                         QList<QByteArray>{
                                             "if c.Open then Log('first opened')",
                                             "c.Close",
                                             "if c.Open then Log('second opened')",
                                             "c.Close",
                                             "c.Free",
                                         }) +
                              "end.\n";
    const struct {
        QByteArray reply;
        bool opens;
        int asked;
        bool stores;
    } cases[] = {
        {"r", false, 2, false},
        {"", false, 2, false}, // refuse is the default
        {"a", true, 2, false}, // accepted once: asked again on the next Open
        {"s", true, 1, true},  // kept: trusted from then on
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.reply.toStdString());
        QDir(ex.keysFolder()).removeRecursively();
        const RunResult r = ex.runOnTerminal(script, {k.reply, "r"});
        ASSERT_TRUE(r.ended);
        // The question went to the terminal, the log to standard output.
        EXPECT_EQ(r.terminal.count("Validate Server Key"), k.asked) << r.terminal.toStdString();
        EXPECT_TRUE(r.terminal.contains(key.md5.toLatin1()));
        EXPECT_TRUE(r.terminal.contains(key.sha1.toLatin1()));
        EXPECT_TRUE(r.terminal.contains(QStringLiteral("127.0.0.1:%1").arg(peer.port()).toLatin1()));
        EXPECT_FALSE(r.out.contains("Validate Server Key"));
        const QStringList lines = r.lines();
        EXPECT_EQ(lines.count(QStringLiteral("Server key [%1] received").arg(key.md5)), k.asked);
        EXPECT_EQ(lines.contains(QStringLiteral("first opened")), k.opens) << r.out.toStdString();
        EXPECT_EQ(lines.contains(QStringLiteral("second opened")), k.stores);
        EXPECT_EQ(lines.count(QStringLiteral("Server Key was refused, connection will not be established")),
                  k.asked - (k.opens ? 1 : 0));
        EXPECT_EQ(QFileInfo::exists(stored), k.stores);
        EXPECT_EQ(QDir(ex.keysFolder()).entryList(QDir::Files).size(), k.stores ? 1 : 0);
    }
    // The saved key: the key line with CR LF, private, and trusted by the next run without a question.
    const QList<QByteArray> fields = key.line.trimmed().split(' ');
    EXPECT_EQ(mbtest::readFile(stored), fields[0] + ' ' + fields[1] + "\r\n");
    EXPECT_EQ(QFile::permissions(stored) & 0x0077, 0);
    const RunResult again = ex.run(job("    Log('opened');\n"));
    EXPECT_TRUE(linesMatch(again.lines(), whole({exact(QStringLiteral("opened"))})));
}

// ---- abort

TEST_F(SshdScript, InterruptStopsATransferMidway) {
    pinPeer();
    // Slowed down so that the transfer is surely still running when the signal comes.
    const qint64 size = 48 * 1024 * 1024;
    const QByteArray body = mbtest::pattern(size, 11);
    ASSERT_TRUE(put(local(QStringLiteral("big.bin")), body));
    ASSERT_TRUE(put(remote(QStringLiteral("r/big.bin")), body));
    const struct {
        const char* what;
        QByteArray script;
        QString fileLine;
        QString partial;
    } cases[] = {
        {"upload",
         statements({"c.ULSpeedLimit := 1024",
                     "c.Upload(" + pas(local(QStringLiteral("big.bin"))) + ", " +
                         pas(remote(QStringLiteral("up"))) + ")",
                     "Log('after the transfer')"}),
         local(QStringLiteral("big.bin")) + " -> " + remote(QStringLiteral("up/big.bin")),
         remote(QStringLiteral("up/big.bin"))},
        {"download",
         statements({"c.DLSpeedLimit := 1024",
                     "c.Download(" + pas(remote(QStringLiteral("r/big.bin"))) + ", " +
                         pas(local(QStringLiteral("down"))) + ")",
                     "Log('after the transfer')"}),
         remote(QStringLiteral("r/big.bin")) + " -> " + local(QStringLiteral("down/big.bin")),
         local(QStringLiteral("down/big.bin"))},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        QProcess p;
        ex.start(p, job(k.script));
        ASSERT_TRUE(p.waitForStarted(60000));
        QByteArray out;
        const QByteArray fileLine = k.fileLine.toUtf8() + '\n';
        while (!out.contains(fileLine) && p.waitForReadyRead(240000))
            out += p.readAllStandardOutput();
        ASSERT_TRUE(out.contains(fileLine)) << out.toStdString();
        ASSERT_EQ(::kill(pid_t(p.processId()), SIGINT), 0);
        const bool ended = p.waitForFinished(240000);
        if (!ended)
            p.kill();
        ASSERT_TRUE(ended);
        out += p.readAllStandardOutput();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        const QStringList last = lines.mid(lines.indexOf(k.fileLine) + 1);
        // The transfer reports the abort; the script goes no further; the connection is not closed by it.
        EXPECT_TRUE(linesMatch(last, {exact(QStringLiteral("Error 2")), kRunTime,
                                      exact(QStringLiteral("Script execution aborted"))}));
        EXPECT_LT(QFileInfo(k.partial).size(), size) << "stopped before the end";
    }
}

// A server that stalls mid-transfer: the transfer ends with "Error 3" once the
// time-out passes (shortened for the test through the environment), the
// connection is closed, and the script goes on.
TEST_F(SshdScript, AStalledServerEndsTheTransferAtTheTimeOutAndTheScriptGoesOn) {
    pinPeer();
    const mbtest::EnvGuard limit("MALLOWBRINE_NETWORK_TIMEOUT", "2");
    const QByteArray body = mbtest::pattern(64 * 1024 * 1024, 12);
    ASSERT_TRUE(put(remote(QStringLiteral("r/big.bin")), body));
    const QString fileLine =
        remote(QStringLiteral("r/big.bin")) + " -> " + local(QStringLiteral("down/big.bin"));
    QProcess p;
    // Slowed down so that the transfer is surely still running when the server stalls.
    ex.start(p, job(statements({"c.DLSpeedLimit := 8192",
                                "c.Download(" + pas(remote(QStringLiteral("r/big.bin"))) + ", " +
                                    pas(local(QStringLiteral("down"))) + ")",
                                "Log('after the transfer')",
                                "c.MakeDir(" + pas(remote(QStringLiteral("later"))) + ")"})));
    ASSERT_TRUE(p.waitForStarted(60000));
    QByteArray out;
    while (!out.contains(fileLine.toUtf8() + '\n') && p.waitForReadyRead(240000))
        out += p.readAllStandardOutput();
    ASSERT_TRUE(out.contains(fileLine.toUtf8())) << out.toStdString();
    bool ended = false;
    {
        const mbtest::Stall stall(peer.sessionProcesses());
        ended = p.waitForFinished(240000);
    }
    if (!ended)
        p.kill();
    ASSERT_TRUE(ended);
    out += p.readAllStandardOutput();
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(linesMatch(
        lines.mid(lines.indexOf(fileLine) + 1),
        {exact(QStringLiteral("Error 3")), exact(QStringLiteral("after the transfer")),
         exact(QStringLiteral("Creating remote directory %1...").arg(remote(QStringLiteral("later")))),
         exact(QStringLiteral("Failed to create directory %1").arg(remote(QStringLiteral("later")))),
         exact(QStringLiteral("Connection closed")), kRunTime}));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("down/big.bin"))));
    EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("later"))));
}

// An encrypted key asked for without its pass phrase does not load, and
// nothing asks for the pass phrase on the terminal (a job would wait there for good).
TEST_F(SshdScript, AnEncryptedKeyWithoutItsPassPhraseIsRefusedWithoutAskingTheTerminal) {
    const QString pem = local(QStringLiteral("pem_key"));
    ASSERT_EQ(mbtest::runProcess(QStringLiteral("ssh-keygen"),
                                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ecdsa"),
                                  QStringLiteral("-m"), QStringLiteral("PEM"), QStringLiteral("-N"),
                                  QStringLiteral("s3cret"), QStringLiteral("-f"), pem})
                  .exitCode,
              0);
    const QByteArray script =
        "var c: TSFTPClient;\nbegin\n" +
        statements({"c := TSFTPClient.Create",
                    "if c.AddPK(" + pas(pem) + ", '') then Log('loaded') else Log('refused')",
                    "if c.AddPK(" + pas(pem) + ", 's3cret') then Log('loaded with it')", "c.Free"}) +
        "end.\n";
    const RunResult r = ex.runOnTerminal(script, {});
    ASSERT_TRUE(r.ended);
    EXPECT_FALSE(r.terminal.contains("pass phrase")) << r.terminal.toStdString();
    EXPECT_TRUE(linesMatch(r.lines(), {kLoading, exact(QStringLiteral("refused")),
                                       exact(QStringLiteral("loaded with it")), kRunTime}));
}
