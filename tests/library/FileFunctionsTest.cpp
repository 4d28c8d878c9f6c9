/*
 * Tests of the script library's file functions: existence checks, rename, delete, copy and text
 * writes, time and size queries, hex reads, trashing with DelTree, and the temp file and folder
 * functions with their per-user folder and the folders made beside it. Each test works inside its
 * fixture's mbtest::TempDir through helpers that take relative names. Tests point TMPDIR, HOME or
 * XDG_DATA_HOME there with EnvGuard, which restores the variable when it leaves scope. Some tests
 * change process-wide state (the current folder, the file-size limit, the SIGXFSZ handler,
 * MF().Aborted) and set it back before they end. The temp-folder tests expect a served folder to
 * stay in use until mb::platform::removeFoldersMadeBeside runs, which is why the last test calls
 * it twice.
 */
#include "DateValues.h"
#include "engine/values/ScriptError.h"
#include "runner/core/TMF.h"
#include "runner/library/AddToZip.h"
#include "runner/library/FileOperations.h"
#include "runner/library/TempFiles.h"
#include "runner/library/TextFiles.h"
#include "runner/platform/FileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mb;
using namespace mb::library;
using mbtest::EnvGuard;
using mbtest::readFile;
using mbtest::writeFile;

namespace {

// 2^30 bytes; 5 * kGB is past the 32-bit range, so the size tests check 64-bit handling.
constexpr qint64 kGB = 1073741824;

// gtest builds a new fixture for each test, so each test has its own mbtest::TempDir. The helpers
// take paths relative to it.
class FileFunctions : public ::testing::Test {
protected:
    mbtest::TempDir tmp;
    QString p(const QString& rel) const { return tmp.filePath(rel); }
    // Makes the parent folders first, so file("a/b/c.txt") works in an empty temp folder; the
    // default content is one byte. A failed ASSERT here ends only this helper, not the calling
    // test, because gtest fatal assertions return from the current function.
    void file(const QString& rel, const QByteArray& bytes = "x") {
        QDir().mkpath(QFileInfo(p(rel)).path());
        ASSERT_TRUE(writeFile(p(rel), bytes));
    }
    void folder(const QString& rel) { ASSERT_TRUE(QDir().mkpath(p(rel))); }
    // The target is stored as given, so a relative target such as "real.txt" resolves against the
    // link's own folder. A target that does not exist yields a dangling link.
    void link(const QString& target, const QString& rel) { ASSERT_TRUE(QFile::link(target, p(rel))); }
    // Sets the modification and access times (UTC seconds).
    void setTimes(const QString& rel, qint64 modified, qint64 accessed) {
        // QFile::setFileTime acts on an open file, so the file is opened first. The times are
        // given in UTC so the result does not depend on the local zone.
        QFile f(p(rel));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            f.setFileTime(QDateTime::fromSecsSinceEpoch(modified, Qt::UTC), QFile::FileModificationTime));
        ASSERT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(accessed, Qt::UTC), QFile::FileAccessTime));
    }
};

// Turns UTC seconds into local wall-clock time and then into a date value, the form the time
// functions are expected to return. For example, 1688169600 in a zone two hours east of UTC gives
// the value for 02:00:00 of that day.
double localValue(qint64 utcSeconds) {
    const QDateTime l = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC).toLocalTime();
    return dateValue(l.date().year(), l.date().month(), l.date().day(), l.time().hour(), l.time().minute(),
                     l.time().second());
}

} // namespace

