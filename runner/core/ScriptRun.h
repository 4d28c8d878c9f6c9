#pragma once

#include "runner/core/ExitStatus.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

namespace mb {

class TMF;
class TStringList;
class TfsScript;

// The single run of MallowbrineEx, without any widget: reads the command
// line, names the log file, loads the script (deciphering a built one),
// registers the script API, compiles, then executes or builds, and reports
// every step through TMF.Log and the front's status. One per process.
class ScriptRun {
public:
    explicit ScriptRun(TMF& mf);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // The whole run; it catches every failure of the script and reports it.
    void StartupTimerTimer();

    // The Abort button: while the script executes, sets Aborted, asks the
    // interpreter to stop before its next statement and returns true; at any
    // other time returns false (the front then closes).
    bool btnAbortClick();

    // The run's log file could not be written: the window stays open, even
    // after Quit, so the error is seen.
    bool logFileFailed() const { return logFileFailed_; }

    // How the run ended; NotRun until StartupTimerTimer has run.
    RunOutcome outcome() const { return outcome_; }

    // The program must end at once, wherever the run stands: its display is
    // gone, and with it every window (platform/ToolkitExit.h). A run under way
    // ends as aborted, with `why` and the lines of an aborted run, and writes
    // its log file when the script asked for one; a run that is over stays
    // what it was. Nothing of the front is touched again.
    void endAtOnce(const QString& why);

    TfsScript& script() { return *fsScript_; }

private:
    void run();
    void execute();
    // The build's own steps once the script compiled: the built file, unless
    // the run is aborted first.
    void build(const QString& builtName);
    // The lines that end a run whose script executed, or was to execute or be
    // built when an abort stopped it: the time taken (0 when nothing had
    // started), then "Script execution aborted" when it was aborted.
    void reportEnd(bool aborted);
    void statusAborted();
    void finish();
    void saveLogFile();

    TMF& mf_;
    // The script's "Parameters"; it outlives the script that refers to it.
    std::unique_ptr<TStringList> parameters_;
    std::unique_ptr<TfsScript> fsScript_;
    bool logFileFailed_ = false;
    bool build_ = false;
    QElapsedTimer timer_; // from the start of the execution or the build
    // Where the run stands, for endAtOnce: before, under way, logging how it
    // ended (the outcome is decided), or over.
    enum class Stage { Before, Running, Reporting, Over };
    Stage stage_ = Stage::Before;
    RunOutcome outcome_ = RunOutcome::NotRun;
    QString failedAt_; // where the statement that raised stands ("line:col", after its unit's name)
};

} // namespace mb
