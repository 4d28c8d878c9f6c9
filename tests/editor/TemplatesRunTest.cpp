// The shipped templates as MallowbrineEx takes them: every script template,
// every test-case combination and an import output builds; the transfer
// templates, the profile job and the test cases run against sshd and
// pyftpdlib on 127.0.0.1.
#include "IDE/core/FtpBatchImport.h"
#include "IDE/core/ScriptLiteral.h"
#include "IDE/core/TestCaseBuilder.h"
#include "IDE/core/WizardFiles.h"
#include "shared/crypto/StoredPassword.h"
#include "shared/profiles/TSFTPProfile.h"

#include "peers/FtpPeers.h"
#include "peers/SshPeers.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace mb;

namespace {

// Resolves a name inside the Templates folder that mbtest::binPath points at, which is where every
// template this test checks is read from.
QString shipped(const QString& name) {
    return mbtest::binPath(QStringLiteral("Templates/") + name);
}

// Each test gets its own TempDir, with a work folder for scripts and built output and a data
// folder that MallowbrineEx is pointed at through its environment.
class Templates : public ::testing::Test {
protected:
    // Called with no name, these return the folder itself, which is how SetUp creates both
    // folders.
    QString work(const QString& name = {}) const { return tmp.filePath(QStringLiteral("work/") + name); }
    QString data(const QString& name = {}) const { return tmp.filePath(QStringLiteral("data/") + name); }

    // Both folders must exist before any script is written. An ASSERT failing here stops the test
    // before its body runs.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(work()) && QDir().mkpath(data())); }

    // Starts from the caller's environment and overrides only what would otherwise leak in from
    // outside. The data folder holds the server keys, profiles and logs that later tests place or
    // read there. XDG_CONFIG_HOME inside tmp keeps a user's own settings out of the run. LC_ALL
    // fixes the locale so the output text the tests search for does not vary.
    mbtest::ProcessResult runEx(const QStringList& args) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MALLOWBRINE_DATA_DIR", data());
        env.insert("MALLOWBRINE_HEADLESS", "1");
        env.insert("XDG_CONFIG_HOME", tmp.filePath("config"));
        env.insert("LC_ALL", "C.UTF-8");
        return mbtest::runProcess(mbtest::binPath("MallowbrineEx"), args, env, 240000, {}, work());
    }
    // Builds a script: true when the built file was written without an error line.
    ::testing::AssertionResult builds(const QString& name, const QString& text) const {
        // The built file is the script path with an 'x' appended, so "a.qlavpas" builds to
        // "a.qlavpasx". It is removed first so that only this build can make it exist.
        const QString path = work(name);
        QFile::remove(path + u'x');
        if (!mbtest::writeFile(path, text.toUtf8()))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        // The -c switch asks only for a build. Whether the script was built is judged by the file
        // and the output below, not by the exit code.
        const mbtest::ProcessResult r = runEx({"-c", path});
        const QString out = QString::fromUtf8(r.out);
        // Both conditions must hold: a written file with any "error" text in the output, in any
        // case, still fails.
        if (!QFileInfo::exists(path + u'x') || out.contains("error", Qt::CaseInsensitive))
            return ::testing::AssertionFailure() << name.toStdString() << ":\n" << out.toStdString();
        return ::testing::AssertionSuccess();
    }
    // A fresh fixture is made for each test, so every test starts with an empty folder tree.
    mbtest::TempDir tmp;
};

