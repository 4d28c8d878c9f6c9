// Scripts that use TSFTPClient, run by MallowbrineEx against the scripted
// asyncssh server: logins, profiles, hostile names, a dropped connection and
// a listing longer than one may hold.
#include "ScriptRun.h"
#include "peers/SshPeers.h"
#include "shared/crypto/StoredPassword.h"
#include "shared/profiles/TSFTPProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace sftpe2e;

namespace {

const QString kLoading = QStringLiteral("Loading script: job\\d+\\.qlavpas");
const QString kRunTime = QStringLiteral("Run time: \\d+\\.\\d{3} seconds");

bool put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    return mbtest::writeFile(path, bytes);
}

class ScriptedServerScript : public ::testing::Test {
protected:
    bool start(const QStringList& options) {
        if (!peer.start(options))
            return false;
        pinKey(ex.keysFolder(), hostKey(peer.hostKeyFile()), QStringLiteral("127.0.0.1"), peer.port());
        return true;
    }
    QString root(const QString& rel) const { return peer.root() + u'/' + rel; }
    QString local(const QString& rel) const { return localDir.filePath(rel); }
    QString target() const { return QStringLiteral("sftp://127.0.0.1:%1").arg(peer.port()); }

    // Statements that make client `name` for the peer (or another on port) with a password.
    QByteArray client(const QByteArray& name, const QByteArray& password, quint16 port = 0) const {
        return "  " + name + " := TSFTPClient.Create;\n  " + name +
               ".ServerPort := " + QByteArray::number(port ? port : peer.port()) + ";\n  " + name +
               ".Username := 'tester';\n  " + name + ".Password := " + pas(QString::fromUtf8(password)) +
               ";\n";
    }

    // Client c with a password, and body while it is connected.
    QByteArray session(const QByteArray& password, const QList<QByteArray>& body, quint16 port = 0) const {
        return client("c", password, port) + "  if c.Open then\n  begin\n" + statements(body) +
               "  end;\n  c.Free;\n";
    }

    mbtest::ScriptedSftpPeer peer;
    ScriptRunner ex;
    mbtest::TempDir localDir;
};

} // namespace

TEST_F(ScriptedServerScript, LoginsBannerAndProfiles) {
    ASSERT_TRUE(
        start({QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--kbdint"),
               QStringLiteral("code"), QStringLiteral("--banner"), QStringLiteral("Welcome, tester")}));
    // A profile as the editor stores it, the password enciphered.
    mb::TSFTPProfile profile;
    profile.ServerAddr = QStringLiteral("127.0.0.1");
    profile.ServerPort = peer.port();
    profile.Username = QStringLiteral("tester");
    profile.Password = mb::Encrypt3(QStringLiteral("pw"));
    profile.PublicKey = localDir.filePath(QStringLiteral("no-such-key"));
    ASSERT_TRUE(QDir().mkpath(ex.data() + QStringLiteral("/Profiles")));
    profile.SaveToFile(ex.data() + QStringLiteral("/Profiles/peer.sftp"));

    const QByteArray script =
        "var c: TSFTPClient;\nbegin\n" + client("c", "pw") +
        "  if c.Open then Log('password opened');\n  c.Close;\n  c.Free;\n" + client("c", "code") +
        "  if c.Open then Log('keyboard opened');\n  c.Close;\n  c.Free;\n" + client("c", "wrong") +
        "  if not c.Open then Log('wrong refused');\n  c.Free;\n"
        "  c := TSFTPClient.Create;\n"
        "  if not c.LoadProfile('missing') then Log('no such profile');\n"
        "  if c.LoadProfile('peer') and c.Open then Log('profile opened');\n"
        "  c.Close;\n  c.Free;\nend.\n";
    const RunResult r = ex.run(script);
    ASSERT_TRUE(r.ended);
    const QString connecting = exact(QStringLiteral("Connecting to %1...").arg(target()));
    const QString banner = exact(QStringLiteral("Banner: Welcome, tester"));
    const QString supports = exact(QStringLiteral("Server supports PASSWORD,KEYBOARD auth(s)"));
    const QString tryPassword = exact(QStringLiteral("Attempting PASSWORD auth..."));
    const QString noPassword = exact(QStringLiteral("Could not authenticate via PASSWORD"));
    const QString tryKeyboard = exact(QStringLiteral("Attempting KEYBOARD auth..."));
    const QString success = exact(QStringLiteral("Successfully authenticated"));
    const QString established = exact(QStringLiteral("Connection to %1 established").arg(target()));
    const QString server = QStringLiteral("Server: AsyncSSH_\\S+ \\(SFTPv3\\)");
    const QString closed = exact(QStringLiteral("Connection closed"));
    EXPECT_TRUE(linesMatch(
        r.lines(),
        {kLoading,
         // password
         connecting, banner, supports, tryPassword, success, established, server, exact("password opened"),
         closed,
         // keyboard-interactive: the hidden prompt is answered with the password
         connecting, banner, supports, tryPassword, noPassword, tryKeyboard, success, established, server,
         exact("keyboard opened"), closed,
         // neither
         connecting, banner, supports, tryPassword, noPassword, tryKeyboard,
         exact(QStringLiteral("Could not authenticate via KEYBOARD")),
         exact(QStringLiteral("Could not connect to %1").arg(target())), exact("wrong refused"),
         // profiles; a key file that is missing leaves the password to log in
         exact("Loading profile: missing"), exact("Warning: profile not found"), exact("no such profile"),
         exact("Loading profile: peer"), exact("Profile peer loaded"), connecting, banner, supports,
         tryPassword, success, established, server, exact("profile opened"), closed, kRunTime}))
        << r.err.toStdString();
}

