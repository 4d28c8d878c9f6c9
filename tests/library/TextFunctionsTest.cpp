/*
 * Tests how the text-file functions treat bytes and failures. FileToString turns file bytes into
 * text, keeping a byte-order mark and mapping each byte that is not UTF-8 to U+DC00 plus that
 * byte. StringToFile replaces a file's content with UTF-8 and raises ScriptError when it cannot
 * write. AppendStringToFile adds to a file, and when it cannot open the file it logs a level-5
 * warning and returns.
 */
#include "LogCapture.h"
#include "engine/values/ScriptError.h"
#include "runner/library/TextFiles.h"
#include "runner/platform/FileHandle.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace mb;
using namespace mb::library;
using mbtest::readFile;
using mbtest::writeFile;

TEST(TextFunctions, FileToStringDecodesUtf8) {
    mbtest::TempDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ASCII with line breaks", "a\r\nb\n", "a\r\nb\n"},
        {"non-ASCII",
         "gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x98\x80",
         QString::fromUtf8("größe € 😀")},
        {"byte-order mark kept", "\xEF\xBB\xBFhi", QString(QChar(0xFEFF)) + "hi"},
        {"bytes that are not UTF-8, each a character of its own",
         "a\xFF"
         "b\xC3",
         QString("a") + QChar(0xDCFF) + "b" + QChar(0xDCC3)},
        {"NUL inside", QByteArray("a\0b", 3), QString("a") + QChar(0) + "b"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(dir.filePath("f"), c.bytes));
        EXPECT_EQ(FileToString(dir.filePath("f")), c.text);
    }
    // A file that does not exist reads as a null QString, not an error.
    EXPECT_EQ(FileToString(dir.filePath("missing")), QString());
}

TEST(TextFunctions, StringToFileWritesUtf8WithoutMark) {
    mbtest::TempDir dir;
    const QString path = dir.filePath("out.txt");
    // The old content is longer than the new, so the exact-bytes check below also shows that the
    // file is cut to the new length.
    ASSERT_TRUE(writeFile(path, "a much longer old content"));
    const QString text = QString::fromUtf8("Zeile 1\r\nÄrger 😀");
    StringToFile(text, path);
    EXPECT_EQ(readFile(path), text.toUtf8());
    EXPECT_EQ(FileToString(path), text);
    // Writing an empty string leaves a zero-byte file, with no byte-order mark.
    StringToFile(QString(), path);
    EXPECT_EQ(readFile(path), QByteArray());
    EXPECT_THROW(StringToFile("x", dir.filePath("missing/out.txt")), ScriptError);
    // A folder given as the target raises, just as a missing parent folder does.
    EXPECT_THROW(StringToFile("x", dir.path()), ScriptError);
}

TEST(TextFunctions, AppendStringToFile) {
    mbtest::TempDir dir;
    LogCapture log;
    const QString path = dir.filePath("app.txt");
    AppendStringToFile("one", path);
    AppendStringToFile(QString::fromUtf8(" zwei ☃"), path);
    EXPECT_EQ(FileToString(path), QString::fromUtf8("one zwei ☃"));
    EXPECT_TRUE(log.lines.empty());
}

TEST(TextFunctions, AppendToAnUnopenableFileWarnsAndGoesOn) {
    mbtest::TempDir dir;
    const QString held = dir.filePath("held.txt");
    ASSERT_TRUE(writeFile(held, "old"));
    platform::FileHandle other;
    ASSERT_TRUE(other.open(held, platform::FileHandle::Access::Write));
    // Another handle holds a write lock on held.txt, so appending to it fails in the same way as
    // appending into a missing folder or onto a folder.
    ASSERT_TRUE(other.tryLockForWriting());

    const QString targets[] = {held, dir.filePath("missing/x.txt"), dir.path()};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        LogCapture log;
        EXPECT_NO_THROW(AppendStringToFile("new", target));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, 5);
        EXPECT_EQ(log.lines[0].second, QStringLiteral("Could not append to %1").arg(target));
    }
    // None of the three failed appends changed the locked file.
    EXPECT_EQ(readFile(held), QByteArray("old"));
    // StringToFile in the same situation raises.
    EXPECT_THROW(StringToFile("new", held), ScriptError);
    EXPECT_EQ(readFile(held), QByteArray("old"));
}
