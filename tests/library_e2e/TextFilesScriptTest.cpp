// Whole text files as scripts write, append and read them: UTF-8 bytes on
// disk, byte-order marks and bytes that are not UTF-8 kept, and the failures
// that end a run or do not.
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
    EXPECT_EQ(got, (QStringList{"T 22", "T 0", "[]", "[]", "10 65279 with mark", "4 56575 56515", "10 4"}));
    EXPECT_EQ(mbtest::readFile(work("t/u.txt")), QByteArray("Gr\xC3\xBC\xC3\x9F"
                                                            "e, \xE2\x82\xAC\r\nzweite Zeile"));
    EXPECT_EQ(mbtest::readFile(work("t/u2.txt")), "new + more");
    EXPECT_EQ(mbtest::readFile(work("t/appended.txt")), "fresh\xC3\xA4");
    // The mark goes back out as the bytes it came in as.
    EXPECT_EQ(mbtest::readFile(work("t/bom-copy.txt")), "\xEF\xBB\xBFwith mark");
}

// Bytes that are not UTF-8 travel through every text read and write of a
// script unchanged: each is a character of its own, shown as \xhh in the log.
TEST_F(LibraryScript, BytesThatAreNotUtf8TravelUnchanged) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QByteArray latin1 = "caf\xE9\ncr\xE8me br\xFBl\xE9" "e\n";
    const QByteArray mixed = "Gr\xC3\xBC\xC3\x9F \xE9 \xF0\x9F\x98\x80 \xF0\x9F\x98 \xED\xA0\x80 \xC0\xAF";
    put("b/all.bin", all);
    put("b/latin1.txt", latin1);
    put("b/mixed.txt", mixed);
    const QByteArray body = "  StringToFile(FileToString('b/all.bin'), 'b/all.copy');\n"
                            "  StringToFile(FileToString('b/mixed.txt'), 'b/mixed.copy');\n"
                            "  s := FileToString('b/latin1.txt');\n"
                            "  AppendStringToFile(Copy(s, 1, 4), 'b/appended.txt');\n"
                            "  AppendStringToFile(Copy(s, 5, 100), 'b/appended.txt');\n"
                            "  L := TStringList.Create;\n"
                            "  L.LoadFromFile('b/latin1.txt');\n"
                            "  L.SaveToFile('b/latin1.copy');\n"
                            "  Log(L[0] + ' ' + IntToStr(Length(L[0])));\n"
                            "  c := Copy(L[0], 4, 1);\n"
                            "  Log(B(c = Copy(L[1], 3, 1)) + B(c = Copy(L[1], 11, 1)));\n"
                            "  Log(IntToStr(Length(FileToString('b/all.bin'))));\n"
                            "  L.Free;\n";
    EXPECT_EQ(lines(withHelpers("var s, c: string; L: TStringList;\n", body)),
              (QStringList{"caf\\xe9 4", "FT", "256"}));
    EXPECT_EQ(mbtest::readFile(work("b/all.copy")), all);
    EXPECT_EQ(mbtest::readFile(work("b/mixed.copy")), mixed);
    EXPECT_EQ(mbtest::readFile(work("b/appended.txt")), latin1);
    EXPECT_EQ(mbtest::readFile(work("b/latin1.copy")), latin1);
}

// Latin-1 text that starts with "\xFF\xFE" and is no UTF-16 (an odd number
// of bytes after the mark), or bytes after a UTF-32 mark that are no UTF-32,
// are read as the bytes they are and written back unchanged.
TEST_F(LibraryScript, BytesThatOnlyLookLikeAMarkAreNoMark) {
    const QByteArray list = "\xFF\xFE caf\xE9\nna\xEFves\n";
    const QByteArray ini = "\xFF\xFE\n[s]\nk=v\xE9x\n";
    const QByteArray utf32 = QByteArray("\xFF\xFE\x00\x00x\ny\n", 8);
    put("m/list.txt", list);
    put("m/conf.ini", ini);
    put("m/utf32.txt", utf32);
    const QByteArray body = "  L := TStringList.Create;\n"
                            "  L.LoadFromFile('m/list.txt');\n"
                            "  L.SaveToFile('m/list.copy');\n"
                            "  Log(IntToStr(L.Count) + ' ' + L[1]);\n"
                            "  L.LoadFromFile('m/utf32.txt');\n"
                            "  L.SaveToFile('m/utf32.copy');\n"
                            "  Log(IntToStr(L.Count) + ' ' + L[1]);\n"
                            "  L.Free;\n"
                            "  I := TIniFile.Create('m/conf.ini');\n"
                            "  Log(I.ReadString('s', 'k', 'none'));\n"
                            "  I.WriteString('s', 'n', '1');\n"
                            "  I.Free;\n";
    EXPECT_EQ(lines(withHelpers("var L: TStringList; I: TIniFile;\n", body)),
              (QStringList{"2 na\\xefves", "2 y", "v\\xe9x"}));
    EXPECT_EQ(mbtest::readFile(work("m/list.copy")), list);
    EXPECT_EQ(mbtest::readFile(work("m/utf32.copy")), utf32);
    EXPECT_EQ(mbtest::readFile(work("m/conf.ini")), QByteArray("\xFF\xFE\n[s]\nk=v\xE9x\nn=1\n"));
}