// The running sshd, trusted through its key file, and folders for a transfer.
class TemplatesOnSshd : public Templates {
protected:
    void SetUp() override {
        Templates::SetUp();
        ASSERT_TRUE(peer.start());
        const QByteArray line = peer.hostKeyLine().trimmed();
        // The host key line has the form "type base64 [comment]". Field 1 is decoded, and those
        // raw bytes are what gets hashed, not the text.
        const QByteArray blob = QByteArray::fromBase64(line.split(' ').value(1));
        const QString md5 =
            QString::fromLatin1(QCryptographicHash::hash(blob, QCryptographicHash::Md5).toHex());
        ASSERT_TRUE(QDir().mkpath(data("SSHSrvKeys")));
        ASSERT_TRUE(mbtest::writeFile(
            data(QStringLiteral("SSHSrvKeys/127.0.0.1_%1.%2.srvkey").arg(peer.port()).arg(md5)),
            line + "\r\n"));
        // The server runs on this machine, so the remote-in and remote-out folders are plain local
        // folders that the test can read back after a transfer.
        for (const char* folder : {"out", "in", "remote-in", "remote-out"})
            ASSERT_TRUE(QDir().mkpath(tmp.filePath(folder)));
    }
    // The trailing slash matters because the sample folders in the templates end with '/', and the
    // replacement must keep the template's path joins intact.
    QString folder(const char* name) const { return tmp.filePath(QString::fromLatin1(name)) + u'/'; }
    // A shipped template with its sample settings replaced, as a user fills them in.
    QString filled(const QString& name) const {
        QString text = QString::fromUtf8(mbtest::readFile(shipped(name)));
        // The order matters. The full key path and the /home/your-name/... folders must be
        // replaced before the bare "your-name" becomes the user name, or those longer samples
        // would no longer match.
        text.replace("/home/your-name/.ssh/id_ed25519", peer.clientKey())
            .replace("/home/your-name/outbox/", folder("out"))
            .replace("/home/your-name/inbox/", folder("in"))
            .replace("/srv/incoming/", folder("remote-in"))
            .replace("/srv/outgoing/", folder("remote-out"))
            .replace("your-name", peer.user())
            .replace("sftp.example.com", "127.0.0.1")
            .replace(QRegularExpression("\\b(Port\\s*=?\\s*)22\\b"), "\\1" + QString::number(peer.port()));
        return text;
    }

    // The peer is started in SetUp. Its port, user and client key feed both the key file and
    // filled().
    mbtest::SshdPeer peer;
};

} // namespace

// Twelve files plus the twelve names that must be present (3 jobs × 4 languages) pin the folder to
// exactly that set.
TEST_F(Templates, EveryScriptTemplateBuilds) {
    const QStringList all = QDir(mbtest::binPath("Templates")).entryList({"*.qlav*"}, QDir::Files);
    ASSERT_EQ(all.size(), 12) << all.join(' ').toStdString();
    for (const char* job : {"sftp-transfer", "ftps-transfer", "profile-job-with-log"})
        for (const char* ext : {".qlavpas", ".qlavcpp", ".qlavjs", ".qlavbas"})
            EXPECT_TRUE(all.contains(QString::fromLatin1(job) + QLatin1String(ext))) << job << ext;

    for (const QString& name : all) {
        const QString text = QString::fromUtf8(mbtest::readFile(shipped(name)));
        // Each template must not begin with a byte order mark. Each one must also build as
        // shipped, with its sample settings unchanged.
        EXPECT_FALSE(text.startsWith(QChar(0xFEFF)));
        EXPECT_TRUE(builds(name, text));
    }
}

// There are 4 server types × 3 operations × 2 connection modes, which makes 24 builds, each under
// its own name. For example, type 2, operation 1, connection 0 becomes case210.qlavpas.
TEST_F(Templates, EveryTestCaseCombinationBuilds) {
    const QString up = readWizardInput(shipped(uploadFragmentName()));
    const QString down = readWizardInput(shipped(downloadFragmentName()));
    for (int type = 0; type <= 3; ++type)
        for (int operation = 0; operation <= 2; ++operation)
            for (int connection = 0; connection <= 1; ++connection) {
                TestCaseSettings s;
                s.serverType = type;
                s.serverPort = defaultTestCasePort(type);
                s.serverAddr = "files.example";
                // The apostrophes in the user name and password check that the quoting inside the
                // generated script's string literals survives filling.
                s.username = "o'neil";
                s.password = "it's";
                s.keyFile = "/k/id";
                s.passive = type == 1;
                s.operation = operation;
                s.connection = connection;
                const QString name = testCaseTemplateName(type, connection);
                const QString text =
                    fillTestCaseTemplate(readWizardInput(shipped(name)), up, down, s, type == 3);
                // No %% sequence may survive the filling, for any of the 24 combinations.
                EXPECT_FALSE(text.contains("%%")) << name.toStdString();
                EXPECT_TRUE(builds(
                    QStringLiteral("case%1%2%3.qlavpas").arg(type).arg(operation).arg(connection), text));
            }
}

TEST_F(Templates, AnImportedBatchFileBuilds) {
    // The batch lines cover an open with a port, the two login lines, a backslash local folder and
    // a wildcard mput. The conversion must report Converted before its lines, joined and ended
    // with a newline, are built.
    const FtpBatchConversion c =
        ConvertFtpBatchScript({"open files.example 2121", "o'neil", "it's", "pasv", "hash", "cd pub",
                               "lcd \\in", "get a.txt", "prompt", "mput *.dat", "bye"},
                              "batch.ftp");
    ASSERT_EQ(c.outcome, FtpBatchConversion::Outcome::Converted);
    EXPECT_TRUE(builds("imported.qlavpas", c.script.join('\n') + '\n'));
}

