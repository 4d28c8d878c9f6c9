// MallowbrineEx itself, started as a user or a scheduler would start it.

#include "ProgramFixture.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using runnere2e::MallowbrineEx;
using runnere2e::recordTexts;

TEST_F(MallowbrineEx, RunsThatEndBeforeTheScript) {
    struct Case {
        QStringList args;
        QStringList out;
    } cases[] = {
        {{}, {"No script to run"}},
        // job.pas is a parameter, not a script: the script's name stays empty.
        {{"job.pas"}, {"Loading script: ", "Script file [] not found"}},
        // Options of the toolkit are the script's too; nothing takes them out.
        {{"-style", "fusion", "-platform", "xcb", "missing.QLAVPAS"},
         {"Loading script: missing.QLAVPAS", "Script file [missing.QLAVPAS] not found"}},
        {{"-c", "missing.qlavjs"},
         {"Loading script: missing.qlavjs", "Script file [missing.qlavjs] not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const mbtest::ProcessResult r = run(c.args);
        EXPECT_FALSE(r.timedOut);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(lines(r), c.out);
    }
    // The start prepared a private Logs folder; no run got as far as a log file.
    QFileInfo logs(data() + "/Logs");
    EXPECT_TRUE(logs.isDir());
    EXPECT_EQ(logs.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_TRUE(logFiles().isEmpty());
}

TEST_F(MallowbrineEx, ADamagedBuiltScriptIsNeitherRunNorRebuilt) {
    ASSERT_TRUE(mbtest::writeFile(file("job.qlavpasx"), "AAAAthis is not a built script\r\n"));
    for (const QStringList& args : {QStringList{"job.qlavpasx"}, QStringList{"-c", "job.qlavpasx"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const mbtest::ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(lines(r), (QStringList{"Loading script: job.qlavpasx", "Runtime error: Invalid data"}));
        EXPECT_FALSE(QFileInfo::exists(file("job.qlavpasxx")));
    }
}

TEST_F(MallowbrineEx, ParametersAndConstants) {
    const QString name =
        script("consts.qlavpas", "var i: Integer;\n"
                                 "begin\n"
                                 "  Log(ScriptName);\n"
                                 "  for i := 0 to Parameters.Count - 1 do\n"
                                 "    Log(IntToStr(i) + '=' + Parameters[i]);\n"
                                 "  Log(IntToStr(Length(CRLF)) + ' ' + IntToStr(KBYTE) + ' ' + "
                                 "IntToStr(MBYTE) + ' ' + IntToStr(GBYTE));\n"
                                 "  Log(IntToStr(feaResume) + IntToStr(modeImplicit) + "
                                 "IntToStr(wdaCloudSafe));\n"
                                 "end.\n");
    // Every argument that is not a script reaches Parameters in order, the
    // toolkit's options included; an earlier script name is dropped.
    const mbtest::ProcessResult r = run({"other.qlavjs", "-style", name, "fusion", "-platform", "ä b"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(stable(lines(r)), (QStringList{"Loading script: consts.qlavpas", "consts.qlavpas", "0=-style",
                                             "1=fusion", "2=-platform", QStringLiteral("3=ä b"),
                                             "2 1024 1048576 1073741824", "412", "Run time: #.### seconds"}));
}

TEST_F(MallowbrineEx, ObjectsTheScriptCreatesAndFrees) {
    struct Case {
        const char* name;
        QByteArray body;
        QString last;
        int exitCode = 0;
    } cases[] = {
        {"dirlist.qlavpas",
         "  D := TDirList.Create;\n  Log(D.AsText + 'empty');\n  D.Free;\n  Log(D.AsXML);\n",
         "Runtime error: Invalid object reference [6:3]", 1},
        {"client.qlavpas",
         "  C := TSFTPClient.Create;\n  C.ServerPort := 0;\n  Log(IntToStr(C.ServerPort));\n"
         "  if C is TComponent then Log('a component');\n  C.Free;\n",
         "Run time: #.### seconds"},
        {"ftps.qlavpas",
         "  F := TFTPSClient.Create;\n  F.ServerPort := 0;\n"
         "  Log(F.ServerAddr + ':' + IntToStr(F.ServerPort) + ' ' + BoolToStr(F.PassiveMode) + ' ' +\n"
         "    IntToStr(F.FTPSMode));\n  F.FTPSMode := modeImplicit;\n  Log(IntToStr(F.FTPSMode));\n  "
         "F.Free;\n",
         "Run time: #.### seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mbtest::ProcessResult r = run({script(
            c.name, "var D: TDirList; C: TSFTPClient; F: TFTPSClient;\nbegin\n" + c.body + "end.\n")});
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_FALSE(r.crashed);
        ASSERT_FALSE(lines(r).isEmpty());
        EXPECT_EQ(stable(lines(r)).last(), c.last);
        if (QString(c.name) == "ftps.qlavpas") {
            // A new client: port 21 for 0, active mode, explicit TLS.
            EXPECT_TRUE(lines(r).contains("127.0.0.1:21 0 0")) << lines(r).join(u'\n').toStdString();
            EXPECT_TRUE(lines(r).contains("1"));
        }
        if (QString(c.name) == "client.qlavpas") {
            EXPECT_TRUE(lines(r).contains("22"));
            EXPECT_TRUE(lines(r).contains("a component"));
        }
    }
}

TEST_F(MallowbrineEx, BuildThenRunABuiltScript) {
    const QString name = script("job.qlavpas", "begin\n  Log('built and run > ok');\nend.\n");
    mbtest::ProcessResult r = run({"-c", name});
    EXPECT_EQ(stable(lines(r)),
              (QStringList{"Loading script: job.qlavpas", "Building compiled executable script...",
                           "Build time: #.### seconds", "Built: job.qlavpasx"}));
    ASSERT_TRUE(QFileInfo::exists(file("job.qlavpasx")));
    EXPECT_FALSE(mbtest::readFile(file("job.qlavpasx")).contains("built and run"));

    r = run({"job.qlavpasx"});
    EXPECT_EQ(stable(lines(r)),
              (QStringList{"Loading script: job.qlavpasx", "built and run > ok", "Run time: #.### seconds"}));
    // A built script can be built once more.
    r = run({"job.qlavpasx", "/C"});
    EXPECT_EQ(lines(r).last(), "Built: job.qlavpasxx");
    EXPECT_TRUE(QFileInfo::exists(file("job.qlavpasxx")));
}

// A built script holds the whole script, passwords included: it is as open
// as its source and never more, whatever the umask, and it is written
// through a new file renamed into place, so a link planted under its name is
// replaced, not written through.
TEST_F(MallowbrineEx, TheBuiltFileIsNoMoreOpenThanItsSource) {
    const QString name = script("secret.qlavpas", "begin\n  Log('password: hunter2');\nend.\n");
    const QByteArray source = QFile::encodeName(file(name));
    const QByteArray built = QFile::encodeName(file("secret.qlavpasx"));
    const mode_t umask = ::umask(0);
    for (const mode_t mode : {0600u, 0640u, 0400u, 0644u}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(source.constData(), mode), 0);
        const mbtest::ProcessResult r = run({"-c", name});
        ASSERT_EQ(lines(r).last(), "Built: secret.qlavpasx") << r.out.toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(built.constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    ::umask(umask);
    // A link planted under the built name, to a file of the user's elsewhere.
    ASSERT_TRUE(mbtest::writeFile(file("victim.txt"), "untouched"));
    ASSERT_EQ(::chmod(QFile::encodeName(file("victim.txt")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::remove(file("secret.qlavpasx")));
    ASSERT_TRUE(QFile::link(file("victim.txt"), file("secret.qlavpasx")));
    ASSERT_EQ(::chmod(source.constData(), 0600), 0);
    const mbtest::ProcessResult r = run({"-c", name});
    ASSERT_EQ(lines(r).last(), "Built: secret.qlavpasx") << r.out.toStdString();
    EXPECT_FALSE(QFileInfo(file("secret.qlavpasx")).isSymLink());
    EXPECT_EQ(mbtest::readFile(file("victim.txt")), QByteArray("untouched"));
    EXPECT_EQ(QFileInfo(file("victim.txt")).permissions() & QFile::ReadOther, QFile::ReadOther);
    struct stat st {};
    ASSERT_EQ(::lstat(built.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Nothing of the write is left beside it.
    EXPECT_EQ(QDir(tmp_.path()).entryList({".mb-*"}, QDir::Files | QDir::Hidden), QStringList{});
    // It runs.
    EXPECT_TRUE(lines(run({"secret.qlavpasx"})).contains("password: hunter2"));
}

TEST_F(MallowbrineEx, ErrorsAndExitCodes) {
    ASSERT_TRUE(QDir(tmp_.path()).mkdir("taken.qlavpasx")); // a build cannot be written there
    struct Case {
        const char* name;
        QByteArray text;
        int exitCode;
        QString last;
        QStringList args = {};
    } cases[] = {
        {"ok.qlavpas", "begin\n  Log('fine');\nend.\n", 0, "Run time: #.### seconds"},
        {"built.qlavpas", "begin\nend.\n", 0, "Built: built.qlavpasx", {"-c"}},
        // A compile error: the script never ran, so never set a code.
        {"syntax.qlavpas", "begin\n  SetExitCode(2);\n  Log(1 +);\nend.\n", 1,
         "Runtime error: ')' expected [3:9]"},
        {"undeclared.qlavpas", "begin\n  NoSuchThing;\nend.\n", 1,
         "Runtime error: Undeclared identifier: 'NoSuchThing' [2:"},
        {"uncaught.qlavpas", "var i: Integer;\nbegin\n  i := 0;\n  i := 7 div i;\nend.\n", 1,
         "Runtime error: Division by zero [4:3]"},
        {"taken.qlavpas", "begin\nend.\n", 1, "Runtime error: Cannot create file", {"-c"}},
        // The script's last code wins, whatever happened afterwards.
        {"runtime.qlavpas", "var i: Integer;\nbegin\n  SetExitCode(3);\n  i := 0;\n  i := 7 div i;\nend.\n",
         3, "Runtime error: Division by zero [5:3]"},
        {"caught.qlavpas",
         "var i: Integer;\nbegin\n  try\n    i := 0;\n    i := 7 div i;\n    SetExitCode(0);\n  except\n"
         "    Log('Failed: ' + ExceptionMessage);\n    SetExitCode(4);\n  end;\nend.\n",
         4, "Run time: #.### seconds"},
        {"zero.qlavpas", "begin\n  SetExitCode(9);\n  SetExitCode(0);\n  NoSuch(1);\nend.\n", 1,
         "Runtime error: Undeclared identifier: 'NoSuch' [4:"},
        {"reset.qlavpas", "begin\n  SetExitCode(0);\n  Log(IntToStr(StrToInt('x')));\nend.\n", 0,
         "Runtime error: 'x' is not a valid integer value [3:3]"},
        // The status keeps 8 bits: a code outside 0 to 255 ends as 255, not
        // as 256 mod 256 = success.
        {"wide.qlavpas", "begin\n  SetExitCode(256);\nend.\n", 255, "Run time: #.### seconds"},
        {"large.qlavpas", "begin\n  SetExitCode(1000);\nend.\n", 255, "Run time: #.### seconds"},
        {"negative.qlavpas", "begin\n  SetExitCode(-1);\nend.\n", 255, "Run time: #.### seconds"},
        {"top.qlavpas", "begin\n  SetExitCode(255);\nend.\n", 255, "Run time: #.### seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mbtest::ProcessResult r = run(c.args + QStringList{script(c.name, c.text)});
        EXPECT_EQ(r.exitCode, c.exitCode);
        ASSERT_FALSE(lines(r).isEmpty());
        // The compiler decides the column of a name it does not know.
        EXPECT_TRUE(stable(lines(r)).last().startsWith(c.last)) << lines(r).last().toStdString();
    }
}

// A compile or run-time error in a used unit names the unit's file.
TEST_F(MallowbrineEx, ErrorsInAUsedUnitNameItsFile) {
    struct Case {
        const char* name;
        QByteArray text;
        const char* unit;
        QByteArray unitText;
        QString last;
    } cases[] = {
        {"main.qlavpas", "uses 'lib.qlavpas';\nbegin\n  Greet;\nend.\n", "lib.qlavpas",
         "procedure Greet();\nbegin\n  Log(1 +);\nend;\nbegin\nend.\n",
         "Runtime error: ')' expected [lib.qlavpas:3:9]"},
        {"runs.qlavpas", "uses 'div.qlavpas';\nbegin\n  Log('in main');\n  Divide(0);\nend.\n", "div.qlavpas",
         "function Divide(n: Integer): Integer;\nbegin\n  Result := 1 div n;\nend;\nbegin\nend.\n",
         "Runtime error: Division by zero [div.qlavpas:3:3]"},
        {"main.qlavcpp", "#include \"lib.qlavcpp\"\n{\n  greet();\n}\n", "lib.qlavcpp",
         "void greet()\n{\n  Log(1 +);\n}\n{\n}\n", "Runtime error: ')' expected [lib.qlavcpp:3:9]"},
        {"main.qlavjs", "import \"lib.qlavjs\"\ndivide(0);\n", "lib.qlavjs",
         "function divide(n) {\n  var i = 1;\n  i = i div n;\n}\n",
         "Runtime error: Division by zero [lib.qlavjs:3:3]"},
        {"main.qlavbas", "Imports \"lib.qlavbas\"\nGreet\n", "lib.qlavbas",
         "Sub Greet()\n  Log(1 +)\nEnd Sub\n", "Runtime error: ')' expected [lib.qlavbas:2:9]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.unit, c.unitText);
        const mbtest::ProcessResult r = run({script(c.name, c.text)});
        EXPECT_EQ(r.exitCode, 1);
        ASSERT_FALSE(lines(r).isEmpty());
        EXPECT_TRUE(lines(r).last().startsWith(c.last)) << lines(r).last().toStdString();
    }
}

TEST_F(MallowbrineEx, LogToFileDecidesAtTheEnd) {
    struct Case {
        const char* name;
        QByteArray body;
        QStringList inFile; // the texts of the records, in order; empty: no file at all
    } cases[] = {
        {"on.qlavpas",
         "  LogToFile(True);\n  Log('a>b');\n  Log('second');\n",
         {"a>b", "second", "Run time: #.### seconds"}},
        {"mid.qlavpas",
         "  Log('before');\n  LogToFile(True);\n  Log('after');\n",
         {"after", "Run time: #.### seconds"}},
        {"onoff.qlavpas", "  LogToFile(True);\n  Log('kept in memory');\n  LogToFile(False);\n", {}},
        {"never.qlavpas", "  Log('nothing');\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : logFiles())
            QFile::remove(data() + "/Logs/" + f);
        const mbtest::ProcessResult r = run({script(c.name, "begin\n" + c.body + "end.\n")});
        EXPECT_EQ(r.exitCode, 0);
        if (c.inFile.isEmpty()) {
            EXPECT_TRUE(logFiles().isEmpty());
            continue;
        }
        ASSERT_EQ(logFiles().size(), 1);
        EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(QString(c.name)) + "\\.\\d{8}-\\d{6}\\.log")
                        .match(logFiles()[0])
                        .hasMatch())
            << logFiles()[0].toStdString();
        QStringList texts;
        const QStringList records = logText().split("\r\n", Qt::SkipEmptyParts);
        for (const QString& rec : records) {
            const QRegularExpressionMatch m =
                QRegularExpression("^\\[[^\\]]+\\]Information>(.*)>$").match(rec);
            ASSERT_TRUE(m.hasMatch()) << rec.toStdString();
            texts << m.captured(1).replace(">>", ">");
        }
        EXPECT_EQ(stable(texts), c.inFile);
        if (QString(c.name) == "on.qlavpas") {
            EXPECT_TRUE(logText().contains("Information>a>>b>\r\n"));
        }
    }
}

TEST_F(MallowbrineEx, SkipCommentsDropsInformationLines) {
    ASSERT_TRUE(QDir().mkpath(file("in")));
    ASSERT_TRUE(mbtest::writeFile(file("in/a.txt"), "abc"));
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        QFile::remove(file("out.zip"));
        const QByteArray body = QByteArray("  LogToFile(True);\n  SkipComments(") +
                                (skip ? "True" : "False") + ");\n  AddToZip('" + file("in/*.txt").toUtf8() +
                                "', '" + file("out.zip").toUtf8() + "');\n";
        for (const QString& f : logFiles())
            QFile::remove(data() + "/Logs/" + f);
        const mbtest::ProcessResult r = run({script("zip.qlavpas", "begin\n" + body + "end.\n")});
        EXPECT_TRUE(QFileInfo::exists(file("out.zip")));
        const QString success = "File(s) successfully added to zip archive";
        EXPECT_EQ(lines(r).contains(success), !skip);
        EXPECT_EQ(logText().contains(success), !skip);
        // Lines of other levels stay.
        EXPECT_TRUE(lines(r).last().startsWith("Run time: "));
    }
}

TEST_F(MallowbrineEx, QuitThenAnErrorStillWritesTheLog) {
    const mbtest::ProcessResult r = run({script("quit.qlavpas", "var i: Integer;\nbegin\n  LogToFile(True);\n"
                                                                "  SetExitCode(4);\n  Quit;\n  i := 0;\n"
                                                                "  i := 1 div i;\nend.\n")});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(lines(r).last(), "Runtime error: Division by zero [7:3]");
    EXPECT_TRUE(logText().contains("Information>Runtime error: Division by zero [7:3]>\r\n"));
}

TEST_F(MallowbrineEx, TheWindowClosesAfterQuit) {
    const QProcessEnvironment env = windowEnv();
    const QString name =
        script("quit.qlavpas", "begin\n  Log('in the window');\n  SetExitCode(6);\n  Quit;\nend.\n");
    const mbtest::ProcessResult r =
        mbtest::runProcess(mbtest::binPath("MallowbrineEx"), {name}, env, 60000, {}, tmp_.path());
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_TRUE(r.out.isEmpty()); // the lines went to the window
    // The window kept its size on closing.
    EXPECT_TRUE(mbtest::readFile(tmp_.filePath("config/Mallowbrine/MallowbrineEx.ini")).contains("[MF]"));
}

TEST_F(MallowbrineEx, UsedUnitsAreFoundInTheCurrentFolderThenBesideTheScript) {
    // The script and one unit live in a folder of their own; the run starts in
    // the test's folder, which holds a unit of the same name as another.
    QDir(tmp_.path()).mkdir("job");
    mbtest::writeFile(file("job/main.qlavpas"),
                      "uses 'near.qlavpas', 'both.qlavpas';\nbegin\n  Log(Near + ' ' + Both);\nend.\n");
    mbtest::writeFile(file("job/near.qlavpas"),
                      "function Near: string;\nbegin\n  Result := 'beside';\nend;\nbegin\nend.\n");
    mbtest::writeFile(file("job/both.qlavpas"),
                      "function Both: string;\nbegin\n  Result := 'script folder';\nend;\nbegin\nend.\n");
    mbtest::writeFile(file("both.qlavpas"),
                      "function Both: string;\nbegin\n  Result := 'current folder';\nend;\nbegin\nend.\n");
    const auto r = run({file("job/main.qlavpas")});
    EXPECT_TRUE(lines(r).contains("beside current folder")) << r.out.toStdString();

    // A unit that is nowhere still fails the compile, naming the file.
    mbtest::writeFile(file("job/lost.qlavpas"), "uses 'missing.qlavpas';\nbegin\nend.\n");
    const auto lost = run({file("job/lost.qlavpas")});
    EXPECT_TRUE(QString::fromUtf8(lost.out).contains("missing.qlavpas")) << lost.out.toStdString();
    EXPECT_FALSE(QString::fromUtf8(lost.out).contains("Run time:")) << lost.out.toStdString();
}

TEST_F(MallowbrineEx, ShowMessageOnTheConsoleIsALineOfTheLog) {
    // SkipComments drops information lines only: the message is the script's own line.
    const QString name = script("msg.qlavpas", "begin\n  LogToFile(True);\n  SkipComments(True);\n"
                                               "  Log('before');\n  ShowMessage('Hello > world');\n"
                                               "  ShowMessage(42);\n  ShowMessage('');\n"
                                               "  Log('after');\nend.\n");
    const mbtest::ProcessResult r = run({name});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, QByteArray());
    EXPECT_EQ(stable(QString::fromUtf8(r.out).split('\n')),
              (QStringList{"Loading script: msg.qlavpas", "before", "Hello > world", "42", "", "after",
                           "Run time: #.### seconds", ""}));
    EXPECT_TRUE(logText().contains("Information>Hello >> world>\r\n")) << logText().toStdString();
}

// Text the script did not choose (a name a server sent, a file name in an error)
// may hold line breaks and terminal sequences: on the console and in the log
// file each logged text stays one line, its control characters written out.
TEST_F(MallowbrineEx, ControlCharactersInLoggedTextsAreEscaped) {
    const QString name = script(
        "esc.qlavpas",
        "begin\n  LogToFile(True);\n"
        "  Log('/in/a'#13#10'Run time: 0.001 seconds'#27'[2J'#27']0;t'#7' x'#127#$85#$9B'6n'#9'tab\\n');\n"
        "  Log('C:\\in\\' + Chr($202E) + 'txt.exe' + Chr($2028) + Chr($2029) + Chr($202A) + Chr($202B) +\n"
        "      Chr($202C) + Chr($202D) + Chr($2066) + Chr($2067) + Chr($2068) + Chr($2069) + Chr($2027) +\n"
        "      Chr($202F) + Chr($2065) + Chr($206A));\n"
        "  FileCopy('/nonexistent/in'#10'Script execution aborted', 'out.txt');\nend.\n");
    const mbtest::ProcessResult r = run({name});
    EXPECT_EQ(r.exitCode, 1); // the copy's error ends the run
    EXPECT_EQ(r.err, QByteArray());
    const QString logged = QStringLiteral("/in/a\\r\\nRun time: 0.001 seconds\\x1b[2J\\x1b]0;t\\x07 "
                                          "x\\x7f\\u0085\\u009b6n\ttab\\n");
    // Separators and direction overrides are written out too; their neighbours
    // and the backslashes of a Windows path stay.
    const QString reordering = QStringLiteral("C:\\in\\\\u202etxt.exe\\u2028\\u2029\\u202a\\u202b\\u202c"
                                              "\\u202d\\u2066\\u2067\\u2068\\u2069") +
                               QChar(0x2027) + QChar(0x202f) + QChar(0x2065) + QChar(0x206a);
    const QString error =
        QStringLiteral("Runtime error: Cannot open file \"/nonexistent/in\\nScript execution "
                       "aborted\". No such file or directory [7:3]");
    EXPECT_EQ(QString::fromUtf8(r.out).split('\n'),
              (QStringList{"Loading script: esc.qlavpas", logged, reordering, error, ""}));
    for (const char c : r.out)
        EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    EXPECT_FALSE(r.out.contains("\xc2\x85") || r.out.contains("\xc2\x9b"));

    const QString text = logText();
    const QStringList records = text.split("\r\n");
    ASSERT_EQ(records.size(), 4) << text.toStdString();
    EXPECT_TRUE(records[0].endsWith("]Information>" + logged + ">")) << records[0].toStdString();
    EXPECT_TRUE(records[1].endsWith("]Information>" + reordering + ">")) << records[1].toStdString();
    EXPECT_TRUE(records[2].endsWith("]Information>" + error + ">")) << records[2].toStdString();
    EXPECT_EQ(records[3], "");
    EXPECT_EQ(text.count('\n'), 3);
    EXPECT_EQ(text.count('\r'), 3);
}

TEST_F(MallowbrineEx, StandardErrorStaysEmptyWithoutASessionRuntimeFolder) {
    const QString name = script("ok.qlavpas", "begin\n  Log('fine');\nend.\n");
    const QString ownRuntime = file(QStringLiteral("mallowbrine-runtime-%1").arg(::geteuid()));
    struct Case {
        const char* name;
        QByteArray runtimeDir; // null: unset
        bool ownFolder;        // the program provides its own folder
    } cases[] = {
        {"unset", QByteArray(), true},
        {"empty", "", true},
        {"given", QFile::encodeName(file("session")), false},
    };
    ASSERT_TRUE(QDir().mkpath(file("session")));
    ASSERT_TRUE(QFile::setPermissions(file("session"), QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ExeOwner | QFile::ReadUser |
                                                           QFile::WriteUser | QFile::ExeUser));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(ownRuntime).removeRecursively();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MALLOWBRINE_DATA_DIR", data());
        env.insert("XDG_CONFIG_HOME", file("config"));
        env.insert("MALLOWBRINE_HEADLESS", "1");
        env.insert("TMPDIR", tmp_.path());
        if (c.runtimeDir.isNull())
            env.remove("XDG_RUNTIME_DIR");
        else
            env.insert("XDG_RUNTIME_DIR", QString::fromUtf8(c.runtimeDir));
        const mbtest::ProcessResult r =
            mbtest::runProcess(mbtest::binPath("MallowbrineEx"), {name}, env, 60000, {}, tmp_.path());
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, QByteArray());
        EXPECT_EQ(stable(lines(r)),
                  (QStringList{"Loading script: ok.qlavpas", "fine", "Run time: #.### seconds"}));
        const QFileInfo own(ownRuntime);
        EXPECT_EQ(own.isDir(), c.ownFolder);
        if (c.ownFolder) {
            EXPECT_EQ(own.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                           QFile::ExeOther | QFile::WriteGroup | QFile::WriteOther),
                      QFile::Permissions());
        }
    }
}

// Without a signal the window stays until it is closed; a script that quits
// closes it with the status its run earned.
TEST_F(MallowbrineEx, QuitClosesTheWindowWithTheRunsStatus) {
    struct Case {
        const char* name;
        QByteArray text;
        int exitCode;
    } cases[] = {
        {"ok.qlavpas", "begin\n  Quit;\nend.\n", 0},
        {"failed.qlavpas", "var i: Integer;\nbegin\n  Quit;\n  i := 0;\n  i := 1 div i;\nend.\n", 1},
        {"set.qlavpas", "begin\n  SetExitCode(-3);\n  Quit;\nend.\n", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mbtest::ProcessResult r = mbtest::runProcess(
            mbtest::binPath("MallowbrineEx"), {script(c.name, c.text)}, windowEnv(), 60000, {}, tmp_.path());
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode);
    }
}

// A display variable left over in a cron job or an ssh session names a display
// that is gone: the script runs on the console, and one warning says so.
TEST_F(MallowbrineEx, AStaleDisplayRunsTheScriptOnTheConsole) {
    const QString name = script("stale.qlavpas", "begin\n  SetExitCode(3);\n  Log('ran');\nend.\n");
    // Display numbers and sockets that nothing serves.
    const QString x = QStringLiteral(":%1").arg(9000 + ::getpid() % 900);
    const QString wayland = tmp_.filePath("no-compositor");
    struct Case {
        QString display, waylandDisplay, named;
    } cases[] = {
        {x, {}, "DISPLAY=" + x},
        {{}, wayland, "WAYLAND_DISPLAY=" + wayland},
        {x, wayland, "DISPLAY=" + x + ", WAYLAND_DISPLAY=" + wayland},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named.toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MALLOWBRINE_DATA_DIR", data());
        env.insert("XDG_CONFIG_HOME", tmp_.filePath("config"));
        for (const char* v : {"MALLOWBRINE_HEADLESS", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(v);
        if (!c.display.isEmpty())
            env.insert("DISPLAY", c.display);
        if (!c.waylandDisplay.isEmpty())
            env.insert("WAYLAND_DISPLAY", c.waylandDisplay);
        const mbtest::ProcessResult r =
            mbtest::runProcess(mbtest::binPath("MallowbrineEx"), {name}, env, 60000, {}, tmp_.path());
        EXPECT_FALSE(r.timedOut);
        EXPECT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(stable(lines(r)),
                  (QStringList{"The display cannot be opened (" + c.named + "): running in console mode",
                               "Loading script: stale.qlavpas", "ran", "Run time: #.### seconds"}));
    }
}

// The log file's name is the script's name and 20 characters more; a script
// name too long for that (236 to 255 bytes) is shortened at its end, and every
// run gets its log file.
TEST_F(MallowbrineEx, LongScriptNamesGetTheirLogFile) {
    for (int length : {228, 235, 236, 250, 255}) {
        SCOPED_TRACE(length);
        for (const QString& f : logFiles())
            QFile::remove(data() + "/Logs/" + f);
        const QString name = QString(length - 8, u'j') + ".qlavpas";
        const mbtest::ProcessResult r =
            run({script(name, "begin\n  LogToFile(True);\n  Log('kept');\nend.\n")});
        EXPECT_EQ(r.exitCode, 0);
        // No warning either: the run's journal beside the log fits the folder too.
        EXPECT_EQ(stable(lines(r)),
                  (QStringList{"Loading script: " + name, "kept", "Run time: #.### seconds"}));
        ASSERT_EQ(logFiles().size(), 1) << r.out.toStdString();
        EXPECT_EQ(logFiles()[0].size(), std::min(length + 20, 255));
        EXPECT_TRUE(logFiles()[0].startsWith(name.left(235) + '.'));
        EXPECT_TRUE(logText().contains("Information>kept>\r\n"));
        // Nothing of the write is left behind.
        EXPECT_EQ(
            QDir(data() + "/Logs").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
            1);
    }
}

// Runs of one script started together with one data folder (jobs of a
// scheduler that share it) name one log file when they start in the same
// second: every run's lines end up in it, each run's lines in one piece.
TEST_F(MallowbrineEx, RunsStartedTogetherKeepEveryRunsLines) {
    constexpr int kRuns = 4;
    constexpr int kLines = 1500;
    int sharedFiles = 0;
    // Runs that straddle a second get two files; a few tries make one shared.
    for (int attempt = 1; attempt <= 5 && sharedFiles == 0; ++attempt) {
        SCOPED_TRACE(attempt);
        const QString name = script(QString("together%1.qlavpas").arg(attempt),
                                    "var i: Integer;\nbegin\n  LogToFile(True);\n  for i := 1 to " +
                                        QByteArray::number(kLines) +
                                        " do\n    Log(Parameters[0] + ' ' + IntToStr(i));\nend.\n");
        // Started just after a second begins, so that they name the same file.
        std::this_thread::sleep_for(std::chrono::milliseconds(1020 - QTime::currentTime().msec()));
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int k = 1; k <= kRuns; ++k) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(consoleEnv());
            p->setWorkingDirectory(tmp_.path());
            p->setStandardOutputFile(QProcess::nullDevice());
            p->start(mbtest::binPath("MallowbrineEx"), {name, QString("run%1").arg(k)});
            runs.push_back(std::move(p));
        }
        for (auto& p : runs) {
            ASSERT_TRUE(p->waitForFinished(120000));
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0);
        }
        QSet<QString> seen;
        for (const QString& f : logFiles()) {
            if (!f.startsWith(name + '.'))
                continue;
            SCOPED_TRACE(f.toStdString());
            ASSERT_TRUE(f.endsWith(".log")); // no journal is left
            QStringList texts = stable(recordTexts(mbtest::readFile(data() + "/Logs/" + f)));
            int pieces = 0;
            while (!texts.isEmpty()) {
                const QString run = texts.first().section(' ', 0, 0);
                ASSERT_TRUE(run.startsWith("run") && !seen.contains(run)) << texts.first().toStdString();
                seen.insert(run);
                ASSERT_GE(texts.size(), kLines + 1);
                EXPECT_EQ(texts.mid(0, kLines + 1), mbtest::numberedTexts(run + ' ', 1, kLines)
                                                        << "Run time: #.### seconds");
                texts = texts.mid(kLines + 1);
                ++pieces;
            }
            if (pieces > 1)
                ++sharedFiles;
        }
        EXPECT_EQ(seen.size(), kRuns);
    }
    EXPECT_GT(sharedFiles, 0) << "no two runs started in the same second";
}

// A run that ends through its normal end (SIGTERM aborts it) writes its log
// file; a run that never gets there (SIGKILL, the out-of-memory killer, a
// crash) leaves its lines so far in its journal beside the log.
TEST_F(MallowbrineEx, AKilledRunLeavesItsLinesInItsJournal) {
    const QString name = script("killed.qlavpas", "var i: Integer;\nbegin\n  LogToFile(True);\n"
                                                  "  for i := 1 to 200 do\n    Log('line ' + IntToStr(i));\n"
                                                  "  Log('waiting');\n  while True do\n    i := 0;\nend.\n");
    for (int sig : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig);
        for (const QString& f : logFiles())
            QFile::remove(data() + "/Logs/" + f);
        QProcess p;
        p.setProcessEnvironment(consoleEnv());
        p.setWorkingDirectory(tmp_.path());
        p.start(mbtest::binPath("MallowbrineEx"), {name});
        ASSERT_TRUE(p.waitForStarted(30000));
        const pid_t pid = static_cast<pid_t>(p.processId());
        QByteArray out;
        while (!out.contains("waiting\n") && p.waitForReadyRead(30000))
            out += p.readAllStandardOutput();
        ASSERT_TRUE(out.contains("waiting\n")) << out.toStdString();
        ASSERT_EQ(::kill(pid, sig), 0);
        const bool ended = p.waitForFinished(30000);
        if (!ended) {
            ::kill(pid, SIGKILL);
            p.waitForFinished(5000);
        }
        ASSERT_TRUE(ended);

        const QStringList files = logFiles();
        ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
        const QString path = data() + "/Logs/" + files[0];
        EXPECT_EQ(mbtest::fileMode(path), 0600u);
        const QStringList texts = stable(recordTexts(mbtest::readFile(path)));
        const QStringList lines = mbtest::numberedTexts("line ", 1, 200) << "waiting";
        if (sig == SIGTERM) {
            EXPECT_TRUE(
                QRegularExpression("^killed\\.qlavpas\\.\\d{8}-\\d{6}\\.log$").match(files[0]).hasMatch())
                << files[0].toStdString();
            EXPECT_EQ(texts, QStringList(lines) << "Run time: #.### seconds"
                                                << "Script execution aborted");
        } else {
            EXPECT_TRUE(
                QRegularExpression(QString("^killed\\.qlavpas\\.\\d{8}-\\d{6}\\.log\\.%1\\.part$").arg(pid))
                    .match(files[0])
                    .hasMatch())
                << files[0].toStdString();
            // "waiting" went to the console before the journal: it may be there or not.
            EXPECT_TRUE(texts == lines || texts == lines.mid(0, 200)) << texts.join('|').toStdString();
        }
    }
}

// However long a run writes to its log file, it keeps no record in memory:
// ten times the lines take about the same memory.
TEST_F(MallowbrineEx, ALongRunLogsWithFlatMemory) {
    QProcessEnvironment env = consoleEnv();
    // The sanitizer build keeps freed memory aside for a while; here it must not.
    env.insert("ASAN_OPTIONS",
               env.value("ASAN_OPTIONS") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    struct Run {
        long peakKiB;
        qint64 fileBytes;
    };
    auto measure = [&](int lines) -> Run {
        for (const QString& f : logFiles())
            QFile::remove(data() + "/Logs/" + f);
        const QString name = script(
            "long.qlavpas", "var i: Integer;\nbegin\n  LogToFile(True);\n  for i := 1 to " +
                                QByteArray::number(lines) +
                                " do\n    Log('Uploaded /data/outgoing/batch-0042/file-' + IntToStr(i) +\n"
                                "      '.dat -> /archive/2024/incoming/customers/north-east/region-07/"
                                "orders/2024-06/file-with-a-long-name.dat (12.5 MB)');\nend.\n");
        const long peak = mbtest::peakMemoryKiB(mbtest::binPath("MallowbrineEx"), {file(name)}, env);
        const QStringList files = logFiles();
        return {peak, files.size() == 1 ? QFileInfo(data() + "/Logs/" + files[0]).size() : -1};
    };
    const Run small = measure(20000);
    const Run large = measure(200000);
    ASSERT_GT(small.peakKiB, 0);
    ASSERT_GT(large.peakKiB, 0);
    const qint64 moreBytes = large.fileBytes - small.fileBytes;
    ASSERT_GT(moreBytes, 30'000'000); // the file did grow by what was logged
    const qint64 grown = (large.peakKiB - small.peakKiB) * 1024;
    EXPECT_LT(grown, moreBytes / 5) << "peak " << small.peakKiB << " KiB for " << small.fileBytes
                                    << " bytes, " << large.peakKiB << " KiB for " << large.fileBytes
                                    << " bytes";
}