// A file read as bytes reads as bytes again after the script wrote it: the
// write that would make "\xFF\xFE" count as a UTF-16 mark is refused with the
// reason, and the file keeps what it held. A file in UTF-16 stays UTF-16.
TEST_F(LibraryScript, AFileReadAsBytesIsNotWrittenSoThatItReadsAsUtf16) {
    const QByteArray bytes = "\xFF\xFE\r\n[a]\r\nN=vv";
    const QByteArray utf16 = QByteArray("\xFF\xFE"
                                        "a\0=\0"
                                        "1\0\n\0",
                                        10);
    put("u/conf.ini", bytes);
    put("u/list.txt", bytes);
    put("u/utf16.txt", utf16);
    const QByteArray body = "  I := TIniFile.Create('u/conf.ini');\n"
                            "  try\n"
                            "    I.WriteString('a', 'M', 'x');\n"
                            "  except\n"
                            "    Log(ExceptionClassName + ': ' + ExceptionMessage);\n"
                            "  end;\n"
                            "  Log(I.ReadString('a', 'N', 'gone'));\n"
                            "  I.Free;\n"
                            "  L := TStringList.Create;\n"
                            "  L.LoadFromFile('u/list.txt');\n"
                            "  L.Add('M=x');\n"
                            "  try\n"
                            "    L.SaveToFile('u/list.txt');\n"
                            "  except\n"
                            "    Log(ExceptionClassName + ': ' + ExceptionMessage);\n"
                            "  end;\n"
                            "  L.LoadFromFile('u/utf16.txt');\n"
                            "  L.Add('b=2');\n"
                            "  L.SaveToFile('u/utf16.txt');\n"
                            "  L.Free;\n";
    const QString why = QStringLiteral("The text would not read back as written: its bytes would start with "
                                       "FF FE, a UTF-16 byte-order mark.");
    EXPECT_EQ(lines(withHelpers("var I: TIniFile; L: TStringList;\n", body)),
              (QStringList{QStringLiteral("EIniFileException: Unable to write to u/conf.ini. ") + why,
                           QStringLiteral("vv"),
                           QStringLiteral("EFCreateError: Cannot create file \"u/list.txt\". ") + why}));
    EXPECT_EQ(mbtest::readFile(work("u/conf.ini")), bytes);
    EXPECT_EQ(mbtest::readFile(work("u/list.txt")), bytes);
    EXPECT_EQ(mbtest::readFile(work("u/utf16.txt")), utf16 + QByteArray("b\0=\0"
                                                                        "2\0\n\0",
                                                                        8));
}

// A script saved as Latin-1: its strings and names keep their letters apart,
// and the run says once where the text stops being UTF-8.
TEST_F(LibraryScript, AScriptThatIsNotUtf8) {
    const QByteArray script = "// plain first line\n"
                              "var caf\xE9, caf\xE8: Integer;\n"
                              "begin\n"
                              "  caf\xE9 := 1;\n"
                              "  caf\xE8 := 2;\n"
                              "  Log(IntToStr(caf\xE9) + IntToStr(caf\xE8));\n"
                              "  if '\xE9' = '\xE8' then Log('one letter') else Log('two letters');\n"
                              "  StringToFile('\xE9t\xE9', 'summer.txt');\n"
                              "  Log('\xE9t\xE9');\n"
                              "end.\n";
    EXPECT_EQ(lines(script), (QStringList{"Line 2 of the script is not valid UTF-8: each byte that is not "
                                          "UTF-8 is kept as a character of its own",
                                          "12", "two letters", "\\xe9t\\xe9"}));
    EXPECT_EQ(mbtest::readFile(work("summer.txt")), "\xE9t\xE9");
}