// True for a file and a link to one. False for folders, links to folders, dangling links, an empty
// path and a trailing slash. "*.txt" is false although f.txt would match, so FileExists does not
// expand wildcards.
TEST_F(FileFunctions, FileExists) {
    file("f.txt");
    folder("d");
    link(p("f.txt"), "lf");
    link(p("d"), "ld");
    link(p("missing"), "dangling");
    struct Case {
        QString path;
        bool expected;
    } cases[] = {
        {p("f.txt"), true}, {p("d"), false},        {p("lf"), true},
        {p("ld"), false},   {p("dangling"), false}, {p("missing"), false},
        {QString(), false}, {p("f.txt/"), false},   {p("*.txt"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.path), c.expected) << c.path.toStdString();
}

// FileRename refuses to replace anything at the target, be it a file, a folder or a dangling link,
// and leaves both sides unchanged. It does move a file into an existing folder under a new name,
// and it renames folders.
TEST_F(FileFunctions, FileRenameNeverReplaces) {
    file("a", "A");
    file("b", "B");
    folder("d");
    EXPECT_FALSE(FileRename(p("a"), p("b")));
    EXPECT_EQ(readFile(p("a")), QByteArray("A"));
    EXPECT_EQ(readFile(p("b")), QByteArray("B"));
    EXPECT_FALSE(FileRename(p("a"), p("d")));
    EXPECT_TRUE(QFileInfo(p("d")).isDir());
    link(p("nowhere"), "dangling");
    EXPECT_FALSE(FileRename(p("a"), p("dangling")));
    EXPECT_TRUE(QFileInfo(p("dangling")).isSymLink());

    EXPECT_TRUE(FileRename(p("a"), p("d/moved")));
    EXPECT_FALSE(QFileInfo::exists(p("a")));
    EXPECT_EQ(readFile(p("d/moved")), QByteArray("A"));
    EXPECT_TRUE(FileRename(p("d"), p("d2")));
    EXPECT_TRUE(QFileInfo(p("d2/moved")).isFile());

    // Returns false without raising for a missing source, a missing target folder or an empty
    // source path.
    EXPECT_FALSE(FileRename(p("missing"), p("new")));
    EXPECT_FALSE(FileRename(p("b"), p("nofolder/new")));
    EXPECT_FALSE(FileRename(QString(), p("new")));
}

// DirectoryExists expands wildcards, and only the first match in sorted order decides, so a
// pattern is true only when that entry is a folder. "/" and "//" count as the root, and a link to
// a folder counts. A trailing slash is accepted on a folder but not on a file.
TEST_F(FileFunctions, DirectoryExists) {
    folder("dir");
    folder("pat/b_dir");
    file("pat/a_file");
    file("pat/c_file");
    file("plain");
    link(p("dir"), "ldir");
    struct Case {
        QString path;
        bool expected;
    } cases[] = {
        {"/", true},           {"//", true},           {p("dir"), true},     {p("dir/"), true},
        {p("ldir"), true},     {p("plain"), false},    {p("plain/"), false}, {p("missing"), false},
        {QString(), false},    {p("pat/*_dir"), true},                       // only the folder matches
        {p("pat/*"), false},                                                 // a_file comes first
        {p("pat/?_*"), false}, {p("pat/b*"), true},    {p("pat/B*"), false}, // case counts
        {p("di?"), true},      {p("nothing*"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DirectoryExists(c.path), c.expected) << c.path.toStdString();
}

// An existing folder, with or without a trailing slash, counts as success. A file anywhere on the
// path gives false, while an empty path raises EInOutError instead of returning false.
TEST_F(FileFunctions, ForceDirectories) {
    EXPECT_TRUE(ForceDirectories(p("a/b/c")));
    EXPECT_TRUE(QFileInfo(p("a/b/c")).isDir());
    EXPECT_TRUE(ForceDirectories(p("a/b/c/")));
    EXPECT_TRUE(ForceDirectories(p("a")));
    file("f");
    EXPECT_FALSE(ForceDirectories(p("f")));
    EXPECT_FALSE(ForceDirectories(p("f/below")));
    try {
        ForceDirectories(QString());
        ADD_FAILURE() << "no error for an empty path";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.className(), QString("EInOutError"));
        EXPECT_EQ(e.message(), QString("Unable to create directory"));
    }
}

// FileDelete removes files and links but not folders, and deleting a link leaves its target. A
// second delete of the same name, or an empty path, returns false.
TEST_F(FileFunctions, FileDelete) {
    file("f");
    folder("d");
    file("target", "T");
    link(p("target"), "l");
    EXPECT_TRUE(FileDelete(p("f")));
    EXPECT_FALSE(QFileInfo::exists(p("f")));
    EXPECT_FALSE(FileDelete(p("f")));
    EXPECT_FALSE(FileDelete(p("d")));
    EXPECT_TRUE(QFileInfo(p("d")).isDir());
    EXPECT_TRUE(FileDelete(p("l")));
    EXPECT_EQ(readFile(p("target")), QByteArray("T"));
    EXPECT_FALSE(FileDelete(QString()));
}

// The system reads a path only up to a NUL: a name that holds one names no
// file, never the file its first part names.
TEST_F(FileFunctions, APathWithNulNamesNoFile) {
    // The part before the NUL in each path below names an existing file or folder. A call that cut
    // the path at the NUL would therefore act on a.txt or d, and the reads at the end show neither
    // changed.
    file("a.txt", "keep");
    folder("d");
    file("d/in.txt", "in");
    // QChar(0) builds a one-character string holding a NUL; a char literal "\0" would end the C
    // string and add nothing.
    const QString nul(QChar(0));
    const QString a = p("a.txt") + nul + ".bak", d = p("d") + nul + "x";
    EXPECT_FALSE(FileExists(a));
    EXPECT_FALSE(DirectoryExists(d));
    EXPECT_EQ(FileSize(a), -1);
    EXPECT_EQ(FileReadAsHex(a, 0, 2), QString());
    EXPECT_FALSE(FileDelete(a));
    EXPECT_FALSE(FileRename(a, p("b.txt")));
    EXPECT_FALSE(FileRename(p("a.txt"), p("b.txt") + nul + "x"));
    EXPECT_FALSE(DelTree(d));
    EXPECT_FALSE(ForceDirectories(p("e") + nul + "/f"));
    // Read as a missing file is; appending warns and goes on.
    EXPECT_EQ(FileToString(a), QString());
    // StringToFile raises for such a target. FileCopy raises when only the target holds a NUL, and
    // AddToZip returns false whichever side holds it.
    EXPECT_ANY_THROW(StringToFile("new", a));
    AppendStringToFile("new", a);
    EXPECT_ANY_THROW(FileCopy(p("a.txt"), p("c.txt") + nul + "x"));
    EXPECT_FALSE(AddToZip(p("d") + nul + "/*", p("z.zip")));
    EXPECT_FALSE(AddToZip(p("d/*"), p("z.zip") + nul + "x"));

    EXPECT_EQ(readFile(p("a.txt")), QByteArray("keep"));
    EXPECT_EQ(readFile(p("d/in.txt")), QByteArray("in"));
    // These are the names the calls would have made had they cut the path at the NUL; none may
    // exist.
    for (const char* made : {"b.txt", "c.txt", "e", "z.zip"})
        EXPECT_FALSE(QFileInfo::exists(p(made))) << made;
}

TEST_F(FileFunctions, FileCopyCopiesWholeContent) {
    // 3 MiB plus 17 bytes, so the size is not a whole number of MiB. It is filled with a varying
    // byte pattern rather than a single value.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7919) >> 3);
    file("src", big);
    // The target starts larger than the source, so the equality check also shows the copy
    // truncates it rather than leaving trailing 'z' bytes. Copying the empty file afterwards must
    // shrink it to 0.
    file("dst", QByteArray(5 * 1024 * 1024, 'z'));
    EXPECT_TRUE(FileCopy(p("src"), p("dst")));
    EXPECT_EQ(readFile(p("dst")), big);
    EXPECT_TRUE(FileCopy(p("src"), p("new")));
    EXPECT_EQ(readFile(p("new")), big);
    file("empty", "");
    EXPECT_TRUE(FileCopy(p("empty"), p("dst")));
    EXPECT_EQ(QFileInfo(p("dst")).size(), 0);
}

TEST_F(FileFunctions, FileCopyFailuresRaise) {
    file("src", "content");
    folder("d");
    link(p("src"), "alias");
    // ::link makes a hard link, a second name for the same inode, which QFile has no call for. The
    // hard-link case needs it because the two paths differ as strings yet name one file.
    ASSERT_EQ(::link(QFile::encodeName(p("src")).constData(), QFile::encodeName(p("hard")).constData()), 0);
    // Each case gives the expected ScriptError class and the start of the message; only that
    // prefix is compared.
    struct Case {
        const char* what;
        QString src, dst, errorClass, messageStart;
    } cases[] = {
        {"missing source", p("missing"), p("out"), "EFOpenError",
         QStringLiteral("Cannot open file \"%1\".").arg(p("missing"))},
        {"source is a folder", p("d"), p("out"), "EFOpenError",
         QStringLiteral("Cannot open file \"%1\".").arg(p("d"))},
        {"target folder missing", p("src"), p("no/out"), "EFCreateError",
         QStringLiteral("Cannot create file \"%1\".").arg(p("no/out"))},
        {"target is a folder", p("src"), p("d"), "EFCreateError",
         QStringLiteral("Cannot create file \"%1\".").arg(p("d"))},
        {"same file", p("src"), p("src"), "EFCreateError",
         QStringLiteral("Cannot create file \"%1\".").arg(p("src"))},
        {"same file by a link", p("src"), p("alias"), "EFCreateError",
         QStringLiteral("Cannot create file \"%1\".").arg(p("alias"))},
        {"same file by a hard link", p("hard"), p("src"), "EFCreateError",
         QStringLiteral("Cannot create file \"%1\".").arg(p("src"))},
    };
    // SCOPED_TRACE labels failures with the case. After every case the source must still hold
    // "content", so copying a file onto itself under any of its names must not truncate it first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            FileCopy(c.src, c.dst);
            ADD_FAILURE() << "no error";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.className(), c.errorClass);
            EXPECT_TRUE(e.message().startsWith(c.messageStart)) << e.what();
        }
        EXPECT_EQ(readFile(p("src")), QByteArray("content"));
    }
    // No case may leave an "out" file behind, including those whose source could not be opened.
    EXPECT_FALSE(QFileInfo::exists(p("out")));
}

