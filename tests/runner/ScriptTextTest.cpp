#include "runner/core/ScriptText.h"

#include "engine/values/ScriptError.h"
#include "shared/crypto/BuiltScript.h"
#include "shared/text/LosslessUtf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using mb::ScriptError;

TEST(ScriptText, LinesSplitAndJoinLikeAStringList) {
    struct Case {
        QString text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r\n\r\nc", {"a", "b", "", "c"}},
        {"\r\n", {""}},
        {"x\n\n", {"x", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mb::splitScriptLines(c.text), c.lines) << c.text.toStdString();
        // Joined again, every line ends in CR LF and splits back to the same lines.
        const QString joined = mb::joinScriptLines(c.lines);
        EXPECT_EQ(mb::splitScriptLines(joined), c.lines);
        EXPECT_TRUE(joined.isEmpty() || joined.endsWith("\r\n"));
    }
}

TEST(ScriptText, PlainFilesHonourAByteOrderMark) {
    mbtest::TempDir tmp;
    const QString script = QStringLiteral("begin\r\n  Log('Grüße');\r\nend.");
    const QStringList expected = {"begin", QStringLiteral("  Log('Grüße');"), "end."};
    QByteArray utf16le("\xFF\xFE", 2);
    for (QChar c : script) {
        utf16le.append(char(c.unicode() & 0xFF));
        utf16le.append(char(c.unicode() >> 8));
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf8.qlavpas", script.toUtf8()},
        {"bom.qlavpas", "\xEF\xBB\xBF" + script.toUtf8()},
        {"utf16.qlavpas", utf16le},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(mbtest::writeFile(tmp.filePath(c.name), c.bytes));
        const mb::ScriptFileText loaded = mb::loadScriptFile(tmp.filePath(c.name));
        EXPECT_EQ(loaded.lines, expected) << c.name;
        EXPECT_EQ(loaded.firstLineNotUtf8, 0) << c.name;
    }
    // A lone surrogate in a UTF-16 file is kept, and is no byte that is not UTF-8.
    const QByteArray lone("\xFF\xFE" "b\0\x80\xDC\r\0\n\0e\0", 12);
    ASSERT_TRUE(mbtest::writeFile(tmp.filePath("lone.qlavpas"), lone));
    const mb::ScriptFileText loneRead = mb::loadScriptFile(tmp.filePath("lone.qlavpas"));
    EXPECT_EQ(loneRead.lines, QStringList({QStringLiteral("b") + QChar(char16_t(0xDC80)), "e"}));
    EXPECT_EQ(loneRead.firstLineNotUtf8, 0);
    EXPECT_THROW(mb::loadScriptFile(tmp.filePath("missing.qlavpas")), ScriptError);
}

// A script saved in another encoding reads byte for byte: each byte that is
// not UTF-8 is a character of its own, and the first line holding one is
// named for the warning.
TEST(ScriptText, BytesThatAreNotUtf8StayApart) {
    mbtest::TempDir tmp;
    struct Case {
        const char* name;
        QByteArray bytes;
        int firstLineNotUtf8;
    } cases[] = {
        {"latin1.qlavpas", "begin\r\n  if '\xE9' <> '\xE8' then\r\n    Log('caf\xE9');\r\nend.", 2},
        {"late.qlavpas", "begin\n  Log('Gr\xC3\xBC\xC3\x9F');\r  Log('\xFF');\nend.", 3},
        {"marked.qlavpas", "\xEF\xBB\xBF" "begin\r\nend.\r\n// \x80", 3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(mbtest::writeFile(tmp.filePath(c.name), c.bytes));
        const mb::ScriptFileText loaded = mb::loadScriptFile(tmp.filePath(c.name));
        EXPECT_EQ(loaded.firstLineNotUtf8, c.firstLineNotUtf8) << c.name;
        // Joined again and built, the script keeps every byte.
        QByteArray body = c.bytes.startsWith("\xEF\xBB\xBF") ? c.bytes.mid(3) : c.bytes;
        body.replace("\r\n", "\n").replace('\r', '\n');
        QByteArray joined = mb::encodeUtf8(loaded.lines.join(QLatin1Char('\n')));
        EXPECT_EQ(joined, body) << c.name;
        const QString built = tmp.filePath(QString::fromLatin1(c.name) + "x");
        mb::saveBuiltScript(built, mb::joinScriptLines(loaded.lines));
        EXPECT_EQ(mb::loadBuiltScriptFile(built), loaded.lines) << c.name;
    }
    const QStringList lines = mb::loadScriptFile(tmp.filePath("latin1.qlavpas")).lines;
    EXPECT_NE(lines[1].mid(6, 1), lines[1].mid(13, 1)); // '\xE9' and '\xE8' are two characters
}

TEST(ScriptText, BuiltScriptsDecipherOrFailWithInvalidData) {
    mbtest::TempDir tmp;
    const QStringList lines = {"begin", QStringLiteral("  Log('naïve');"), "end."};
    const QString built = tmp.filePath("job.qlavpasx");
    mb::saveBuiltScript(built, mb::joinScriptLines(lines));
    EXPECT_EQ(mb::loadBuiltScriptFile(built), lines);

    // One changed character of the Base64 text breaks its MAC.
    QByteArray bytes = mbtest::readFile(built);
    bytes[10] = bytes[10] == 'A' ? 'B' : 'A';
    ASSERT_TRUE(mbtest::writeFile(built, bytes));
    try {
        mb::loadBuiltScriptFile(built);
        FAIL() << "a damaged built script was accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.message(), "Invalid data");
    }
    ASSERT_TRUE(mbtest::writeFile(built, "not a built script\r\n"));
    EXPECT_THROW(mb::loadBuiltScriptFile(built), ScriptError);
    EXPECT_THROW(mb::loadBuiltScriptFile(tmp.filePath("missing.qlavpasx")), ScriptError);
}
