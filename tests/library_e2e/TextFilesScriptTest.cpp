// Whole text files as scripts write, append and read them: UTF-8 bytes on
// disk, byte-order marks kept, and the failures that end a run or do not.
#include "ScriptRun.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

using namespace libe2e;

namespace {

// Another program holding a file open for writing: a process with a write
// lock on the whole file, started and stopped by PID.
class WriteLocker {
public:
    explicit WriteLocker(const QString& path) {
        const QString code = QStringLiteral("import fcntl, signal, sys\n"
                                            "f = open(sys.argv[1], 'r+b')\n"
                                            "fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
                                            "print('locked', flush=True)\n"
                                            "signal.sigwait([signal.SIGTERM])\n");
        if (!server_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), code, path}))
            return;
        // Wait for the lock to be taken (or the locker to give up).
        while (server_.running() && !server_.output().contains("locked"))
            QThread::msleep(20);
        locked_ = server_.output().contains("locked");
    }
    bool locked() const { return locked_; }

private:
    mbtest::ServerProcess server_;
    bool locked_ = false;
};

} // namespace

TEST_F(LibraryScript, TextFilesAreUtf8) {
    put("t/bom.txt", "\xEF\xBB\xBFwith mark");
    put("t/bad.txt", "a\xFF"
                     "b\xC3");
    put("t/crlf.txt", "one\r\ntwo\r\n");
    const QByteArray body =
        "  s := 'Grüße, ' + Chr(8364) + CRLF + 'zweite Zeile';\n"
        "  StringToFile(s, 't/u.txt');\n"
        "  Log(B(FileToString('t/u.txt') = s) + ' ' + IntToStr(Length(FileToString('t/u.txt'))));\n"
        "  StringToFile('', 't/empty.txt');\n"
        "  Log(B(FileExists('t/empty.txt')) + ' ' + IntToStr(FileSize('t/empty.txt')));\n"
        "  StringToFile('short', 't/u2.txt');\n"
        "  StringToFile('much longer text', 't/u2.txt');\n"
        "  StringToFile('new', 't/u2.txt');\n"
        "  AppendStringToFile(' + more', 't/u2.txt');\n"
        "  AppendStringToFile('fresh', 't/appended.txt');\n"
        "  AppendStringToFile('', 't/appended.txt');\n"
        "  AppendStringToFile(Chr(228), 't/appended.txt');\n"
        "  Log('[' + FileToString('t/none.txt') + ']');\n"
        "  Log('[' + FileToString('t') + ']');\n"
        "  s := FileToString('t/bom.txt');\n"
        "  Log(IntToStr(Length(s)) + ' ' + IntToStr(Ord(s[1])) + ' ' + Copy(s, 2, 100));\n"
        "  StringToFile(s, 't/bom-copy.txt');\n"
        "  s := FileToString('t/bad.txt');\n"
        "  Log(IntToStr(Length(s)) + ' ' + IntToStr(Ord(s[2])) + ' ' + IntToStr(Ord(s[4])));\n"
        "  s := FileToString('t/crlf.txt');\n"
        "  Log(IntToStr(Length(s)) + ' ' + IntToStr(Pos(CRLF, s)));\n";
    const QStringList got = lines(withHelpers("var s: string;\n", body));
    EXPECT_EQ(got, (QStringList{"T 22", "T 0", "[]", "[]", "10 65279 with mark", "4 65533 65533", "10 4"}));
    EXPECT_EQ(mbtest::readFile(work("t/u.txt")), QByteArray("Gr\xC3\xBC\xC3\x9F"
                                                            "e, \xE2\x82\xAC\r\nzweite Zeile"));
    EXPECT_EQ(mbtest::readFile(work("t/u2.txt")), "new + more");
    EXPECT_EQ(mbtest::readFile(work("t/appended.txt")), "fresh\xC3\xA4");
    // The mark goes back out as the bytes it came in as.
    EXPECT_EQ(mbtest::readFile(work("t/bom-copy.txt")), "\xEF\xBB\xBFwith mark");
}

