// What a transfer never does, against OpenSSH's sshd on loopback: destroy or
// fake a local file, write through a link on the side being written, take a
// path cut short at a NUL, skip a local name silently, lose a file's mode,
// leave empty folders behind.
#include "SftpTestSupport.h"

#include "runner/clients/sftp/TSFTPClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mb;
using namespace sftptest;

namespace {

// Each test gets its own sshd peer and a client already connected to it. The remote and local
// temporary folders sit on the same file system, so a test can prepare and inspect either side
// with plain file calls.
class TransferSafetyTest : public ::testing::Test {
protected:
    // The peer has to run before the client can open against it. If opening fails, the log dump
    // shows why. The log is then cleared so each test's counts and matches see only the lines of
    // its own calls.
    void SetUp() override {
        ASSERT_TRUE(peer.start());
        c = openedClient(data, peer);
        ASSERT_TRUE(c) << log.dump().toStdString();
        log.clear();
    }
    // The server's account sees this path as a plain local path, so the tests read and write it
    // directly.
    QString remote(const QString& rel) const { return remoteDir.path() + u'/' + rel; }
    QString local(const QString& rel) const { return localDir.path() + u'/' + rel; }
    // Every entry of a local folder, hidden ones too (a temporary file left behind shows here).
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    // Checks for an error-level line carrying the numbered failure that the client reports. The
    // tests use it to tell one failure kind from another.
    bool failedWith(int code) const { return log.has(TMF::lvError, QStringLiteral("Error %1").arg(code)); }

    // Members are destroyed in reverse order of declaration, so the client `c` goes before the
    // peer it talks to.
    DataFolder data;
    LogCapture log;
    ScriptedPrompter prompter;
    SshdPeer peer;
    std::unique_ptr<TSFTPClient> c;
    mbtest::TempDir remoteDir;
    mbtest::TempDir localDir;
};

// `lstat` gives a link's own inode, not that of its target. If `lstat` fails, `st` stays zeroed
// and the result is 0. A write in place keeps the inode, while replacing the file by a new one
// changes it.
ino_t inodeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and sticky
// bits.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

// A failing download must leave both files already in the folder as they were. It must also add no
// entry, so no temporary file may remain.
TEST_F(TransferSafetyTest, AFailedDownloadLeavesTheLocalCopyAsItWas) {
    writeText(remote(QStringLiteral("r/a.txt")), "new contents");
    const QString keep = local(QStringLiteral("keep"));
    const struct {
        const char* what;
        QString remotePath;
        // The transfer mode given to `Download`.
        int action;
        // The expected error number. 0 means the result and error are not checked, only that the
        // local files are untouched.
        int code;
    } cases[] = {
        {"missing remote file", remote(QStringLiteral("r/none.txt")), feaOverwrite, 0},
        {"missing remote folder", remote(QStringLiteral("nowhere/a.txt")), feaOverwrite, 4},
        {"NUL in the remote name", remote(QStringLiteral("r/a.txt")) + QChar(0) + u'x', feaOverwrite, 10},
        {"half a surrogate pair in the remote name", remote(QStringLiteral("r/a")) + QChar(0xD800) + u'x',
         feaOverwrite, 10},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The folder is rebuilt for each case, so nothing left by an earlier case is carried into
        // the next.
        QDir(keep).removeRecursively();
        writeText(keep + QStringLiteral("/a.txt"), "the copy that was there");
        writeText(keep + QStringLiteral("/none.txt"), "another copy");
        log.clear();
        const bool ok = c->Download(k.remotePath, keep, false, k.action);
        // The missing remote file case has code 0, so it only checks that nothing local changed.
        if (k.code != 0) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(failedWith(k.code)) << log.dump().toStdString();
        }
        EXPECT_EQ(readText(keep + QStringLiteral("/a.txt")), "the copy that was there");
        EXPECT_EQ(readText(keep + QStringLiteral("/none.txt")), "another copy");
        // An exact listing catches a stray temporary or partial file next to the two kept ones.
        EXPECT_EQ(entries(keep), (QStringList{QStringLiteral("a.txt"), QStringLiteral("none.txt")}));
    }
    // A whole download replaces the file, and a resume still appends in place.
    ASSERT_TRUE(c->Download(remote(QStringLiteral("r/a.txt")), keep, false, feaOverwrite));
    EXPECT_EQ(readText(keep + QStringLiteral("/a.txt")), "new contents");
    // "new" is the first 3 bytes of the remote "new contents". A resume should then fetch the
    // remaining 9 bytes from offset 3 and append them.
    writeText(keep + QStringLiteral("/a.txt"), "new");
    // The inode is taken before the resume, to prove the resume appended to this file rather than
    // writing a new one.
    const ino_t inode = inodeOf(keep + QStringLiteral("/a.txt"));
    ASSERT_TRUE(c->Download(remote(QStringLiteral("r/a.txt")), keep, false, feaResume));
    EXPECT_EQ(readText(keep + QStringLiteral("/a.txt")), "new contents");
    EXPECT_EQ(inodeOf(keep + QStringLiteral("/a.txt")), inode) << "written in place";
    EXPECT_EQ(entries(keep), (QStringList{QStringLiteral("a.txt"), QStringLiteral("none.txt")}));
}