// A write that an abort (Ctrl+C, SIGTERM, the Abort button) or the file
// system (a full disk) stops half-way raises, and leaves the file that was
// there as it was, with nothing partial beside it.
TEST_F(FileFunctions, AWriteStoppedHalfWayLeavesTheFileAsItWas) {
    const QByteArray big(512 * 1024, 'n');
    file("src.bin", big);
    // Saves the file-size limits so the stop below can lower the soft limit and later restore the
    // exact previous value.
    struct rlimit unlimited {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    // Past RLIMIT_FSIZE the kernel sends SIGXFSZ, which by default ends the process. Ignoring it
    // turns an oversized write into a failed write with EFBIG, whose text "File too large" the
    // test expects. The old handler is restored at the end.
    const auto previousXfsz = std::signal(SIGXFSZ, SIG_IGN);
    // Three writers times two stops give six cases, each writing 512 KiB where kept.txt is.
    const struct {
        const char* what;
        std::function<void()> write;
    } writers[] = {
        {"FileCopy", [&] { FileCopy(p("src.bin"), p("kept.txt")); }},
        {"StringToFile", [&] { StringToFile(QString::fromLatin1(big), p("kept.txt")); }},
        {"AppendStringToFile", [&] { AppendStringToFile(QString::fromLatin1(big), p("kept.txt")); }},
    };
    // Each stop is switched on just before the write and off right after, so a set MF().Aborted or
    // a lowered limit cannot reach later cases or tests.
    const struct {
        const char* what;
        std::function<void(bool)> stop; // true before the write, false after it
        QString message;
    } stops[] = {
        {"aborted", [](bool on) { MF().Aborted = on; }, "The run was aborted"},
        {"the file system refuses the rest",
         [&](bool on) {
             struct rlimit small = unlimited;
             // 64 KiB is an eighth of the 512 KiB payload, so the write starts and then fails
             // partway. Passing false restores the saved soft limit.
             small.rlim_cur = on ? 64 * 1024 : unlimited.rlim_cur;
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         "File too large"},
    };
    for (const auto& w : writers) {
        for (const auto& s : stops) {
            SCOPED_TRACE(std::string(w.what) + ", " + s.what);
            // kept.txt is remade each round with known content and mode 0640, so the checks below
            // can tell whether the failed write replaced it or changed its mode.
            file("kept.txt", "old content");
            ASSERT_EQ(::chmod(QFile::encodeName(p("kept.txt")).constData(), 0640), 0);
            s.stop(true);
            QString message;
            try {
                w.write();
            } catch (const ScriptError& e) {
                message = e.message();
            }
            s.stop(false);
            EXPECT_TRUE(message.endsWith(s.message)) << message.toStdString();
            EXPECT_EQ(readFile(p("kept.txt")), QByteArray("old content"));
            EXPECT_EQ(mbtest::fileMode(p("kept.txt")), 0640u);
            // Listing everything under the temp folder shows that no partial or temporary file was
            // left beside kept.txt.
            EXPECT_EQ(mbtest::filesUnder(tmp.path()), (QStringList{"kept.txt", "src.bin"}));
        }
    }
    std::signal(SIGXFSZ, previousXfsz);
}

// The new content takes the file's place with the file's mode; a link at the
// name stays, and the file it points to gets the content.
TEST_F(FileFunctions, WritesKeepTheModeAndFollowALink) {
    file("src.bin", "copied");
    const struct {
        const char* what;
        std::function<void(const QString&)> write;
        QByteArray content;
    } writers[] = {
        {"FileCopy", [&](const QString& to) { FileCopy(p("src.bin"), to); }, "copied"},
        {"StringToFile", [&](const QString& to) { StringToFile(QStringLiteral("text"), to); }, "text"},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.what);
        // The link from the previous round is removed first so link() can create it again.
        // real.txt is rewritten and reset to 0604 each round.
        QFile::remove(p("link"));
        file("real.txt", "old");
        ASSERT_EQ(::chmod(QFile::encodeName(p("real.txt")).constData(), 0604), 0);
        link("real.txt", "link");
        // Writing through "link" must change real.txt, keep the link pointing at it, and keep mode
        // 0604. The listing rules out a new file made beside.
        w.write(p("link"));
        EXPECT_EQ(readFile(p("real.txt")), w.content);
        // symLinkTarget reports the absolute path even though the link stores the relative
        // "real.txt".
        EXPECT_EQ(QFileInfo(p("link")).symLinkTarget(), p("real.txt"));
        EXPECT_EQ(mbtest::fileMode(p("real.txt")), 0604u);
        EXPECT_EQ(mbtest::filesUnder(tmp.path()), (QStringList{"link", "real.txt", "src.bin"}));
    }
}

TEST_F(FileFunctions, FileTimes) {
    file("f");
    const qint64 modified = 1688169600; // 2023-07-01 00:00:00 UTC
    const qint64 accessed = 1703980799; // 2023-12-30 23:59:59 UTC
    // Date values count days, so 2.0 / 86400 is two seconds. The file was made just before, and
    // setTimes updates its change time, so both birth and change times fall between before and
    // after.
    const double before = NowDateTime() - 2.0 / 86400;
    setTimes("f", modified, accessed);
    const double after = NowDateTime() + 2.0 / 86400;
    EXPECT_NEAR(FileLastModifiedDT(p("f")), localValue(modified), 1e-9);
    EXPECT_NEAR(FileLastAccessDT(p("f")), localValue(accessed), 1e-9);
    // Creation: the birth time where kept, else the change time; both are "just now".
    const double created = FileCreationDT(p("f"));
    EXPECT_GE(created, before);
    EXPECT_LE(created, after);

    // Each of the three functions returns -1.0 for a missing file, a pattern with no match, and an
    // empty path.
    for (auto fn : {&FileCreationDT, &FileLastAccessDT, &FileLastModifiedDT}) {
        EXPECT_EQ(fn(p("missing")), -1.0);
        EXPECT_EQ(fn(p("zz*")), -1.0);
        EXPECT_EQ(fn(QString()), -1.0);
    }
}

// The wildcard picks the first name in sorted order, not the file made first: b.txt is written
// before a.txt, yet "*.txt" and "?.txt" report a.txt's time. The two times are set far apart so
// they cannot be confused.
TEST_F(FileFunctions, TimesTakeTheFirstMatchInSortedOrder) {
    file("m/b.txt");
    file("m/a.txt");
    folder("m/0dir");
    setTimes("m/a.txt", 1600000000, 1600000000);
    setTimes("m/b.txt", 1500000000, 1500000000);
    EXPECT_NEAR(FileLastModifiedDT(p("m/*.txt")), localValue(1600000000), 1e-9);
    EXPECT_NEAR(FileLastModifiedDT(p("m/b*")), localValue(1500000000), 1e-9);
    EXPECT_NEAR(FileLastModifiedDT(p("m/?.txt")), localValue(1600000000), 1e-9);
    // Folders count: "0dir" sorts first.
    EXPECT_NE(FileLastModifiedDT(p("m/*")), localValue(1600000000));
    // The folder's time is still a real time, not the -1 of a failed lookup.
    EXPECT_GT(FileLastModifiedDT(p("m/*")), 0);
}

TEST_F(FileFunctions, FileSize) {
    file("s/a3", "abc");
    file("s/b0", "");
    folder("s/c_dir");
    file("s/d5", "12345");
    {
        QFile huge(p("huge"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // The file length becomes 5 * kGB + 3 = 5368709123 bytes, above the 32-bit range, and
        // FileSize must report it in full.
        ASSERT_TRUE(huge.resize(5 * kGB + 3)); // sparse
    }
    struct Case {
        QString pattern;
        qint64 expected;
    } cases[] = {
        {p("s/a3"), 3},           {p("s/b0"), 0},     {p("s/d5"), 5},  {p("s/c_dir"), 0},
        {p("huge"), 5 * kGB + 3}, {p("missing"), -1}, {QString(), -1}, {p("s/*"), 3},
        {p("s/d*"), 5},           {p("s/?0"), 0},     {p("s/x*"), -1}, {p("s/*5"), 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSize(c.pattern), c.expected) << c.pattern.toStdString();
}

TEST_F(FileFunctions, FileReadAsHex) {
    // The eight bytes include 00 and FF, so each byte must come out as two upper-case hex digits,
    // zeros included.
    file("pdf", QByteArray("\x25\x50\x44\x46\x2D\x31\x00\xFF", 8));
    folder("d");
    // The count is capped at what remains, so offset 4 with count 100 gives the last four bytes.
    // An offset at or past the end, a negative offset or count, or a zero count gives an empty
    // string, as do a missing file and a folder.
    struct Case {
        QString path;
        qint64 offset;
        int count;
        const char* expected;
    } cases[] = {
        {p("pdf"), 0, 4, "25504446"},
        {p("pdf"), 4, 100, "2D3100FF"},
        {p("pdf"), 7, 1, "FF"},
        {p("pdf"), 8, 4, ""},
        {p("pdf"), 1000, 4, ""},
        {p("pdf"), -1, 4, ""},
        {p("pdf"), 0, 0, ""},
        {p("pdf"), 0, -3, ""},
        {p("pdf"), 0, INT32_MIN, ""},
        {p("pdf"), INT32_MIN, 4, ""},
        {p("pdf"), INT32_MAX, 4, ""},
        {p("pdf"), 0, 2147483647, "2550444 62D3100FF"},
        {p("missing"), 0, 4, ""},
        {p("d"), 0, 4, ""},
    };
    // Spaces are removed from the expected text before comparing, so "2550444 62D3100FF" is
    // checked as one 16-digit string.
    for (const auto& c : cases)
        EXPECT_EQ(FileReadAsHex(c.path, c.offset, c.count), QString(c.expected).remove(u' '))
            << c.path.toStdString() << " @" << c.offset << " #" << c.count;
}

TEST_F(FileFunctions, DelTreeMovesToTheTrash) {
    // The data home does not exist yet: the trash must still be the one under it.
    // (Items on the home folder's file system go to the home trash.)
    folder("home");
    // HOME and XDG_DATA_HOME point into the temp folder so the trash is made there, not in the
    // real home. The guards restore both when the test ends.
    EnvGuard home("HOME", p("home").toUtf8());
    EnvGuard data("XDG_DATA_HOME", p("xdg").toUtf8());
    file("victim/sub/deep.txt", "deep");
    file("victim/top.txt", "top");
    file("single.txt", "one");
    const QString cwd = QDir::currentPath();
    // Moving the current folder into the temp folder means a trash made relative to it would
    // appear as p("files"), which the check further down catches.
    ASSERT_TRUE(QDir::setCurrent(p("")));

    // Even with a trailing slash, the folder goes to the trash under its own name, with its
    // subtree intact and a .trashinfo record beside it.
    EXPECT_TRUE(DelTree(p("victim/")));
    EXPECT_FALSE(QFileInfo::exists(p("victim")));
    EXPECT_EQ(readFile(p("xdg/Trash/files/victim/sub/deep.txt")), QByteArray("deep"));
    const QByteArray info = readFile(p("xdg/Trash/info/victim.trashinfo"));
    EXPECT_TRUE(info.contains("[Trash Info]")) << info.constData();
    EXPECT_TRUE(info.contains("Path=")) << info.constData();

    EXPECT_TRUE(DelTree(p("single.txt")));
    EXPECT_EQ(readFile(p("xdg/Trash/files/single.txt")), QByteArray("one"));

    // A link goes to the trash itself; its target stays.
    file("kept/inside.txt", "inside");
    link(p("kept"), "alias");
    EXPECT_TRUE(DelTree(p("alias")));
    EXPECT_FALSE(QFileInfo(p("alias")).isSymLink());
    EXPECT_EQ(readFile(p("kept/inside.txt")), QByteArray("inside"));
    EXPECT_TRUE(QFileInfo(p("xdg/Trash/files/alias")).isSymLink());

    // A missing path and an empty path return false.
    EXPECT_FALSE(DelTree(p("missing")));
    EXPECT_FALSE(DelTree(QString()));
    // Nothing was parked in the current folder.
    EXPECT_FALSE(QFileInfo::exists(p("files")));
    QDir::setCurrent(cwd);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(p("xdg/Trash")).constData(), &st), 0);
    // Masked to permission bits, the trash folder must be private to the user, 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

namespace {

// Builds the per-user folder path under a temp root from the effective user id; uid 1000 with root
// "/tmp/t" gives "/tmp/t/mallowbrine-1000".
QString ownTemp(const QString& tmpdir) {
    return tmpdir + QStringLiteral("/mallowbrine-%1").arg(::geteuid());
}

// lstat does not follow links, so a link reports its own mode. The mask keeps the permission bits
// plus setuid, setgid and sticky, so a result of 0700 means exactly that.
mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// Anchored at both ends, so "0123456789ABCDEF" passes while a lower-case digit, a 15-digit name or
// an extra suffix fails.
bool isTempName(const QString& name) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{16}$"));
    return hex.match(name).hasMatch();
}

} // namespace

TEST_F(FileFunctions, CreateTempDir) {
    // TMPDIR points at p("t") so the temp functions work inside this test's own folder.
    EnvGuard t("TMPDIR", p("t").toUtf8());
    folder("t");
    // Made at once in a row: each a new, empty, private folder of the user's own folder.
    QSet<QString> made;
    for (int i = 0; i < 50; ++i) {
        const QString dir = CreateTempDir();
        ASSERT_FALSE(dir.isEmpty());
        EXPECT_FALSE(made.contains(dir));
        made.insert(dir);
        // The parent of each new folder is the per-user folder itself, and its name is sixteen hex
        // digits.
        EXPECT_EQ(QFileInfo(dir).path(), ownTemp(p("t")));
        EXPECT_TRUE(isTempName(QFileInfo(dir).fileName())) << dir.toStdString();
        EXPECT_TRUE(QDir(dir).isEmpty());
        EXPECT_EQ(modeOf(dir), 0700u);
    }
    EXPECT_EQ(modeOf(ownTemp(p("t"))), 0700u);
    // Missing parents are created.
    EnvGuard deeper("TMPDIR", p("t/x/y").toUtf8());
    EXPECT_TRUE(CreateTempDir().startsWith(ownTemp(p("t/x/y")) + u'/'));
    // Guards declared later are destroyed first, so at the end TMPDIR goes back through p("t/x/y")
    // and p("t") to its value before the test. A TMPDIR naming a plain file yields an empty
    // string, not an exception.
    EnvGuard bad("TMPDIR", p("plainfile").toUtf8());
    file("plainfile");
    EXPECT_EQ(CreateTempDir(), QString());
}

// The set keeps one copy of each name, so any repeat would leave it below 10000.
TEST(TempName, SixteenUpperCaseHexDigitsNeverTheSame) {
    QSet<QString> names;
    for (int i = 0; i < 10000; ++i) {
        const QString n = TempName();
        EXPECT_TRUE(isTempName(n)) << n.toStdString();
        names.insert(n);
    }
    EXPECT_EQ(names.size(), 10000);
}

TEST_F(FileFunctions, CreateTempFile) {
    EnvGuard t("TMPDIR", p("t").toUtf8());
    folder("t");
    // q is the subfolder of the per-user folder where temp files are expected to go.
    const QString q = ownTemp(p("t")) + QStringLiteral("/Quillborough");
    // A 5 * kGB size checks lengths past 32 bits. The file gets the .temp extension and a hex base
    // name, and both q and its parent must be 0700.
    const QString path = CreateTempFile(5 * kGB);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).size(), 5 * kGB);
    EXPECT_EQ(QFileInfo(path).path(), q);
    EXPECT_TRUE(path.endsWith(".temp"));
    EXPECT_TRUE(isTempName(QFileInfo(path).completeBaseName())) << path.toStdString();
    EXPECT_EQ(modeOf(q), 0700u);
    EXPECT_EQ(modeOf(ownTemp(p("t"))), 0700u);

    const QString small = CreateTempFile(10);
    EXPECT_EQ(QFileInfo(small).size(), 10);
    EXPECT_NE(small, path);
    // A zero size still makes a file. A negative size returns an empty string and, as the file
    // count shows, creates nothing.
    EXPECT_EQ(CreateTempFile(0).isEmpty(), false);
    const int before = QDir(q).entryList(QDir::Files).size();
    EXPECT_EQ(CreateTempFile(-1), QString());
    EXPECT_EQ(QDir(q).entryList(QDir::Files).size(), before);
    QFile::remove(path);
}

