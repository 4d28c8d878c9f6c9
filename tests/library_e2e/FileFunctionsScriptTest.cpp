// Path splitting, file queries, file changes, file times and hexadecimal reads
// as scripts see them.
#include "ScriptRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiMap>
#include <QRegularExpression>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace libe2e;

namespace {

// 5368709120 bytes, more than 32 bits can hold; it is used for sparse files, so the disk need not
// hold the data.
constexpr qint64 kFiveGiB = 5LL * 1024 * 1024 * 1024;

// Sets a file's access and modification times (seconds since the epoch).
bool setTimes(const QString& path, qint64 accessed, qint64 modified) {
    // Nanoseconds are zero. AT_SYMLINK_NOFOLLOW sets the times of a link itself rather than those
    // of its target.
    const timespec times[2] = {{static_cast<time_t>(accessed), 0}, {static_cast<time_t>(modified), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// A file of the given length whose last byte is lastByte; the rest is a hole.
bool sparseFile(const QString& path, qint64 length, char lastByte) {
    QFile f(path);
    // Resizing to length - 1 leaves a hole that reads as zero bytes, and the one written byte
    // brings the size to length. length must be at least 1.
    return f.open(QIODevice::WriteOnly) && f.resize(length - 1) && f.seek(length - 1) &&
           f.write(&lastByte, 1) == 1;
}

} // namespace

// Only / separates folders: backslashes and the colon stay in the name, so C:\dir\x.y is all file
// name. The extension starts at the last dot of the last part, so /in.d/file has none, .profile is
// all extension, and notes. has ".".
TEST_F(LibraryScript, FileNamesSplitAtSlashOnly) {
    const struct {
        QString name, ext, file, path, changed; // changed: ChangeFileExt(name, '.bak')
    } cases[] = {
        {"/in/a.txt", ".txt", "a.txt", "/in/", "/in/a.bak"},
        {"archive.tar.gz", ".gz", "archive.tar.gz", "", "archive.tar.bak"},
        {"/in.d/file", "", "file", "/in.d/", "/in.d/file.bak"},
        {"C:\\dir\\x.y", ".y", "C:\\dir\\x.y", "", "C:\\dir\\x.bak"},
        {"a:b/c", "", "c", "a:b/", "a:b/c.bak"},
        {"dir/", "", "", "dir/", "dir/.bak"},
        {"/", "", "", "/", "/.bak"},
        {"", "", "", "", ".bak"},
        {".profile", ".profile", ".profile", "", ".bak"},
        {"notes.", ".", "notes.", "", "notes.bak"},
        {"//srv/share/x.Y", ".Y", "x.Y", "//srv/share/", "//srv/share/x.bak"},
        {QString::fromUtf8("Übersicht/Größe.tXt"), ".tXt", QString::fromUtf8("Größe.tXt"),
         QString::fromUtf8("Übersicht/"), QString::fromUtf8("Übersicht/Größe.bak")},
    };
    // Each case becomes one Log line that joins the four results with |, in the same order as the
    // expected strings.
    QByteArray body;
    for (const auto& c : cases) {
        const QByteArray n = lit(c.name);
        body += "  Log(ExtractFileExt(" + n + ") + '|' + ExtractFileName(" + n +
                ") + '|' + ExtractFilePath(" + n + ") + '|' + ChangeFileExt(" + n + ", '.bak'));\n";
    }
    // An empty extension takes the old one away.
    body += "  Log(ChangeFileExt('/in/a.tar.gz', ''));\n";
    QStringList expected;
    for (const auto& c : cases)
        expected << QStringList{c.ext, c.file, c.path, c.changed}.join(u'|');
    // Only the last extension goes: /in/a.tar.gz becomes /in/a.tar.
    expected << "/in/a.tar";
    EXPECT_EQ(lines(withHelpers({}, body)), expected);
}

TEST_F(LibraryScript, FileQueries) {
    put("q/b.txt", "abc");
    put("q/a.dat", "0123456789");
    ASSERT_TRUE(QDir().mkpath(work("q/sub")));
    // Relative link targets resolve inside q; dangling points at nothing.
    ASSERT_TRUE(QFile::link("b.txt", work("q/link-to-b")));
    ASSERT_TRUE(QFile::link("sub", work("q/link-to-sub")));
    ASSERT_TRUE(QFile::link("missing", work("q/dangling")));
    // Names sort "sparse.bin" before "sub": the first match of "s*" is a file.
    ASSERT_TRUE(sparseFile(work("q/sparse.bin"), kFiveGiB, 'x'));

    // FileExists is false for folders and dangling links and takes no wildcards. DirectoryExists
    // follows links and takes wildcards but judges only the first match. Names match
    // case-sensitively.
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"B(FileExists('q/b.txt'))", "T"},
        {"B(FileExists('q/sub'))", "F"},
        {"B(FileExists('q/link-to-b'))", "T"},
        {"B(FileExists('q/dangling'))", "F"},
        {"B(FileExists('q/none'))", "F"},
        {"B(FileExists('q/*.txt'))", "F"}, // no wildcards here
        {"B(FileExists(''))", "F"},
        {"B(DirectoryExists('q/sub'))", "T"},
        {"B(DirectoryExists('q/sub/'))", "T"},
        {"B(DirectoryExists('q/link-to-sub'))", "T"},
        {"B(DirectoryExists('/'))", "T"},
        {"B(DirectoryExists('q/b.txt'))", "F"},
        {"B(DirectoryExists('q/su*'))", "T"},
        {"B(DirectoryExists('q/s*'))", "F"},
        {"B(DirectoryExists('q/SUB'))", "F"},
        {"B(DirectoryExists('q/none'))", "F"},
        {"B(DirectoryExists(''))", "F"},
        {"IntToStr(FileSize('q/b.txt'))", "3"},
        {"IntToStr(FileSize('q/sparse.bin'))", "5368709120"},
        {"IntToStr(FileSize('q/*.dat'))", "10"},
        {"IntToStr(FileSize('q/?.txt'))", "3"},
        {"IntToStr(FileSize('q/[ab].txt'))", "-1"},
        {"IntToStr(FileSize('q/B.txt'))", "-1"},
        {"IntToStr(FileSize('q/none'))", "-1"},
        {"IntToStr(FileSize('q/sub'))", "0"},
        {"IntToStr(FileSize('q/link-to-b'))", "3"},
        {"IntToStr(FileSize('q/s*') div GBYTE)", "5"},
    };
    // FileSize gives -1 when nothing matches and 0 for a folder, and it follows links. ? and *
    // match, but [ab] is not a set, so 'q/[ab].txt' finds no file.
    QByteArray body;
    QStringList expected;
    for (const auto& c : cases) {
        // Single quotes in the call are doubled so that the call text itself can be logged as a
        // script string; B(FileExists('q/b.txt')) logs as "B(FileExists('q/b.txt')) = T".
        body += QByteArray("  Log('") + QByteArray(c.call).replace('\'', "''") + " = ' + " + c.call + ");\n";
        expected << QString::fromLatin1(c.call) + " = " + c.expected;
    }
    EXPECT_EQ(lines(withHelpers({}, body)), expected);
}

TEST_F(LibraryScript, FileTimesAreLocalDateTimes) {
    put("t/b.txt", "abc");
    put("t/c.txt", "abc");
    // Accessed in summer time, modified in winter time.
    ASSERT_TRUE(setTimes(work("t/b.txt"), 1690000000, 1700000000));
    // c.txt gets the same access and modification time.
    ASSERT_TRUE(setTimes(work("t/c.txt"), 1000000000, 1000000000));
    // ?.txt matches both b.txt and c.txt, and the third line is expected to repeat b.txt's date;
    // t/c* reaches c.txt.
    const QByteArray body = "  Log(FormatDateTime('yyyy-mm-dd hh:nn:ss', FileLastModifiedDT('t/b.txt')));\n"
                            "  Log(FormatDateTime('yyyy-mm-dd hh:nn:ss', FileLastAccessDT('t/b.txt')));\n"
                            // The first match in name order.
                            "  Log(FormatDateTime('yyyy-mm-dd hh:nn:ss', FileLastModifiedDT('t/?.txt')));\n"
                            "  Log(FormatDateTime('yyyy-mm-dd hh:nn:ss', FileLastModifiedDT('t/c*')));\n"
                            "  Log(FloatToStr(FileLastModifiedDT('t/none')));\n"
                            "  Log(FloatToStr(FileLastAccessDT('t/none*')));\n"
                            "  Log(FloatToStr(FileCreationDT('t/none')));\n"
                            // A folder counts.
                            "  Log(B(FileLastModifiedDT('t') > 0));\n"
                            // A file made just now was made now, whichever clock the file system keeps.
                            "  StringToFile('new', 't/new.txt');\n"
                            "  d := FileCreationDT('t/new.txt') - Now;\n"
                            "  Log(B((d > -1 / 24) and (d < 1 / 24)));\n"
                            "  Log(B(FileCreationDT('t/b.txt') <= FileCreationDT('t/new.txt')));\n";
    // A missing file, with or without a wildcard, gives -1 from each of the three time functions.
    // The creation-time check allows an hour either side of Now, written as 1/24 of a day.
    EXPECT_EQ(lines(withHelpers("var d: Double;\n", body)),
              (QStringList{"2023-11-14 23:13:20", "2023-07-22 06:26:40", "2023-11-14 23:13:20",
                           "2001-09-09 03:46:40", "-1", "-1", "-1", "T", "T", "T"}));
}

TEST_F(LibraryScript, FileChanges) {
    put("r/a", "first");
    put("r/c", "third");
    put("r/keep", "kept");
    ASSERT_TRUE(QDir().mkpath(work("r/sub")));
    // 300000 bytes of a pattern in which neighbours differ, so a copy cut short or shifted fails
    // the equality checks below.
    QByteArray binary;
    for (int i = 0; i < 300000; ++i)
        binary.append(char((i * 7 + i / 256) & 0xFF));
    put("c/src.bin", binary);
    put("c/dst.bin", QByteArray(400000, 'z')); // longer than the source: emptied first

    // Renaming onto an existing name fails and keeps both files. A folder can be renamed, and a
    // file can be moved into an existing folder.
    const QByteArray body =
        "  Log('rename to new ' + B(FileRename('r/a', 'r/b')));\n"
        "  Log('rename onto existing ' + B(FileRename('r/c', 'r/b')));\n"
        "  Log('rename missing ' + B(FileRename('r/none', 'r/x')));\n"
        "  Log('rename into folder ' + B(FileRename('r/keep', 'r/sub/kept')));\n"
        "  Log('rename folder ' + B(FileRename('r/sub', 'r/moved')));\n"
        "  Log('force ' + B(ForceDirectories('f/x/y/z')) + B(DirectoryExists('f/x/y/z')));\n"
        "  Log('force again ' + B(ForceDirectories('f/x/y/z/')));\n"
        "  Log('force under a file ' + B(ForceDirectories('r/b/under')));\n"
        "  try\n"
        "    ForceDirectories('');\n"
        "    Log('force empty went on');\n"
        "  except\n"
        "    Log('force empty: ' + ExceptionMessage);\n"
        "  end;\n"
        "  Log('delete ' + B(FileDelete('r/c')) + B(FileExists('r/c')));\n"
        "  Log('delete again ' + B(FileDelete('r/c')));\n"
        "  Log('delete folder ' + B(FileDelete('f/x/y/z')) + B(DirectoryExists('f/x/y/z')));\n"
        "  Log('copy ' + B(FileCopy('c/src.bin', 'c/new.bin')) + B(FileCopy('c/src.bin', 'c/dst.bin')));\n"
        "  try\n"
        "    FileCopy('c/none.bin', 'c/out.bin');\n"
        "    Log('copy of a missing file went on');\n"
        "  except\n"
        "    Log('copy missing: ' + ExceptionMessage);\n"
        "  end;\n"
        "  try\n"
        "    FileCopy('c/src.bin', 'nofolder/out.bin');\n"
        "  except\n"
        "    Log('copy to a missing folder: ' + ExceptionMessage);\n"
        "  end;\n"
        "  try\n"
        "    FileCopy('c/src.bin', 'c/./src.bin');\n"
        "  except\n"
        "    Log('copy onto itself failed');\n"
        "  end;\n";
    const QStringList got = lines(withHelpers({}, body));
    // ForceDirectories is true on an existing path and false under a file. FileDelete is false on
    // a folder and leaves it in place. Failed copies raise with the system's reason.
    const QStringList expected{
        "rename to new T",
        "rename onto existing F",
        "rename missing F",
        "rename into folder T",
        "rename folder T",
        "force TT",
        "force again T",
        "force under a file F",
        "force empty: Unable to create directory",
        "delete TF",
        "delete again F",
        "delete folder FT",
        "copy TT",
        QStringLiteral("copy missing: Cannot open file \"c/none.bin\". No such file or directory"),
        QStringLiteral("copy to a missing folder: Cannot create file \"nofolder/out.bin\". No such file or "
                       "directory"),
        "copy onto itself failed",
    };
    EXPECT_EQ(got, expected);
    // r/b keeps the first file's content, so the refused rename onto it changed nothing.
    EXPECT_EQ(mbtest::readFile(work("r/b")), "first");
    EXPECT_FALSE(QFileInfo::exists(work("r/a")));
    EXPECT_EQ(mbtest::readFile(work("r/moved/kept")), "kept");
    EXPECT_EQ(mbtest::readFile(work("c/new.bin")), binary);
    // dst.bin was longer than the source, so the copy is expected to have cut it to the source's
    // length.
    EXPECT_EQ(mbtest::readFile(work("c/dst.bin")), binary);
    EXPECT_EQ(mbtest::readFile(work("c/src.bin")), binary); // copying onto itself destroyed nothing
    // The copy from a missing source made no output file.
    EXPECT_FALSE(QFileInfo::exists(work("c/out.bin")));
}

TEST_F(LibraryScript, AnUncaughtCopyErrorEndsTheRun) {
    const ScriptResult r =
        run("begin\n  SetExitCode(7);\n  Log('before');\n  FileCopy('none.bin', 'out.bin');\n"
            "  Log('after');\nend.\n");
    EXPECT_FALSE(r.completed);
    // The exit code set before the error stays 7 rather than becoming 1 for the uncaught error.
    EXPECT_EQ(r.exitCode, 7);
    // 'after' is never logged, because the run stops at FileCopy.
    ASSERT_EQ(r.lines.size(), 2) << r.out.constData();
    EXPECT_EQ(r.lines[0], "before");
    EXPECT_TRUE(r.lines[1].startsWith(
        QStringLiteral("Runtime error: Cannot open file \"none.bin\". No such file or directory")))
        << r.lines[1].toStdString();
}

TEST_F(LibraryScript, FileReadAsHex) {
    // Eleven bytes ending in 00 and FF, so the hex output must show zero and high bytes as
    // upper-case pairs.
    put("h/pdf", QByteArray::fromHex("255044462D312E370A00FF"));
    // The last byte of big is at offset 5368709119; everything before it is the hole and reads as
    // zeros.
    ASSERT_TRUE(sparseFile(work("h/big"), kFiveGiB, '\xAB'));
    // A count of zero or less, a negative offset, an offset at or past the end, a missing file and
    // a folder each give an empty string.
    const struct {
        const char* file;
        const char* offset;
        int count;
        const char* expected;
    } cases[] = {
        {"h/pdf", "0", 4, "25504446"},
        {"h/pdf", "4", 3, "2D312E"},
        {"h/pdf", "0", 100, "255044462D312E370A00FF"},
        {"h/pdf", "9", 10, "00FF"}, // fewer near the end
        {"h/pdf", "11", 4, ""},     // at the end
        {"h/pdf", "100", 4, ""},    // beyond it
        {"h/pdf", "2", 0, ""},
        {"h/pdf", "2", -5, ""},
        {"h/pdf", "-1", 4, ""},
        {"h/none", "0", 4, ""},
        {"h", "0", 4, ""},                  // a folder
        {"h/big", "5368709118", 8, "00AB"}, // an offset beyond 32 bits
        {"h/big", "4294967296", 2, "0000"},
        // The largest count reads what there is; more bytes than a text can
        // hold as digits give no text, and nothing is read for them.
        {"h/pdf", "0", 2147483647, "255044462D312E370A00FF"},
        {"h/big", "5368709118", 2147483647, "00AB"},
        {"h/big", "0", 2147483647, ""},
        {"h/big", "0", 536870912, ""},
    };
    // o is an Int64 variable, so offsets above 2^32 fit in it. Each result is logged in brackets
    // so that an empty result still shows.
    QByteArray body;
    QStringList expected;
    for (const auto& c : cases) {
        body += QByteArray("  o := ") + c.offset + ";\n  Log('[' + FileReadAsHex('" + c.file + "', o, " +
                QByteArray::number(c.count) + ") + ']');\n";
        expected << QStringLiteral("[%1]").arg(QLatin1String(c.expected));
    }
    EXPECT_EQ(lines(withHelpers("var o: Int64;\n", body)), expected);
}

TEST_F(LibraryScript, TemporaryFoldersAndFiles) {
    // The folders are private whatever the umask.
    const mode_t umask = ::umask(0);
    const QStringList got =
        lines(withHelpers("var t1, t2, t3, big: string; n: Int64;\n",
                          "  Log(CreateTempDir);\n  Log(CreateTempDir);\n"
                          "  t1 := CreateTempFile(1000);\n"
                          "  t2 := CreateTempFile(0);\n"
                          "  t3 := CreateTempFile(0);\n"
                          "  n := GBYTE;\n"
                          "  big := CreateTempFile(n * 5);\n"
                          "  Log(t1);\n  Log(t2);\n  Log(t3);\n  Log(big);\n"
                          "  Log(IntToStr(FileSize(t1)) + ' ' + IntToStr(FileSize(big)));\n"
                          "  Log('[' + CreateTempFile(-1) + ']');\n"));
    ::umask(umask);
    // Eight lines: two folders, four files, the two sizes, and the bracketed result of
    // CreateTempFile(-1).
    ASSERT_EQ(got.size(), 8) << got.join('\n').toStdString();

    // In the user's own folder of the temporary folder, 16 upper-case
    // hexadecimal digits that no clock gives away: never the same twice.
    const QString own = temp(QStringLiteral("mallowbrine-%1").arg(::geteuid()));
    static const QRegularExpression name(QStringLiteral("^[0-9A-F]{16}$"));
    // Checks that a path lies directly in folder and that its name is 16 hex digits plus the
    // suffix.
    const auto named = [&](const QString& path, const QString& folder, const QString& suffix) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(path.startsWith(folder + u'/'));
        QString digits = path.mid(folder.size() + 1);
        EXPECT_TRUE(digits.endsWith(suffix));
        digits.chop(suffix.size());
        EXPECT_TRUE(name.match(digits).hasMatch());
    };
    named(got[0], own, {});
    named(got[1], own, {});
    EXPECT_NE(got[0], got[1]);
    // lstat does not follow links, so a link in any of these places fails the folder check. Each
    // must have mode 0700 and belong to the effective user.
    for (const QString& dir : {got[0], got[1], own}) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(dir).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u) << dir.toStdString();
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    const QString q = own + QStringLiteral("/Quillborough");
    // got[2] to got[5] are the four files, each directly in Quillborough and ending in .temp.
    for (int i = 2; i <= 5; ++i)
        named(got[i], q, ".temp");
    // Four different names, even though t2 and t3 were made with the same size.
    EXPECT_EQ(QSet<QString>(got.begin() + 2, got.begin() + 6).size(), 4);
    EXPECT_EQ(QFileInfo(got[2]).size(), 1000);
    EXPECT_EQ(QFileInfo(got[3]).size(), 0);
    // big's size, n * 5 with n an Int64, is 5368709120.
    EXPECT_EQ(QFileInfo(got[5]).size(), kFiveGiB);
    EXPECT_EQ(got[6], "1000 5368709120");
    // A negative size gives an empty name.
    EXPECT_EQ(got[7], "[]");
    EXPECT_EQ(QFileInfo(q).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    QFile::remove(got[5]);
}

