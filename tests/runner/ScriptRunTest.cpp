#include "runner/core/ScriptRun.h"

#include "runner/core/TMF.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Everything the run shows on its front, in order.
struct Front : mb::LogSink {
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
    mbtest::TempDir tmp;
    ASSERT_TRUE(mbtest::writeFile(tmp.filePath("job.qlavpasx"), "AAAA\r\n"));
    const QString missing = tmp.filePath("job.qlavpas");
    const QString damaged = tmp.filePath("job.qlavpasx");
    struct Case {
        QStringList args;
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
    const QByteArray oldData = qgetenv("MALLOWBRINE_DATA_DIR");
    qputenv("MALLOWBRINE_DATA_DIR", QFile::encodeName(tmp.filePath("data")));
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
    }
    if (oldData.isNull())
        qunsetenv("MALLOWBRINE_DATA_DIR");
    else
        qputenv("MALLOWBRINE_DATA_DIR", oldData);
}
