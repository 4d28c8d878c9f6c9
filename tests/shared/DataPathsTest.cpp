/*
 * Checks how DataPaths picks its data and config folders from environment variables, and how it
 * creates private folders and files on the real file system. Each case sets its variables through
 * EnvGuard objects declared inside the loop body, so they end with that case. The tests check
 * three things: modes are fixed whatever the umask, a write either completes or leaves the earlier
 * file, and a runtime folder is made only when the session names none.
 */
#include "shared/platform/DataPaths.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using mbtest::EnvGuard;

// Keeps the setuid, setgid and sticky bits along with the permission bits, so a comparison with
// 0700 also fails if any of those are set. The result of stat is not checked, so a path it cannot
// read leaves the zero-initialised record and gives 0.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

// The own variable decides only the data folder, and its trailing slash is dropped ("/srv/mb/"
// gives "/srv/mb"). An XDG folder gets the program's folder name appended without a doubled slash.
// With neither set, HOME/.local/share and HOME/.config are used.
TEST(DataPaths, FolderChoice) {
    struct Case {
        QByteArray own, xdgData, xdgConfig, home;
        QString data, config;
    } cases[] = {
        {"/srv/mb/", "/x", "/c", "/h", "/srv/mb", "/c/Mallowbrine"},
        {QByteArray(), "/x/", "/c/", "/h", "/x/Mallowbrine", "/c/Mallowbrine"},
        {QByteArray(), QByteArray(), QByteArray(), "/h", "/h/.local/share/Mallowbrine",
         "/h/.config/Mallowbrine"},
    };
    for (const Case& c : cases) {
        EnvGuard a("MALLOWBRINE_DATA_DIR", c.own), b("XDG_DATA_HOME", c.xdgData),
            d("XDG_CONFIG_HOME", c.xdgConfig), e("HOME", c.home);
        EXPECT_EQ(mb::dataDir(), c.data);
        EXPECT_EQ(mb::configDir(), c.config);
    }
}

TEST(DataPaths, PrivateFoldersAndFilesIgnoreUmask) {
    mbtest::TempDir tmp;
    // With a umask of 0, anything created without an explicit mode would come out 0777 or 0666, so
    // the later 0700 and 0600 checks pass only if the functions set the modes themselves.
    const mode_t old = ::umask(0);
    const QString dir = tmp.filePath(QStringLiteral("a/b/c"));
    const bool made = mb::ensurePrivateDir(dir);
    const QString file = dir + QStringLiteral("/p.txt");
    QString error;
    const bool written = mb::writePrivateFile(file, "one", &error);
    const bool rewritten = mb::writePrivateFile(file, "two", &error);
    ::umask(old);
    // The umask was restored before the first ASSERT, because an ASSERT returns early on failure
    // and would otherwise leave 0 for later tests.
    ASSERT_TRUE(made);
    ASSERT_TRUE(written) << error.toStdString();
    ASSERT_TRUE(rewritten) << error.toStdString();
    EXPECT_EQ(modeOf(dir), 0700u);
    EXPECT_EQ(modeOf(tmp.filePath(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(mbtest::readFile(file), QByteArray("two"));
}

// The temporary name is short, so every name a folder can hold can be written,
// and nothing of the write stays behind.
TEST(DataPaths, PrivateFilesUpToTheLongestName) {
    mbtest::TempDir tmp;
    for (int length : {1, 230, 248, 255}) {
        SCOPED_TRACE(length);
        const QString file = tmp.filePath(QString(length, u'n'));
        QString error;
        ASSERT_TRUE(mb::writePrivateFile(file, "content", &error)) << error.toStdString();
        const QByteArray parts[] = {"con", "", "tent"};
        ASSERT_TRUE(mb::writePrivateFile(file, std::span<const QByteArray>(parts), &error))
            << error.toStdString();
        EXPECT_EQ(mbtest::readFile(file), QByteArray("content"));
        // Hidden entries are listed too, so a leftover temporary file with a dot name would also
        // fail this check.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QString(length, u'n')});
        QFile::remove(file);
    }
    QString error;
    // One character past the longest accepted name fails with a message and leaves the folder
    // empty.
    EXPECT_FALSE(mb::writePrivateFile(tmp.filePath(QString(256, u'n')), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(tmp.path()).isEmpty());
}

TEST(DataPaths, FailedWriteLeavesOldFile) {
    mbtest::TempDir tmp;
    const QString file = tmp.filePath(QStringLiteral("keep.txt"));
    ASSERT_TRUE(mb::writePrivateFile(file, "old"));
    QString error;
    EXPECT_FALSE(mb::writePrivateFile(tmp.filePath(QStringLiteral("missing/x.txt")), "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(mbtest::readFile(file), QByteArray("old"));
}

TEST(DataPaths, RuntimeFolderWhenTheSessionGivesNone) {
    mbtest::TempDir tmp;
    const QString own = tmp.filePath(QStringLiteral("mallowbrine-runtime-%1").arg(::geteuid()));
    const EnvGuard temp("TMPDIR", QFile::encodeName(tmp.path()));
    // Only a missing folder, which gets created, and the user's own open folder, which is narrowed
    // to 0700, lead to the variable being set. A link, a plain file or another owner's folder give
    // an empty result and leave the variable unset.
    enum Prepare { Nothing, OpenFolder, Link, File, OthersFolder };
    struct Case {
        const char* name;
        Prepare prepare;
        bool provided; // the variable names our folder afterwards
    } cases[] = {
        {"created", Nothing, true},
        {"reused and made private", OpenFolder, true},
        {"a link is not followed", Link, false},
        {"a file is no folder", File, false},
        {"another user's folder", OthersFolder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(own).removeRecursively();
        QFile::remove(own);
        const QByteArray native = QFile::encodeName(own);
        const QString target = tmp.filePath(QStringLiteral("elsewhere"));
        // The link target gets mode 0755 so that the final check would catch any chmod that went
        // through the link.
        QDir().mkpath(target);
        ::chmod(QFile::encodeName(target).constData(), 0755);
        switch (c.prepare) {
        case Nothing:
            break;
        case OpenFolder:
            ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
            ASSERT_EQ(::chmod(native.constData(), 0755), 0);
            break;
        case Link:
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), native.constData()), 0);
            break;
        case File:
            ASSERT_TRUE(mbtest::writeFile(own, "x"));
            break;
        case OthersFolder:
            // Without root, chown to another id fails, so this case is skipped.
            if (::geteuid() != 0)
                continue; // only root can give a folder away
            ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
            ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
            break;
        }
        const EnvGuard unset("XDG_RUNTIME_DIR", QByteArray());
        const QString got = mb::provideRuntimeDir();
        if (c.provided) {
            EXPECT_EQ(got, own);
            EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), native);
            EXPECT_TRUE(QFileInfo(own).isDir());
            EXPECT_EQ(modeOf(own), 0700u);
        } else {
            EXPECT_EQ(got, QString());
            EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"));
        }
        // Nothing was done through a link.
        EXPECT_EQ(modeOf(target), 0755u);
    }

    // A folder the session gives is used as it is, without a look at it.
    const EnvGuard given("XDG_RUNTIME_DIR", "/run/user/4242");
    QDir(own).removeRecursively();
    QFile::remove(own);
    EXPECT_EQ(mb::provideRuntimeDir(), QStringLiteral("/run/user/4242"));
    EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), QByteArray("/run/user/4242"));
    EXPECT_FALSE(QFileInfo::exists(own));
}
