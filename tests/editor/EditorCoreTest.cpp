/*
 * Checks the editor's parts that need no window: version string, untitled numbers, recent files,
 * highlighter choice, file filters, ini settings, window placement, matching pages to paths and
 * the runner command. Tests that touch the disk work in a TempDir, and those reading environment
 * variables or the current folder set them first.
 */
#include "IDE/core/DocumentDispatch.h"
#include "IDE/core/EditorSettings.h"
#include "IDE/core/FileFilters.h"
#include "IDE/core/Highlighters.h"
#include "IDE/core/RecentFiles.h"
#include "IDE/core/RunnerCommand.h"
#include "IDE/core/UntitledNumbers.h"
#include "IDE/core/WindowPlacement.h"
#include "shared/ini/IniFile.h"
#include "shared/version/Version.h"
#include "shared/version/VersionInfo.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace mb;

// Each of the four parts must equal the matching entry of kVersionParts, and the caption must be
// exactly "Version " plus the string, so the two cannot drift apart.
TEST(Version, IsTheFourPartProjectVersion) {
    const QString version = GetExeVersion();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch())
        << version.toStdString();
    const QStringList parts = version.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(parts.at(i).toInt(), kVersionParts[i]);
    EXPECT_EQ(versionCaption(), QStringLiteral("Version ") + version);
}

TEST(UntitledNumbers, HandsOutTheLowestFreeNumber) {
    UntitledNumbers numbers;
    EXPECT_EQ(numbers.take(), 1);
    EXPECT_EQ(numbers.take(), 2);
    EXPECT_EQ(numbers.take(), 3);
    // With 1, 2 and 3 taken, releasing 2 makes it the lowest free number again; releasing -1, 0,
    // 33 or 1000, none of them in use, then changes nothing, so the take after 2 is 4.
    numbers.release(2);
    EXPECT_FALSE(numbers.inUse(2));
    EXPECT_EQ(numbers.take(), 2);
    for (int ignored : {-1, 0, 33, 1000})
        numbers.release(ignored);
    EXPECT_EQ(numbers.take(), 4);
}

// Numbers go on past 32, and a released 7 is handed out again before the next new number, 34.
TEST(UntitledNumbers, GrowsPastThirtyTwo) {
    UntitledNumbers numbers;
    for (int n = 1; n <= 32; ++n)
        ASSERT_EQ(numbers.take(), n);
    EXPECT_EQ(numbers.take(), 33);
    numbers.release(7);
    EXPECT_EQ(numbers.take(), 7);
    EXPECT_EQ(numbers.take(), 34);
}

TEST(RecentFiles, KeepsFifteenMostRecentFirst) {
    RecentFiles list;
    for (int i = 1; i <= 5; ++i)
        list.add(QStringLiteral("/f%1").arg(i));
    EXPECT_EQ(list.entries(), (QStringList{"/f5", "/f4", "/f3", "/f2", "/f1"}));
    list.add(QStringLiteral("/f1")); // the fifth moves to the top
    EXPECT_EQ(list.entries(), (QStringList{"/f1", "/f5", "/f4", "/f3", "/f2"}));
    list.add(QString());
    EXPECT_EQ(list.count(), 5);

    // Eleven more names make sixteen distinct ones, /f16 down to /f6, then /f1, /f5, /f4, /f3,
    // /f2; only kMaxEntries, fifteen, are kept, so the oldest, /f2, drops and index 14 holds /f3.
    for (int i = 6; i <= 16; ++i)
        list.add(QStringLiteral("/f%1").arg(i));
    EXPECT_EQ(list.count(), RecentFiles::kMaxEntries);
    EXPECT_EQ(list.at(0), QStringLiteral("/f16"));
    EXPECT_EQ(list.at(14), QStringLiteral("/f3"));
    EXPECT_FALSE(list.entries().contains(QStringLiteral("/f2"))); // the oldest went
    EXPECT_TRUE(list.at(15).isEmpty());
    EXPECT_TRUE(list.at(-1).isEmpty());

    list.remove(QStringLiteral("/f16"));
    EXPECT_EQ(list.at(0), QStringLiteral("/f15"));
}

