/*
 * Tests mb::replaceFileContent and the ReplacementFile class on POSIX files through the cases the
 * existing comment below lists: links followed, inode, owner and mode kept, and nothing left over
 * after a failure. Non-regular targets must be refused with a specific errno. The fixture creates
 * files with exact modes and links inside a temporary folder and lists what is left, so each test
 * can compare the folder's whole contents afterwards.
 */
#include "shared/platform/ReplacementFile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The new content of a file, written beside it and put in its place only when
// whole: what the name reaches gets it, with its mode, owner and links, and a
// write that fails or stops leaves the file as it was and nothing behind.
namespace {

// Uses lstat, so a link would report itself rather than its target; callers pass the holder path,
// which is a regular file in every case here.
struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Reads the process umask without changing it: umask has no query-only form, so it is set to 0 and
// the returned old mask is put straight back.
mode_t creationMask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

class ReplacementFileTest : public ::testing::Test {
protected:
    QString p(const QString& rel) const { return tmp_.filePath(rel); }
    // Creates parent folders, writes the bytes and then chmods to the exact mode, since the umask
    // would otherwise alter the mode the file was created with.
    void put(const QString& rel, const QByteArray& bytes, mode_t mode = 0644) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(p(rel)).path()));
        ASSERT_TRUE(mbtest::writeFile(p(rel), bytes));
        ASSERT_EQ(::chmod(QFile::encodeName(p(rel)).constData(), mode), 0);
    }
    // Makes rel a symbolic link storing target as given; a relative target resolves from rel's own
    // folder, not from the temporary root.
    void symlink(const QString& target, const QString& rel) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(p(rel)).constData()), 0);
    }
    QStringList files() const { return mbtest::filesUnder(tmp_.path()); }

    mbtest::TempDir tmp_;
};

} // namespace

