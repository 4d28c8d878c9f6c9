// A transfer that names one file (no "*" or "?") that is not there fails as a
// missing folder does: error 7 for a local file, error 4 for a remote one; a
// deletion of such a name logs its failure line. A mask that matches nothing
// moves nothing and succeeds, and so does a named file that is there and
// skipped.
#include "ClientScripts.h"
#include "peers/FtpPeers.h"
#include "peers/HttpPeers.h"
#include "peers/SshPeers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace clientse2e;
using sftpe2e::exact;
using sftpe2e::linesMatch;
using sftpe2e::pas;
using sftpe2e::RunResult;
using sftpe2e::ScriptRunner;

namespace {

// Matches the summary of a transfer that moved nothing, in any time and rate; summary("uploaded")
// matches "0 file(s) uploaded: 0.00 KB in 0.01 sec (0.00 KB/sec)".
QString summary(const char* verb) {
    return QStringLiteral("0 file\\(s\\) %1: 0\\.00 KB in [0-9.,]+ sec \\([0-9.,]+ KB/sec\\)")
        .arg(QLatin1String(verb));
}

TEST(NamedFiles, AMissingNamedFileFailsAndAMaskThatMatchesNothingDoesNot) {
    mbtest::TempDir local;
    const QString L = local.path();
    // The local and remote here.txt hold different text, so the checks after the loop can tell
    // whether a skipped transfer overwrote either.
    ASSERT_TRUE(put(L + QStringLiteral("/here.txt"), "local"));
    mbtest::ScriptedSftpPeer sftp;
    ASSERT_TRUE(sftp.start({QStringLiteral("--password"), QStringLiteral("secret")}));
    ASSERT_TRUE(put(sftp.root() + QStringLiteral("/in/here.txt"), "remote"));
    mbtest::PyFtpPeer ftp;
    ASSERT_TRUE(ftp.start());
    ASSERT_TRUE(put(ftp.root() + QStringLiteral("/in/here.txt"), "remote"));

    // Indents a statement and ends it with ";" so it can be put inside whileOpen.
    const auto call = [](const QByteArray& statement) { return "    " + statement + ";\n"; };
    const struct {
        const char* name;
        QByteArray statement;
        QStringList lines;
    } cases[] = {
        {"Upload of a missing file",
         "c.Upload(" + pas(L + "/gone.txt") + ", '/in')",
         {exact("Uploading " + L + "/gone.txt to /in"), exact("Error 7")}},
        {"UploadFiles of a missing file",
         "c.UploadFiles(" + pas(L) + ", 'gone.txt', '/in')",
         {exact("Uploading " + L + "/gone.txt to /in"), exact("Error 7")}},
        {"Upload, recursive, of a name found nowhere",
         "c.Upload(" + pas(L + "/gone.txt") + ", '/in', True)",
         {exact("Uploading " + L + "/gone.txt to /in"), exact("Error 7")}},
        {"Upload of a mask that matches nothing",
         "c.Upload(" + pas(L + "/*.none") + ", '/in')",
         {exact("Uploading " + L + "/*.none to /in"), summary("uploaded")}},
        {"Upload of a file that is there, skipped",
         "c.Upload(" + pas(L + "/here.txt") + ", '/in', False, feaSkip)",
         {exact("Uploading " + L + "/here.txt to /in"), summary("uploaded")}},
        {"Download of a missing file",
         "c.Download('/in/gone.txt', " + pas(L) + ")",
         {exact("Downloading /in/gone.txt to " + L), exact("Error 4")}},
        {"DownloadFiles of a missing file",
         "c.DownloadFiles('/in/', 'gone.txt', " + pas(L) + ")",
         {exact("Downloading /in/gone.txt to " + L), exact("Error 4")}},
        {"Download of a mask that matches nothing",
         "c.Download('/in/*.none', " + pas(L) + ")",
         {exact("Downloading /in/*.none to " + L), summary("downloaded")}},
        {"Delete of a missing file",
         "c.Delete('/in/gone.txt')",
         {exact("Deleting remote file(s) /in/gone.txt..."), exact("Failed to delete file(s) /in/gone.txt")}},
        {"DeleteFiles of a missing file",
         "c.DeleteFiles('/in', 'gone.txt', True)",
         {exact("Deleting remote file(s) /in/gone.txt..."), exact("Failed to delete file(s) /in/gone.txt")}},
        {"Delete of a mask that matches nothing",
         "c.Delete('/in/*.none')",
         {exact("Deleting remote file(s) /in/*.none..."), exact("Remote file(s) /in/*.none deleted")}},
        {"Download of a file that is there, skipped",
         "c.Download('/in/here.txt', " + pas(L) + ", False, feaSkip)",
         {exact("Downloading /in/here.txt to " + L), summary("downloaded")}},
    };
    // Every case runs against both an SFTP and an FTP server, so both clients must log the same
    // lines.
    for (const Target& t : {Target{Client::Sftp, sftp.port()}, Target{Client::Ftp, ftp.port()}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(nameOf(t.client)) + ": " + c.name);
            // A fresh runner per case; for SFTP the server's key is pinned so Open reaches the
            // server and the statement runs.
            ScriptRunner ex;
            if (t.client == Client::Sftp)
                sftpe2e::pinKey(ex.keysFolder(), sftpe2e::hostKey(sftp.hostKeyFile()),
                                QStringLiteral("127.0.0.1"), sftp.port());
            // Log('after') shows the script went on past the statement, failed or not, without
            // raising.
            const RunResult r = run(ex, t, job(t, whileOpen(call(c.statement) + "    Log('after');\n")));
            ASSERT_TRUE(r.ended);
            const QStringList lines = r.lines();
            // The log is searched for the first expected pattern because the connection lines
            // before it differ per client; the regex overload of indexOf needs the whole line to
            // match.
            const qsizetype first = lines.indexOf(QRegularExpression(c.lines.first()));
            ASSERT_GE(first, 0) << r.out.toStdString();
            // Compares the expected lines plus "after" from the first match on, so nothing may
            // come between them.
            EXPECT_TRUE(
                linesMatch(lines.mid(first, c.lines.size() + 1), c.lines + QStringList{exact("after")}))
                << r.out.toStdString();
        }
    }
    // A failed upload of gone.txt left no file of that name on the SFTP server.
    EXPECT_FALSE(QFileInfo::exists(sftp.root() + QStringLiteral("/in/gone.txt")));
    // The skipped download left the local here.txt as it was.
    EXPECT_EQ(mbtest::readFile(L + QStringLiteral("/here.txt")), QByteArray("local"));
    // The skipped upload left the FTP server's here.txt as it was.
    EXPECT_EQ(mbtest::readFile(ftp.root() + QStringLiteral("/in/here.txt")), QByteArray("remote"));
}

