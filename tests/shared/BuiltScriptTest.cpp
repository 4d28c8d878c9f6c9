/*
 * Checks the built-script file format and its reading and writing. The built name gets one more
 * 'x'. Saving writes the enciphered script as a single ASCII line ending in CRLF that Decrypt3
 * reverses, and loading undoes it. Further tests cover byte order marks, damaged or empty files,
 * missing paths, and a save that is stopped before it writes. Each test works in its own TempDir,
 * so files do not carry over between tests.
 */
#include "shared/crypto/BuiltScript.h"
#include "shared/crypto/StoredPassword.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace mb;

// A name that already ends in x still gets another, so the rule only appends and never inspects
// the extension.
TEST(BuiltScript, FileNameAppendsX) {
    const struct {
        const char *script, *built;
    } cases[] = {{"/j/job.qlavpas", "/j/job.qlavpasx"},
                 {"a.qlavjs", "a.qlavjsx"},
                 {"b.qlavbas", "b.qlavbasx"},
                 {"c.qlavcpp", "c.qlavcppx"},
                 {"job.qlavpasx", "job.qlavpasxx"}};
    for (const auto& c : cases)
        EXPECT_EQ(builtScriptFileName(QString::fromLatin1(c.script)), QString::fromLatin1(c.built));
}

TEST(BuiltScript, OneAsciiLineThatDeciphersToTheScript) {
    mbtest::TempDir tmp;
    const QString path = tmp.filePath(QStringLiteral("job.qlavpasx"));
    // Both the empty script and one with CRLF line ends and characters outside Latin-1 must
    // survive the trip through a pure-ASCII line.
    const QString scripts[] = {QString(), QStringLiteral("begin\r\n  Log(0, 'Grüße ✓');\r\nend.\r\n")};
    for (const QString& script : scripts) {
        saveBuiltScript(path, script);
        const QByteArray bytes = mbtest::readFile(path);
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        // Drops the final CRLF; what remains must hold no other line break.
        const QByteArray line = bytes.chopped(2);
        EXPECT_FALSE(line.contains('\r') || line.contains('\n')) << "a single line";
        for (const char ch : line)
            EXPECT_TRUE(static_cast<unsigned char>(ch) < 0x80) << "pure ASCII";
        // Decrypt3 applied straight to the line gives the script back, so the file is just
        // Encrypt3 output plus CRLF.
        EXPECT_EQ(Decrypt3(QString::fromLatin1(line)), script);
        const auto loaded = loadBuiltScript(path);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, script);
    }
    saveBuiltScript(path, QString());
    // Even an empty script yields 472 characters before the CRLF, which pins the output length.
    EXPECT_EQ(mbtest::readFile(path).size(), 472 + 2);
}

TEST(BuiltScript, ReadingHonoursByteOrderMarksAndReportsFailures) {
    mbtest::TempDir tmp;
    const QString script = QStringLiteral("x := 1;\r\n");
    // The enciphered text is ASCII, so the toLatin1 calls below give its bytes unchanged.
    const QString stored = Encrypt3(script) + QStringLiteral("\r\n");
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + stored.toLatin1()},
        {"UTF-16LE with a mark",
         QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(stored)},
        {"UTF-16BE with a mark",
         QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)(stored)},
    };
    const QString path = tmp.filePath(QStringLiteral("s.qlavpasx"));
    for (const auto& c : cases) {
        ASSERT_TRUE(mbtest::writeFile(path, c.bytes));
        // value_or turns a failed load into a string that cannot match, and the message names the
        // failing case.
        EXPECT_EQ(loadBuiltScript(path).value_or(QStringLiteral("<failed>")), script) << c.what;
    }

    // Changing the single character at index 100 must make loading fail rather than return altered
    // text.
    QByteArray damaged = stored.toLatin1();
    damaged[100] = damaged[100] == 'A' ? 'B' : 'A';
    ASSERT_TRUE(mbtest::writeFile(path, damaged));
    EXPECT_FALSE(loadBuiltScript(path).has_value());
    ASSERT_TRUE(mbtest::writeFile(path, QByteArray()));
    EXPECT_FALSE(loadBuiltScript(path).has_value()) << "an empty file is no enciphered empty script";

    // A missing file or a missing directory throws instead of giving an empty result.
    EXPECT_THROW(loadBuiltScript(tmp.filePath(QStringLiteral("missing.qlavpasx"))), std::runtime_error);
    EXPECT_THROW(saveBuiltScript(tmp.filePath(QStringLiteral("no/dir/x.qlavpasx")), script),
                 std::runtime_error);
}

// A build that is aborted while the script is enciphered writes no file: a
// built file that was there stays as it was.
TEST(BuiltScript, AStoppedBuildWritesNothing) {
    mbtest::TempDir tmp;
    const QString path = tmp.filePath(QStringLiteral("job.qlavpasx"));
    // The flag is set before the call, so the save is stopped from the start.
    std::atomic<bool> stop{true};
    EXPECT_FALSE(saveBuiltScript(path, QStringLiteral("x := 1;\r\n"), 0600, &stop));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Without the flag the save succeeds, giving a file that the stopped save must leave alone.
    ASSERT_TRUE(saveBuiltScript(path, QStringLiteral("old")));
    const QByteArray old = mbtest::readFile(path);
    EXPECT_FALSE(saveBuiltScript(path, QStringLiteral("new"), 0600, &stop));
    EXPECT_EQ(mbtest::readFile(path), old);
    // Only the built file remains in the directory, so the stopped save leaves no other file
    // behind.
    EXPECT_EQ(mbtest::filesUnder(tmp.path()), QStringList{QStringLiteral("job.qlavpasx")});
}