// A file that cannot be written (here: larger than the process may write)
// fails alone, named in the log; nothing partial stays under its name.
TEST_F(TransferSafetyTest, ALocalWriteFailureNamesTheFileAndLeavesNothingPartial) {
    // 4 MiB is over the 1 MiB size limit set below, while a.txt and c.txt are one byte each and
    // fit under it.
    const QByteArray big = pattern(4 * 1024 * 1024, 3);
    writeText(remote(QStringLiteral("d/a.txt")), "a");
    writeText(remote(QStringLiteral("d/big.bin")), big);
    writeText(remote(QStringLiteral("d/c.txt")), "c");
    const QString target = local(QStringLiteral("t"));
    // An older copy under the failing name must survive the failed download.
    writeText(target + QStringLiteral("/big.bin"), "the old copy");
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered, so the old value can be put back afterwards.
    struct rlimit small = old;
    small.rlim_cur = 1024 * 1024;
    // Writing past `RLIMIT_FSIZE` raises `SIGXFSZ`, which by default ends the process. Ignoring it
    // first makes the write fail with an error instead.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = c->Download(remote(QStringLiteral("d/*")), target, false, feaOverwrite);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(failedWith(9)) << log.dump().toStdString();
    // The error line must begin with the failing file's local path and ": ", followed by some
    // reason.
    EXPECT_TRUE(log.hasMatch(TMF::lvError, QRegularExpression::escape(target + QStringLiteral("/big.bin: ")) +
                                               QStringLiteral(".+")))
        << log.dump().toStdString();
    EXPECT_EQ(readText(target + QStringLiteral("/big.bin")), "the old copy");
    EXPECT_EQ(readText(target + QStringLiteral("/a.txt")), "a") << "the others arrived";
    EXPECT_EQ(readText(target + QStringLiteral("/c.txt")), "c");
    EXPECT_EQ(entries(target),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("big.bin"), QStringLiteral("c.txt")}));
}

// The source changes while it is sent: the file fails with error 8 and the
// next one still goes.
TEST_F(TransferSafetyTest, ASourceThatChangesDuringTheUploadFails) {
    // The change happens at the first progress report. A 16 MiB file leaves most of it still
    // unsent at that point.
    const QByteArray body = pattern(16 * 1024 * 1024, 4);
    const QString src = local(QStringLiteral("src"));
    const QString changing = src + QStringLiteral("/changing.bin");
    const struct {
        const char* what;
        std::function<void()> change;
        // A word that the file's error line must contain after its path.
        const char* why;
    } cases[] = {
        {"grows",
         [&] {
             QFile f(changing);
             f.open(QIODevice::Append);
             // Appends 1 MiB, so the file grows by that much.
             f.write(pattern(1024 * 1024, 9));
         },
         "changed"},
        {"shrinks", [&] { QFile::resize(changing, 1024 * 1024); }, "shrank"},
        {"rewritten at the same size",
         [&] {
             QFile f(changing);
             f.open(QIODevice::ReadWrite);
             // Overwrites the first 9 bytes and keeps the size.
             f.write("rewritten");
             // Closing flushes the write first, so a later flush cannot move the modification time
             // set below.
             f.close();
             f.open(QIODevice::ReadWrite);
             // Setting the time 10 seconds ahead makes the change visible through the modification
             // time, even within the file system's timestamp resolution.
             f.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime);
         },
         "changed"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Both files are rewritten whole each round, and the remote folder is removed, so every
        // case starts from the same state.
        writeText(changing, body);
        writeText(src + QStringLiteral("/steady.bin"), body);
        QDir(remote(QStringLiteral("up"))).removeRecursively();
        bool changed = false;
        // The assignment inside the condition sets `changed` the first time, so `change` runs
        // exactly once, at the first progress report.
        log.onProgress = [&](int) {
            if (!changed && (changed = true))
                k.change();
        };
        log.clear();
        const bool ok = c->UploadFiles(src, QStringLiteral("*.bin"), remote(QStringLiteral("up")));
        // Resetting the hook stops later calls from reaching `k` and `changed`, which are local to
        // this round.
        log.onProgress = nullptr;
        EXPECT_FALSE(ok);
        // Proves the hook really fired during the upload.
        EXPECT_TRUE(changed);
        EXPECT_TRUE(failedWith(8)) << log.dump().toStdString();
        EXPECT_TRUE(log.hasMatch(TMF::lvError, QRegularExpression::escape(changing) + QStringLiteral(": .*") +
                                                   QLatin1String(k.why) + QStringLiteral(".*")))
            << log.dump().toStdString();
        // The steady file arrives whole after the changing one fails.
        EXPECT_EQ(readText(remote(QStringLiteral("up/steady.bin"))), body);
    }
}