// Add and remove match names with letter case: Job and job stay apart, and removing JOB finds
// neither.
TEST(RecentFiles, ComparesNamesExactly) {
    RecentFiles list;
    list.add(QStringLiteral("/s/Job.qlavpas"));
    list.add(QStringLiteral("/s/job.qlavpas"));
    EXPECT_EQ(list.count(), 2);
    list.remove(QStringLiteral("/s/JOB.qlavpas"));
    EXPECT_EQ(list.count(), 2);
    list.remove(QStringLiteral("/s/Job.qlavpas"));
    EXPECT_EQ(list.entries(), QStringList{"/s/job.qlavpas"});
}

TEST(RecentFiles, StoresOneNamePerLine) {
    mbtest::TempDir dir;
    const QString path = dir.filePath("recent-files");
    RecentFiles list;
    EXPECT_TRUE(list.load(path)); // no file yet
    EXPECT_EQ(list.count(), 0);
    list.add(QStringLiteral("/a b/c.qlavpas"));
    // A name holding a line break is refused by add, so it never reaches the file.
    list.add(QStringLiteral("/bad\nname"));
    list.add(QStringLiteral("/ü/d.qlavjs"));
    ASSERT_TRUE(list.save(path));
    // Save writes one name per line, newest first, each ended by a newline, in UTF-8, so the ü
    // takes two bytes.
    EXPECT_EQ(mbtest::readFile(path), QByteArray("/\xC3\xBC/d.qlavjs\n/a b/c.qlavpas\n"));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    // Load takes a CRLF ending, skips a blank line, keeps only the first of a repeated /x and
    // accepts a last line without newline; it keeps the file's order, so /x, /y, /z come back top
    // to bottom.
    ASSERT_TRUE(mbtest::writeFile(path, "/x\r\n\n/y\n/x\n/z"));
    ASSERT_TRUE(list.load(path));
    EXPECT_EQ(list.entries(), (QStringList{"/x", "/y", "/z"}));

    // Twenty lines, /m0 to /m19, load as their first fifteen, so index 14 holds /m14.
    QByteArray many;
    for (int i = 0; i < 20; ++i)
        many += "/m" + QByteArray::number(i) + "\n";
    ASSERT_TRUE(mbtest::writeFile(path, many));
    ASSERT_TRUE(list.load(path));
    EXPECT_EQ(list.count(), RecentFiles::kMaxEntries);
    EXPECT_EQ(list.at(14), QStringLiteral("/m14"));
}

TEST(Highlighters, AreListedByLanguageName) {
    HighlighterList list;
    ListHighlighters(list, false);
    QStringList names;
    for (const HighlighterInfo* h : list)
        names << h->languageName;
    EXPECT_EQ(names, (QStringList{"C/C++", "JavaScript", "MS VBScript", "Object Pascal"}));
    ListHighlighters(list, true); // nothing is listed twice
    EXPECT_EQ(list.size(), 4u);
    // Each highlighter gives a caption|pattern| pair in the list's order, trailing bar included,
    // the form toDialogFilter takes below.
    EXPECT_EQ(JoinHighlighterFilters(list),
              QStringLiteral("Mallowbrine C++Script (*.qlavcpp)|*.qlavcpp|"
                             "Mallowbrine JavaScript (*.qlavjs)|*.qlavjs|"
                             "Mallowbrine BasicScript (*.qlavbas)|*.qlavbas|"
                             "Mallowbrine PascalScript (*.qlavpas)|*.qlavpas|"));
}