// A control character in a value (a line of a batch file, a wizard's field)
// would end the script's string literal unfinished: the script still builds,
// and the literal still holds the value.
TEST_F(Templates, ValuesWithControlCharactersStayLiterals) {
    // Control characters sit in the user, the password, the folder, a file name and a lone CR for
    // put.
    const FtpBatchConversion c = ConvertFtpBatchScript(
        {"open files.example", "us\x01r", "it's\x0f", "cd pub\x1b[2J", "get a\x07.txt", "put \x0d"},
        "batch.ftp");
    ASSERT_EQ(c.outcome, FtpBatchConversion::Outcome::Converted);
    EXPECT_TRUE(builds("imported.qlavpas", c.script.join('\n') + '\n'));

    TestCaseSettings s;
    s.serverAddr = "files.example";
    // Newline and other control characters in the test-case wizard's fields must not break the
    // Pascal literal either.
    s.username = "o'neil\x02";
    s.password = "\x1fit's\x0a";
    const QString text = fillTestCaseTemplate(readWizardInput(shipped(testCaseTemplateName(0, 0))),
                                              readWizardInput(shipped(uploadFragmentName())),
                                              readWizardInput(shipped(downloadFragmentName())), s, false);
    EXPECT_TRUE(builds("case.qlavpas", text));

    // The console writes control characters escaped.
    const QString value = QStringLiteral("a\x01zb'c\x1b\td\r\n");
    // The value mixes \x01, an apostrophe, ESC, a tab and CR LF. pascalStringContent must encode
    // all of them so that Log receives the original string.
    ASSERT_TRUE(mbtest::writeFile(work("value.qlavpas"),
                                  ("begin Log('[" + pascalStringContent(value) + "]'); end.").toUtf8()));
    // This run has no -c, so the script runs and Log writes to the output.
    const QString out = QString::fromUtf8(runEx({work("value.qlavpas")}).out);
    // The expected output shows \x01, \x1b, \r and \n written as escapes. The tab and the single
    // apostrophe appear as themselves.
    EXPECT_TRUE(out.contains(QStringLiteral("[a\\x01zb'c\\x1b\td\\r\\n]"))) << out.toStdString();
}

// Each language gets contents tagged with its own extension, so a file left over from an earlier
// language cannot satisfy the checks.
TEST_F(TemplatesOnSshd, TheSftpTemplateRunsInEveryLanguage) {
    for (const char* ext : {"qlavpas", "qlavcpp", "qlavjs", "qlavbas"}) {
        ASSERT_TRUE(mbtest::writeFile(folder("out") + "up.txt", QByteArray("up ") + ext));
        ASSERT_TRUE(mbtest::writeFile(folder("remote-out") + "down.txt", QByteArray("down ") + ext));
        const QString name = QStringLiteral("sftp-transfer.") + QLatin1String(ext);
        ASSERT_TRUE(mbtest::writeFile(work(name), filled(name).toUtf8()));
        const mbtest::ProcessResult r = runEx({work(name)});
        const QString out = QString::fromUtf8(r.out);
        EXPECT_EQ(r.exitCode, 0) << out.toStdString();
        EXPECT_TRUE(out.contains("1 file(s) uploaded")) << out.toStdString();
        EXPECT_TRUE(out.contains("1 file(s) downloaded")) << out.toStdString();
        // The template's upload lands in remote-in (its /srv/incoming/), and its download comes
        // from remote-out into in.
        EXPECT_EQ(mbtest::readFile(folder("remote-in") + "up.txt"), QByteArray("up ") + ext);
        EXPECT_EQ(mbtest::readFile(folder("in") + "down.txt"), QByteArray("down ") + ext);
        // Removing both results lets the next language's checks see only its own transfer.
        QFile::remove(folder("remote-in") + "up.txt");
        QFile::remove(folder("in") + "down.txt");
    }
}

