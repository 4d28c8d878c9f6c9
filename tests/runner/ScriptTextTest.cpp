#include "runner/core/ScriptText.h"

#include "engine/values/ScriptError.h"
#include "shared/crypto/BuiltScript.h"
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
        EXPECT_EQ(mb::loadScriptFile(tmp.filePath(c.name)), expected) << c.name;
    }
    EXPECT_THROW(mb::loadScriptFile(tmp.filePath("missing.qlavpas")), ScriptError);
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
