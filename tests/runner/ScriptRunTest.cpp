/*
 * Drives ScriptRun through StartupTimerTimer and checks what it shows. The TMF's sink is a Front
 * that turns each callback into one text line; those lines, run.outcome() and logFileFailed() are
 * compared with what each case expects. The first test uses a fresh TMF for runs that fail before
 * any script code runs. Later tests use the process-wide MF(), which script functions reach, and
 * must restore its sink and flags afterwards. Interrupt tests call requestScriptInterrupt before
 * the run and clearScriptInterrupt after it, so the flag does not leak into later tests.
 */
#include "runner/core/ScriptRun.h"

#include "engine/runtime/Interrupt.h"

#include "runner/core/TMF.h"
#include "shared/crypto/BuiltScript.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The data folder of a test, with the variable that points there.
class DataFolder {
public:
    QString path(const QString& name) const { return tmp_.filePath(name); }

private:
    // tmp_ must be declared before env_: members are built in declaration order, so env_'s
    // initializer can use tmp_'s path. They are destroyed in reverse, so the variable is restored
    // before the folder goes.
    mbtest::TempDir tmp_;
    mbtest::EnvGuard env_{"MALLOWBRINE_DATA_DIR", QFile::encodeName(tmp_.filePath("data"))};
};

// Everything the run shows on its front, in order.
struct Front : mb::LogSink {
    // Each event has the form "log <level> <text>"; status lines carry the icon as an int, e.g. 2
    // with Running, 4 with Building, 3 with Aborted, 6 with Finished running.
    QStringList events;
    void logLine(int level, const QString& text) override {
        events << QString("log %1 %2").arg(level).arg(text);
    }
    void progress(int p) override { events << QString("progress %1").arg(p); }
    void scriptCaption(const QString& text) override { events << "caption " + text; }
    void status(const QString& text, mb::StatusIcon icon) override {
        events << QString("status %1 %2").arg(int(icon)).arg(text);
    }
    void runFinished() override { events << "finished"; }
    void closeRequested() override { events << "close"; }
};

} // namespace

