#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// MallowbrineEx itself, in console mode, with its data folder in a temporary folder.
namespace {

class MallowbrineEx : public ::testing::Test {
protected:
    mbtest::ProcessResult run(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MALLOWBRINE_DATA_DIR", data());
        env.insert("XDG_CONFIG_HOME", tmp_.filePath("config"));
        env.insert("MALLOWBRINE_HEADLESS", "1");
        return mbtest::runProcess(mbtest::binPath("MallowbrineEx"), args, env, 60000, {}, tmp_.path());
    }
    QStringList lines(const mbtest::ProcessResult& r) {
        return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    }
    QString data() const { return tmp_.filePath("data"); }
    QString file(const QString& name) const { return tmp_.filePath(name); }
    QStringList logFiles() const { return QDir(data() + "/Logs").entryList(QDir::Files); }

    mbtest::TempDir tmp_;
};

} // namespace

TEST_F(MallowbrineEx, RunsThatEndBeforeTheScript) {
    struct Case {
        QStringList args;
        QStringList out;
    } cases[] = {
        {{}, {"No script to run"}},
        // job.pas is a parameter, not a script: the script's name stays empty.
        {{"job.pas"}, {"Loading script: ", "Script file [] not found"}},
        // Options of the toolkit are the script's too; nothing takes them out.
        {{"-style", "fusion", "-platform", "xcb", "missing.QLAVPAS"},
         {"Loading script: missing.QLAVPAS", "Script file [missing.QLAVPAS] not found"}},
        {{"-c", "missing.qlavjs"},
         {"Loading script: missing.qlavjs", "Script file [missing.qlavjs] not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const mbtest::ProcessResult r = run(c.args);
        EXPECT_FALSE(r.timedOut);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(lines(r), c.out);
    }
    // The start prepared a private Logs folder; no run got as far as a log file.
    QFileInfo logs(data() + "/Logs");
    EXPECT_TRUE(logs.isDir());
    EXPECT_EQ(logs.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_TRUE(logFiles().isEmpty());
}

TEST_F(MallowbrineEx, ADamagedBuiltScriptIsNeitherRunNorRebuilt) {
    ASSERT_TRUE(mbtest::writeFile(file("job.qlavpasx"), "AAAAthis is not a built script\r\n"));
    for (const QStringList& args : {QStringList{"job.qlavpasx"}, QStringList{"-c", "job.qlavpasx"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const mbtest::ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(lines(r), (QStringList{"Loading script: job.qlavpasx", "Runtime error: Invalid data"}));
        EXPECT_FALSE(QFileInfo::exists(file("job.qlavpasxx")));
    }
}
