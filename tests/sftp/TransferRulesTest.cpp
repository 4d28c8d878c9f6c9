// Rules of the shared transfer layer that need no server: modes, masks, the
// progress cycle, the file-operation handler, argument checks and path forms.
#include "SftpTestSupport.h"

#include "runner/clients/FileMask.h"
#include "runner/clients/TransferEngine.h"
#include "runner/clients/sftp/TSFTPClient.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace mb;
using sftptest::LogCapture;

// The last two cases show any action outside the known constants, like 7 or -1, falls back to
// Skip.
TEST(TransferRules, FileExistsActionMapsToMode) {
    const struct {
        int action;
        TransferMode mode;
    } cases[] = {
        {feaOverwriteIfDiffSize, TransferMode::OverwriteIfDiffSize},
        {feaOverwrite, TransferMode::Overwrite},
        {feaSkip, TransferMode::Skip},
        {feaAppendToEnd, TransferMode::AppendToEnd},
        {feaResume, TransferMode::Resume},
        {7, TransferMode::Skip},
        {-1, TransferMode::Skip},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transferModeFor(c.action), c.mode) << c.action;
}

// Cases cover: an empty mask matches anything, "*.*" matches a name with no dot, ? is exactly one
// character, the mask must cover the whole name (a.txt.bak fails *.txt), case folding reaches
// non-ASCII letters (Ä and ä), and an empty name matches "*".
TEST(TransferRules, FileMasks) {
    const struct {
        const char* name;
        const char* mask;
        bool caseSensitive;
        bool matches;
    } cases[] = {
        {"a.txt", "*.TXT", false, true},
        {"a.txt", "*.TXT", true, false},
        {"a.txt", "*.txt", true, true},
        {"a.txt", "", false, true},
        {"noext", "*.*", false, true},
        {"a.txt", "?.txt", false, true},
        {"ab.txt", "?.txt", false, false},
        {"a.txt.bak", "*.txt", false, false},
        {"report-2024.csv", "rep*20??.csv", false, true},
        {"x", "*x*", false, true},
        {"abc", "a*b*c*d", false, false},
        {"ÄRGER.txt", "ärger.*", false, true},
        {"aaa", "*a", false, true},
        {"a", "a*", false, true},
        {"", "*", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesFileMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask), c.caseSensitive),
                  c.matches)
            << c.name << " / " << c.mask << " cs=" << c.caseSensitive;
}