TEST(ScriptRun, StepsBeforeTheScriptRuns) {
    DataFolder tmp;
    // Four Base64 characters are no valid built script, so loading this file fails with "Invalid
    // data".
    ASSERT_TRUE(mbtest::writeFile(tmp.path("job.qlavpasx"), "AAAA\r\n"));
    const QString missing = tmp.path("job.qlavpas");
    const QString damaged = tmp.path("job.qlavpasx");
    struct Case {
        QStringList args;
        // With "-c" the run builds: the caption names the input plus "x" (job.qlavpasxx), and
        // loading the damaged built file fails before building.
        QStringList events;
    } cases[] = {
        // Without arguments the button keeps "Abort".
        {{}, {"log 4 No script to run"}},
        {{missing, "x"},
         {"caption Running: job.qlavpas", "status 2 Running: " + missing, "log 1 Loading script: " + missing,
          "log 4 Script file [" + missing + "] not found", "finished"}},
        {{"-c", damaged},
         {"caption Building: job.qlavpasxx", "status 4 Building: " + damaged + "x",
          "log 1 Loading script: " + damaged, "log 4 Runtime error: Invalid data",
          "status 3 Aborted: " + damaged, "finished"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        mb::TMF mf;
        Front front;
        mf.setSink(&front);
        mf.SyncUI = false;
        mf.FormCreate(c.args);
        mb::ScriptRun run(mf);
        run.StartupTimerTimer();
        EXPECT_EQ(front.events, c.events);
        EXPECT_FALSE(run.btnAbortClick()); // nothing runs: the button closes
        EXPECT_FALSE(mf.Aborted);
        EXPECT_FALSE(run.logFileFailed());
        // None of these runs set Aborted, so each counts as Failed, not Aborted.
        EXPECT_EQ(run.outcome(), mb::RunOutcome::Failed);
    }
}

namespace {

// Runs a script through a fresh run state and returns what the front saw.
struct Outcome {
    QStringList events;
    bool logFileFailed;
    mb::RunOutcome outcome;
};

// Writes the script, runs FormCreate with its path as the only argument, and runs it on MF(). With
// breakLogsFolder, the Logs folder FormCreate made is replaced by a file of the same name, so the
// log file cannot be written.
Outcome runScript(const DataFolder& data, const QString& name, const QByteArray& text,
                  bool breakLogsFolder = false) {
    const QString script = data.path(name);
    mbtest::writeFile(script, text);
    // The script's functions reach the process-wide run state, so the run uses it too.
    mb::TMF& mf = mb::MF();
    Front front;
    // Kept so that the sink in place before this call is back once it returns.
    mb::LogSink* previous = mf.sink();
    mf.setSink(&front);
    mf.FormCreate({script});
    if (breakLogsFolder) {
        QDir(mf.logsDir()).removeRecursively();
        mbtest::writeFile(mf.logsDir(), "a file where the folder should be");
    }
    mb::ScriptRun run(mf);
    run.StartupTimerTimer();
    // The local Front dies on return, so the sink is restored first. The flags are then reset to
    // the state the next run expects: CloseAfter, LogToFile and SkipComments false, SyncUI true.
    mf.setSink(previous);
    mf.CloseAfter = false;
    mf.LogToFile = false;
    mf.SkipComments = false;
    mf.SyncUI = true;
    return {front.events, run.logFileFailed(), run.outcome()};
}

} // namespace

TEST(ScriptRun, QuitClosesUnlessTheLogFileCannotBeWritten) {
    DataFolder data;
    const QByteArray quitThenFail =
        "var i: Integer;\nbegin\n  LogToFile(True);\n  Quit;\n  i := 0;\n  i := 1 div i;\nend.\n";

    Outcome ok = runScript(data, "quit.qlavpas", quitThenFail);
    EXPECT_FALSE(ok.logFileFailed);
    EXPECT_EQ(ok.outcome, mb::RunOutcome::Failed);
    ASSERT_GE(ok.events.size(), 3);
    EXPECT_EQ(ok.events.mid(ok.events.size() - 3),
              (QStringList{"status 3 Aborted: " + data.path("quit.qlavpas"), "finished", "close"}));
    EXPECT_TRUE(ok.events.contains("log 4 Runtime error: Division by zero [6:3]"));
    // Exactly one log file, named after the script and then a dot.
    const QStringList logs = QDir(data.path("data/Logs")).entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].startsWith("quit.qlavpas."));

    // The same script with Logs made a file: no "close" is sent, and the last event is a level-4
    // warning naming the log path.
    Outcome broken = runScript(data, "quit2.qlavpas", quitThenFail, true);
    EXPECT_TRUE(broken.logFileFailed);
    EXPECT_EQ(broken.outcome, mb::RunOutcome::Failed);
    // A run that went well fails when its log file cannot be written.
    Outcome unlogged = runScript(data, "unlogged.qlavpas", "begin\n  LogToFile(True);\nend.\n", true);
    EXPECT_TRUE(unlogged.logFileFailed);
    EXPECT_EQ(unlogged.outcome, mb::RunOutcome::Failed);
    EXPECT_FALSE(broken.events.contains("close"));
    ASSERT_FALSE(broken.events.isEmpty());
    EXPECT_TRUE(broken.events.last().startsWith("log 4 Could not write log file " +
                                                data.path("data/Logs/quit2.qlavpas.")))
        << broken.events.last().toStdString();
}