// Whoever puts something under the user's folder's name first (a link,
// another account's folder), or under Quillborough inside it, neither makes
// the functions fail nor gets what they make; the folder that served the run
// in its place is gone when the run ends.
TEST_F(LibraryScript, TemporaryNamesTakenFirstByOthers) {
    // Each run makes a 10-byte temporary file and a temporary folder, then logs F, D and F's size;
    // the checks below read those three lines.
    const QByteArray script = "var F, D: String;\nbegin\n  F := CreateTempFile(10);\n  D := CreateTempDir;\n"
                              "  Log(F);\n  Log(D);\n  Log(IntToStr(FileSize(F)));\n"
                              "  StringToFile(D + '/made.txt', 'x');\nend.\n";
    const QString own = temp(QStringLiteral("mallowbrine-%1").arg(::geteuid()));
    // served: where the run's files went instead, "" when the user's own folder kept them.
    const auto servedPrivately = [&](const QStringList& got, const QString& served) {
        ASSERT_EQ(got.size(), 3) << got.join('\n').toStdString();
        // When served is empty, D's parent must be a sibling named own followed by a dash.
        // Otherwise D lies directly in own. Either way, F lies in a folder whose name begins with
        // that folder's Quillborough.
        const QString folder = served.isEmpty() ? QFileInfo(got[1]).path() : served;
        EXPECT_TRUE(served.isEmpty() ? folder.startsWith(own + u'-') : got[1].startsWith(own + u'/'))
            << got[1].toStdString();
        EXPECT_TRUE(QFileInfo(got[0]).path().startsWith(folder + QStringLiteral("/Quillborough")))
            << got[0].toStdString();
        EXPECT_EQ(got[2], "10");
        // Nobody finds the folder made beside the taken name again: it went with the run.
        const QString madeBeside = served.isEmpty() ? QFileInfo(got[1]).path() : QFileInfo(got[0]).path();
        EXPECT_FALSE(QFileInfo::exists(madeBeside)) << madeBeside.toStdString();
    };
    // A link where the folder should be, pointing at a folder the user can write.
    ASSERT_TRUE(QDir().mkpath(temp("elsewhere")));
    // own becomes a link to a writable folder before the run.
    ASSERT_TRUE(QFile::link(temp("elsewhere"), own));
    servedPrivately(lines(script), QString());
    // Nothing was written through the link.
    EXPECT_TRUE(QDir(temp("elsewhere")).isEmpty());
    ASSERT_TRUE(QFile::remove(own));

    // A link in place of Quillborough inside the user's own folder.
    ASSERT_TRUE(QDir().mkpath(own));
    // This time own is a real folder, but its Quillborough is a link.
    ASSERT_TRUE(QFile::link(temp("elsewhere"), own + QStringLiteral("/Quillborough")));
    servedPrivately(lines(script), own);
    EXPECT_TRUE(QDir(temp("elsewhere")).isEmpty());
    ASSERT_TRUE(QDir(own).removeRecursively());

    // Giving a folder to another account needs the right to chown, so these cases run only as
    // root.
    if (::geteuid() != 0)
        return;
    // A folder that belongs to another account, in the user's folder's place
    // or in Quillborough's.
    for (const QString& taken : {own, own + QStringLiteral("/Quillborough")}) {
        SCOPED_TRACE(taken.toStdString());
        ASSERT_TRUE(QDir().mkpath(taken));
        ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
        // When own itself is taken, the sibling folder serves the run; when only Quillborough is
        // taken, own does.
        servedPrivately(lines(script), taken == own ? QString() : own);
        // The other account's folder receives nothing.
        EXPECT_TRUE(QDir(taken).isEmpty());
        ASSERT_TRUE(QDir(own).removeRecursively());
    }
}