TEST_F(ReplacementFileTest, WhatTheNameReachesGetsTheContent) {
    // A newly made file gets 0666 less the umask, as an ordinary create would; with a umask of 022
    // that is 0644.
    const mode_t newMode = 0666 & ~creationMask();
    struct Case {
        const char* what;
        std::function<void()> setup;
        QString name;    // written to
        QString holder;  // where the content lands
        mode_t mode;     // its mode afterwards
        QStringList all; // every file afterwards
    } cases[] = {
        {"a new file", [] {}, "new.txt", "new.txt", newMode, {"new.txt"}},
        {"a file keeps its mode",
         [&] { put("old.txt", "old", 0640); },
         "old.txt",
         "old.txt",
         0640,
         {"old.txt"}},
        {"a link stays and its file gets it",
         [&] {
             put("real.txt", "old", 0600);
             symlink("real.txt", "link.txt");
         },
         "link.txt",
         "real.txt",
         0600,
         {"link.txt", "real.txt"}},
        {"a chain of links, relative to their folders",
         [&] {
             put("d/real.txt", "old", 0604);
             symlink("d/real.txt", "first");
             // "first" points to d/real.txt from the root, and d/second points to ../first from d,
             // so resolution goes d/../first, then d/real.txt, each step relative to that link's
             // folder.
             symlink("../first", "d/second");
         },
         "d/second",
         "d/real.txt",
         0604,
         {"d/real.txt", "d/second", "first"}},
        {"a dangling link makes its file",
         [&] { symlink("made.txt", "dangling"); },
         "dangling",
         "made.txt",
         newMode,
         {"dangling", "made.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied and recreated between cases so files() sees only what this case
        // made.
        QDir(tmp_.path()).removeRecursively();
        QDir().mkpath(tmp_.path());
        c.setup();
        QString error;
        // The error text is filled only on failure and is printed to explain it.
        ASSERT_TRUE(mb::replaceFileContent(p(c.name), "new content", &error)) << error.toStdString();
        EXPECT_EQ(mbtest::readFile(p(c.holder)), QByteArray("new content"));
        EXPECT_EQ(statOf(p(c.holder)).st_mode & 07777, c.mode);
        EXPECT_EQ(files(), c.all);
    }
}

// Replacing in place keeps the inode, so a second hard link sees the new content; swapping in a
// renamed file would leave b.txt with the old bytes.
TEST_F(ReplacementFileTest, HardLinksAndTheOwnerStay) {
    put("a.txt", "old");
    ASSERT_EQ(::link(QFile::encodeName(p("a.txt")).constData(), QFile::encodeName(p("b.txt")).constData()),
              0);
    const ino_t inode = statOf(p("a.txt")).st_ino;
    ASSERT_TRUE(mb::replaceFileContent(p("a.txt"), "new"));
    EXPECT_EQ(mbtest::readFile(p("b.txt")), QByteArray("new"));
    EXPECT_EQ(statOf(p("a.txt")).st_ino, inode);
    EXPECT_EQ(files(), (QStringList{"a.txt", "b.txt"}));

    // Another owner's file (only the superuser can make one here).
    put("theirs.txt", "old", 0664);
    // chown to another user and group succeeds only with privilege; otherwise the block is
    // skipped, and when it runs the owner, group and mode 0664 must all survive the replacement.
    if (::chown(QFile::encodeName(p("theirs.txt")).constData(), 4321, 4321) == 0) {
        ASSERT_TRUE(mb::replaceFileContent(p("theirs.txt"), "new"));
        const struct stat st = statOf(p("theirs.txt"));
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4321u);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
        EXPECT_EQ(mbtest::readFile(p("theirs.txt")), QByteArray("new"));
    }
}

TEST_F(ReplacementFileTest, WhatIsNoFileIsRefused) {
    ASSERT_TRUE(QDir().mkpath(p("folder")));
    // A fifo is included because opening it for writing could block until a reader appears; the
    // expected result is a prompt refusal with the class's own non-regular-file code.
    ASSERT_EQ(::mkfifo(QFile::encodeName(p("fifo")).constData(), 0600), 0);
    // loop1 and loop2 point at each other, so resolving either exceeds the link limit and gives
    // ELOOP.
    symlink("loop2", "loop1");
    symlink("loop1", "loop2");
    const struct {
        const char* what;
        QString name;
        int error;
    } cases[] = {
        {"a folder", p("folder"), EISDIR},
        {"a name ending in /", p("new/"), EISDIR},
        {"a pipe, without waiting for a reader", p("fifo"), mb::ReplacementFile::kNotARegularFile},
        {"a missing folder", p("none/x.txt"), ENOENT},
        {"a loop of links", p("loop1"), ELOOP},
        {"no name", QString(), ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mb::ReplacementFile f;
        EXPECT_FALSE(f.open(c.name));
        EXPECT_EQ(f.error(), c.error);
    }
    // Only the fifo and the two links made here remain, so no refused open created a file.
    EXPECT_EQ(files(), (QStringList{"fifo", "loop1", "loop2"}));
}

// For each way a write can go wrong, the object goes out of scope without a successful commit, and
// the file must keep its old content and inode with no temporary file left.
TEST_F(ReplacementFileTest, AWriteThatFailsOrStopsLeavesTheFileAsItWas) {
    // 256 KiB is four times the 64 KiB limit set below, so the write is certain to hit it
    // part-way.
    const QByteArray big(256 * 1024, 'n');
    // A file-size limit makes the write fail part-way, as a full disk does.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing RLIMIT_FSIZE sends SIGXFSZ, which by default ends the process; ignoring it makes the
    // write fail with EFBIG instead. The previous handler is restored at the end.
    const auto previousXfsz = std::signal(SIGXFSZ, SIG_IGN);
    std::atomic<bool> stop{false};
    const struct {
        const char* what;
        std::function<bool(mb::ReplacementFile&)> write; // false: not committed
    } cases[] = {
        {"the file system refuses the rest",
         [&](mb::ReplacementFile& f) {
             struct rlimit small = old;
             // Only the soft limit is lowered, so setting old back afterwards is allowed.
             small.rlim_cur = 64 * 1024;
             ::setrlimit(RLIMIT_FSIZE, &small);
             const bool ok = f.writeAll(big);
             ::setrlimit(RLIMIT_FSIZE, &old);
             EXPECT_EQ(f.error(), EFBIG);
             return ok && f.commit();
         }},
        {"stopped (an abort) before the end",
         [&](mb::ReplacementFile& f) {
             EXPECT_TRUE(f.writeAll(big.left(1000), &stop));
             // The first 1000 bytes go through with stop false; raising stop before the next call
             // makes writeAll return false, so commit is never reached because of the
             // short-circuit.
             stop = true;
             const bool ok = f.writeAll(big, &stop);
             stop = false;
             return ok && f.commit();
         }},
        {"never committed", [&](mb::ReplacementFile& f) { return !f.writeAll(big); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("kept.txt", "old content", 0640);
        const ino_t inode = statOf(p("kept.txt")).st_ino;
        {
            mb::ReplacementFile f;
            ASSERT_TRUE(f.open(p("kept.txt")));
            // The inner scope ends here, destroying f before the file is checked, so whatever
            // happens to an uncommitted replacement has already happened.
            EXPECT_FALSE(c.write(f));
        }
        EXPECT_EQ(mbtest::readFile(p("kept.txt")), QByteArray("old content"));
        EXPECT_EQ(statOf(p("kept.txt")).st_ino, inode);
        EXPECT_EQ(files(), QStringList{"kept.txt"});
    }
    std::signal(SIGXFSZ, previousXfsz);
}

// What the permissions allow an ordinary user (the superuser may write
// anything, so only another user sees these): a file that may not be written
// is not replaced either, and one in a folder that takes no new file is
// written all the same, its new content made elsewhere and copied over it
// once whole.
TEST_F(ReplacementFileTest, WhatThePermissionsAllow) {
    // The superuser passes every permission check, so nothing here can be observed for it.
    if (::geteuid() == 0)
        return;
    put("readonly.txt", "old", 0444);
    mb::ReplacementFile refused;
    // A 0444 file is refused at open with EACCES, before any new content is made.
    EXPECT_FALSE(refused.open(p("readonly.txt")));
    EXPECT_EQ(refused.error(), EACCES);
    EXPECT_EQ(mbtest::readFile(p("readonly.txt")), QByteArray("old"));

    put("ro/f.txt", "old", 0644);
    // ro becomes 0555 so no new entry can be created beside f.txt, yet the replacement must still
    // succeed; the folder is made writable again afterwards so the temporary folder can be
    // removed.
    ASSERT_EQ(::chmod(QFile::encodeName(p("ro")).constData(), 0555), 0);
    QString error;
    EXPECT_TRUE(mb::replaceFileContent(p("ro/f.txt"), "new", &error)) << error.toStdString();
    EXPECT_EQ(mbtest::readFile(p("ro/f.txt")), QByteArray("new"));
    ::chmod(QFile::encodeName(p("ro")).constData(), 0755);
    EXPECT_EQ(files(), (QStringList{"readonly.txt", "ro/f.txt"}));
}