TEST_F(LibraryScript, TextFileFailures) {
    const QByteArray body = "  AppendStringToFile('x', 'nofolder/a.txt');\n"
                            "  Log('append went on');\n"
                            "  try\n"
                            "    StringToFile('x', 'nofolder/s.txt');\n"
                            "  except\n"
                            "    Log('caught: ' + ExceptionMessage);\n"
                            "  end;\n"
                            "  StringToFile('x', 'nofolder/s.txt');\n"
                            "  Log('not reached');\n";
    const ScriptResult r = run(withHelpers({}, body));
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.exitCode, 1) << r.err.constData(); // an uncaught error
    ASSERT_EQ(r.lines.size(), 4) << r.out.constData();
    EXPECT_EQ(r.lines.mid(0, 3),
              (QStringList{
                  "Could not append to nofolder/a.txt",
                  "append went on",
                  "caught: Cannot create file \"nofolder/s.txt\". No such file or directory",
              }));
    // The uncaught error ends the run with the statement's position.
    EXPECT_EQ(r.lines[3],
              "Runtime error: Cannot create file \"nofolder/s.txt\". No such file or directory [13:3]");
}

TEST_F(LibraryScript, AFileThatAnotherProgramWrites) {
    put("l/held.txt", "owned by the other program");
    WriteLocker locker(work("l/held.txt"));
    ASSERT_TRUE(locker.locked());
    const QByteArray body = "  AppendStringToFile('appended', 'l/held.txt');\n"
                            "  Log('append went on');\n"
                            "  Log(FileToString('l/held.txt'));\n"
                            "  try\n"
                            "    StringToFile('replaced', 'l/held.txt');\n"
                            "  except\n"
                            "    Log('caught: ' + ExceptionMessage);\n"
                            "  end;\n"
                            "  StringToFile('replaced', 'l/held.txt');\n";
    const ScriptResult r = run(withHelpers({}, body));
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.exitCode, 1) << r.err.constData(); // an uncaught error
    ASSERT_EQ(r.lines.size(), 5) << r.out.constData();
    EXPECT_EQ(r.lines[0], "Could not append to l/held.txt");
    EXPECT_EQ(r.lines[1], "append went on");
    EXPECT_EQ(r.lines[2], "owned by the other program");
    EXPECT_TRUE(r.lines[3].startsWith("caught: Cannot create file \"l/held.txt\"."))
        << r.lines[3].toStdString();
    EXPECT_TRUE(r.lines[4].startsWith("Runtime error: Cannot create file \"l/held.txt\"."))
        << r.lines[4].toStdString();
    // Neither write touched the file.
    EXPECT_EQ(mbtest::readFile(work("l/held.txt")), "owned by the other program");
}

// A named pipe is no file: no function waits for a peer on it, each fails as it
// does for a file it cannot read or write, and the run goes on.
TEST_F(LibraryScript, FileFunctionsOnANamedPipe) {
    put("p/a.txt", "source");
    ASSERT_EQ(::mkfifo(QFile::encodeName(work("p/fifo")).constData(), 0600), 0);
    const QByteArray body = "  try\n    FileToString('p/fifo');\n  except\n"
                            "    Log('read: ' + ExceptionMessage);\n  end;\n"
                            "  Log('hex [' + FileReadAsHex('p/fifo', 0, 4) + ']');\n"
                            "  try\n    StringToFile('x', 'p/fifo');\n  except\n"
                            "    Log('write: ' + ExceptionMessage);\n  end;\n"
                            "  AppendStringToFile('x', 'p/fifo');\n"
                            "  try\n    FileCopy('p/fifo', 'p/copy.txt');\n  except\n"
                            "    Log('copy from: ' + ExceptionMessage);\n  end;\n"
                            "  try\n    FileCopy('p/a.txt', 'p/fifo');\n  except\n"
                            "    Log('copy to: ' + ExceptionMessage);\n  end;\n"
                            "  Log('after');\n";
    EXPECT_EQ(lines(withHelpers({}, body)), (QStringList{
                                                "read: Cannot open file \"p/fifo\". Not a regular file",
                                                "hex []",
                                                "write: Cannot create file \"p/fifo\". Not a regular file",
                                                "Could not append to p/fifo",
                                                "copy from: Cannot open file \"p/fifo\". Not a regular file",
                                                "copy to: Cannot create file \"p/fifo\". Not a regular file",
                                                "after",
                                            }));
    EXPECT_FALSE(QFileInfo::exists(work("p/copy.txt")));
    EXPECT_EQ(mbtest::readFile(work("p/a.txt")), "source");
}
