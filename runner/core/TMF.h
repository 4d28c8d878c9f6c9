#pragma once

#include "runner/core/LogFile.h"

#include <QString>
#include <QStringList>

#include <atomic>

namespace mb {

// The icons of the status panel and of the Abort/Close button, by index.
enum StatusIcon {
    siAbort = 0,
    siClose = 1,
    siRunning = 2,
    siAborted = 3,
    siBuilding = 4,
    siBuilt = 5,
    siFinished = 6,
};

// Where the run's log lines, progress and state go: the window or the
// console. The run core itself holds no widget.
class LogSink {
public:
    virtual ~LogSink() = default;
    // A line was accepted (after the SkipComments rule).
    virtual void logLine(int level, const QString& text) = 0;
    // Progress of the current transfer for the newest line (0..100).
    virtual void progress(int percent) = 0;
    // Lets the front process pending events while SyncUI is on (the window
    // repaints and sees the Abort button there).
    virtual void processEvents() {}
    // What is being run or built (the caption beside the toolbar).
    virtual void scriptCaption(const QString&) {}
    // The state panel of the status bar.
    virtual void status(const QString&, StatusIcon) {}
    // The run is over: the Abort button becomes Close.
    virtual void runFinished() {}
    // The script called Quit: the window closes once the run has returned.
    virtual void closeRequested() {}
};

// The run's state that scripts and clients read and write, and the one report
// channel of the execution environment (Log and Prog). One per process: MF().
class TMF {
public:
    QString ScriptName;
    QString CmAppData; // the data folder
    std::atomic<bool> Aborted{false};
    bool CloseAfter = false;
    bool SyncUI = true;
    bool LogToFile = false;
    QString VerNum;
    QStringList ParamsForScript;
    bool SkipComments = false;

    // Log levels, also the icon index of a log row.
    enum Level {
        lvStart = 0,
        lvInfo = 1,
        lvUploaded = 2,
        lvDownloaded = 3,
        lvError = 4,
        lvWarning = 5,
        lvAborted = 6,
        lvSshAuth = 7,
        lvScript = 8,
        lvUnused = 9,
        lvRunTime = 10,
    };

    void Log(int t, const QString& s);
    void Prog(int p);
    // Lets the front handle pending events (a click on Abort) while SyncUI is on.
    void ProcessMessages();

    // Start-up: the version, the data folder and its Logs folder, an empty
    // parameter list. `args` are the program's arguments without its name,
    // copied before Qt saw them.
    void FormCreate(const QStringList& args);
    const QStringList& arguments() const { return args_; }
    // The folder of the run logs.
    QString logsDir() const;

    void setSink(LogSink* sink) { sink_ = sink; }
    LogSink* sink() const { return sink_; }

    // The run's log file, which takes each line while LogToFile is on.
    LogFile& logFile() { return logFile_; }
    const LogFile& logFile() const { return logFile_; }

    // Number of lines accepted so far (Prog writes nothing before the first).
    qsizetype lineCount() const { return lines_; }

private:
    LogSink* sink_ = nullptr;
    LogFile logFile_;
    QStringList args_;
    qsizetype lines_ = 0;
};

// The process-wide run state.
TMF& MF();

} // namespace mb