// The profile is saved under data/Profiles/my-server.sftp. The program, pointed at that data
// folder, finds it by the name my-server.
TEST_F(TemplatesOnSshd, TheProfileJobLoadsItsProfileAndKeepsALog) {
    TSFTPProfile profile;
    profile.ServerAddr = "127.0.0.1";
    profile.ServerPort = peer.port();
    profile.Username = peer.user();
    profile.PublicKey = peer.clientKey();
    ASSERT_TRUE(QDir().mkpath(data("Profiles")));
    profile.SaveToFile(data("Profiles/my-server.sftp"));
    ASSERT_TRUE(mbtest::writeFile(folder("remote-out") + "report.csv", "a;b\n"));
    ASSERT_TRUE(mbtest::writeFile(work("job.qlavpas"), filled("profile-job-with-log.qlavpas").toUtf8()));

    const mbtest::ProcessResult r = runEx({work("job.qlavpas")});
    const QString out = QString::fromUtf8(r.out);
    EXPECT_EQ(r.exitCode, 0) << out.toStdString();
    // The "\n" makes this a whole-line match, so a longer profile name would not pass.
    EXPECT_TRUE(out.contains("Profile my-server loaded\n")) << out.toStdString();
    EXPECT_EQ(mbtest::readFile(folder("in") + "report.csv"), "a;b\n");
    const QStringList logs = QDir(data("Logs")).entryList(QDir::Files);
    // Exactly one file in data/Logs means the job wrote exactly one log for this run.
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(mbtest::readFile(data("Logs/") + logs[0]).contains("Job finished"));
}

TEST_F(TemplatesOnSshd, SftpTestCasesRun) {
    const QString up = readWizardInput(shipped(uploadFragmentName()));
    const QString down = readWizardInput(shipped(downloadFragmentName()));
    // Both connection modes run against the same server and the same remote-in folder.
    for (int connection : {TestCaseSettings::reconnectEachIteration, TestCaseSettings::oneConnection}) {
        TestCaseSettings s;
        s.serverType = TestCaseSettings::sftp;
        s.serverAddr = "127.0.0.1";
        s.serverPort = peer.port();
        s.username = peer.user();
        s.keyFile = peer.clientKey();
        // With 3 iterations and sizes 1 to 4, the file checked below must lie between 1024 and
        // 4096 bytes, so the sizes are taken as multiples of 1024 bytes.
        s.iterations = 3;
        s.minSize = 1;
        s.maxSize = 4;
        s.connection = connection;
        QString text = fillTestCaseTemplate(
            readWizardInput(shipped(testCaseTemplateName(s.serverType, connection))), up, down, s, true);
        // The test file goes to a folder of the test's rather than the login folder.
        ASSERT_TRUE(text.contains("RemoteDir = './';"));
        text.replace("RemoteDir = './';", "RemoteDir = '" + folder("remote-in") + "';");
        ASSERT_TRUE(mbtest::writeFile(work("case.qlavpas"), text.toUtf8()));
        const mbtest::ProcessResult r = runEx({work("case.qlavpas")});
        const QString out = QString::fromUtf8(r.out);
        EXPECT_TRUE(out.contains("Test finished: 3 iterations, 3 uploads, 3 downloads, 0 failed connections"))
            << out.toStdString();
        // Connection value 0 is expected to log one connection per iteration (3). Any other value
        // is expected to log a single connection.
        EXPECT_EQ(out.count("Connection to sftp://127.0.0.1"), connection == 0 ? 3 : 1) << out.toStdString();
        const qint64 size = QFileInfo(folder("remote-in") + "mallowbrine-test.bin").size();
        EXPECT_GE(size, 1024);
        EXPECT_LE(size, 4 * 1024);
    }
}

namespace {

// pyftpdlib serving user tester (password secret), its certificate trusted.
class TemplatesOnFtp : public Templates {
protected:
    // Only a TLS server needs its certificate pinned into data/FTPSSrvCerts for 127.0.0.1. An
    // empty result from pinCertificate counts as failure, and plain FTP needs no pinning.
    bool startTrusted(mbtest::PyFtpPeer& peer, const QStringList& options) const {
        if (!peer.start(options))
            return false;
        if (options.contains("--tls"))
            return !mbtest::pinCertificate(data("FTPSSrvCerts"), peer.certFile(), "127.0.0.1").isEmpty();
        return true;
    }
};

} // namespace

