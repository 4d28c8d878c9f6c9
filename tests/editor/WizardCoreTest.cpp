// The wizards' conversions without widgets: Windows path joins, the FTP batch
// import, the test-case templates and the template folder.
#include "IDE/core/FtpBatchImport.h"
#include "IDE/core/TestCaseBuilder.h"
#include "IDE/core/WindowsPath.h"
#include "IDE/core/WizardFiles.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace mb;

namespace {

// One row of a path-join table: the argument as typed, the folder it is resolved against, and the
// path the join must return. The three join tests below share it for different functions.
struct JoinCase {
    const char* argument;
    const char* current;
    const char* expected;
};

// Only the body of a converted script: the lines between "begin" of Open and "Cli.Close;".
QStringList bodyOf(const QStringList& script) {
    // The match must be exact, indentation included. "    begin" with four spaces is the line
    // after "if Cli.Open then", so the frame's own "begin" at column zero is not taken for it.
    const qsizetype open = script.indexOf(QStringLiteral("    begin"));
    const qsizetype close = script.indexOf(QStringLiteral("      Cli.Close;"));
    // A missing marker, or a close found before the open, yields a one-item list that can never
    // equal an expected body. A broken frame then shows up as a failed comparison instead of a
    // wrong slice.
    if (open < 0 || close < open)
        return {QStringLiteral("<no body>")};
    return script.mid(open + 1, close - open - 1);
}

// Returns the first line with the given prefix, or an empty string when no line has it. Tests can
// therefore assert that a line is absent by comparing with "".
QString lineStartingWith(const QStringList& script, const QString& start) {
    for (const QString& line : script)
        if (line.startsWith(start))
            return line;
    return {};
}

} // namespace

// Resolution as the table expects it: forward slashes become backslashes, "." and ".." segments
// collapse and repeated separators merge. A trailing separator survives, and ".." stops at a drive
// root or at a UNC share. "D:rel" against a C: folder ends up at the root of D.
TEST(WindowsPaths, FullPathsAsTheSystemMakesThem) {
    const JoinCase cases[] = {
        {"C:\\a\\b", "C:\\", "C:\\a\\b"},
        {"c:/a/./b/../c/", "C:\\", "c:\\a\\c\\"},
        {"\\a\\..\\..\\b", "D:\\x\\", "D:\\b"},
        {"rel\\x", "E:\\w\\", "E:\\w\\rel\\x"},
        {"D:rel", "C:\\", "D:\\rel"},
        {"\\\\srv\\share\\a\\..\\..\\b", "C:\\", "\\\\srv\\share\\b"},
        {"C:\\..", "C:\\", "C:\\"},
        {"C:\\a\\\\\\b", "C:\\", "C:\\a\\b"},
    };
    // The argument is streamed on failure so the failing row can be told apart.
    for (const JoinCase& c : cases)
        EXPECT_EQ(GetFullPathName(QString::fromLatin1(c.argument), QString::fromLatin1(c.current)),
                  QString::fromLatin1(c.expected))
            << c.argument;
}

TEST(FtpBatchImport, RemoteFolderAfterCd) {
    // Every expected result is rooted and ends with "/". A leading slash or backslash restarts
    // from the root; anything else is appended to the current folder. "." is dropped, and ".."
    // removes one name but stops at "/".
    const JoinCase cases[] = {
        {"pub", "/", "/pub/"},
        {"Reports/2024", "/data/", "/data/Reports/2024/"}, // two names below the folder, case kept
        {"..", "/", "/"},                                  // never above the root
        {"..", "/a/b/", "/a/"},
        {"./x/../y", "/a/", "/a/y/"},
        {"/abs", "/a/b/", "/abs/"},         // from the root, not appended
        {"\\top\\sub", "/a/", "/top/sub/"}, // so is a backslash
        {"x\\y", "/", "/x/y/"},
        {"x///y", "/", "/x/y/"},
        {"x/", "/", "/x/"},
    };
    // The current folder is streamed as well, because ".." appears twice with different folders.
    for (const JoinCase& c : cases)
        EXPECT_EQ(JoinRemotePath(QString::fromLatin1(c.argument), QString::fromLatin1(c.current)),
                  QString::fromLatin1(c.expected))
            << c.argument << " in " << c.current;
}

