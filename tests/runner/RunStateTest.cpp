/*
 * Checks the run state TMF from its caller's side. Log hands each line to the attached LogSink
 * and, while LogToFile is on, to the log file's records; SkipComments drops level-one lines from
 * both. Prog shows progress only once a line exists, and SyncUI makes these calls pump events.
 * FormCreate resets and prepares state. Each test builds a fresh TMF with a Recorder as its sink
 * and, where it writes, points the log file into a temporary folder.
 */
#include "runner/core/TMF.h"

#include "shared/version/VersionInfo.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using mb::TMF;

namespace {

// Records what the run state hands to its front.
struct Recorder : mb::LogSink {
    // Every (level, text) pair, in the order Log delivered it; progress_ and events record the
    // other two callbacks the same way.
    std::vector<std::pair<int, QString>> lines;
    std::vector<int> progress_;
    int events = 0;
    void logLine(int level, const QString& text) override { lines.emplace_back(level, text); }
    void progress(int p) override { progress_.push_back(p); }
    void processEvents() override { ++events; }
};

} // namespace

TEST(RunState, SkipCommentsDropsOnlyLevelOne) {
    for (bool skip : {false, true}) {
        mbtest::TempDir tmp;
        TMF mf;
        Recorder r;
        mf.setSink(&r);
        mf.logFile().setFileName(tmp.filePath("run.log"));
        mf.LogToFile = true;
        mf.SkipComments = skip;
        for (int level = 0; level <= 10; ++level)
            mf.Log(level, QString::number(level));
        // Levels 0 to 10 give eleven lines; with skip on only level 1 (the level the check below
        // names TMF::lvInfo) is dropped, leaving ten.
        const size_t expected = skip ? 10u : 11u;
        ASSERT_EQ(r.lines.size(), expected);
        ASSERT_EQ(mf.logFile().records().size(), expected);
        for (const auto& [level, text] : r.lines)
            EXPECT_TRUE(!skip || level != TMF::lvInfo) << text.toStdString();
        for (const auto& rec : mf.logFile().records())
            EXPECT_TRUE(!skip || rec.title != "1");
        // lineCount counts the same kept lines as the sink and the file.
        EXPECT_EQ(mf.lineCount(), static_cast<qsizetype>(expected));
    }
}

TEST(RunState, LogToFileCollectsOnlyWhileOn) {
    mbtest::TempDir tmp;
    TMF mf;
    Recorder r;
    mf.setSink(&r);
    mf.logFile().setFileName(tmp.filePath("run.log"));
    mf.Log(0, "before");
    mf.LogToFile = true;
    mf.Log(4, "during a>b");
    mf.Log(8, "during 2");
    mf.LogToFile = false;
    mf.Log(1, "after");
    // The sink sees all four lines whatever LogToFile says; only the two logged while it was on
    // become records.
    EXPECT_EQ(r.lines.size(), 4u);
    ASSERT_EQ(mf.logFile().records().size(), 2u);
    EXPECT_EQ(mf.logFile().records()[0].title, "during a>b");
    // A level-4 line is stored with severity "Information".
    EXPECT_EQ(mf.logFile().records()[0].severity, "Information");
    EXPECT_EQ(mf.logFile().records()[1].title, "during 2");
}

TEST(RunState, ProgressNeedsALineAndSyncUIProcessesEvents) {
    TMF mf;
    Recorder r;
    mf.setSink(&r);
    mf.SyncUI = true;
    mf.Prog(40); // no line yet: nothing to show it on
    EXPECT_TRUE(r.progress_.empty());
    // SyncUI processes events even when Prog has no line to show progress on.
    EXPECT_EQ(r.events, 1);
    mf.Log(2, "a -> b");
    mf.Prog(60);
    EXPECT_EQ(r.progress_, std::vector<int>{60});
    // From 1 to 3: one for the Log call and one for Prog(60).
    EXPECT_EQ(r.events, 3);

    mf.SyncUI = false;
    mf.Log(2, "c -> d");
    mf.Prog(100);
    EXPECT_EQ(r.progress_, (std::vector<int>{60, 100}));
    // With SyncUI off, neither Log nor Prog pumps events, so the count stays at 3.
    EXPECT_EQ(r.events, 3);
}

// Lines that cannot reach the disk stay in memory; the front is told once.
TEST(RunState, LinesTheJournalCannotTakeAreReportedOnce) {
    mbtest::TempDir tmp;
    TMF mf;
    Recorder r;
    mf.setSink(&r);
    // The folder "missing" is never made, so every write to this file fails.
    mf.logFile().setFileName(tmp.filePath("missing/run.log"));
    mf.LogToFile = true;
    mf.Log(8, "one");
    mf.Log(8, "two");
    // Only three lines: "two" fails too, yet no second warning follows it.
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0], (std::pair<int, QString>{8, "one"}));
    EXPECT_EQ(r.lines[1].first, TMF::lvWarning);
    EXPECT_TRUE(r.lines[1].second.startsWith("Could not write " + tmp.filePath("missing/run.log.")))
        << r.lines[1].second.toStdString();
    EXPECT_EQ(r.lines[2], (std::pair<int, QString>{8, "two"}));
    // The warning is a line of the log like any other.
    ASSERT_EQ(mf.logFile().records().size(), 3u);
    EXPECT_EQ(mf.logFile().records()[1].title, r.lines[1].second);
}

// With no sink set, Log and Prog must still work, and the file still gets its record.
TEST(RunState, WithoutFrontNothingBreaks) {
    mbtest::TempDir tmp;
    TMF mf;
    mf.logFile().setFileName(tmp.filePath("run.log"));
    mf.LogToFile = true;
    mf.Log(0, "x");
    mf.Prog(50);
    EXPECT_EQ(mf.logFile().records().size(), 1u);
}

TEST(RunState, FormCreatePreparesDataFolderAndVersion) {
    mbtest::TempDir tmp;
    TMF mf;
    {
        mbtest::EnvGuard data("MALLOWBRINE_DATA_DIR", QFile::encodeName(tmp.filePath("data")));
        mf.SkipComments = true;
        mf.ParamsForScript = QStringList{"stale"};
        mf.FormCreate({"a", "-style"});
    }

    // FormCreate resets SkipComments and ParamsForScript, keeps the arguments as given and creates
    // the Logs folder under the data folder.
    EXPECT_FALSE(mf.SkipComments);
    EXPECT_TRUE(mf.ParamsForScript.isEmpty());
    EXPECT_EQ(mf.arguments(), (QStringList{"a", "-style"}));
    EXPECT_EQ(mf.CmAppData, tmp.filePath("data"));
    EXPECT_TRUE(QFileInfo(tmp.filePath("data/Logs")).isDir());
    EXPECT_EQ(mf.logsDir(), tmp.filePath("data/Logs"));
    // VerNum is four dot-separated numbers, each equal to the matching entry of kVersionParts.
    const QStringList parts = mf.VerNum.split('.');
    ASSERT_EQ(parts.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(parts[i].toInt(), mb::kVersionParts[i]);
}