TEST_F(TemplatesOnFtp, TheFtpsTemplateRunsInEveryLanguage) {
    mbtest::PyFtpPeer peer;
    ASSERT_TRUE(startTrusted(peer, {"--tls", "explicit"}));
    const QString out = tmp.filePath("out/"), in = tmp.filePath("in/");
    // The remote folders are not replaced in the template text, so its own remote paths must lead
    // to incoming/ and outgoing/ under the server root.
    ASSERT_TRUE(QDir().mkpath(out) && QDir().mkpath(in) && QDir().mkpath(peer.root() + "/incoming") &&
                QDir().mkpath(peer.root() + "/outgoing"));
    for (const char* ext : {"qlavpas", "qlavcpp", "qlavjs", "qlavbas"}) {
        ASSERT_TRUE(mbtest::writeFile(out + "up.txt", QByteArray("up ") + ext));
        ASSERT_TRUE(mbtest::writeFile(peer.root() + "/outgoing/down.txt", QByteArray("down ") + ext));
        const QString name = QStringLiteral("ftps-transfer.") + QLatin1String(ext);
        QString text = QString::fromUtf8(mbtest::readFile(shipped(name)));
        // The folder samples go before the bare "your-name" for the same reason as in filled().
        // The port pattern here looks for 21 instead of 22.
        text.replace("/home/your-name/outbox/", out)
            .replace("/home/your-name/inbox/", in)
            .replace("your-password", "secret")
            .replace("your-name", "tester")
            .replace("ftp.example.com", "127.0.0.1")
            .replace(QRegularExpression("\\b(Port\\s*=?\\s*)21\\b"), "\\1" + QString::number(peer.port()));
        ASSERT_TRUE(mbtest::writeFile(work(name), text.toUtf8()));
        const mbtest::ProcessResult r = runEx({work(name)});
        const QString log = QString::fromUtf8(r.out);
        EXPECT_EQ(r.exitCode, 0) << log.toStdString();
        EXPECT_EQ(mbtest::readFile(peer.root() + "/incoming/up.txt"), QByteArray("up ") + ext)
            << log.toStdString();
        EXPECT_EQ(mbtest::readFile(in + "down.txt"), QByteArray("down ") + ext) << log.toStdString();
        QFile::remove(peer.root() + "/incoming/up.txt");
        QFile::remove(in + "down.txt");
    }
}

TEST_F(TemplatesOnFtp, FtpTestCasesRun) {
    // Each case pairs a server type with a connection mode and the server options it needs.
    // Between them they cover plain FTP, explicit TLS and implicit TLS.
    struct Case {
        int type;
        int connection;
        QStringList options;
    } cases[] = {
        {TestCaseSettings::ftpPlain, TestCaseSettings::reconnectEachIteration, {}},
        {TestCaseSettings::ftpsExplicit, TestCaseSettings::oneConnection, {"--tls", "explicit"}},
        {TestCaseSettings::ftpsImplicit, TestCaseSettings::reconnectEachIteration, {"--tls", "implicit"}},
    };
    const QString up = readWizardInput(shipped(uploadFragmentName()));
    const QString down = readWizardInput(shipped(downloadFragmentName()));
    for (const Case& c : cases) {
        // A new peer for every case keeps each login count and each server root separate.
        mbtest::PyFtpPeer peer;
        ASSERT_TRUE(startTrusted(peer, c.options)) << c.type;
        TestCaseSettings s;
        s.serverType = c.type;
        s.serverAddr = "127.0.0.1";
        s.serverPort = peer.port();
        s.username = "tester";
        s.password = "secret";
        s.passive = true;
        s.iterations = 3;
        s.minSize = 1;
        s.maxSize = 4;
        s.connection = c.connection;
        const QString text = fillTestCaseTemplate(
            readWizardInput(shipped(testCaseTemplateName(s.serverType, c.connection))), up, down, s, false);
        ASSERT_TRUE(mbtest::writeFile(work("case.qlavpas"), text.toUtf8()));
        const mbtest::ProcessResult r = runEx({work("case.qlavpas")});
        const QString out = QString::fromUtf8(r.out);
        EXPECT_TRUE(out.contains("Test finished: 3 iterations, 3 uploads, 3 downloads, 0 failed connections"))
            << c.type << "\n"
            << out.toStdString();
        // Logins are counted by the server itself. Connection value 0 expects one login per
        // iteration, and any other value expects one login overall.
        EXPECT_EQ(peer.logins(), c.connection == 0 ? 3 : 1) << c.type;
        const qint64 size = QFileInfo(peer.root() + "/mallowbrine-test.bin").size();
        EXPECT_GE(size, 1024) << c.type;
        EXPECT_LE(size, 4 * 1024) << c.type;
    }
}
