#include "shared/platform/DataPaths.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct EnvGuard {
    QByteArray name, old;
    bool had;
    EnvGuard(const char* n, const QByteArray& value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {
        if (value.isNull())
            qunsetenv(n);
        else
            qputenv(n, value);
    }
    ~EnvGuard() {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(DataPaths, FolderChoice) {
    struct Case {
        QByteArray own, xdgData, xdgConfig, home;
        QString data, config;
    } cases[] = {
        {"/srv/mb/", "/x", "/c", "/h", "/srv/mb", "/c/Mallowbrine"},
        {QByteArray(), "/x/", "/c/", "/h", "/x/Mallowbrine", "/c/Mallowbrine"},
        {QByteArray(), QByteArray(), QByteArray(), "/h", "/h/.local/share/Mallowbrine", "/h/.config/Mallowbrine"},
    };
    for (const Case& c : cases) {
        EnvGuard a("MALLOWBRINE_DATA_DIR", c.own), b("XDG_DATA_HOME", c.xdgData), d("XDG_CONFIG_HOME", c.xdgConfig),
            e("HOME", c.home);
        EXPECT_EQ(mb::dataDir(), c.data);
        EXPECT_EQ(mb::configDir(), c.config);
    }
}

TEST(DataPaths, PrivateFoldersAndFilesIgnoreUmask) {
    mbtest::TempDir tmp;
    const mode_t old = ::umask(0);
    const QString dir = tmp.filePath(QStringLiteral("a/b/c"));
    const bool made = mb::ensurePrivateDir(dir);
    const QString file = dir + QStringLiteral("/p.txt");
    QString error;
    const bool written = mb::writePrivateFile(file, "one", &error);
    const bool rewritten = mb::writePrivateFile(file, "two", &error);
    ::umask(old);
    ASSERT_TRUE(made);
    ASSERT_TRUE(written) << error.toStdString();
    ASSERT_TRUE(rewritten) << error.toStdString();
    EXPECT_EQ(modeOf(dir), 0700u);
    EXPECT_EQ(modeOf(tmp.filePath(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(mbtest::readFile(file), QByteArray("two"));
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