TEST_F(FileFunctions, CreateTempFileNeverReusesAName) {
    EnvGuard t("TMPDIR", p("t").toUtf8());
    // Many files in a row, as fast as possible: all distinct, none emptied by a later call.
    QSet<QString> names;
    for (int i = 0; i < 50; ++i) {
        // Sizes run from 1 to 50, so every file must still be non-empty when checked below.
        const QString f = CreateTempFile(i + 1);
        ASSERT_FALSE(f.isEmpty());
        EXPECT_FALSE(names.contains(f));
        names.insert(f);
    }
    for (const QString& f : names)
        EXPECT_GT(QFileInfo(f).size(), 0) << f.toStdString();
    EXPECT_EQ(names.size(), 50);
}

// The user's folder is one only the user can have made: whoever holds its
// name first (another account, a link, a folder left open to all) cannot
// make the functions fail or see what they make.
TEST_F(FileFunctions, TheTemporaryFolderIsTheUsersOwn) {
    // A folder of the user's, left open to all: narrowed to 0700 and used.
    {
        // Each block has its own guard, so TMPDIR is restored at the block's end and the blocks
        // use separate roots.
        EnvGuard t("TMPDIR", p("open").toUtf8());
        folder("open/mallowbrine-" + QString::number(::geteuid()));
        // The user's folder is opened to 0777 before the call; the call must still use it and
        // narrow it back to 0700.
        ASSERT_EQ(::chmod(QFile::encodeName(ownTemp(p("open"))).constData(), 0777), 0);
        const QString f = CreateTempFile(3);
        EXPECT_EQ(QFileInfo(f).path(), ownTemp(p("open")) + QStringLiteral("/Quillborough"));
        EXPECT_EQ(modeOf(ownTemp(p("open"))), 0700u);
    }
    // A link in its place, to a folder the user can write: not followed; a
    // private folder under a name nobody knows ahead serves the run instead.
    {
        folder("elsewhere");
        EnvGuard t("TMPDIR", p("linked").toUtf8());
        folder("linked");
        // The per-user name becomes a link to p("elsewhere"). The folder served instead is that
        // name plus '-' and a suffix, while elsewhere stays empty and the link stays in place.
        link(p("elsewhere"), "linked/mallowbrine-" + QString::number(::geteuid()));
        const QString f = CreateTempFile(3);
        const QString d = CreateTempDir();
        ASSERT_FALSE(f.isEmpty());
        ASSERT_FALSE(d.isEmpty());
        const QString served = QFileInfo(d).path();
        EXPECT_TRUE(served.startsWith(ownTemp(p("linked")) + u'-')) << served.toStdString();
        EXPECT_EQ(QFileInfo(f).path(), served + QStringLiteral("/Quillborough"));
        EXPECT_EQ(modeOf(served), 0700u);
        EXPECT_TRUE(QDir(p("elsewhere")).isEmpty());
        EXPECT_TRUE(QFileInfo(ownTemp(p("linked"))).isSymLink());
        // The same folder for the rest of the run.
        EXPECT_EQ(QFileInfo(CreateTempDir()).path(), served);
    }
    // A link in place of Quillborough: not followed either.
    {
        folder("target");
        EnvGuard t("TMPDIR", p("qlinked").toUtf8());
        folder("qlinked/mallowbrine-" + QString::number(::geteuid()));
        // Here Quillborough itself is a link. The file must go to a sibling whose name starts with
        // "Quillborough-", and the link's target stays empty.
        link(p("target"), "qlinked/mallowbrine-" + QString::number(::geteuid()) + "/Quillborough");
        const QString f = CreateTempFile(3);
        ASSERT_FALSE(f.isEmpty());
        EXPECT_TRUE(QFileInfo(f).path().startsWith(ownTemp(p("qlinked")) + QStringLiteral("/Quillborough-")))
            << f.toStdString();
        EXPECT_TRUE(QDir(p("target")).isEmpty());
    }
    // The remaining cases need chown to another account, which only root may do. The blocks above
    // have already run, and GTEST_SKIP marks the rest of the test as skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    // Another account's folder (as one made first by another user of the machine).
    for (const char* inside : {"", "/Quillborough"}) {
        SCOPED_TRACE(inside);
        // qstrlen gives 0 and 13 for the two rounds, so the roots are p("foreign0") and
        // p("foreign13") and the rounds share nothing.
        const QString tmp = p(QStringLiteral("foreign%1").arg(qstrlen(inside)));
        EnvGuard t("TMPDIR", tmp.toUtf8());
        ASSERT_TRUE(QDir().mkpath(ownTemp(tmp) + QLatin1String(inside)));
        // The folder, or in the second round its Quillborough subfolder, is given to another
        // account's user and group.
        ASSERT_EQ(::chown(QFile::encodeName(ownTemp(tmp) + QLatin1String(inside)).constData(), 65534, 65534),
                  0);
        if (qstrlen(inside) > 0) {
            // In the second round the user's folder stays the user's but is opened to all, while
            // the subfolder inside it belongs to another account.
            ASSERT_EQ(::chmod(QFile::encodeName(ownTemp(tmp)).constData(), 0777), 0);
        }
        const QString f = CreateTempFile(3);
        const QString d = CreateTempDir();
        EXPECT_FALSE(d.isEmpty());
        if (qstrlen(inside) == 0) {
            // The name is the other account's: the user's files go elsewhere, privately.
            ASSERT_FALSE(f.isEmpty());
            EXPECT_FALSE(f.startsWith(ownTemp(tmp) + u'/'));
            EXPECT_EQ(modeOf(QFileInfo(d).path()), 0700u);
            EXPECT_TRUE(QDir(ownTemp(tmp)).isEmpty());
        } else {
            // Inside the user's own folder too (it was open to all once): not
            // used, nothing is written into it, and a private folder beside
            // it serves the run.
            ASSERT_FALSE(f.isEmpty());
            const QString served = QFileInfo(f).path();
            EXPECT_TRUE(served.startsWith(ownTemp(tmp) + QStringLiteral("/Quillborough-")))
                << f.toStdString();
            EXPECT_EQ(modeOf(served), 0700u);
            EXPECT_TRUE(QDir(ownTemp(tmp) + QLatin1String(inside)).isEmpty());
            EXPECT_EQ(QFileInfo(CreateTempFile(1)).path(), served);
        }
    }
}