TEST_F(ScriptedServerScript, HostileNamesNeverBecomeLocalPaths) {
    ASSERT_TRUE(start({QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--hostile-dir"),
                       QStringLiteral("/h")}));
    ASSERT_TRUE(put(root(QStringLiteral("h/good.txt")), "good"));
    ASSERT_TRUE(put(root(QStringLiteral("h/a\r\nb")), "crlf"));
    ASSERT_TRUE(put(root(QStringLiteral("escape")), "outside"));
    ASSERT_TRUE(put(root(QStringLiteral("abs")), "outside"));
    // The server adds "../escape", "/abs", "sub/evil" and "" to the listing of /h.
    const QStringList hostile{QStringLiteral("../escape"), QStringLiteral("/abs"), QStringLiteral("sub/evil"),
                              QString()};
    const QString t1 = local(QStringLiteral("in/t1")), t2 = local(QStringLiteral("in/t2")),
                  t3 = local(QStringLiteral("in/t3"));
    const QByteArray script =
        "var c: TSFTPClient;\nbegin\n" +
        session("pw", {"c.Download('/h/', " + pas(t1) + ", False, feaOverwrite)",
                       "c.Download('/h/*', " + pas(t2) + ", True, feaOverwrite)",
                       "c.DownloadFiles('/h', '*', " + pas(t3) + ", True, feaOverwrite)",
                       "c.Delete('/h/*', True)", "c.Close"}) +
        "end.\n";
    const RunResult r = ex.run(script);
    ASSERT_TRUE(r.ended);
    const QString out = QString::fromUtf8(r.out);
    for (const QString& t : {t1, t2, t3}) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(mbtest::filesUnder(t), (QStringList{QStringLiteral("a\r\nb"), QStringLiteral("good.txt")}));
        EXPECT_EQ(mbtest::readFile(t + QStringLiteral("/a\r\nb")), "crlf");
        EXPECT_EQ(mbtest::readFile(t + QStringLiteral("/good.txt")), "good");
        // The name's line break is shown, not obeyed: the line stays one line.
        EXPECT_TRUE(out.contains(QStringLiteral("\n/h/a\\r\\nb -> ") + t + QStringLiteral("/a\\r\\nb\n")))
            << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("2 file(s) downloaded: ")));
    }
    // Every listing reports each unsafe name and uses none.
    for (const QString& name : hostile)
        EXPECT_EQ(out.count(QStringLiteral("Skipped unsafe name \"%1\" listed in /h").arg(name)), 4)
            << name.toStdString() << "\n"
            << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Error "))) << out.toStdString();
    EXPECT_FALSE(out.contains(u'\r')) << "no raw line break from a server name on the console";
    EXPECT_EQ(mbtest::filesUnder(localDir.path()).size(), 6) << "nothing beside the targets";
    // Deleting by mask follows none of them either.
    EXPECT_EQ(mbtest::readFile(root(QStringLiteral("escape"))), "outside");
    EXPECT_EQ(mbtest::readFile(root(QStringLiteral("abs"))), "outside");
    EXPECT_EQ(mbtest::filesUnder(root(QStringLiteral("h"))), QStringList{});
}