// Links on the side being written point into `outside`. No call may change anything there, and
// every link must remain a link.
TEST_F(TransferSafetyTest, NothingIsWrittenThroughALinkOnTheWrittenSide) {
    const QString outside = local(QStringLiteral("outside"));
    writeText(outside + QStringLiteral("/victim.txt"), "victim");
    QDir().mkpath(outside + QStringLiteral("/dir"));
    // Remote side (the same file system, as the server's account sees it).
    writeText(local(QStringLiteral("a/f.txt")), "upload");
    writeText(local(QStringLiteral("a/sub/g.txt")), "upload");
    QDir().mkpath(remote(QStringLiteral("r")));
    QFile::link(outside + QStringLiteral("/victim.txt"), remote(QStringLiteral("r/f.txt")));
    QFile::link(outside + QStringLiteral("/dir"), remote(QStringLiteral("r/sub")));
    // Local side.
    writeText(remote(QStringLiteral("d/f.txt")), "download");
    writeText(remote(QStringLiteral("d/sub/g.txt")), "download");
    // The local target "t" holds the same two kinds of link, aimed at the downloads.
    QDir().mkpath(local(QStringLiteral("t")));
    QFile::link(outside + QStringLiteral("/victim.txt"), local(QStringLiteral("t/f.txt")));
    QFile::link(outside + QStringLiteral("/dir"), local(QStringLiteral("t/sub")));
    const struct {
        const char* what;
        std::function<bool()> call;
        int code;
        QString failed; // the failure line starts with it
    } cases[] = {
        {"upload over a remote link to a file",
         [&] { return c->Upload(local(QStringLiteral("a/f.txt")), remote(QStringLiteral("r"))); }, 6,
         remote(QStringLiteral("r/f.txt: "))},
        {"upload into a remote link to a folder",
         [&] {
             return c->UploadFiles(local(QStringLiteral("a")), QStringLiteral("g.txt"),
                                   remote(QStringLiteral("r")), true);
         },
         6, remote(QStringLiteral("r/sub/: "))},
        {"download over a local link to a file",
         [&] {
             return c->DownloadFiles(remote(QStringLiteral("d/")), QStringLiteral("f.txt"),
                                     local(QStringLiteral("t")), false, feaOverwrite);
         },
         9, local(QStringLiteral("t/f.txt: "))},
        {"download into a local link to a folder",
         [&] {
             return c->DownloadFiles(remote(QStringLiteral("d/")), QStringLiteral("g.txt"),
                                     local(QStringLiteral("t")), true);
         },
         9, local(QStringLiteral("t/sub/g.txt: "))},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        log.clear();
        EXPECT_FALSE(k.call());
        EXPECT_TRUE(failedWith(k.code)) << log.dump().toStdString();
        EXPECT_TRUE(log.hasMatch(TMF::lvError, QRegularExpression::escape(k.failed) + QStringLiteral(".*")))
            << log.dump().toStdString();
        // Nothing was written through either link: the victim keeps its text and the outside
        // folder stays empty.
        EXPECT_EQ(readText(outside + QStringLiteral("/victim.txt")), "victim");
        EXPECT_TRUE(entries(outside + QStringLiteral("/dir")).isEmpty());
        // Neither link was replaced by a regular file.
        EXPECT_TRUE(QFileInfo(remote(QStringLiteral("r/f.txt"))).isSymLink());
        EXPECT_TRUE(QFileInfo(local(QStringLiteral("t/f.txt"))).isSymLink());
    }
    // On the side being read a linked file is the user's choice: it is sent as the file it points to.
    QFile::link(outside + QStringLiteral("/victim.txt"), local(QStringLiteral("a/linked.txt")));
    ASSERT_TRUE(c->Upload(local(QStringLiteral("a/linked.txt")), remote(QStringLiteral("plain"))))
        << log.dump().toStdString();
    EXPECT_EQ(readText(remote(QStringLiteral("plain/linked.txt"))), "victim");
    // A regular file arrives, not a copy of the link.
    EXPECT_FALSE(QFileInfo(remote(QStringLiteral("plain/linked.txt"))).isSymLink());
}