TEST(Highlighters, FollowTheFileExtension) {
    HighlighterList list;
    ListHighlighters(list, false);
    struct Case {
        const char* file;
        const char* language; // empty: none
    } cases[] = {
        {"/any/folder/A.QLAVPAS", "Object Pascal"},
        {"b.qlavjs", "JavaScript"},
        {"c.qlavcpp", "C/C++"},
        {"d.QlavBas", "MS VBScript"},
        {"c.qlav", ""},
        {"d.txt", ""},
        {"noextension", ""},
        {"e.qlavj", ""},             // "*.qlavjs" does not stand for ".qlavj"
        {"f.qlavpasx", ""},          // built scripts are not edited
        {"/dir.qlavpas/inside", ""}, // a dot in a folder name is no extension
        {"g.txt.qlavbas", "MS VBScript"},
    };
    for (const Case& c : cases) {
        // fileExtension runs first, so each case checks both calls: only the text from the last
        // dot of the final path component counts, and it must equal a listed extension whole,
        // letter case aside.
        const HighlighterInfo* h = FindHighlighterByExtension(list, fileExtension(QString::fromUtf8(c.file)));
        EXPECT_EQ(h ? h->languageName : QString(), QString::fromUtf8(c.language)) << c.file;
    }
    // An empty list or an empty extension finds no highlighter, not a default one.
    EXPECT_EQ(FindHighlighterByExtension({}, QStringLiteral(".qlavpas")), nullptr);
    EXPECT_EQ(FindHighlighterByExtension(list, QString()), nullptr);
}

TEST(Highlighters, SaveWithTheRunnersExtensions) {
    struct Case {
        HighlighterKind kind;
        const char* extension;
    } cases[] = {
        {HighlighterKind::Pascal, ".qlavpas"},
        {HighlighterKind::JavaScript, ".qlavjs"},
        {HighlighterKind::Cpp, ".qlavcpp"},
        {HighlighterKind::VBScript, ".qlavbas"},
    };
    HighlighterList list;
    ListHighlighters(list, false);
    for (const Case& c : cases) {
        const HighlighterInfo& info = highlighterInfo(c.kind);
        EXPECT_EQ(info.defaultExtension, QString::fromUtf8(c.extension));
        // A file saved with the default extension gets the same highlighter back.
        EXPECT_EQ(FindHighlighterByExtension(list, info.defaultExtension), &info);
    }
}

TEST(FileFilters, ConvertToTheDialogForm) {
    struct Case {
        const char* filter;
        const char* expected;
    } cases[] = {
        {"Mallowbrine PascalScript (*.qlavpas)|*.qlavpas", "Mallowbrine PascalScript (*.qlavpas)"},
        {"All files|*.*|", "All files (*)"},
        {"Two (*.a;*.b)|*.a;*.b|Text|*.txt|", "Two (*.a *.b);;Text (*.txt)"},
        {"Caption says (*.x)|*.y", "Caption says (*.y)"},
        {"", ""},
    };
    // Each caption|patterns pair becomes the caption with its patterns in brackets, pairs joined
    // by ;; and a trailing bar ignored: semicolons between patterns turn into spaces, *.* becomes
    // *, and brackets already in a caption give way to the pattern half, as "(*.x)" turning into
    // "(*.y)" shows.
    for (const Case& c : cases)
        EXPECT_EQ(toDialogFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.expected)) << c.filter;

    HighlighterList list;
    ListHighlighters(list, false);
    EXPECT_EQ(toDialogFilter(openDialogFilter(list)).split(QStringLiteral(";;")),
              (QStringList{"All known Scripts (*.qlavpas *.qlavjs *.qlavcpp *.qlavbas)",
                           "Mallowbrine C++Script (*.qlavcpp)", "Mallowbrine JavaScript (*.qlavjs)",
                           "Mallowbrine BasicScript (*.qlavbas)", "Mallowbrine PascalScript (*.qlavpas)",
                           "All files (*)"}));
}

