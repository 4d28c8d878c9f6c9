/*
 * Tests the editor's script file layer. Reading a file gives a ScriptText holding the decoded
 * text, the format it was found in (encoding and whether a byte-order mark was present), a
 * faithful flag and the raw bytes. Saving turns text back into bytes for that format with
 * scriptFileBytes and writes them with writeScriptFile. A mark counts only when the bytes after it
 * fit its encoding, and text that does not decode cleanly is marked unfaithful with its bytes
 * kept. Reading takes regular files only, within a size limit; a failed write leaves the old file
 * whole, and errors are thrown as std::runtime_error with messages starting "Cannot open file" or
 * "Cannot save file".
 */
#include "IDE/core/ScriptFile.h"
#include "IDE/platform/RegularFile.h"

#include "PipeWriterLater.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mb;

TEST(ScriptFile, ReadsUtf8AndHonoursByteOrderMarks) {
    mbtest::TempDir dir;
    // Unfaithful cases (Latin-1 bytes, a UTF-8 sequence cut short) decode with replacement
    // characters, while an empty file is faithful empty text. Explicit lengths keep the bytes
    // after a NUL in the literals.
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

// The editor takes a file for what the runner takes it for: a mark counts
// only when the rest of the file is text in its encoding. Text read so is
// written back to the same bytes; what would read back otherwise is refused.
TEST(ScriptFile, AMarkCountsAsItDoesForTheRunner) {
    mbtest::TempDir dir;
    // A default TextFormat is UTF-8 without a mark, which is what files with no valid mark are
    // read as.
    const TextFormat utf8, utf8Mark{QStringConverter::Utf8, true}, utf16le{QStringConverter::Utf16LE, true},
        utf16be{QStringConverter::Utf16BE, true}, utf32le{QStringConverter::Utf32LE, true};
    // The odd-length case starts with FF FE like a UTF-16LE mark, but 9 bytes cannot be UTF-16
    // code units, so it is read as UTF-8 without a mark. Likewise, FF FE 00 00 followed by 3
    // bytes, 7 in all, is not UTF-32 text. A valid mark followed by bad text keeps the mark's
    // format but is unfaithful.
    struct Case {
        const char* name;
        QByteArray bytes;
        TextFormat format;
        bool faithful;
    } cases[] = {
        {"utf8 mark", "\xEF\xBB\xBFx", utf8Mark, true},
        {"utf8 mark, Latin-1 after it", "\xEF\xBB\xBF\xE9", utf8Mark, false},
        {"utf16le", QByteArray("\xFF\xFEh\0i\0", 6), utf16le, true},
        {"utf16be", QByteArray("\xFE\xFF\0h\0i", 6), utf16be, true},
        {"utf32le", QByteArray("\xFF\xFE\0\0h\0\0\0", 8), utf32le, true},
        {"utf16 with a lone surrogate",
         QByteArray("\xFF\xFE\x00\xD8"
                    "a\0",
                    6),
         utf16le, false},
        {"Latin-1 ÿþ of odd length",
         "\xFF\xFE"
         "ab\xE9\ncd\n",
         utf8, false},
        {"a UTF-32 mark with 3 bytes after it", QByteArray("\xFF\xFE\0\0ab\n", 7), utf8, false},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("s.qlavpas"));
        ASSERT_TRUE(mbtest::writeFile(path, c.bytes));
        const ScriptText read = readScriptFile(path);
        EXPECT_TRUE(read.format == c.format) << c.name;
        EXPECT_EQ(read.faithful, c.faithful) << c.name;
        // Faithful text re-encoded in the format read must give the original bytes, mark included;
        // unfaithful reads keep the raw bytes so they can be saved untouched.
        if (c.faithful)
            EXPECT_EQ(scriptFileBytes(path, read.text.toUtf8(), read.format), c.bytes) << c.name;
        else
            EXPECT_EQ(read.bytes, c.bytes) << c.name;
    }
    const QString path = dir.filePath(QStringLiteral("nul.qlavpas"));
    try {
        // "\0ab" in UTF-16LE with a mark is FF FE 00 00 61 00 62 00, which would read back as
        // UTF-32LE, so the encoding is refused with an exception.
        scriptFileBytes(path, QByteArray("\0ab", 3), utf16le);
        ADD_FAILURE() << "UTF-16 that reads back as UTF-32 or bytes was written";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(
            QString::fromUtf8(e.what()),
            QStringLiteral("Cannot save file \"%1\". The text would not read back as written: its bytes "
                           "would start with FF FE 00 00, a UTF-32 byte-order mark.")
                .arg(path));
    }
    // Without a mark, UTF-8 bytes pass through unchanged.
    EXPECT_EQ(scriptFileBytes(path, "ab", utf8), QByteArray("ab"));
}