TEST_F(TransferSafetyTest, APathOrMaskHoldingNulIsRefusedBeforeAnythingIsTouched) {
    // A NUL embedded in a path; a call that stopped at the NUL would see only the part before it.
    const QChar nul(0);
    writeText(local(QStringLiteral("a/x.txt")), "x");
    writeText(remote(QStringLiteral("d/x.txt")), "x");
    const QString t = local(QStringLiteral("t"));
    const struct {
        const char* what;
        std::function<bool()> call;
    } cases[] = {
        {"Upload, local path",
         [&] {
             // The part before the NUL names an existing file, so stopping at the NUL would upload
             // it.
             return c->Upload(local(QStringLiteral("a/x.txt")) + nul + u'y', remote(QStringLiteral("u")));
         }},
        {"UploadFiles, mask",
         [&] {
             return c->UploadFiles(local(QStringLiteral("a")), QStringLiteral("x.txt") + nul,
                                   remote(QStringLiteral("u")));
         }},
        {"UploadFiles, local folder",
         [&] {
             return c->UploadFiles(local(QStringLiteral("a")) + nul, QStringLiteral("*"),
                                   remote(QStringLiteral("u")));
         }},
        {"Download, local folder",
         [&] { return c->Download(remote(QStringLiteral("d/x.txt")), t + nul + u'u'); }},
        {"DownloadFiles, mask",
         [&] { return c->DownloadFiles(remote(QStringLiteral("d/")), QStringLiteral("x") + nul + u'*', t); }},
        {"Delete, mask", [&] { return c->Delete(remote(QStringLiteral("d/*.txt")) + nul); }},
        {"DeleteFiles, mask",
         [&] { return c->DeleteFiles(remote(QStringLiteral("d")), QStringLiteral("*") + nul + u'q'); }},
        {"MakeDir", [&] { return c->MakeDir(remote(QStringLiteral("m")) + nul + u'n'); }},
    };
    // Each call must fail with error 10, log no uploaded or downloaded file, create none of "u",
    // "m" or "t", and delete nothing. For the Delete case, the part before the NUL would match
    // x.txt.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        log.clear();
        EXPECT_FALSE(k.call());
        EXPECT_TRUE(failedWith(10)) << log.dump().toStdString();
        EXPECT_EQ(log.count(TMF::lvUploaded) + log.count(TMF::lvDownloaded), 0);
        EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("u"))));
        EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("m"))));
        EXPECT_FALSE(QFileInfo::exists(t));
        EXPECT_TRUE(QFileInfo::exists(remote(QStringLiteral("d/x.txt"))));
    }
}