// Names with control characters or only dots beyond two pass; empty, "." and "..", any slash and
// an embedded NUL are refused.
TEST(TransferRules, ServerNamesThatCannotBecomeLocalPaths) {
    const struct {
        QString name;
        bool safe;
    } cases[] = {
        {QStringLiteral("a.txt"), true},
        {QStringLiteral(".hidden"), true},
        {QStringLiteral("a\r\nb"), true},
        {QStringLiteral("..."), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../escape"), false},
        {QStringLiteral("/abs"), false},
        {QStringLiteral("sub/evil"), false},
        {QStringLiteral("nul") + QChar(0) + u'x', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferEngine::isSafeEntryName(c.name), c.safe) << c.name.toStdString();
}

// UpdFreq counts 1 to 5 and a progress value is sent only on the call that finds it at 5, which
// resets it to 1; a finished file (current equal to total) sends 100 at once without moving the
// count. Trace: four calls take it from 1 to 5, the fifth sends 50 and resets; later 5 of 200 is
// 2.5 percent, sent as 2.
TEST(TransferRules, ProgressCycleOfFive) {
    LogCapture log;
    TSFTPClient client;
    client.Log(TMF::lvDownloaded, QStringLiteral("file line"));
    client.doing = doDownload;
    // (total, current) -> progress cell written?, value, cycle afterwards
    const struct {
        qint64 total, current;
        int expectProgress; // -1: none
        int cycleAfter;
    } events[] = {
        {100, 10, -1, 2}, {100, 20, -1, 3},   {100, 30, -1, 4}, {100, 40, -1, 5},
        {100, 50, 50, 1}, {100, 100, 100, 1}, // a completed file shows 100 at once, cycle unchanged
        {100, 60, -1, 2}, {100, 100, 100, 2}, {200, 1, -1, 3},  {200, 2, -1, 4},
        {200, 3, -1, 5},  {200, 5, 2, 1}, // 2.5 rounds half to even
        {0, 0, 100, 1},                   // an empty file completes
    };
    for (const auto& e : events) {
        // Cleared per event so each check sees only that call's output.
        log.progressValues.clear();
        bool cancel = false;
        client.ClientProgress(e.total, e.current, cancel);
        EXPECT_FALSE(cancel);
        if (e.expectProgress < 0)
            EXPECT_TRUE(log.progressValues.empty()) << e.current;
        else
            EXPECT_EQ(log.progressValues, std::vector<int>{e.expectProgress}) << e.current;
        EXPECT_EQ(client.UpdFreq, e.cycleAfter) << e.current;
    }
}

// LogCapture's destructor clears Aborted again, so setting it here does not reach other tests.
TEST(TransferRules, ProgressCancelsOnlyAtFullUpdatesOnceAborted) {
    LogCapture log;
    TSFTPClient client;
    client.doing = doUpload;
    MF().Aborted = true;
    bool cancel = false;
    // Updates one to four do not look at Aborted; cancel stays false until the fifth, full update.
    for (int i = 1; i <= 4; ++i) {
        client.ClientProgress(1000, i, cancel);
        EXPECT_FALSE(cancel) << i;
    }
    client.ClientProgress(1000, 5, cancel);
    EXPECT_TRUE(cancel);
}

// The first argument is the remote path and the second the local one, whatever the direction.
TEST(TransferRules, FileOperationLogsByDirection) {
    LogCapture log;
    mbtest::TempDir tmp;
    TSFTPClient client;
    bool skip = false, cancel = false;

    client.ClientFileOperation(QStringLiteral("/r//a.txt"), tmp.filePath(QStringLiteral("x")), skip, cancel);
    EXPECT_TRUE(log.lines.empty()) << "nothing is logged outside a transfer";
    // A file is counted even when nothing is logged.
    EXPECT_EQ(client.batchNumFiles, 1);

    client.doing = doUpload;
    client.ClientFileOperation(QStringLiteral("/r//a.txt"), QStringLiteral("/l//a.txt"), skip, cancel);
    // In an upload the line reads local -> remote, and the doubled slashes are collapsed to one.
    EXPECT_TRUE(log.has(TMF::lvUploaded, QStringLiteral("/l/a.txt -> /r/a.txt"))) << log.dump().toStdString();

    client.doing = doDownload;
    const QString target = tmp.path() + QStringLiteral("/new/deeper/b.txt");
    client.ClientFileOperation(QStringLiteral("/r/b.txt"), target, skip, cancel);
    EXPECT_TRUE(log.has(TMF::lvDownloaded, QStringLiteral("/r/b.txt -> ") + target));
    // The transfer makes the folder once the remote file is open, not the line before it.
    EXPECT_FALSE(QDir(tmp.path() + QStringLiteral("/new")).exists());
    EXPECT_FALSE(cancel);
    EXPECT_FALSE(skip);
    // Three calls so far, each counting one file.
    EXPECT_EQ(client.batchNumFiles, 3);

    MF().Aborted = true;
    client.ClientFileOperation(QStringLiteral("/r/c"), tmp.filePath(QStringLiteral("c")), skip, cancel);
    // With Aborted set, the handler asks for cancellation but leaves skip alone.
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(skip);
}

// Code 0 is reported as success at info level; any other code as "Error N" at error level.
TEST(TransferRules, ErrorEvent) {
    LogCapture log;
    TSFTPClient client;
    client.ClientError(4);
    client.ClientError(0);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Error 4")));
    EXPECT_TRUE(log.has(TMF::lvInfo, QStringLiteral("File transfer OK")));
}

// Empty, whitespace-only and control-character arguments all count as missing, e.g. "  \t", " ",
// "\r\n" and the mask "\x01".
TEST(TransferRules, MandatoryArguments) {
    sftptest::DataFolder data;
    const QString blank = QStringLiteral("  \t");
    const QString x = QStringLiteral("/x/y");
    const struct {
        const char* name;
        std::function<bool(TSFTPClient&)> call;
    } cases[] = {
        {"Upload", [&](TSFTPClient& c) { return c.Upload(x, blank); }},
        {"Upload", [&](TSFTPClient& c) { return c.Upload(QString(), x); }},
        {"UploadFiles", [&](TSFTPClient& c) { return c.UploadFiles(x, QStringLiteral("\x01"), x); }},
        {"Download", [&](TSFTPClient& c) { return c.Download(x, QStringLiteral(" ")); }},
        {"DownloadFiles", [&](TSFTPClient& c) { return c.DownloadFiles(blank, QStringLiteral("*"), x); }},
        {"Delete", [&](TSFTPClient& c) { return c.Delete(blank); }},
        {"DeleteFiles", [&](TSFTPClient& c) { return c.DeleteFiles(x, QString()); }},
        {"Rename", [&](TSFTPClient& c) { return c.Rename(x, blank); }},
        {"RenameDir", [&](TSFTPClient& c) { return c.RenameDir(blank, x); }},
        {"MakeDir", [&](TSFTPClient& c) { return c.MakeDir(QStringLiteral("\r\n")); }},
        {"DeleteDir", [&](TSFTPClient& c) { return c.DeleteDir(QString()); }},
    };
    for (const auto& c : cases) {
        // A fresh log and client per case, so exactly one line is expected.
        LogCapture log;
        TSFTPClient client;
        EXPECT_FALSE(c.call(client)) << c.name;
        ASSERT_EQ(log.lines.size(), 1u) << c.name << "\n" << log.dump().toStdString();
        EXPECT_EQ(log.lines[0].level, TMF::lvError);
        EXPECT_EQ(log.lines[0].text, QStringLiteral("Method \"%1\": cannot leave mandatory parameters empty")
                                         .arg(QLatin1String(c.name)));
    }
}

// A bare mask gains a "./" prefix, a leading space is kept (hence two spaces after "Uploading"), a
// relative remote path like "r" is shown as given, and UploadFiles joins "/l/" and "*" with a
// single slash.
TEST(TransferRules, PathFormsAndFirstLines) {
    sftptest::DataFolder data;
    // Not connected: the first line shows the paths as formed, then the error event.
    const struct {
        std::function<bool(TSFTPClient&)> call;
        QString firstLine;
    } cases[] = {
        {[](TSFTPClient& c) { return c.Upload(QStringLiteral("/l/d/a*.txt"), QStringLiteral("/r")); },
         QStringLiteral("Uploading /l/d/a*.txt to /r")},
        {[](TSFTPClient& c) { return c.Upload(QStringLiteral("*.txt"), QStringLiteral("/r")); },
         QStringLiteral("Uploading ./*.txt to /r")},
        {[](TSFTPClient& c) { return c.Upload(QStringLiteral(" /l/a"), QStringLiteral("/r")); },
         QStringLiteral("Uploading  /l/a to /r")},
        {[](TSFTPClient& c) {
             return c.UploadFiles(QStringLiteral("/l"), QStringLiteral("*.c"), QStringLiteral("r"));
         },
         QStringLiteral("Uploading /l/*.c to r")},
        {[](TSFTPClient& c) {
             return c.UploadFiles(QStringLiteral("/l/"), QStringLiteral("*"), QStringLiteral("/r"));
         },
         QStringLiteral("Uploading /l/* to /r")},
        {[](TSFTPClient& c) { return c.Download(QStringLiteral("/r/in/*.txt"), QStringLiteral("/l")); },
         QStringLiteral("Downloading /r/in/*.txt to /l")},
        {[](TSFTPClient& c) { return c.Download(QStringLiteral("/r/in/"), QStringLiteral("/l/")); },
         QStringLiteral("Downloading /r/in/ to /l/")},
        {[](TSFTPClient& c) {
             return c.DownloadFiles(QStringLiteral("/r/in"), QStringLiteral("*.txt"), QStringLiteral("/l"));
         },
         QStringLiteral("Downloading /r/in*.txt to /l")},
    };
    for (const auto& c : cases) {
        LogCapture log;
        TSFTPClient client;
        EXPECT_FALSE(c.call(client));
        ASSERT_EQ(log.lines.size(), 2u) << log.dump().toStdString();
        EXPECT_EQ(log.lines[0].level, TMF::lvStart);
        EXPECT_EQ(log.lines[0].text, c.firstLine);
        // Not connected, every call ends with "Error 1" after its first line.
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Error 1")));
        EXPECT_EQ(client.doing, doNothing);
    }
}

// A remote path with no slash, and a bare mask given to Delete, each log one warning and nothing
// else, two lines in all.
TEST(TransferRules, BadRemotePathFormat) {
    sftptest::DataFolder data;
    LogCapture log;
    TSFTPClient client;
    EXPECT_FALSE(client.Download(QStringLiteral("noslash"), QStringLiteral("/l")));
    EXPECT_FALSE(client.Delete(QStringLiteral("*.txt")));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.has(TMF::lvWarning, QStringLiteral("Bad remote path format")));
    EXPECT_EQ(log.count(TMF::lvWarning), 2);
}

TEST(SftpClientProperties, DefaultsAndWriteRules) {
    sftptest::DataFolder data;
    LogCapture log;
    TSFTPClient c;
    EXPECT_EQ(c.ServerAddr(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(c.ServerPort(), 22);
    EXPECT_FALSE(c.CaseSensitive());
    EXPECT_FALSE(c.Compression());
    // 4 | 16 are PASSWORD and KEYBOARD, as the name table in the next test shows.
    EXPECT_EQ(c.authTypes(), 4 | 16) << "public key is off until a key is added";
    // Cases run in order, so port 0 and -5 show a non-positive port leaves 22, and limits read
    // back 0 for them.
    const struct { int in, port, limit; } cases[] = {{0, 22, 0}, {-5, 22, 0}, {2222, 2222, 2222}, {1, 1, 1}};
    for (const auto& k : cases) {
        c.setServerPort(k.in);
        c.setULSpeedLimit(k.in);
        c.setDLSpeedLimit(k.in);
        EXPECT_EQ(c.ServerPort(), k.port);
        EXPECT_EQ(c.ULSpeedLimit(), k.limit);
        EXPECT_EQ(c.DLSpeedLimit(), k.limit);
    }
    EXPECT_TRUE(log.lines.empty()) << "creating a client logs nothing";
}

// authName knows single bits only: 3 (two bits) and 32 (unknown) both give an empty name;
// sftpVersionName covers 0 to 6 and gives an empty string for 7.
TEST(SftpClientNames, AuthTypesAndVersions) {
    const struct {
        int type;
        const char* name;
    } auths[] = {{1, "RHOSTS"},    {2, "PKI"}, {4, "PASSWORD"}, {8, "HOSTBASED"},
                 {16, "KEYBOARD"}, {3, ""},    {32, ""}};
    for (const auto& a : auths)
        EXPECT_EQ(TSFTPClient::authName(a.type), QLatin1String(a.name));
    EXPECT_EQ(TSFTPClient::sftpVersionName(3), QStringLiteral("SFTPv3"));
    EXPECT_EQ(TSFTPClient::sftpVersionName(0), QStringLiteral("SFTPv0"));
    EXPECT_EQ(TSFTPClient::sftpVersionName(6), QStringLiteral("SFTPv6"));
    EXPECT_EQ(TSFTPClient::sftpVersionName(7), QString());

    const struct {
        int bits;
        // Names are joined by commas in bit order; 0 joins nothing, giving two spaces, and 31 sets
        // all five bits.
        const char* line;
    } starts[] = {{4 | 16, "Server supports PASSWORD,KEYBOARD auth(s)"},
                  {2, "Server supports PKI auth(s)"},
                  {0, "Server supports  auth(s)"},
                  {31, "Server supports RHOSTS,PKI,PASSWORD,HOSTBASED,KEYBOARD auth(s)"}};
    for (const auto& s : starts) {
        LogCapture log;
        TSFTPClient c;
        c.ClientAuthenticationStart(s.bits);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, TMF::lvInfo);
        EXPECT_EQ(log.lines[0].text, QLatin1String(s.line));
    }
}