// A unit named in Latin-1 is the file with those bytes in its name.
TEST_F(LibraryScript, AUnitWhoseNameIsNotUtf8) {
    putRaw("unit\xE9.qlavpas", "function F: string; begin Result := 'mine'; end;\nbegin end.\n");
    putRaw("unit\xEF\xBF\xBD.qlavpas", "function F: string; begin Result := 'decoy'; end;\nbegin end.\n");
    putRaw("unit?.qlavpas", "function F: string; begin Result := 'decoy'; end;\nbegin end.\n");
    EXPECT_EQ(lines("uses 'unit\xE9.qlavpas';\nbegin\n  Log(F);\nend.\n"),
              (QStringList{"Line 1 of the script is not valid UTF-8: each byte that is not UTF-8 is kept as a "
                           "character of its own",
                           "mine"}));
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

// A text passed where a name belongs (arguments swapped) is cut in the lines
// and messages that name it: its start and its length, not megabytes.
TEST_F(LibraryScript, ANameTooLongForAnyPathIsCutInErrors) {
    const QByteArray body =
        "  s := 'nofolder/';\n"
        "  while Length(s) < 100000 do s := s + 'abcdefghij';\n"
        "  AppendStringToFile('x', s);\n"
        "  try StringToFile('x', s); except Log(ExceptionMessage); end;\n"
        "  L := TStringList.Create;\n"
        "  try L.SaveToFile(s); except Log(ExceptionMessage); end;\n"
        "  try L.LoadFromFile(s); except Log(ExceptionMessage); end;\n"
        "  L.Free;\n"
        "  try FileCopy(s, 'copy.txt'); except Log(ExceptionMessage); end;\n"
        "  s := Copy(s, 1, 4000);\n"
        "  try StringToFile('x', s); except Log(IntToStr(Length(ExceptionMessage))); end;\n";
    const QStringList got = lines(withHelpers("var s: string; L: TStringList;\n", body));
    ASSERT_EQ(got.size(), 6);
    const QString start = QStringLiteral("nofolder/abcdefghij");
    for (int i = 0; i < 5; ++i) {
        EXPECT_LT(got[i].size(), 400) << got[i].left(200).toStdString();
        EXPECT_TRUE(got[i].contains(start + QStringLiteral("abcdefghij"))) << got[i].toStdString();
        EXPECT_TRUE(got[i].contains(QStringLiteral("... (100009 characters)"))) << got[i].toStdString();
    }
    // A name that could be a path is shown whole.
    EXPECT_GT(got[5].toInt(), 4000);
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

// Every function and class of a script that writes a file it names: a write
// that the file system stops half-way (a full disk; here a limit on the size
// of files) raises and leaves the file that was there as it was, with nothing
// partial beside it.
TEST_F(LibraryScript, AWriteThatFailsHalfWayLeavesTheFileAsItWas) {
    const QByteArray big = mbtest::pattern(200 * 1024);
    put("big.bin", big);
    put("small.txt", "small");
    const QStringList kept{"append.txt", "copy.bin", "doc.xml",    "blob.bin", "list.txt",
                           "memory.bin", "pic.bmp",  "string.txt", "conf.ini"};
    for (const QString& name : kept)
        put("w/" + name, "old");
    auto attempt = [](const QByteArray& what, const QByteArray& statement) {
        return "  try\n    " + statement + ";\n    Log('" + what + ": written');\n  except\n    Log('" +
               what + ": ' + ExceptionMessage);\n  end;\n";
    };
    const QByteArray body =
        "  S := FileToString('big.bin');\n" + attempt("StringToFile", "StringToFile(S, 'w/string.txt')") +
        attempt("AppendStringToFile", "AppendStringToFile(S, 'w/append.txt')") +
        attempt("FileCopy", "FileCopy('big.bin', 'w/copy.bin')") +
        "  L := TStringList.Create;\n  L.Text := S;\n" +
        attempt("TStringList", "L.SaveToFile('w/list.txt')") +
        "  M := TMemoryStream.Create;\n  M.LoadFromFile('big.bin');\n" +
        attempt("TMemoryStream", "M.SaveToFile('w/memory.bin')") +
        "  T := 'xxxxxxxxxx';\n  for N := 1 to 14 do\n    T := T + T;\n"
        "  X := TfsXMLDocument.Create;\n  X.Root.Name := 'r';\n  X.Root.Prop['a'] := T;\n" +
        attempt("TfsXMLDocument", "X.SaveToFile('w/doc.xml')") + "  P := TBitmap.Create(300, 300);\n" +
        attempt("TBitmap", "P.SaveToFile('w/pic.bmp')") +
        "  D := TDataSet.Create(nil);\n  D.FieldDefs.Add('B', ftBlob, 0, False);\n  D.Open;\n  D.Append;\n"
        "  D.Fields[0].AsString := S;\n  D.Post;\n" +
        attempt("TBlobField", "TBlobField(D.Fields[0]).SaveToFile('w/blob.bin')") +
        "  I := TIniFile.Create('w/conf.ini');\n" + attempt("TIniFile", "I.WriteString('s', 'k', S)") +
        "  I.Free;\n  Log(B(AddToZip('small.txt', 'w/arch.zip')) + B(AddToZip('big.bin', 'w/arch.zip')));\n";
    const ScriptResult r = runWithFileSizeLimit(
        withHelpers(
            "var S, T: string; N: Integer; L: TStringList; M: TMemoryStream; X: TfsXMLDocument; P: TBitmap; "
            "D: TDataSet; I: TIniFile;\n",
            body),
        64 * 1024);
    EXPECT_TRUE(r.completed) << r.out.constData() << r.err.constData();
    for (const QString& line : r.lines)
        EXPECT_FALSE(line.endsWith(": written")) << line.toStdString();
    for (const QString& name : kept)
        EXPECT_EQ(mbtest::readFile(work("w/" + name)), "old") << name.toStdString();
    // The archive keeps what the first call put in it.
    EXPECT_TRUE(r.lines.contains("TF")) << r.out.constData();
    QStringList all = kept;
    all << "arch.zip";
    all.sort();
    EXPECT_EQ(mbtest::filesUnder(work("w")), all);
}