TEST(ScriptFile, ReportsFilesThatCannotBeRead) {
    mbtest::TempDir dir;
    try {
        // A folder cannot be opened as a script; the message begins with its path.
        readScriptFile(dir.path());
        FAIL() << "a folder was read as a file";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(
            QString::fromUtf8(e.what()).startsWith(QStringLiteral("Cannot open file \"") + dir.path()))
            << e.what();
    }
    EXPECT_THROW(readScriptFile(dir.filePath("missing.qlavpas")), std::runtime_error);
}

namespace {

// Returns the read's error message, or an empty string when the read succeeds.
QString readFailure(const QString& path) {
    try {
        readScriptFile(path);
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

TEST(ScriptFile, ReadsRegularFilesOnly) {
    mbtest::TempDir dir;
    const QString pipe = dir.filePath("pipe.qlavpas");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        QString path;
        const char* kind;
    } cases[] = {
        {pipe, "It is a named pipe, not a regular file"},
        {QStringLiteral("/dev/null"), "It is a device, not a regular file"},
        {dir.path(), "It is a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        const mbtest::PipeWriterLater rescue(QFile::encodeName(pipe));
        const QString failure = readFailure(c.path);
        // Each kind of non-regular file gets its own reason after the path.
        EXPECT_TRUE(failure.startsWith(QStringLiteral("Cannot open file \"%1\". %2").arg(c.path, c.kind)))
            << failure.toStdString();
    }
}

TEST(ScriptFile, ReadsNoMoreThanItsLimit) {
    mbtest::TempDir dir;
    const QString path = dir.filePath("big.qlavpas");
    ASSERT_TRUE(mbtest::writeFile(path, QByteArray(100, 'x')));
    QByteArray bytes;
    QString reason;
    // The limit is inclusive: 100 bytes pass a limit of 100 but fail a limit of 99, which also
    // empties bytes.
    EXPECT_TRUE(readRegularFile(path, 100, bytes, reason));
    EXPECT_EQ(bytes, QByteArray(100, 'x'));
    EXPECT_FALSE(readRegularFile(path, 99, bytes, reason));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(reason.startsWith("It is larger than")) << reason.toStdString();
    EXPECT_FALSE(readRegularFile(dir.filePath("missing"), 100, bytes, reason));
    EXPECT_FALSE(reason.isEmpty());

    // A file that says it is empty (as /proc files do) is still read to its end, within the limit.
    QByteArray stat;
    // The limit here is 1 MiB (1 << 20 bytes).
    EXPECT_TRUE(readRegularFile(QStringLiteral("/proc/self/stat"), 1 << 20, stat, reason));
    EXPECT_FALSE(stat.isEmpty());
}

TEST(ScriptFile, ABinaryFileIsNotTextButKeepsItsBytes) {
    mbtest::TempDir dir;
    const QString path = dir.filePath("data.bin");
    // The literal holds NUL bytes, so its length is given: 18 in all.
    const QByteArray bytes("MZ\0\0\x01line\nmore\0end", 18);
    ASSERT_TRUE(mbtest::writeFile(path, bytes));
    const ScriptText read = readScriptFile(path);
    // Binary content is unfaithful, but its bytes are kept.
    EXPECT_FALSE(read.faithful);
    EXPECT_EQ(read.bytes, bytes);
}

TEST(ScriptFile, WritesTheBytesGivenAndKeepsTheFileMode) {
    mbtest::TempDir dir;
    const QString path = dir.filePath("s.qlavpas");
    ASSERT_TRUE(mbtest::writeFile(path, "\xEF\xBB\xBFold"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup));
    // The old file began with a UTF-8 mark; the new content is written exactly as given, without
    // one.
    writeScriptFile(path, QStringLiteral("neu: ä\r\nline").toUtf8());
    EXPECT_EQ(mbtest::readFile(path), QByteArray("neu: \xC3\xA4\r\nline"));
    // Masking with 0x7777 keeps the owner, user, group and other bits. The test's process created
    // the file and owns it, so the user bits repeat the owner's.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ReadGroup | QFile::ReadUser |
                                                          QFile::WriteUser | QFile::ExeUser);
}

TEST(ScriptFile, AFailedWriteLeavesTheOldFileWhole) {
    mbtest::TempDir dir;
    // A missing folder makes the save throw.
    EXPECT_THROW(writeScriptFile(dir.filePath("no/folder/x.qlavpas"), "x"),
                 std::runtime_error);

    // A file-size limit makes the write of the new text fail half-way, as a full disk would.
    const QString path = dir.filePath("keep.qlavpas");
    ASSERT_TRUE(mbtest::writeFile(path, "original text"));
    // The current limits are saved so they can be restored below.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding RLIMIT_FSIZE sends SIGXFSZ, whose default action ends the process; with the signal
    // ignored, the write fails with an error instead.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit drops, to 64 bytes, so the 4096-byte write below fails past byte 64
    // while the hard limit still allows the restore.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        writeScriptFile(path, QByteArray(4096, 'x'));
    } catch (const std::runtime_error& e) {
        threw = QString::fromUtf8(e.what()).startsWith(QStringLiteral("Cannot save file"));
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    // The limit and the SIGXFSZ handler were restored just above, before any check, so later tests
    // write as usual.
    EXPECT_TRUE(threw);
    EXPECT_EQ(mbtest::readFile(path), QByteArray("original text"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.qlavpas"}); // no temporary file left
}

namespace {

// The message of a failed save, empty when the save succeeded. Root may
// create files in any folder, so under root the save runs in a child process
// as the unprivileged user "nobody".
QString saveFailure(const QString& path, const QString& text) {
    auto attempt = [&]() -> QString {
        try {
            writeScriptFile(path, text.toUtf8());
            return {};
        } catch (const std::runtime_error& e) {
            return QString::fromUtf8(e.what());
        }
    };
    // Other users just try the save in this process.
    if (::geteuid() != 0)
        return attempt();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return QStringLiteral("pipe failed");
    const pid_t child = ::fork();
    // In the child, the read end is closed first. The group is dropped before the user, because
    // once the user is dropped the process may no longer change its group. Exit code 2 marks a
    // failed drop.
    if (child == 0) {
        ::close(pipeFds[0]);
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        const QByteArray message = attempt().toUtf8();
        // A successful save gives an empty message, so writing zero bytes also counts as written.
        // _exit skips the exit handlers and destructors the child inherited from the parent.
        const bool written = ::write(pipeFds[1], message.constData(), size_t(message.size())) == message.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeFds[1]);
    // The parent closed its write end just above, so read sees end-of-file once the child exits.
    QByteArray message;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // If the child failed to drop its rights, could not report, or was killed, this message does
    // not start with "Cannot save file", so the caller's checks fail.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the save as another user did not run");
    return QString::fromUtf8(message);
}

} // namespace

TEST(ScriptFile, AFolderThatTakesNoNewFilesIsNamedAsTheReason) {
    mbtest::TempDir dir;
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/job.qlavpas");
    ASSERT_TRUE(mbtest::writeFile(path, "old text"));
    // rx lets everyone list and enter a folder; rw lets everyone read and write a file, so
    // "nobody" may write the script too.
    constexpr auto rx = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    constexpr auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The outer folder keeps owner write, so the test's own files there stay manageable.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), rx | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(path, rw)); // the script itself may be written
    // With the folder read-only, the save fails although the script itself is writable. The save
    // therefore creates a new file in the folder, and the message names the folder.
    ASSERT_TRUE(QFile::setPermissions(folder, rx));

    const QString message = saveFailure(path, QStringLiteral("new text"));
    // Owner write is given back before the checks, whatever they find.
    QFile::setPermissions(folder, rx | QFileDevice::WriteOwner);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot save file \"%1\".").arg(path))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("The folder \"%1\" is not writable").arg(folder)))
        << message.toStdString();
    // The failed save left the old text in place.
    EXPECT_EQ(mbtest::readFile(path), QByteArray("old text"));
}

TEST(ScriptFile, EmptyMeansLineBreaksOnly) {
    struct Case {
        const char* text;
        bool empty;
    } cases[] = {
        {"", true},       {"\n\n\n", true}, {"\r\n\r\n", true}, {" ", false},
        {"\n \n", false}, {"\t", false},    {"x", false},
    };
    // Only line breaks, CR or LF, count as empty; a single space or tab already makes the text
    // non-empty.
    for (const Case& c : cases)
        EXPECT_EQ(isTextEmpty(QString::fromUtf8(c.text)), c.empty) << '"' << c.text << '"';
}