TEST_F(TransferSafetyTest, LocalNamesThatAreNotUtf8AreWarnedAboutAndCountedAsFailures) {
    const QString src = local(QStringLiteral("src"));
    writeText(src + QStringLiteral("/good.txt"), "good");
    // Raw bytes are used because these names are not valid UTF-8. A QString cannot hold them, so
    // `open` and `mkdir` are called directly.
    const QByteArray folder = QFile::encodeName(src);
    const int bad = ::open((folder + "/bad\xff.txt").constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(bad, 0);
    ::close(bad);
    ASSERT_EQ(::mkdir((folder + "/dir\xfe").constData(), 0755), 0);
    // The folder is only visited in the recursive run; the file is seen in both.
    for (const bool recursive : {false, true}) {
        SCOPED_TRACE(recursive ? "recursive" : "flat");
        log.clear();
        EXPECT_FALSE(c->UploadFiles(src, QStringLiteral("*.txt"), remote(QStringLiteral("u")), recursive));
        // A skipped name counts as a failure, so the call returns false even though good.txt
        // arrives.
        EXPECT_TRUE(failedWith(8)) << log.dump().toStdString();
        // The log shows the bad byte as the literal text \xff, not the raw byte.
        EXPECT_TRUE(log.has(TMF::lvWarning,
                            QStringLiteral("Skipped %1/bad\\xff.txt: the name is not valid UTF-8").arg(src)))
            << log.dump().toStdString();
        // The folder warning must appear in the recursive run and must not appear in the flat one.
        EXPECT_EQ(log.has(TMF::lvWarning,
                          QStringLiteral("Skipped %1/dir\\xfe: the name is not valid UTF-8").arg(src)),
                  recursive);
        // Only the good file reaches the server; the bad name is not sent under any altered
        // spelling.
        EXPECT_EQ(filesUnder(remote(QStringLiteral("u"))), QStringList{QStringLiteral("good.txt")});
    }
}

TEST_F(TransferSafetyTest, FilesKeepTheirModeBothWays) {
    // A fixed umask makes the modes of newly created files predictable. It is restored once both
    // transfers are done.
    const mode_t oldMask = ::umask(022);
    const struct {
        const char* name;
        mode_t mode;
        // For example, 0664 with the umask 022 gives 0644. 0444 plus the owner's write bit 0200
        // also gives 0644.
        mode_t downloaded; // with the umask 022 and the owner's write bit that sftp adds
    } cases[] = {
        {"private.key", 0600, 0600},
        {"script.sh", 0755, 0755},
        {"shared.txt", 0664, 0644},
        {"readonly.txt", 0444, 0644},
    };
    for (const auto& k : cases) {
        writeText(local(QStringLiteral("m/")) + QLatin1String(k.name), "x");
        QFile::setPermissions(local(QStringLiteral("m/")) + QLatin1String(k.name),
                              QFileDevice::Permissions());
        ::chmod(QFile::encodeName(local(QStringLiteral("m/")) + QLatin1String(k.name)).constData(), k.mode);
        // The remote copies get the same modes, for the download.
        writeText(remote(QStringLiteral("m/")) + QLatin1String(k.name), "x");
        ::chmod(QFile::encodeName(remote(QStringLiteral("m/")) + QLatin1String(k.name)).constData(), k.mode);
    }
    EXPECT_TRUE(c->UploadFiles(local(QStringLiteral("m")), QStringLiteral("*"), remote(QStringLiteral("up"))))
        << log.dump().toStdString();
    EXPECT_TRUE(c->Download(remote(QStringLiteral("m/*")), local(QStringLiteral("down"))))
        << log.dump().toStdString();
    ::umask(oldMask);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The server's umask (that of its process) is 022 as well; none of these modes has a bit it clears
        // but one.
        EXPECT_EQ(modeOf(remote(QStringLiteral("up/")) + QLatin1String(k.name)), k.mode & ~mode_t(022));
        EXPECT_EQ(modeOf(local(QStringLiteral("down/")) + QLatin1String(k.name)), k.downloaded);
    }
}

TEST_F(TransferSafetyTest, ARecursiveDownloadMakesOnlyTheFoldersItWritesInto) {
    writeText(remote(QStringLiteral("tree/a/b/c/x.dat")), "x");
    writeText(remote(QStringLiteral("tree/e/y.dat")), "y");
    writeText(remote(QStringLiteral("tree/a/z.txt")), "z");
    const QString none = local(QStringLiteral("none"));
    // "*.log" matches nothing in the tree. The call still succeeds, and the target folder must not
    // be created.
    EXPECT_TRUE(c->DownloadFiles(remote(QStringLiteral("tree/")), QStringLiteral("*.log"), none, true))
        << log.dump().toStdString();
    EXPECT_FALSE(QFileInfo::exists(none)) << "nothing matched, so nothing was made";
    const QString some = local(QStringLiteral("some"));
    // Only a/z.txt matches "*.txt".
    EXPECT_TRUE(c->DownloadFiles(remote(QStringLiteral("tree/")), QStringLiteral("*.txt"), some, true));
    EXPECT_EQ(filesUnder(some), QStringList{QStringLiteral("a/z.txt")});
    // So "some" must hold only "a", with no "e" and no "a/b/c" folders made on the way.
    EXPECT_EQ(entries(some), QStringList{QStringLiteral("a")});
    EXPECT_EQ(entries(some + QStringLiteral("/a")), QStringList{QStringLiteral("z.txt")});
}