// Folders made because a name was taken serve one run: nobody can know their
// names ahead, so none is found again. The end of the run removes them with
// what they hold, also what the script made read-only, and never what a link
// inside points at; the user's own folder keeps what the run put there.
TEST_F(FileFunctions, FoldersMadeBesideTakenNamesGoWhenTheRunEnds) {
    // The per-user name is a link to elsewhere, so a served folder is made beside it. Inside that
    // folder Quillborough is a link too, so temp files go to a "Quillborough-" sibling.
    file("elsewhere/keep.txt", "keep");
    folder("t");
    EnvGuard t("TMPDIR", p("t").toUtf8());
    link(p("elsewhere"), "t/mallowbrine-" + QString::number(::geteuid()));
    const QString d = CreateTempDir();
    ASSERT_FALSE(d.isEmpty());
    const QString served = QFileInfo(d).path();
    ASSERT_TRUE(served.startsWith(ownTemp(p("t")) + u'-')) << served.toStdString();
    // Quillborough taken inside the folder that serves, by a link.
    ASSERT_TRUE(QFile::link(p("elsewhere"), served + QStringLiteral("/Quillborough")));
    const QString f = CreateTempFile(3);
    ASSERT_TRUE(QFileInfo(f).path().startsWith(served + QStringLiteral("/Quillborough-"))) << f.toStdString();
    ASSERT_TRUE(QDir().mkpath(d + QStringLiteral("/deeper")));
    ASSERT_TRUE(writeFile(d + QStringLiteral("/deeper/x.txt"), "x"));
    // deeper becomes read-only with a file inside, so removing it requires giving write permission
    // back. The link to elsewhere inside d must be removed without touching what it points to.
    ASSERT_EQ(::chmod(QFile::encodeName(d + QStringLiteral("/deeper")).constData(), 0500), 0);
    ASSERT_TRUE(QFile::link(p("elsewhere"), d + QStringLiteral("/to-elsewhere")));

    // Switching to p("u") makes kept land in an untaken per-user folder, which the cleanup must
    // leave alone.
    EnvGuard u("TMPDIR", p("u").toUtf8());
    const QString kept = CreateTempFile(1);
    ASSERT_TRUE(kept.startsWith(ownTemp(p("u")) + u'/')) << kept.toStdString();

    // Afterwards served and everything under it are gone, elsewhere holds only keep.txt, the link
    // at the per-user name stays, and kept keeps its size.
    mb::platform::removeFoldersMadeBeside();
    EXPECT_FALSE(QFileInfo::exists(served));
    EXPECT_EQ(readFile(p("elsewhere/keep.txt")), QByteArray("keep"));
    EXPECT_EQ(QDir(p("elsewhere")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"keep.txt"});
    EXPECT_TRUE(QFileInfo(ownTemp(p("t"))).isSymLink());
    EXPECT_EQ(QFileInfo(kept).size(), 1);
    // The next run makes a new one.
    EnvGuard again("TMPDIR", p("t").toUtf8());
    const QString next = CreateTempDir();
    EXPECT_TRUE(next.startsWith(ownTemp(p("t")) + u'-')) << next.toStdString();
    EXPECT_NE(QFileInfo(next).path(), served);
    mb::platform::removeFoldersMadeBeside();
}