TEST_F(ScriptedServerScript, ADroppedConnectionFailsTheTransferAndWritesNothingOutside) {
    ASSERT_TRUE(start({QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--drop-after"),
                       QString::number(1024 * 1024)}));
    const QByteArray big = mbtest::pattern(6 * 1024 * 1024, 5);
    ASSERT_TRUE(put(root(QStringLiteral("d/big.bin")), big));
    ASSERT_TRUE(put(root(QStringLiteral("d/small.txt")), "small"));
    ASSERT_TRUE(put(local(QStringLiteral("up/big.bin")), big));
    const QString t = local(QStringLiteral("t"));
    // Comments (level-1 lines) are skipped: what stays is the start, the file and the error lines.
    const QByteArray script =
        "var c: TSFTPClient;\nbegin\n  SkipComments(True);\n" +
        session("pw",
                {"c.Download('/d/*', " + pas(t) + ")", "Log('after the download')", "c.MakeDir('/later')"}) +
        session("pw", {"c.Upload(" + pas(local(QStringLiteral("up/big.bin"))) + ", '/u')",
                       "Log('after the upload')"}) +
        "end.\n";
    const RunResult r = ex.run(script);
    ASSERT_TRUE(r.ended);
    const QString connecting = exact(QStringLiteral("Connecting to %1...").arg(target()));
    const QString tryPassword = exact(QStringLiteral("Attempting PASSWORD auth..."));
    EXPECT_TRUE(
        linesMatch(r.lines(), {kLoading, connecting, tryPassword, exact("Downloading /d/* to " + t),
                               exact("/d/big.bin -> " + t + "/big.bin"), exact("Error 1"),
                               exact("after the download"), exact("Creating remote directory /later..."),
                               exact("Failed to create directory /later"), connecting, tryPassword,
                               exact("Uploading " + local(QStringLiteral("up/")) + "big.bin to /u"),
                               exact(local(QStringLiteral("up/big.bin")) + " -> /u/big.bin"),
                               exact("Error 1"), exact("after the upload"), kRunTime}))
        << r.err.toStdString();
    // Nothing partial stays under the file's name, nor anywhere else.
    EXPECT_EQ(mbtest::filesUnder(localDir.path()), QStringList{QStringLiteral("up/big.bin")});
    EXPECT_FALSE(QFileInfo::exists(root(QStringLiteral("later"))));
}

// The server lists a folder inside every folder, for ever.
TEST_F(ScriptedServerScript, EndlesslyNestedFoldersEndTheWalkAndLeaveTheConnectionUsable) {
    ASSERT_TRUE(start({QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--endless-dir"),
                       QStringLiteral("d")}));
    const QString t = local(QStringLiteral("t"));
    // The first folder not entered, 257 levels below /d, as the transfers and the removals name it.
    const QString stops = QStringLiteral(": folders nested more than 256 levels deep; the walk stops here");
    const QString tooDeep = exact(QStringLiteral("/d/") + QStringLiteral("d/").repeated(257) + stops);
    const QString removalTooDeep = exact(QStringLiteral("/d") + QStringLiteral("/d").repeated(257) + stops);
    // Comments (level-1 lines) are skipped.
    const QByteArray script =
        "var c: TSFTPClient;\nbegin\n  SkipComments(True);\n" +
        session("pw", {"c.Download('/d/*', " + pas(t) + ", True)", "Log('after download')",
                       "c.DownloadFiles('/d', '*', " + pas(t) + ", True)", "Log('after files')",
                       "c.DeleteFiles('/d', '*', True)", "Log('after delete')", "c.DeleteDir('/d', True)",
                       "Log('after rmdir')", "c.MakeDir('/later')", "c.Close"}) +
        "end.\n";
    const RunResult r = ex.run(script);
    ASSERT_TRUE(r.ended);
    const QString connecting = exact(QStringLiteral("Connecting to %1...").arg(target()));
    const QString tryPassword = exact(QStringLiteral("Attempting PASSWORD auth..."));
    EXPECT_TRUE(linesMatch(r.lines(), {kLoading,
                                       connecting,
                                       tryPassword,
                                       exact("Downloading /d/* to " + t),
                                       tooDeep,
                                       exact("Error 6"),
                                       exact("after download"),
                                       exact("Downloading /d* to " + t),
                                       tooDeep,
                                       exact("Error 6"),
                                       exact("after files"),
                                       exact("Deleting remote file(s) /d/*..."),
                                       removalTooDeep,
                                       exact("Failed to delete file(s) /d/*"),
                                       exact("after delete"),
                                       exact("Deleting remote directory /d..."),
                                       removalTooDeep,
                                       exact("Failed to delete directory /d"),
                                       exact("after rmdir"),
                                       exact("Creating remote directory /later..."),
                                       kRunTime}))
        << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(QFileInfo(root(QStringLiteral("later"))).isDir()) << "the connection is still usable";
    EXPECT_FALSE(QFileInfo::exists(t)) << "no folder is made where no file went";
}