TEST(EditorSettings, ReadsDefaultsForWhatIsMissingOrBroken) {
    IniFile ini;
    ini.setText(QStringLiteral("[Main]\nLeft=abc\nTop=20\nWidth=640\nMaximized=2\nShowStatusbar=x\n"
                               "[MRUFiles]\nMRUFile1=/a\nMRUFile3=/c\nMRUFile6=/ignored\n"));
    const EditorSettings s = EditorSettings::read(ini);
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.top, 20);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 0);
    EXPECT_FALSE(s.hasBounds()); // a zero height keeps the window's own size
    // Maximized=2 still reads as true, while the unreadable ShowStatusbar=x falls back to true,
    // the default an empty ini gives below.
    EXPECT_TRUE(s.maximized);
    EXPECT_TRUE(s.showStatusbar);
    // Recent files always come back as five slots, MRUFile1 to MRUFile5 in order, a missing key as
    // an empty string; MRUFile6 lies past the five and is ignored.
    EXPECT_EQ(s.recentFiles, (QStringList{"/a", "", "/c", "", ""}));

    const EditorSettings none = EditorSettings::read(IniFile());
    EXPECT_TRUE(none.showStatusbar);
    EXPECT_FALSE(none.maximized);
    EXPECT_EQ(none.recentFiles, QStringList(5, QString()));
}

TEST(EditorSettings, WritesEveryKeyAndDropsEmptyRecentFiles) {
    IniFile ini;
    ini.setText(QStringLiteral("; kept\n[MRUFiles]\nMRUFile4=/old\nMRUFile5=/older\n[Mine]\nx=1\n"));
    EditorSettings s;
    s.left = 5;
    s.top = 6;
    s.width = 700;
    s.height = 500;
    s.maximized = false;
    s.showStatusbar = false;
    s.recentFiles = {"/a", "/b", "/c", "", "/bad\nname"};
    // Writing sets the six Main keys in a fixed order with booleans as 0 or 1; the old MRUFile4
    // and MRUFile5 are gone afterwards, and the empty fourth name and the fifth, holding a line
    // break, are left out.
    s.write(ini);
    EXPECT_EQ(ini.sectionValues("Main"),
              (QStringList{"Left=5", "Top=6", "Width=700", "Height=500", "Maximized=0", "ShowStatusbar=0"}));
    EXPECT_EQ(ini.sectionValues("MRUFiles"), (QStringList{"MRUFile1=/a", "MRUFile2=/b", "MRUFile3=/c"}));
    EXPECT_TRUE(ini.text().startsWith(QStringLiteral("; kept\n")));
    EXPECT_EQ(ini.readString("Mine", "x"), QStringLiteral("1"));
    const EditorSettings back = EditorSettings::read(ini);
    EXPECT_EQ(back.recentFiles, (QStringList{"/a", "/b", "/c", "", ""}));
    EXPECT_FALSE(back.showStatusbar);
}

TEST(EditorSettings, RecentFileKeysStayConsecutive) {
    IniFile ini;
    ini.setText(QStringLiteral("[MRUFiles]\nMRUFile1=/x\nMRUFile2=/y\nMRUFile3=/z\nMRUFile4=/w\n"));
    EditorSettings s;
    s.recentFiles = {"/a", "/two\nlines", "", "/b\rc", "/d"};
    s.write(ini);
    // Of five names only /a and /d survive, the rest being empty or holding a line feed or
    // carriage return; they are numbered without gaps as MRUFile1 and MRUFile2, and the old
    // MRUFile3 and MRUFile4 go.
    EXPECT_EQ(ini.sectionValues("MRUFiles"), (QStringList{"MRUFile1=/a", "MRUFile2=/d"}));
}

TEST(RecentFiles, ANameWithALineBreakIsNotListed) {
    mbtest::TempDir dir;
    RecentFiles list;
    for (const char* name : {"/a", "/b\nc", "/d\r", "", "/e"})
        list.add(QString::fromUtf8(name));
    // Add skips the empty name and names with a line feed or carriage return, so only /e and /a,
    // newest first, are listed and saved.
    EXPECT_EQ(list.entries(), (QStringList{"/e", "/a"}));
    const QString path = dir.filePath("recent-files");
    ASSERT_TRUE(list.save(path));
    EXPECT_EQ(mbtest::readFile(path), QByteArray("/e\n/a\n"));
}

