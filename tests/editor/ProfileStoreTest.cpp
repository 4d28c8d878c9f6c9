// The profile folder's rules without the manager's widgets.
#include "IDE/core/ProfileStore.h"
#include "shared/crypto/StoredPassword.h"
#include "shared/profiles/TFTPSProfile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace mb;

// Rejected names: empty, blanks only, names made of dots even with blanks around them, either path
// separator, and an embedded NUL character.
TEST(ProfileStore, NamesThatCannotNameAProfile) {
    for (const QString& bad : {QString(), QStringLiteral("  "), QStringLiteral("."), QStringLiteral(".."),
                               QStringLiteral(" .. "), QStringLiteral("../x"), QStringLiteral("a/b"),
                               QStringLiteral("a\\b"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")})
        EXPECT_FALSE(profileNameProblem(bad).isEmpty()) << bad.toStdString();
    // Leading dots are allowed once something else follows, as are inner spaces, XML's special
    // characters and non-ASCII letters.
    for (const QString& good :
         {QStringLiteral("x"), QStringLiteral("my server"), QStringLiteral("...x"), QStringLiteral(".hidden"),
          QStringLiteral("a&<b>"), QStringLiteral("Ünïcode")})
        EXPECT_TRUE(profileNameProblem(good).isEmpty()) << good.toStdString();
}

TEST(ProfileStore, ListsTheFolderItselfSortedIgnoringCase) {
    mbtest::TempDir dir;
    // "sub/d.sftp" lies in a subfolder and "e.sftpx" only starts with the suffix; neither may be
    // listed.
    for (const char* name : {"b.sftp", "A.sftp", "c.sftp", "a.b.sftp", "x.ftps", "sub/d.sftp", "e.sftpx"}) {
        QDir(dir.path()).mkpath(QFileInfo(name).path());
        ASSERT_TRUE(mbtest::writeFile(dir.filePath(name), {}));
    }
    QStringList names;
    for (const QString& path : listProfileFiles(dir.path(), ".sftp"))
        names << ProfileDisplayName(path);
    // Case is ignored, so "A" comes first and "a.b" sorts before "b"; the display name drops only
    // ".sftp".
    EXPECT_EQ(names, (QStringList{"A", "a.b", "b", "c"}));
    // Entries come back as full paths.
    EXPECT_EQ(listProfileFiles(dir.path(), ".ftps"), QStringList{dir.filePath("x.ftps")});
}

TEST(ProfileStore, StoredPasswordKeepsBlanksOfARealOne) {
    EXPECT_TRUE(storedPassword(QString()).isEmpty());
    // Blanks only store nothing, yet a real password keeps its surrounding blanks through
    // encryption.
    EXPECT_TRUE(storedPassword(QStringLiteral("   ")).isEmpty());
    const QString stored = storedPassword(QStringLiteral(" p'w "));
    EXPECT_FALSE(stored.contains(QStringLiteral("p'w")));
    EXPECT_EQ(Decrypt3(stored), QStringLiteral(" p'w "));
}

// Each combo item maps to UseFTPS and FTPSMode, and channelSecurityItem maps the profile back to
// the same item.
TEST(ProfileStore, ChannelSecurityBothWays) {
    struct Case {
        int item;
        bool useFtps;
        TFtpsMode mode;
    } cases[] = {
        {0, false, TFtpsMode::modeExplicit},
        {1, true, TFtpsMode::modeExplicit},
        {2, true, TFtpsMode::modeImplicit},
    };
    for (const Case& c : cases) {
        TFTPSProfile p;
        applyChannelSecurity(p, c.item);
        EXPECT_EQ(p.UseFTPS, c.useFtps) << c.item;
        EXPECT_EQ(p.FTPSMode, c.mode) << c.item;
        EXPECT_EQ(channelSecurityItem(p), c.item);
    }
    // Plain FTP leaves the mode as it was.
    TFTPSProfile p;
    p.FTPSMode = TFtpsMode::modeImplicit;
    applyChannelSecurity(p, 0);
    EXPECT_EQ(p.FTPSMode, TFtpsMode::modeImplicit);
    EXPECT_EQ(channelSecurityItem(p), 0);
}

TEST(ProfileStore, RenameNeverReplacesAnotherProfile) {
    mbtest::TempDir dir;
    const QString a = dir.filePath("a.sftp"), b = dir.filePath("b.sftp");
    ASSERT_TRUE(mbtest::writeFile(a, "A") && mbtest::writeFile(b, "B"));

    // A taken name gives a warning and leaves both files' contents as they were.
    ProfileRename r = renameProfileFile(a, "b");
    EXPECT_FALSE(r.renamed);
    EXPECT_FALSE(r.warning.isEmpty());
    EXPECT_EQ(mbtest::readFile(a), "A");
    EXPECT_EQ(mbtest::readFile(b), "B");

    // Nor does it go outside the folder.
    r = renameProfileFile(a, "../out");
    EXPECT_FALSE(r.renamed);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("../out.sftp")));

    // A change of case alone counts as a rename and moves the contents.
    r = renameProfileFile(a, "A");
    EXPECT_TRUE(r.renamed) << r.warning.toStdString();
    EXPECT_EQ(r.newPath, dir.filePath("A.sftp"));
    EXPECT_EQ(mbtest::readFile(dir.filePath("A.sftp")), "A");
    EXPECT_FALSE(QFileInfo::exists(a));

    // A source that does not exist fails with a warning.
    r = renameProfileFile(dir.filePath("gone.sftp"), "c");
    EXPECT_FALSE(r.renamed);
    EXPECT_FALSE(r.warning.isEmpty());
}