// Names long enough that the local path passes the system's limit long before
// the walk's depth limit: the folder whose path is too long fails, nothing is made.
TEST_F(ScriptedServerScript, ALocalPathTooLongFailsItsFolder) {
    const QString name(200, u'n');
    ASSERT_TRUE(
        start({QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--endless-dir"), name}));
    const QString t = local(QStringLiteral("t"));
    const QByteArray script =
        "var c: TSFTPClient;\nbegin\n" +
        session("pw", {"c.Download(" + pas(u'/' + name + QStringLiteral("/*")) + ", " + pas(t) + ", True)",
                       "c.MakeDir('/later')", "c.Close"}) +
        "end.\n";
    const RunResult r = ex.run(script);
    ASSERT_TRUE(r.ended);
    const QString out = QString::fromUtf8(r.out);
    // The first local folder path of PATH_MAX bytes or more is the one refused.
    QString path = t + u'/';
    while (path.toUtf8().size() < 4096)
        path += name + u'/';
    EXPECT_EQ(out.count(QStringLiteral(": the local path is too long")), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(u'\n' + path + QStringLiteral(": the local path is too long\nError 9\n")))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("levels deep"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\nRemote directory /later created\n"))) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(t));
}

// A listing holds at most two million entries: one of that many lists, one
// entry more is refused with a line that says why, and the connection serves on.
TEST_F(ScriptedServerScript, AListingPastTwoMillionEntriesIsRefused) {
    const struct {
        const char* entries;
        QStringList lines;
    } cases[] = {
        {"2000000", {exact("Directory list acquired [2000000 items]"), exact("count 2000000")}},
        {"2000001",
         {exact("The listing of / holds more than 2000000 entries, more than one listing may hold: it is refused"),
          exact("Failed to list directory "), exact("count 0")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        mbtest::ScriptedSftpPeer server;
        ASSERT_TRUE(server.start({QStringLiteral("--password"), QStringLiteral("pw"),
                                  QStringLiteral("--many-entries"), QLatin1String(c.entries)}));
        pinKey(ex.keysFolder(), hostKey(server.hostKeyFile()), QStringLiteral("127.0.0.1"), server.port());
        const QString later = QStringLiteral("/later") + QLatin1String(c.entries);
        const RunResult r = ex.run("var c: TSFTPClient; d: TDirList;\nbegin\n  d := TDirList.Create;\n" +
                                   session("pw", {"c.ListDir('/', d)", "Log('count ' + IntToStr(d.Count))",
                                                  "c.MakeDir(" + pas(later) + ")", "c.Close"},
                                           server.port()) +
                                   "  d.Free;\nend.\n");
        ASSERT_TRUE(r.ended);
        const QStringList lines = r.lines();
        const qsizetype listing = lines.indexOf(QStringLiteral("Listing remote directory /..."));
        ASSERT_GE(listing, 0) << r.out.toStdString();
        EXPECT_TRUE(linesMatch(lines.mid(listing + 1, c.lines.size() + 1),
                               c.lines + QStringList{exact("Creating remote directory " + later + "...")}))
            << r.out.toStdString();
        EXPECT_TRUE(QFileInfo(server.root() + later).isDir()) << "the connection is still usable";
    }
}