TEST(WindowPlacement, ASavedWindowOpensWholeOnAScreenThereIsNow) {
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    const QMargins titleBar(0, 30, 0, 0);
    struct Case {
        const char* what;
        QRect saved;
        QList<QRect> screens;
        QRect expected;
    } cases[] = {
        {"on a screen", {100, 100, 800, 600}, {left, right}, {100, 100, 800, 600}},
        {"on the second screen", {2000, 200, 800, 600}, {left, right}, {2000, 200, 800, 600}},
        {"the second screen is gone", {2000, 200, 800, 600}, {left}, {1120, 200, 800, 600}},
        {"mostly on the second screen", {1800, 100, 800, 600}, {left, right}, {1920, 100, 800, 600}},
        {"mostly on the first screen", {1500, 100, 800, 600}, {left, right}, {1120, 100, 800, 600}},
        {"far below every screen", {500, 5000, 800, 600}, {left, right}, {500, 480, 800, 600}},
        {"larger than its screen", {-10, 0, 3000, 2000}, {left}, {0, 30, 1920, 1050}},
        {"title bar above the screen", {100, 10, 800, 600}, {left}, {100, 30, 800, 600}},
        {"no screens known", {-5000, 0, 800, 600}, {}, {-5000, 0, 800, 600}},
    };
    // The expectations trace the rules: with the right screen gone, x=2000 moves to 1920-800=1120
    // so the width fits; a window across both screens goes to the one it overlaps more, 680
    // against 120 pixels sending x=1800 to 1920, 420 against 380 keeping x=1500 left at 1120;
    // y=5000 becomes 1080-600=480; an oversized window shrinks to 1920 by 1080-30 from y=30,
    // keeping the title bar on screen.
    for (const Case& c : cases)
        EXPECT_EQ(fitOnScreens(c.saved, c.screens, titleBar), c.expected) << c.what;
}

TEST(WindowPlacement, TheDesignedSizeIsCentredAndFitsTheScreen) {
    const QMargins titleBar(0, 30, 0, 0);
    // With its 30-pixel title bar the 1000 by 700 window is 730 high, so on 1920 by 1080
    // x=(1920-1000)/2=460 and y=(1080-730)/2+30=205; on the screen at (1920,24) this gives
    // 1920+140=2060 and 24+135+30=189.
    EXPECT_EQ(centredOn(kDesignedWindowSize, QRect(0, 0, 1920, 1080), titleBar), QRect(460, 205, 1000, 700));
    EXPECT_EQ(centredOn(kDesignedWindowSize, QRect(1920, 24, 1280, 1000), titleBar),
              QRect(2060, 189, 1000, 700));
    EXPECT_EQ(centredOn(kDesignedWindowSize, QRect(0, 0, 800, 600), titleBar), QRect(0, 30, 800, 570));
}

TEST(EditorSettings, LiveInTheConfigFolder) {
    mbtest::TempDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_EQ(EditorSettings::filePath(), dir.path() + QStringLiteral("/Mallowbrine/MallowbrineEditor.ini"));
}

TEST(DocumentDispatch, FindsTheNewestPageWithTheExactPath) {
    const QStringList open = {"/s/a.qlavpas", "", "/s/b.qlavpas", "/s/a.qlavpas"};
    // /s/a.qlavpas sits at 0 and 3, and the higher index, 3, is returned.
    EXPECT_EQ(findOpenDocument(open, QStringLiteral("/s/a.qlavpas")), 3);
    EXPECT_EQ(findOpenDocument(open, QStringLiteral("/s/b.qlavpas")), 2);
    EXPECT_EQ(findOpenDocument(open, QStringLiteral("/s/A.qlavpas")), -1); // letter case tells files apart
    EXPECT_EQ(findOpenDocument(open, QString()), -1);                      // untitled pages are never found
    EXPECT_EQ(findOpenDocument({}, QStringLiteral("/s/a.qlavpas")), -1);
}