TEST(FtpBatchImport, LocalFolderAfterLcd) {
    // An empty or one-character argument falls back to "C:\" whatever the current folder is. A
    // leading backslash keeps the current drive: "\data" in "D:\work\" gives "D:\data\". A drive
    // letter switches drives, and relative names go below the current folder. ".." stops at the
    // drive root, and every result ends with a backslash.
    const JoinCase cases[] = {
        {"x", "C:\\in\\", "C:\\"}, // one character
        {"", "D:\\in\\", "C:\\"},
        {"\\data", "C:\\", "C:\\data\\"},
        {"\\data", "D:\\work\\", "D:\\data\\"}, // on the current drive
        {"D:\\Out", "C:\\in\\", "D:\\Out\\"},   // another drive's full path
        {"E:", "C:\\in\\", "E:\\"},
        {"sub", "C:\\in\\", "C:\\in\\sub\\"},
        {"a\\b", "C:\\in\\", "C:\\in\\a\\b\\"}, // not a full path: below the current folder
        {"..", "C:\\in\\", "C:\\"},
        {"..\\..\\..", "C:\\a\\", "C:\\"},
        {"\\\\srv\\share\\x", "C:\\", "\\\\srv\\share\\x\\"},
        {"/data/in", "C:\\", "C:\\data\\in\\"},
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(JoinLocalPath(QString::fromLatin1(c.argument), QString::fromLatin1(c.current)),
                  QString::fromLatin1(c.expected))
            << c.argument << " in " << c.current;
}

// Each row says which of the five recognisers must accept the line. Keywords ignore case, "mget"
// and "mput" count as get and put, and a keyword with no argument ("cd", "Lcd", "get") is
// rejected. "re" shows that a prefix of "rem" is not a remark, while "REM" alone is one.
TEST(FtpBatchImport, LineTests) {
    struct Case {
        const char* line;
        bool remark, cd, lcd, get, put;
        const char* argument;
    } cases[] = {
        {"rem note", true, false, false, false, false, ""},
        {"REM", true, false, false, false, false, ""},
        {"re", false, false, false, false, false, ""},
        {"cd x", false, true, false, false, false, "x"},
        {"CD Pub", false, true, false, false, false, "Pub"},
        {"cd", false, false, false, false, false, ""},
        {"lcd \\d", false, false, true, false, false, "\\d"},
        {"Lcd", false, false, false, false, false, ""},
        {"get a.txt", false, false, false, true, false, "a.txt"},
        {"MGET *.TXT", false, false, false, true, false, "*.TXT"},
        {"get", false, false, false, false, false, ""},
        {"put B.dat", false, false, false, false, true, "B.dat"},
        {"mPut *", false, false, false, false, true, "*"},
    };
    for (const Case& c : cases) {
        const QString line = QString::fromLatin1(c.line);
        // The outputs are declared inside the loop, so each row starts from empty strings and no
        // earlier row's argument can leak into the check.
        QString cd, lcd, get, put;
        EXPECT_EQ(IsRemarkLine(line), c.remark) << c.line;
        EXPECT_EQ(ParseCdCommand(line, &cd), c.cd) << c.line;
        EXPECT_EQ(ParseLcdCommand(line, &lcd), c.lcd) << c.line;
        EXPECT_EQ(ParseGetCommand(line, &get), c.get) << c.line;
        EXPECT_EQ(ParsePutCommand(line, &put), c.put) << c.line;
        // Takes the output of whichever parser the row expects to match. Rows that match nothing
        // skip the argument check, so what a rejecting parser leaves behind is never examined.
        const QString argument = c.cd ? cd : c.lcd ? lcd : c.get ? get : put;
        if (c.cd || c.lcd || c.get || c.put) {
            EXPECT_EQ(argument, QString::fromLatin1(c.argument)) << c.line;
        }
    }
}

TEST(FtpBatchImport, ConvertsATypicalBatchFileLineForLine) {
    // The two lines after "open" that are not remarks become user name and password; the "rem"
    // between them is skipped. The spaces around "  cd pub  " are trimmed. Without "lcd" the local
    // folder would be "C:\", and "\data" resolves against it to "C:\data\". "prompt" before "mget"
    // turns the download to feaOverwrite, while "bye" and "rem done" add nothing.
    const QStringList batch = {"open ftp.example.com:2121",
                               "rem the login follows",
                               "joe",
                               "secret",
                               "rem done",
                               "  cd pub  ",
                               "lcd \\data",
                               "prompt",
                               "mget *.txt",
                               "bye"};
    // The batch file's path is copied onto the second comment line of the script.
    const FtpBatchConversion result = ConvertFtpBatchScript(batch, QStringLiteral("/home/u/get.ftp"));
    ASSERT_EQ(result.outcome, FtpBatchConversion::Outcome::Converted);
    EXPECT_EQ(result.script,
              (QStringList{
                  "// This script was imported from the following DOS FTP batch script:",
                  "// /home/u/get.ftp",
                  "",
                  "var",
                  "  Cli: TFTPSClient;",
                  "begin",
                  "  SyncUI(false);",
                  "  Cli := TFTPSClient.Create;",
                  "  try",
                  "    Cli.ServerAddr := 'ftp.example.com';",
                  "    Cli.ServerPort := 2121;",
                  "    Cli.Username := 'joe';",
                  "    Cli.Password := 'secret';",
                  "    if Cli.Open then",
                  "    begin",
                  "      Cli.Download('/pub/*.txt', 'C:\\data\\', false, feaOverwrite);",
                  "      Cli.Close;",
                  "    end;",
                  "  finally",
                  "    Cli.Free;",
                  "  end;",
                  "  // Uncommenting the next line will close Mallowbrine after running this script",
                  "  // Quit;",
                  "end.",
              }));
}

TEST(FtpBatchImport, KeywordsIgnoreCaseArgumentsKeepIt) {
    // The port may follow the host after a space as well as after a colon. "PASV" adds a
    // PassiveMode line. "GET" before "PROMPT" gets feaSkip and "MPUT" after it gets feaOverwrite,
    // so "prompt" changes only later transfers. An upload joins the local folder with the pattern
    // and targets the remote folder.
    const QStringList batch = {"OPEN Files.Example.COM 2100",
                               "Joe",
                               "PassWord",
                               "PASV",
                               "Hash",
                               "CD Pub",
                               "LCD D:\\In",
                               "GET Report.TXT",
                               "PROMPT",
                               "MPUT *.Dat",
                               "Bye"};
    const FtpBatchConversion result = ConvertFtpBatchScript(batch, QStringLiteral("b.ftp"));
    ASSERT_EQ(result.outcome, FtpBatchConversion::Outcome::Converted);
    EXPECT_EQ(lineStartingWith(result.script, "    Cli.ServerAddr"),
              "    Cli.ServerAddr := 'Files.Example.COM';");
    EXPECT_EQ(lineStartingWith(result.script, "    Cli.ServerPort"), "    Cli.ServerPort := 2100;");
    EXPECT_EQ(lineStartingWith(result.script, "    Cli.Username"), "    Cli.Username := 'Joe';");
    EXPECT_EQ(lineStartingWith(result.script, "    Cli.Password"), "    Cli.Password := 'PassWord';");
    EXPECT_EQ(lineStartingWith(result.script, "    Cli.PassiveMode"), "    Cli.PassiveMode := true;");
    EXPECT_EQ(bodyOf(result.script), (QStringList{
                                         "      SyncUI(true);",
                                         "      Cli.Download('/Pub/Report.TXT', 'D:\\In\\', false, feaSkip);",
                                         "      Cli.Upload('D:\\In\\*.Dat', '/Pub/', false, feaOverwrite);",
                                     }));
}

TEST(FtpBatchImport, QuotesInValuesStayInsideTheirLiterals) {
    // Every single quote in a value is doubled. A password of "x'); Quit; //" therefore stays one
    // string literal instead of closing it and adding a statement. The "get" comes before any
    // "lcd", so it downloads to the default "C:\". The later "put" uses "C:\c'd\".
    const QStringList batch = {"open o'host", "o'brien",   "x'); Quit; //", "cd it's",
                               "get a'b",     "lcd \\c'd", "put e'f"};
    const FtpBatchConversion result = ConvertFtpBatchScript(batch, QStringLiteral("q.ftp"));
    ASSERT_EQ(result.outcome, FtpBatchConversion::Outcome::Converted);
    EXPECT_EQ(lineStartingWith(result.script, "    Cli.ServerAddr"), "    Cli.ServerAddr := 'o''host';");
    EXPECT_EQ(lineStartingWith(result.script, "    Cli.Username"), "    Cli.Username := 'o''brien';");
    EXPECT_EQ(lineStartingWith(result.script, "    Cli.Password"), "    Cli.Password := 'x''); Quit; //';");
    EXPECT_EQ(bodyOf(result.script), (QStringList{
                                         "      Cli.Download('/it''s/a''b', 'C:\\', false, feaSkip);",
                                         "      Cli.Upload('C:\\c''d\\e''f', '/it''s/', false, feaSkip);",
                                     }));
}

TEST(FtpBatchImport, WhatStopsOrEmptiesTheConversion) {
    // A port that is no port stops it: in the script it would stand unquoted.
    for (const char* open : {"open host 70000", "open host:0", "open host:21;Quit", "open host abc"}) {
        const FtpBatchConversion r = ConvertFtpBatchScript({QString::fromLatin1(open), "u", "p"}, "b.ftp");
        EXPECT_EQ(r.outcome, FtpBatchConversion::Outcome::BadPort) << open;
        EXPECT_TRUE(r.script.isEmpty()) << open;
        EXPECT_FALSE(r.warning.isEmpty()) << open;
    }
    // No lines at all, or only blank and whitespace lines, count as an empty file; the warning
    // names the file.
    for (const QStringList& blank : {QStringList{}, QStringList{"", "   ", "\t"}}) {
        const FtpBatchConversion r = ConvertFtpBatchScript(blank, "empty.ftp");
        EXPECT_EQ(r.outcome, FtpBatchConversion::Outcome::EmptyFile);
        EXPECT_TRUE(r.warning.contains("empty.ftp"));
    }
    // Without an open line nothing but the frame remains.
    const FtpBatchConversion none = ConvertFtpBatchScript({"user", "get a"}, "b.ftp");
    ASSERT_EQ(none.outcome, FtpBatchConversion::Outcome::Converted);
    // Without "open", the ServerAddr line is still written with an empty literal, but the port and
    // login lines are left out. "get a" produces no transfer.
    EXPECT_EQ(lineStartingWith(none.script, "    Cli.ServerAddr"), "    Cli.ServerAddr := '';");
    EXPECT_EQ(lineStartingWith(none.script, "    Cli.ServerPort"), "");
    EXPECT_EQ(lineStartingWith(none.script, "    Cli.Password"), "");
    EXPECT_TRUE(bodyOf(none.script).isEmpty());
    // A line break in the file's name cannot end the comment early.
    const FtpBatchConversion named = ConvertFtpBatchScript({"open h"}, "a\nQuit;");
    // value(1) returns an empty string when the script is shorter, so a missing line fails the
    // comparison instead of indexing out of range. The line break in the name becomes a space.
    EXPECT_EQ(named.script.value(1), "// a Quit;");
}

namespace {

TestCaseSettings sampleSettings(int serverType) {
    TestCaseSettings s;
    s.serverType = serverType;
    s.serverAddr = QStringLiteral("files.example");
    s.serverPort = 2121;
    s.username = QStringLiteral("o'neil");
    s.password = QStringLiteral("%%USERNAME%%'x");
    s.keyFile = QStringLiteral("/k/id'1");
    s.keyPassword = QStringLiteral("kp");
    s.passive = true;
    s.iterations = 7;
    s.minSize = 3;
    s.maxSize = 9;
    return s;
}

} // namespace

TEST(TestCaseBuilder, FillsPlaceholdersInAnyCaseAndLeavesFragmentsAsTheyAre) {
    // Placeholders match in any letter case, and values are quoted by doubling. %%MINSIZE%% takes
    // minSize (3) and %%FILESIZE%% takes maxSize (9). The upload and download fragments go in
    // verbatim, with their own placeholders unfilled. In "%%UNKNOWN%%ITERATIONS%%" the unknown
    // name stays as text, and the "%%ITERATIONS%%" that follows still matches, giving
    // "%%UNKNOWN7". %%ADDPK%% stays for plain FTP.
    const QString main = QStringLiteral("I=%%iterations%% N=%%MinSize%% X=%%FILESIZE%% A='%%ServerAddr%%' "
                                        "P=%%serverport%% U='%%USERNAME%%' W='%%password%%' V=%%PASSIVE%% "
                                        "[%%UPLOAD%%][%%Download%%] ?=%%UNKNOWN%%ITERATIONS%% %%ADDPK%%");
    const QString up = QStringLiteral("up %%ITERATIONS%% %%DOWNLOAD%%");
    const QString down = QStringLiteral("down %%USERNAME%%");
    TestCaseSettings s = sampleSettings(TestCaseSettings::ftpPlain);
    EXPECT_EQ(fillTestCaseTemplate(main, up, down, s, true),
              "I=7 N=3 X=9 A='files.example' P=2121 U='o''neil' W='%%USERNAME%%''x' V=true "
              "[up %%ITERATIONS%% %%DOWNLOAD%%][down %%USERNAME%%] ?=%%UNKNOWN7 %%ADDPK%%");

    s.passive = false;
    s.operation = TestCaseSettings::uploadOnly;
    EXPECT_EQ(fillTestCaseTemplate("%%PASSIVE%%[%%UPLOAD%%][%%DOWNLOAD%%]", up, down, s, true),
              "false[up %%ITERATIONS%% %%DOWNLOAD%%][]");
    s.operation = TestCaseSettings::downloadOnly;
    EXPECT_EQ(fillTestCaseTemplate("[%%UPLOAD%%][%%DOWNLOAD%%]", up, down, s, true), "[][down %%USERNAME%%]");
}

// Both FTPS types replace %%FTPS%% with two lines naming their mode. SFTP leaves %%FTPS%% alone
// and instead fills %%ADDPK%% with the quoted key path and key password. reconnectEachIteration
// selects the "mc" template name and oneConnection the "sc" one, with an "sftp" prefix for SFTP.
TEST(TestCaseBuilder, ServerTypesTheirPortsTemplatesAndSecurityLines) {
    struct Case {
        int type;
        int port;
        const char* mc;
        const char* sc;
        const char* ftps; // what "%%FTPS%%" becomes in a template with LF line ends
        const char* addpk;
    } cases[] = {
        {TestCaseSettings::ftpPlain, 21, "ftpmc.ptpl", "ftpsc.ptpl", "", "%%ADDPK%%"},
        {TestCaseSettings::ftpsImplicit, 990, "ftpmc.ptpl", "ftpsc.ptpl",
         "Cli.UseFTPS := true;\n    Cli.FTPSMode := modeImplicit;", "%%ADDPK%%"},
        {TestCaseSettings::ftpsExplicit, 21, "ftpmc.ptpl", "ftpsc.ptpl",
         "Cli.UseFTPS := true;\n    Cli.FTPSMode := modeExplicit;", "%%ADDPK%%"},
        {TestCaseSettings::sftp, 22, "sftpmc.ptpl", "sftpsc.ptpl", "%%FTPS%%",
         "Cli.AddPK('/k/id''1', 'kp');"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(defaultTestCasePort(c.type), c.port);
        EXPECT_EQ(testCaseTemplateName(c.type, TestCaseSettings::reconnectEachIteration), c.mc);
        EXPECT_EQ(testCaseTemplateName(c.type, TestCaseSettings::oneConnection), c.sc);
        const TestCaseSettings s = sampleSettings(c.type);
        // The type is streamed so a failure names the row.
        EXPECT_EQ(fillTestCaseTemplate("%%FTPS%%", {}, {}, s, true), QString::fromLatin1(c.ftps)) << c.type;
        EXPECT_EQ(fillTestCaseTemplate("%%ADDPK%%", {}, {}, s, true), QString::fromLatin1(c.addpk)) << c.type;
    }
    // The key goes in only when its file is there.
    EXPECT_EQ(fillTestCaseTemplate("[%%ADDPK%%]", {}, {}, sampleSettings(TestCaseSettings::sftp), false),
              "[]");
    // The security lines break as the template does.
    EXPECT_EQ(fillTestCaseTemplate("a\r\n%%FTPS%%\r\n", {}, {},
                                   sampleSettings(TestCaseSettings::ftpsExplicit), true),
              "a\r\nCli.UseFTPS := true;\r\n    Cli.FTPSMode := modeExplicit;\r\n");
}

// An empty result means no candidate folder exists yet.
TEST(WizardFiles, TemplatesFolderAndSearch) {
    mbtest::TempDir data, program;
    mbtest::EnvGuard dataDir("MALLOWBRINE_DATA_DIR", data.path().toUtf8());
    EXPECT_TRUE(templatesFolder(program.path()).isEmpty());
    // Installed under <prefix>/share, then beside the program, then the user's own.
    QDir(program.path()).mkpath("share/mallowbrine/Templates");
    QDir(program.path()).mkpath("bin");
    const QString bin = program.filePath("bin");
    // The program folder here is "bin", so the share path is found through its parent. The
    // expectation is passed through cleanPath so that it holds no ".." segments.
    EXPECT_EQ(templatesFolder(bin), QDir::cleanPath(program.filePath("share/mallowbrine/Templates")));
    // Each folder created from here on wins over the one before: one beside the program beats the
    // share path, and the data folder beats both.
    QDir(bin).mkpath("Templates");
    EXPECT_EQ(templatesFolder(bin), bin + "/Templates");
    QDir(data.path()).mkpath("Templates");
    EXPECT_EQ(templatesFolder(bin), data.path() + "/Templates");

    const QString root = data.path() + "/Templates";
    // The search goes into subfolders at any depth, but only names ending exactly in ".qlavpas"
    // match. ".qlavjs" and ".qlavpasx" are left out.
    for (const char* name : {"b.qlavpas", "sub/A.qlavpas", "sub/deeper/c.qlavpas", "d.qlavjs", "e.qlavpasx"})
        ASSERT_TRUE(QDir(root).mkpath(QFileInfo(name).path()) && mbtest::writeFile(root + "/" + name, "x"));
    // Results are ordered by file name (A, b, c) rather than by full path, which would put
    // "b.qlavpas" first.
    EXPECT_EQ(findTemplates(root, "*.qlavpas"),
              (QStringList{root + "/sub/A.qlavpas", root + "/b.qlavpas", root + "/sub/deeper/c.qlavpas"}));
    EXPECT_TRUE(findTemplates(root, "*.qlavbas").isEmpty());
    // An empty root yields an empty list.
    EXPECT_TRUE(findTemplates(QString(), "*.qlavpas").isEmpty());
}

TEST(WizardFiles, OutputsArePrivateUtf8WithoutMark) {
    mbtest::TempDir data;
    // The data folder points at a "new" subfolder that does not exist yet. Writing must create it,
    // with owner-only mode 0700.
    mbtest::EnvGuard dataDir("MALLOWBRINE_DATA_DIR", (data.path() + "/new").toUtf8());
    const QString text = QStringLiteral("Cli.Password := 'pässword';\n");
    // The output lands in the data folder as "LastTestCase.qlavpas". It is UTF-8 without a
    // byte-order mark, so the bytes equal text.toUtf8() exactly, and the file gets mode 0600.
    writeWizardOutput(lastTestCasePath(), text);
    EXPECT_EQ(lastTestCasePath(), data.path() + "/new/LastTestCase.qlavpas");
    EXPECT_EQ(mbtest::readFile(lastTestCasePath()), text.toUtf8());
    EXPECT_EQ(mbtest::fileMode(lastTestCasePath()), 0600u);
    EXPECT_EQ(mbtest::fileMode(data.path() + "/new"), 0700u);
    // A byte-order mark on input is honoured.
    ASSERT_TRUE(mbtest::writeFile(data.filePath("bom.txt"), "\xEF\xBB\xBFopen h\n"));
    EXPECT_EQ(readWizardInput(data.filePath("bom.txt")), "open h\n");
    // A file that cannot be read throws rather than returning empty text.
    EXPECT_THROW(readWizardInput(data.filePath("missing.txt")), std::runtime_error);
}
