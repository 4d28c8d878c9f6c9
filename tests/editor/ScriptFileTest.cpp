#include "IDE/core/ScriptFile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

using namespace mb;

TEST(ScriptFile, ReadsUtf8AndHonoursByteOrderMarks) {
    mbtest::TempDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
        bool faithful;
    } cases[] = {
        {"plain", "begin\nend.\n", QStringLiteral("begin\nend.\n"), true},
        {"utf8", "x := '\xC3\xA4\xE2\x82\xAC';", QStringLiteral("x := 'ä€';"), true},
        {"bom", "\xEF\xBB\xBFShowMessage('\xC3\xB6')", QStringLiteral("ShowMessage('ö')"), true},
        {"utf16",
         QByteArray("\xFF\xFE"
                    "a\0b\0",
                    6),
         QStringLiteral("ab"), true},
        {"crlf", "a\r\nb\r\n", QStringLiteral("a\r\nb\r\n"), true},
        {"latin1", "caf\xE9 \xFC", QString(), false},
        {"truncated", "ok \xE2\x82", QString(), false},
        {"empty", "", QString(), true},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(mbtest::writeFile(path, c.bytes));
        const ScriptText read = readScriptFile(path);
        EXPECT_EQ(read.faithful, c.faithful) << c.name;
        if (c.faithful)
            EXPECT_EQ(read.text, c.text) << c.name;
        else
            EXPECT_TRUE(read.text.contains(QChar(QChar::ReplacementCharacter))) << c.name;
    }
}

TEST(ScriptFile, ReportsFilesThatCannotBeRead) {
    mbtest::TempDir dir;
    try {
        readScriptFile(dir.path());
        FAIL() << "a folder was read as a file";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(
            QString::fromUtf8(e.what()).startsWith(QStringLiteral("Cannot open file \"") + dir.path()))
            << e.what();
    }
    EXPECT_THROW(readScriptFile(dir.filePath("missing.qlavpas")), std::runtime_error);
}

TEST(ScriptFile, WritesUtf8WithoutMarkAndKeepsTheFileMode) {
    mbtest::TempDir dir;
    const QString path = dir.filePath("s.qlavpas");
    ASSERT_TRUE(mbtest::writeFile(path, "\xEF\xBB\xBFold"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup));
    writeScriptFile(path, QStringLiteral("neu: ä\r\nline"));
    EXPECT_EQ(mbtest::readFile(path), QByteArray("neu: \xC3\xA4\r\nline"));
    EXPECT_EQ(QFileInfo(path).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ReadGroup | QFile::ReadUser |
                                                          QFile::WriteUser | QFile::ExeUser);
}

TEST(ScriptFile, AFailedWriteLeavesTheOldFileWhole) {
    mbtest::TempDir dir;
    EXPECT_THROW(writeScriptFile(dir.filePath("no/folder/x.qlavpas"), QStringLiteral("x")),
                 std::runtime_error);

    // A file-size limit makes the write of the new text fail half-way, as a full disk would.
    const QString path = dir.filePath("keep.qlavpas");
    ASSERT_TRUE(mbtest::writeFile(path, "original text"));
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        writeScriptFile(path, QString(4096, QLatin1Char('x')));
    } catch (const std::runtime_error& e) {
        threw = QString::fromUtf8(e.what()).startsWith(QStringLiteral("Cannot save file"));
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(threw);
    EXPECT_EQ(mbtest::readFile(path), QByteArray("original text"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.qlavpas"}); // no temporary file left
}

TEST(ScriptFile, EmptyMeansLineBreaksOnly) {
    struct Case {
        const char* text;
        bool empty;
    } cases[] = {
        {"", true},       {"\n\n\n", true}, {"\r\n\r\n", true}, {" ", false},
        {"\n \n", false}, {"\t", false},    {"x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isTextEmpty(QString::fromUtf8(c.text)), c.empty) << '"' << c.text << '"';
}