TEST(DocumentDispatch, OneFileUnderTwoNamesIsOneDocument) {
    mbtest::TempDir dir;
    const QString real = dir.filePath("real");
    ASSERT_TRUE(QDir().mkpath(real));
    const QString file = real + "/job.qlavpas";
    ASSERT_TRUE(mbtest::writeFile(file, "begin end."));
    const QString other = dir.filePath("other.qlavpas");
    ASSERT_TRUE(mbtest::writeFile(other, "begin end."));
    ASSERT_TRUE(QFile::link(real, dir.filePath("linked")));
    ASSERT_TRUE(QFile::link(file, dir.filePath("symlink.qlavpas")));
    // QFile::link makes symbolic links, so the hard link comes from POSIX link, which returns 0 on
    // success.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(dir.filePath("hard.qlavpas")).constData()),
              0);
    const struct {
        const char* what;
        QString name;
        bool same;
    } cases[] = {
        {"the same name", file, true},
        {"through a linked folder", dir.filePath("linked/job.qlavpas"), true},
        {"a symbolic link", dir.filePath("symlink.qlavpas"), true},
        {"a hard link", dir.filePath("hard.qlavpas"), true},
        {"another file with the same text", other, false},
        {"a file not there yet in the linked folder", dir.filePath("linked/new.qlavpas"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sameDocument(file, c.name), c.same) << c.what;
        // The file sits at index 1, the other file at 0 and an untitled page at 2, so a name for
        // the same file finds 1, the other file's own name finds 0, and anything else finds
        // nothing.
        EXPECT_EQ(findOpenDocument({other, file, QString()}, c.name), c.same ? 1 : (c.name == other ? 0 : -1))
            << c.what;
    }
    // Names of files not there yet are one document when their folders are.
    EXPECT_TRUE(sameDocument(real + "/new.qlavpas", dir.filePath("linked/new.qlavpas")));
    EXPECT_FALSE(sameDocument(real + "/new.qlavpas", real + "/New.qlavpas"));
    EXPECT_FALSE(sameDocument(QString(), QString()));
}

TEST(DocumentDispatch, ResolvesRelativeNames) {
    mbtest::TempDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(fullDocumentPath(QStringLiteral("a.qlavpas")), cwd + QStringLiteral("/a.qlavpas"));
    // Dot and dot-dot parts and doubled slashes are folded away: ./x/../b.qlavpas resolves to
    // b.qlavpas in the current folder.
    EXPECT_EQ(fullDocumentPath(QStringLiteral("./x/../b.qlavpas")), cwd + QStringLiteral("/b.qlavpas"));
    EXPECT_EQ(fullDocumentPath(QStringLiteral("/abs//c.qlavpas")), QStringLiteral("/abs/c.qlavpas"));
    EXPECT_TRUE(fullDocumentPath(QString()).isEmpty());
    QDir::setCurrent(before);
}

TEST(RunnerCommand, RunsOrBuildsThePagesFile) {
    // Cleared first, since when set the variable replaces the runner program whatever folder is
    // given.
    qunsetenv("MALLOWBRINE_EX");
    const RunnerCommand run =
        RunnerCommand::forScript(QStringLiteral("/s/a b.qlavpas"), false, "/opt/mb/bin");
    EXPECT_EQ(run.program, QStringLiteral("/opt/mb/bin/MallowbrineEx"));
    EXPECT_EQ(run.arguments, QStringList{"/s/a b.qlavpas"});
    const RunnerCommand build =
        RunnerCommand::forScript(QStringLiteral("/s/a b.qlavpas"), true, "/opt/mb/bin");
    EXPECT_EQ(build.arguments, (QStringList{"-c", "/s/a b.qlavpas"}));

    qputenv("MALLOWBRINE_EX", "/elsewhere/runner");
    EXPECT_EQ(RunnerCommand::forScript(QStringLiteral("/s/x.qlavjs"), false, "/opt").program,
              QStringLiteral("/elsewhere/runner"));
    qunsetenv("MALLOWBRINE_EX");
}