TEST(ScriptRun, OutcomesOfACompiledScript) {
    DataFolder data;
    mbtest::writeFile(
        data.path("unit.qlavpas"),
        "procedure Boom;\nvar i: Integer;\nbegin\n  i := 0;\n  i := 1 div i;\nend;\nbegin\nend.\n");
    mbtest::writeFile(data.path("broken.qlavpas"),
                      "procedure Half;\nbegin\n  Log(1 +);\nend;\nbegin\nend.\n");
    mbtest::writeFile(data.path("unknown.qlavpas"), "procedure Odd;\nbegin\n  NoSuch;\nend;\nbegin\nend.\n");
    struct Case {
        const char* name;
        QByteArray text;
        QStringList tail; // the last events, with the run time's digits replaced by #
        mb::RunOutcome outcome;
    } cases[] = {
        {"ok.qlavpas",
         "begin\n  Log('hi');\nend.\n",
         {"log 8 hi", "log 10 Run time: #.### seconds", "status 6 Finished running: %1", "finished"},
         mb::RunOutcome::Succeeded},
        {"bad.qlavpas",
         "begin\n  Log(1 +);\nend.\n",
         {"log 4 Runtime error: ')' expected [2:9]", "status 3 Aborted: %1", "finished"},
         mb::RunOutcome::Failed},
        {"raise.qlavpas",
         "var x: Integer;\nbegin\n  Log('before');\n  x := StrToInt('one');\nend.\n",
         {"log 8 before", "log 4 Runtime error: 'one' is not a valid integer value [4:3]",
          "status 3 Aborted: %1", "finished"},
         mb::RunOutcome::Failed},
        // An error in a used unit names the unit's file before the place in it.
        {"calls.qlavpas",
         "uses 'unit.qlavpas';\nbegin\n  Log('calling');\n  Boom;\nend.\n",
         {"log 8 calling", "log 4 Runtime error: Division by zero [unit.qlavpas:5:3]", "status 3 Aborted: %1",
          "finished"},
         mb::RunOutcome::Failed},
        {"syntax.qlavpas",
         "uses 'broken.qlavpas';\nbegin\nend.\n",
         {"log 4 Runtime error: ')' expected [broken.qlavpas:3:9]", "status 3 Aborted: %1", "finished"},
         mb::RunOutcome::Failed},
        {"names.qlavpas",
         "uses 'unknown.qlavpas';\nbegin\nend.\n",
         {"log 4 Runtime error: Undeclared identifier: 'NoSuch' [unknown.qlavpas:3:9]",
          "status 3 Aborted: %1", "finished"},
         mb::RunOutcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = runScript(data, c.name, c.text);
        // Only the last events are compared, as many as the case lists.
        QStringList tail = o.events.mid(o.events.size() - c.tail.size());
        for (QString& e : tail)
            e.replace(QRegularExpression("Run time: \\d+\\.\\d\\d\\d "), "Run time: #.### ");
        QStringList expected;
        for (const QString& e : c.tail)
            expected << QString(e).replace("%1", data.path(c.name));
        EXPECT_EQ(tail, expected);
        // The caption shows the file name alone, while status lines carry the full path.
        EXPECT_EQ(o.events.first(), "caption Running: " + QString(c.name));
        EXPECT_EQ(o.outcome, c.outcome);
    }
}

// A signal that comes before the run begins (the window is still starting)
// aborts the run all the same: the script stops before its first statement.
TEST(ScriptRun, AStopAskedBeforeTheRunBeganAbortsIt) {
    DataFolder data;
    // The interrupt is asked for before FormCreate and the run, so the script never reaches
    // Log('never').
    mb::requestScriptInterrupt();
    Outcome o = runScript(data, "early.qlavpas", "begin\n  Log('never');\nend.\n");
    mb::clearScriptInterrupt();
    EXPECT_FALSE(o.events.contains("log 8 never"));
    ASSERT_GE(o.events.size(), 3);
    EXPECT_EQ(o.events.mid(o.events.size() - 3),
              (QStringList{"log 6 Script execution aborted",
                           "status 3 Aborted: " + data.path("early.qlavpas"), "finished"}));
    EXPECT_EQ(o.outcome, mb::RunOutcome::Aborted);
    // MF() is shared by all tests, so its Aborted flag is cleared here.
    mb::MF().Aborted = false;
}

namespace {

// A front on which the run is aborted (the Abort button, a signal) once a line
// with this text has shown.
struct AbortingFront : Front {
    QString at;
    void logLine(int level, const QString& text) override {
        // The line is recorded before Aborted is set, so the triggering line still appears among
        // the events.
        Front::logLine(level, text);
        if (text == at)
            mb::MF().Aborted = true;
    }
};

QStringList withoutDigits(QStringList events) {
    for (QString& e : events)
        e.replace(QRegularExpression("(Run|Build) time: \\d+\\.\\d\\d\\d "), "\\1 time: #.### ");
    return events;
}

} // namespace

// An error that the abort caused (a copy it cut short) is logged, and the run
// then ends as every aborted run does: the time, "Script execution aborted",
// the aborted state. The file that was there stays as it was.
TEST(ScriptRun, AnErrorTheAbortCausedEndsAsAnAbort) {
    DataFolder data;
    mbtest::writeFile(data.path("src.bin"), QByteArray(64 * 1024, 's'));
    mbtest::writeFile(data.path("dst.bin"), "the copy that was there");
    const QString script = data.path("copy.qlavpas");
    mbtest::writeFile(script, QStringLiteral("begin\n  Log('copying');\n  FileCopy('%1', '%2');\nend.\n")
                                  .arg(data.path("src.bin"), data.path("dst.bin"))
                                  .toUtf8());
    mb::TMF& mf = mb::MF();
    AbortingFront front;
    front.at = "copying";
    mf.setSink(&front);
    mf.FormCreate({script});
    mb::ScriptRun run(mf);
    run.StartupTimerTimer();
    // Detach the local front and clear Aborted on the shared MF() before checking, so a failed
    // assertion leaves nothing behind.
    mf.setSink(nullptr);
    mf.Aborted = false;
    ASSERT_GE(front.events.size(), 5);
    EXPECT_EQ(
        withoutDigits(front.events.mid(front.events.size() - 5)),
        (QStringList{QStringLiteral("log 4 Runtime error: Cannot copy file \"%1\" to \"%2\". The run was "
                                    "aborted [3:3]")
                         .arg(data.path("src.bin"), data.path("dst.bin")),
                     "log 10 Run time: #.### seconds", "log 6 Script execution aborted",
                     "status 3 Aborted: " + script, "finished"}));
    EXPECT_EQ(run.outcome(), mb::RunOutcome::Aborted);
    EXPECT_EQ(mbtest::readFile(data.path("dst.bin")), "the copy that was there");
}

// An abort asked for before the script began (a signal while the program
// started, or while a large script loads or compiles) stops loading,
// compiling and building: nothing is compiled, so nothing reports a compile
// error, and no built file is written.
TEST(ScriptRun, AnAbortStopsLoadingCompilingAndBuilding) {
    DataFolder data;
    mbtest::writeFile(data.path("broken.qlavpas"), "begin\n  Log(1 +);\nend.\n");
    mbtest::writeFile(data.path("job.qlavpas"), "begin\n  Log('never');\nend.\n");
    // A valid built script, so only the abort can stop this case.
    mb::saveBuiltScript(data.path("built.qlavpasx"), "begin\r\n  Log('never');\r\nend.\r\n");
    struct Case {
        QStringList args;
        QStringList tail;
        QString notWritten;
    } cases[] = {
        {{data.path("broken.qlavpas")},
         {"log 1 Loading script: " + data.path("broken.qlavpas"), "log 10 Run time: 0.000 seconds",
          "log 6 Script execution aborted"},
         {}},
        {{data.path("built.qlavpasx")},
         {"log 1 Loading script: " + data.path("built.qlavpasx"), "log 10 Run time: 0.000 seconds",
          "log 6 Script execution aborted"},
         {}},
        {{"-c", data.path("job.qlavpas")},
         {"log 1 Loading script: " + data.path("job.qlavpas"), "log 1 Build time: 0.000 seconds",
          "log 6 Script execution aborted"},
         data.path("job.qlavpasx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        mb::requestScriptInterrupt();
        mb::TMF& mf = mb::MF();
        Front front;
        mf.setSink(&front);
        mf.FormCreate(c.args);
        mb::ScriptRun run(mf);
        run.StartupTimerTimer();
        mf.setSink(nullptr);
        mf.Aborted = false;
        mb::clearScriptInterrupt();
        ASSERT_GE(front.events.size(), 5);
        // The three events before the last two. Nothing ran, so the time is 0.000; the "-c" case
        // reports a level-1 "Build time" instead of the run time.
        EXPECT_EQ(front.events.mid(front.events.size() - 5, 3), c.tail);
        EXPECT_TRUE(front.events.last().startsWith("finished"));
        EXPECT_EQ(run.outcome(), mb::RunOutcome::Aborted);
        if (!c.notWritten.isEmpty()) {
            // The "-c" case must leave no built file beside its source.
            EXPECT_FALSE(QFileInfo::exists(c.notWritten));
        }
    }
}
