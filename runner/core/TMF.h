#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace mb {

// Where the run's log lines and progress go: the window's log view or the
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
};

// One record of the run's log file.
struct LogRecord {
    QDateTime time;
    QString text;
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
    bool SkipComments = false;
    QString VerNum;
    QStringList ParamsForScript;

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

    void setSink(LogSink* sink) { sink_ = sink; }
    LogSink* sink() const { return sink_; }

    // Records collected for the log file while LogToFile was on (in order).
    const std::vector<LogRecord>& records() const { return records_; }
    std::vector<LogRecord>& records() { return records_; }

    // Number of lines accepted so far (Prog writes nothing before the first).
    qsizetype lineCount() const { return lines_; }

private:
    LogSink* sink_ = nullptr;
    std::vector<LogRecord> records_;
    qsizetype lines_ = 0;
};

// The process-wide run state.
TMF& MF();

} // namespace mb