// FTP deletions take several masks joined by "|": each name among them that
// is not there fails the deletion, after what is there has gone, whatever
// the other pieces found.
TEST(NamedFiles, EveryNameJoinedByABarMustBeThereForAnFtpDeletion) {
    mbtest::PyFtpPeer ftp;
    ASSERT_TRUE(ftp.start());
    // The trailing "/" lets the case's file names, "sub/there.txt" among them, be appended
    // directly.
    const QString in = ftp.root() + QStringLiteral("/in/");
    const auto call = [](const QByteArray& statement) { return "    " + statement + ";\n"; };
    const struct {
        const char* name;
        QStringList files; // in /in before
        QByteArray statement;
        QStringList lines;
        QStringList left; // in /in after
    } cases[] = {
        {"Delete of a name that is there and one that is not",
         {"here.txt"},
         "c.Delete('/in/here.txt|gone.txt')",
         {exact("Deleting remote file(s) /in/here.txt|gone.txt..."),
          exact("Failed to delete file(s) /in/here.txt|gone.txt")},
         {}},
        {"DeleteFiles of a mask that matches and a name that is not there",
         {"keep.log", "here.txt"},
         "c.DeleteFiles('/in', '*.log|gone.txt')",
         {exact("Deleting remote file(s) /in/*.log|gone.txt..."),
          exact("Failed to delete file(s) /in/*.log|gone.txt")},
         {"here.txt"}},
        {"Delete, recursive, of names found in a subfolder",
         {"here.txt", "sub/there.txt"},
         "c.Delete('/in/here.txt | there.txt', True)",
         {exact("Deleting remote file(s) /in/here.txt | there.txt..."),
          exact("Remote file(s) /in/here.txt | there.txt deleted")},
         {"sub"}},
        {"Delete of names that differ in case only, without case",
         {"Here.TXT", "b.txt"},
         "c.Delete('/in/here.txt|B.TXT')",
         {exact("Deleting remote file(s) /in/here.txt|B.TXT..."), exact("Remote file(s) /in/here.txt|B.TXT deleted")},
         {}},
        {"Delete of masks that match nothing",
         {"here.txt"},
         "c.Delete('/in/*.none|*.zip')",
         {exact("Deleting remote file(s) /in/*.none|*.zip..."), exact("Remote file(s) /in/*.none|*.zip deleted")},
         {"here.txt"}},
    };
    const Target t{Client::Ftp, ftp.port()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // /in is emptied and recreated for each case, so the files left by one case do not count
        // in the next.
        QDir(in).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(in));
        // put makes any subfolder a name needs, such as sub for sub/there.txt.
        for (const QString& f : c.files)
            ASSERT_TRUE(put(in + f, "x"));
        ScriptRunner ex;
        // The statement's failure must not stop the script, so "after" is expected in every case.
        const RunResult r = run(ex, t, job(t, whileOpen(call(c.statement) + "    Log('after');\n")));
        ASSERT_TRUE(r.ended);
        const QStringList lines = r.lines();
        const qsizetype first = lines.indexOf(QRegularExpression(c.lines.first()));
        ASSERT_GE(first, 0) << r.out.toStdString();
        EXPECT_TRUE(linesMatch(lines.mid(first, c.lines.size() + 1), c.lines + QStringList{exact("after")}))
            << r.out.toStdString();
        // Sorted by name so the list compares in order; in the recursive case only "sub" remains,
        // since its file goes but the folder does not.
        QStringList left = QDir(in).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        EXPECT_EQ(left, c.left);
    }
}

// A WebDAV upload of a missing file names error 7, like SFTP and FTP, but also raises, so the body
// catches it and logs the message.
TEST(NamedFiles, AWebDAVUploadOfAMissingFileNamesError7AndRaises) {
    mbtest::DavPeer dav;
    ASSERT_TRUE(dav.start(mbtest::DavPeer::Kind::Nginx));
    mbtest::TempDir local;
    Target t{Client::WebDAV, dav.httpPort()};
    ScriptRunner ex;
    const RunResult r =
        run(ex, t,
            job(t, whileOpen("    try\n      c.Upload(" + pas(local.path() + "/gone.txt") +
                             ", '/');\n    except\n      Log('raised: ' + ExceptionMessage);\n"
                             "    end;\n")));
    ASSERT_TRUE(r.ended);
    // The whole log is compared: the connection is established first, so the error comes from the
    // missing local file, not from the server.
    EXPECT_TRUE(
        linesMatch(r.lines(), {kLoading, exact("Connecting to " + address(t)),
                               exact("Connection to " + address(t) + " established"), exact("Error 7"),
                               exact("raised: " + local.path() + "/gone.txt: No such file or directory"),
                               exact("Connection closed"), kRunTime}))
        << r.out.toStdString();
}

} // namespace
