/*
 * Tests the helpers that write, append and read raw file bytes. WriteAnsiToFile replaces a file's
 * content and raises ScriptError when it cannot open the target. AppendAnsiToFile creates or
 * extends a file and reports failure by returning false. ReadFileAnsi returns the bytes, or an
 * empty array for a target it cannot open. Each test works in its own mbtest::TempDir, and
 * OtherWriter holds a write lock so the writers can be checked against a file that someone else
 * has locked.
 */
#include "runner/common/FileText.h"
#include "engine/values/ScriptError.h"
#include "runner/platform/FileHandle.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <thread>
#include <vector>

using namespace mb;
using mbtest::readFile;
using mbtest::writeFile;

namespace {

// Another writer holding the file: an open file with a write lock.
struct OtherWriter {
    platform::FileHandle f;
    // The constructor cannot stop the test, so open and lock failures are recorded with EXPECT and
    // the test goes on; the lock lasts until the object is destroyed.
    explicit OtherWriter(const QString& path) {
        EXPECT_TRUE(f.open(path, platform::FileHandle::Access::Write));
        EXPECT_TRUE(f.tryLockForWriting());
    }
};

} // namespace

// The longer text is written before the shorter one, so leftover bytes would show if a write did
// not truncate. The empty write must then leave a zero-length file.
TEST(FileText, WriteCreatesOrEmptiesAndReadsBack) {
    mbtest::TempDir dir;
    const QString path = dir.filePath("t.txt");
    WriteAnsiToFile("first, a longer text", path);
    EXPECT_EQ(ReadFileAnsi(path), QByteArray("first, a longer text"));
    WriteAnsiToFile("second", path);
    EXPECT_EQ(ReadFileAnsi(path), QByteArray("second"));
    WriteAnsiToFile({}, path);
    EXPECT_EQ(readFile(path), QByteArray());
    // Bytes pass unchanged, a byte-order mark and invalid UTF-8 included.
    const QByteArray raw("\xEF\xBB\xBFx\xFF\x00y", 7);
    // raw is built with an explicit size of 7, so its zero byte is part of the data; the round
    // trip shows that nothing is converted and that writing does not stop at that byte.
    WriteAnsiToFile(raw, path);
    EXPECT_EQ(ReadFileAnsi(path), raw);
}

// The first call creates the file and the second adds after it, so both lines appear in the order
// they were appended.
TEST(FileText, AppendCreatesThenAppends) {
    mbtest::TempDir dir;
    const QString path = dir.filePath("a.txt");
    EXPECT_TRUE(AppendAnsiToFile("one\n", path));
    EXPECT_TRUE(AppendAnsiToFile("two\n", path));
    EXPECT_EQ(readFile(path), QByteArray("one\ntwo\n"));
}

// Each of these targets gives an empty array rather than an error: a missing file, a folder, a
// path under a missing folder and an empty name. The read failure in the next test raises instead.
TEST(FileText, ReadOfMissingFileOrFolderIsEmpty) {
    mbtest::TempDir dir;
    EXPECT_TRUE(ReadFileAnsi(dir.filePath("missing")).isEmpty());
    EXPECT_TRUE(ReadFileAnsi(dir.path()).isEmpty());
    EXPECT_TRUE(ReadFileAnsi(dir.filePath("missing/below")).isEmpty());
    EXPECT_TRUE(ReadFileAnsi({}).isEmpty());
}

TEST(FileText, ReadErrorRaises) {
    // Reading a process's memory at address 0 fails with an I/O error.
    EXPECT_THROW(ReadFileAnsi("/proc/self/mem"), ScriptError);
}

// The inner block ends OtherWriter at its closing brace, which releases the lock; the final append
// depends on that.
TEST(FileText, FileHeldByAnotherWriter) {
    mbtest::TempDir dir;
    const QString path = dir.filePath("held.txt");
    ASSERT_TRUE(writeFile(path, "kept"));
    {
        OtherWriter other(path);
        // While the lock is held, append returns false and write raises EFCreateError, whose
        // message begins with the quoted path.
        EXPECT_FALSE(AppendAnsiToFile("more", path));
        try {
            WriteAnsiToFile("replaced", path);
            ADD_FAILURE() << "no error raised";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.className(), QString("EFCreateError"));
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"%1\".").arg(path)))
                << e.what();
        }
        // Neither failed call touched the content.
        EXPECT_EQ(readFile(path), QByteArray("kept"));
    }
    // Once the other writer is gone, both work again.
    EXPECT_TRUE(AppendAnsiToFile("+", path));
    EXPECT_EQ(readFile(path), QByteArray("kept+"));
}

// For each target, append returns false and write throws. The final check shows that neither
// helper creates a missing parent folder.
TEST(FileText, UnopenableTargets) {
    mbtest::TempDir dir;
    struct Case {
        const char* what;
        QString path;
    } cases[] = {
        {"missing folder", dir.filePath("nofolder/x.txt")},
        {"a folder", dir.path()},
        {"empty name", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(AppendAnsiToFile("x", c.path));
        EXPECT_THROW(WriteAnsiToFile("x", c.path), ScriptError);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nofolder")));
}

// Eight threads each append 200 lines of about 70 bytes at the same time. An append that
// interleaved with another would split or merge lines, and the start/end check or the count below
// would fail.
TEST(FileText, WritesFromManyThreadsStayWhole) {
    mbtest::TempDir dir;
    const QString path = dir.filePath("many.txt");
    constexpr int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                AppendAnsiToFile(
                    QStringLiteral("thread %1 line %2 %3\n").arg(t).arg(i).arg(QString(50, u'x')).toUtf8(),
                    path);
        });
    for (auto& th : threads)
        th.join();
    const QList<QByteArray> lines = readFile(path).split('\n');
    // Splitting on '\n' gives one more piece than there are lines, namely the empty piece after
    // the last newline: 8*200+1 = 1601.
    ASSERT_EQ(lines.size(), kThreads * kLines + 1);
    QSet<QByteArray> seen;
    // The i + 1 bound skips that final empty piece.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].startsWith("thread ") && lines[i].endsWith(QByteArray(50, 'x')))
            << lines[i].constData();
        seen.insert(lines[i]);
    }
    // Every line carries a distinct thread and line number, so 1600 distinct lines show that none
    // was lost or written twice.
    EXPECT_EQ(seen.size(), kThreads * kLines);
}