TEST_F(LibraryScript, DelTreeMovesToTheTrash) {
    put("d/tree/a.txt", "a");
    put("d/tree/deeper/b.txt", "b");
    put("d/file.txt", "f");
    put("d/other/x", "x");
    // DelTree takes a folder, a file, or a folder with a trailing slash; a missing path or an
    // empty string gives false.
    const QStringList got = lines(withHelpers({}, "  Log(B(DelTree('d/tree')));\n"
                                                  "  Log(B(DelTree('d/file.txt')));\n"
                                                  "  Log(B(DelTree('d/other/')));\n"
                                                  "  Log(B(DelTree('d/none')));\n"
                                                  "  Log(B(DelTree('')));\n"));
    EXPECT_EQ(got, (QStringList{"T", "T", "T", "F", "F"}));
    EXPECT_FALSE(QFileInfo::exists(work("d/tree")));
    EXPECT_FALSE(QFileInfo::exists(work("d/file.txt")));
    EXPECT_FALSE(QFileInfo::exists(work("d/other")));
    // Everything can be restored from the user's trash.
    EXPECT_EQ(mbtest::readFile(trash("files/tree/a.txt")), "a");
    EXPECT_EQ(mbtest::readFile(trash("files/tree/deeper/b.txt")), "b");
    EXPECT_EQ(mbtest::readFile(trash("files/file.txt")), "f");
    EXPECT_EQ(mbtest::readFile(trash("files/other/x")), "x");
    // Each item has a .trashinfo record under info whose Path= line holds the absolute original
    // path.
    for (const char* name : {"tree", "file.txt", "other"}) {
        const QString info =
            QString::fromUtf8(mbtest::readFile(trash(QStringLiteral("info/%1.trashinfo").arg(name))));
        EXPECT_TRUE(info.contains(QStringLiteral("Path=") + work("d/") + name)) << info.toStdString();
    }
}

