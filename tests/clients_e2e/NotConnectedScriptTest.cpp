// Every operation of the four clients after an Open that failed: each fails
// the way its client fails it, with its own lines; only FTP's DeleteDir
// raises, since it tests the folder before its error handling begins.
#include "ClientScripts.h"

using namespace clientse2e;
using sftpe2e::exact;
using sftpe2e::linesMatch;
using sftpe2e::pas;
using sftpe2e::RunResult;
using sftpe2e::ScriptRunner;

namespace {

// Applies exact to each expected client line, keeping their order, the way the failed Open line is
// given in the final check.
QStringList exactly(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines)
        out << exact(l);
    return out;
}

TEST(NotConnected, EveryOperationFailsAsItsClientSays) {
    // No client connects: every target below takes this port, and the assertion stops the test
    // before any client is pointed at port 0.
    mbtest::ClosedLoopbackPort refusing;
    ASSERT_NE(refusing.port(), 0);
    mbtest::TempDir local;
    const QString L = local.path();
    // The local file gives Upload a real source and gives the *.txt mask of UploadFiles a match.
    ASSERT_TRUE(mbtest::writeFile(L + QStringLiteral("/a.txt"), "a"));
    // The folder as a Pascal literal, spliced into UploadFiles, Download and DownloadFiles.
    const QByteArray l = pas(L);

    // The operations of the two file-transfer clients, in the order of their declarations.
    const QByteArray fileOperations = "    c.Upload(" + pas(L + QStringLiteral("/a.txt")) +
                                      ", '/r');\n"
                                      "    c.UploadFiles(" +
                                      l +
                                      ", '*.txt', '/r');\n"
                                      "    c.Download('/r/a.txt', " +
                                      l +
                                      ");\n"
                                      "    c.DownloadFiles('/r/', '*.txt', " +
                                      l +
                                      ");\n"
                                      "    c.Delete('/r/a.txt');\n"
                                      "    c.DeleteFiles('/r', '*.txt');\n"
                                      "    c.Rename('/r/a', '/r/b');\n"
                                      "    c.MakeDir('/r/n');\n"
                                      "    try\n      c.DeleteDir('/r/n', True);\n    except\n      "
                                      "Log('raised: ' + ExceptionMessage);\n    end;\n"
                                      "    c.RenameDir('/r/n', '/r/m');\n"
                                      "    c.ListDir('/r', d);\n"
                                      "    c.Close;\n";
    // Lines shared by SFTP and FTP from Upload through MakeDir: each operation logs its start and
    // then its failure, and the four transfers report Error 1 rather than a message.
    const QStringList transfers{
        QStringLiteral("Uploading %1/a.txt to /r").arg(L),
        QStringLiteral("Error 1"),
        QStringLiteral("Uploading %1/*.txt to /r").arg(L),
        QStringLiteral("Error 1"),
        QStringLiteral("Downloading /r/a.txt to %1").arg(L),
        QStringLiteral("Error 1"),
        QStringLiteral("Downloading /r/*.txt to %1").arg(L),
        QStringLiteral("Error 1"),
        QStringLiteral("Deleting remote file(s) /r/a.txt..."),
        QStringLiteral("Failed to delete file(s) /r/a.txt"),
        QStringLiteral("Deleting remote file(s) /r/*.txt..."),
        QStringLiteral("Failed to delete file(s) /r/*.txt"),
        QStringLiteral("Renaming remote file /r/a..."),
        QStringLiteral("Failed to rename file /r/a -> /r/b"),
        QStringLiteral("Creating remote directory /r/n..."),
        QStringLiteral("Failed to create directory /r/n"),
    };
    // Close still logs Connection closed although nothing was opened.
    const QStringList afterDeleteDir{
        QStringLiteral("Renaming remote directory /r/n..."),
        QStringLiteral("Failed to rename directory /r/n -> /r/m"),
        QStringLiteral("Listing remote directory /r..."),
        QStringLiteral("Failed to list directory /r"),
        QStringLiteral("Connection closed"),
    };

    Target sftp, ftp, dav, s3;
    sftp.client = Client::Sftp;
    ftp.client = Client::Ftp;
    dav.client = Client::WebDAV;
    s3.client = Client::S3;
    for (Target* t : {&sftp, &ftp, &dav, &s3})
        t->port = refusing.port();
    // SFTP logs DeleteDir's failure like the other operations, while FTP's raise is caught by the
    // script's except block and logged. WebDAV runs only ListDir and a guarded Upload, which logs
    // its arrow line and Error 1 and then raises. S3's calls return False, shown by BoolToStr as
    // 0, except ListDir, which gives True (-1) with no items; the no-bucket message after it comes
    // from MakeDir, and again from DeleteDir.
    const struct {
        Target target;
        QByteArray body;
        QStringList lines; // after the lines of the failed Open
    } cases[] = {
        {sftp, fileOperations,
         transfers +
             QStringList{QStringLiteral("Deleting remote directory /r/n..."),
                         QStringLiteral("Failed to delete directory /r/n")} +
             afterDeleteDir},
        {ftp, fileOperations,
         transfers + QStringList{QStringLiteral("raised: not connected")} + afterDeleteDir},
        {dav,
         "    c.ListDir('/r', d);\n"
         "    try\n      c.Upload(" +
             pas(L + QStringLiteral("/a.txt")) +
             ", '/r');\n"
             "    except\n      Log('raised');\n    end;\n"
             "    c.Close;\n",
         {QStringLiteral("Listing remote directory /r..."), QStringLiteral("Failed to list directory /r"),
          QStringLiteral("%1/a.txt -> %2/r/a.txt").arg(L, address(dav)), QStringLiteral("Error 1"),
          QStringLiteral("raised"), QStringLiteral("Connection closed")}},
        {s3,
         "    Log('buckets: ' + BoolToStr(c.ListBuckets(l)));\n"
         "    Log('bucket: ' + BoolToStr(c.OpenBucket('b', True)));\n"
         "    Log('list: ' + BoolToStr(c.ListDir('x', d)) + ' ' + IntToStr(d.Count));\n"
         "    Log('make: ' + BoolToStr(c.MakeDir('x')));\n"
         "    Log('delete: ' + BoolToStr(c.DeleteDir('x', True)));\n"
         "    c.Close;\n",
         {QStringLiteral("Retrieving bucket list..."), QStringLiteral("Could not retrieve bucket list"),
          QStringLiteral("buckets: 0"), QStringLiteral("Opening bucket b"),
          QStringLiteral("Could not open/create bucket b"), QStringLiteral("bucket: 0"),
          QStringLiteral("list: -1 0"), QStringLiteral("No bucket was opened, please open a bucket first"),
          QStringLiteral("make: 0"), QStringLiteral("No bucket was opened, please open a bucket first"),
          QStringLiteral("delete: 0"), QStringLiteral("Disconnected from S3 web service")}},
    };
    // A fresh ScriptRunner per case; the trace names the client when a check fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.target.client));
        ScriptRunner ex;
        // The body is wrapped in if not c.Open, so the operations run only once Open has failed.
        const RunResult r =
            run(ex, c.target, job(c.target, "  if not c.Open then\n  begin\n" + c.body + "  end;\n"));
        // A script that did not reach its end would leave the line check below meaningless, so the
        // case stops here.
        ASSERT_TRUE(r.ended);
        // The whole output is checked in order: loading, the connect attempt, the exact connect
        // failure, the case's lines and the run time; on a mismatch the raw output is printed.
        EXPECT_TRUE(linesMatch(r.lines(), QStringList{kLoading} + connecting(c.target) +
                                              QStringList{exact(couldNotConnect(c.target))} +
                                              exactly(c.lines) + QStringList{kRunTime}))
            << r.out.toStdString();
    }
}

} // namespace