// Names near the 255-byte limit: the trash record takes a shortened unique name
// (its original path is in the record), and the run goes on.
TEST_F(LibraryScript, DelTreeOfLongNames) {
    const QString wide = QString(125, QChar(0xe9)); // 250 bytes in UTF-8
    const QString longest = QString(255, u'n');     // the longest name there is
    put(QStringLiteral("d/") + wide, "first");
    put(QStringLiteral("d/") + longest + QStringLiteral("/inside.txt"), "inside");
    // The wide name is deleted twice, the second time as a new file of the same name, so its trash
    // name is already taken.
    const QStringList got = lines(withHelpers({}, "  Log(B(DelTree(" + lit("d/" + wide) +
                                                      ")));\n"
                                                      "  StringToFile('second', " +
                                                      lit("d/" + wide) +
                                                      ");\n"
                                                      "  Log(B(DelTree(" +
                                                      lit("d/" + wide) +
                                                      ")));\n"
                                                      "  Log(B(DelTree(" +
                                                      lit("d/" + longest) +
                                                      ")));\n"
                                                      "  Log('after');\n"));
    EXPECT_EQ(got, (QStringList{"T", "T", "T", "after"}));
    EXPECT_TRUE(QDir(work("d")).isEmpty());

    // Each record: a name in files/ and that name + ".trashinfo" in info/,
    // both within the limit, the original path in the record.
    QMultiMap<QString, QByteArray> byPath; // original path -> content of what is in files/
    const QStringList infos = QDir(trash("info")).entryList(QDir::Files);
    // Three records for three deletions: none was merged or overwritten.
    ASSERT_EQ(infos.size(), 3) << infos.join('\n').toStdString();
    for (const QString& info : infos) {
        // The record's name, .trashinfo included, must fit within 255 bytes.
        EXPECT_LE(QFile::encodeName(info).size(), 255);
        ASSERT_TRUE(info.endsWith(".trashinfo"));
        // Dropping the 10 characters of ".trashinfo" gives the item's name in files.
        const QString record = info.chopped(10);
        const QByteArray text = mbtest::readFile(trash("info/" + info));
        const qsizetype at = text.indexOf("\nPath=");
        ASSERT_GE(at, 0) << text.constData();
        // The Path value is percent-encoded and runs from just after the 6 characters of "\nPath="
        // to the next line break.
        const QByteArray encoded = text.mid(at + 6, text.indexOf('\n', at + 1) - at - 6);
        const QString original = QFile::decodeName(QByteArray::fromPercentEncoding(encoded));
        const QFileInfo item(trash("files/" + record));
        // isSymLink lets a link whose target is gone count as present.
        ASSERT_TRUE(item.exists() || item.isSymLink()) << record.toStdString();
        // For the longest name, which is a folder, its inside.txt is read.
        byPath.insert(original, item.isDir() ? mbtest::readFile(item.filePath() + "/inside.txt")
                                             : mbtest::readFile(item.filePath()));
    }
    // The name deleted twice maps to both of its contents.
    EXPECT_EQ(byPath.values(work("d/") + wide).size(), 2);
    EXPECT_TRUE(byPath.values(work("d/") + wide).contains("first"));
    EXPECT_TRUE(byPath.values(work("d/") + wide).contains("second"));
    EXPECT_EQ(byPath.value(work("d/") + longest), "inside");
    // Exactly three items in files, hidden ones counted, so nothing extra was left there.
    EXPECT_EQ(QDir(trash("files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
              3);
}

// A move the trash cannot take fails with a reason and leaves no half record.
TEST_F(LibraryScript, DelTreeFailsCleanly) {
    put("d/kept.txt", "kept");
    // A first successful move makes the trash's info and files folders exist.
    ASSERT_TRUE(lines(withHelpers({}, "  Log(B(DelTree('d/kept.txt')));\n")) == QStringList{"T"});
    put("d/second.txt", "second");
    // The folder that holds the trash cannot go into it.
    const QString holder = home(".local");
    // The message names the path as given and the system's reason, and DelTree returns false.
    QStringList expected{"Could not move " + holder + " to the trash: Invalid argument", "F"};
    QByteArray body = "  Log(B(DelTree(" + lit(holder) + ")));\n";
    // Root ignores file permissions, so the unwritable info folder is tried only for other users.
    if (::geteuid() != 0) {
        // An info folder that cannot be written.
        ASSERT_TRUE(QFile::setPermissions(trash("info"), QFile::ReadOwner | QFile::ExeOwner));
        body += "  Log(B(DelTree('d/second.txt')));\n";
        expected << "Could not move d/second.txt to the trash: Permission denied"
                 << "F";
    }
    body += "  Log('after');\n";
    expected << "after";
    const QStringList got = lines(withHelpers({}, body));
    // Write permission on info is restored before any check runs, whatever the checks find.
    QFile::setPermissions(trash("info"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(got, expected);
    // The refused moves left both the holder folder and second.txt in place.
    EXPECT_TRUE(QFileInfo(holder).isDir());
    EXPECT_EQ(mbtest::readFile(work("d/second.txt")), "second");
    // Only the first move is recorded, in info and in files alike.
    EXPECT_EQ(QDir(trash("info")).entryList(QDir::Files), QStringList{"kept.txt.trashinfo"});
    EXPECT_EQ(QDir(trash("files")).entryList(QDir::Files), QStringList{"kept.txt"});
}

// A name that holds bytes that are not UTF-8 (here made with Chr: U+DC00 plus
// the byte) names the file with those bytes, through every way a script
// reaches a file by its name, and never the file whose name has U+FFFD or "?"
// in their place. A lone surrogate that stands for no byte names no file.
TEST_F(LibraryScript, NamesWithBytesThatAreNotUtf8ReachTheirOwnFile) {
    putRaw("n/caf\xE9.txt", "latin");
    putRaw("n/gone\xE9", "gone");
    putRaw("n/conf\xE9.ini", "[s]\nk=v\n");
    // Files that have U+FFFD's UTF-8 bytes or ? where the byte would be; each must still read
    // "decoy" at the end.
    const QByteArray decoys[] = {"n/caf\xEF\xBF\xBD.txt", "n/caf?.txt", "n/gone\xEF\xBF\xBD", "n/gone?",
                                 "n/conf\xEF\xBF\xBD.ini", "n/x?", "n/x\xEF\xBF\xBD"};
    for (const QByteArray& decoy : decoys)
        putRaw(decoy, "decoy");
    // Chr(56553) is U+DC00 plus 0xE9 and Chr(56552) is U+DC00 plus 0xE8, so N names the file with
    // byte E9, and n/d plus Chr(56552) names a folder with byte E8. Each call below must reach
    // exactly those bytes.
    const QByteArray body =
        "  N := 'n/caf' + Chr(56553) + '.txt';\n"
        "  Log(B(FileExists(N)) + ' ' + IntToStr(FileSize(N)) + ' ' + FileToString(N));\n"
        "  Log(B(FileCopy(N, 'n/copy.txt')) + B(ForceDirectories('n/d' + Chr(56552) + '/sub')));\n"
        "  Log(B(DirectoryExists('n/d' + Chr(56552))) + B(FileDelete('n/gone' + Chr(56553))));\n"
        "  L := TStringList.Create;\n"
        "  L.LoadFromFile(N);\n"
        "  L.SaveToFile('n/d' + Chr(56552) + '/list' + Chr(56553));\n"
        "  L.Free;\n"
        "  X := TfsXMLDocument.Create;\n"
        "  X.Root.Name := 'r';\n"
        "  X.SaveToFile('n/x' + Chr(56553) + '.xml');\n"
        "  X.LoadFromFile('n/x' + Chr(56553) + '.xml');\n"
        "  Log(X.Root.Name);\n"
        "  X.Free;\n"
        "  I := TIniFile.Create('n/conf' + Chr(56553) + '.ini');\n"
        "  Log(I.ReadString('s', 'k', 'none'));\n"
        "  I.Free;\n"
        "  StringToFile('new', N);\n"
        "  Log(B(FileRename(N, 'n/renamed' + Chr(56553))));\n"
        "  Log(B(FileExists('n/x' + Chr($D800))) + ' [' + FileToString('n/x' + Chr($D800)) + ']');\n"
        "  Log(B(FileDelete('n/x' + Chr($D800))));\n";
    // Chr($D800) names no file: FileExists is false, FileToString gives empty text, and FileDelete
    // is false.
    EXPECT_EQ(lines(withHelpers("var N: string; L: TStringList; X: TfsXMLDocument; I: TIniFile;\n", body)),
              (QStringList{"T 5 latin", "TT", "TT", "r", "v", "T", "F []", "F"}));
    EXPECT_EQ(readRaw("n/copy.txt"), "latin");
    // The deleted file and the renamed original are expected to read as missing.
    EXPECT_EQ(readRaw("n/gone\xE9"), "missing");
    // SaveToFile wrote the loaded list's one line followed by a line break.
    EXPECT_EQ(readRaw("n/d\xE8/list\xE9"), "latin\n");
    EXPECT_TRUE(readRaw("n/x\xE9.xml").startsWith("<?xml"));
    EXPECT_EQ(readRaw("n/renamed\xE9"), "new");
    EXPECT_EQ(readRaw("n/caf\xE9.txt"), "missing");
    for (const QByteArray& decoy : decoys)
        EXPECT_EQ(readRaw(decoy), "decoy") << decoy.constData();
}
