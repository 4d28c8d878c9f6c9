#pragma once

#include "runner/platform/FileHandle.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace mb {

// One record of the run's log file.
struct LogRecord {
    QString time; // as written: short date, a blank, long time
    QString severity = QStringLiteral("Information");
    QString title; // the log line's text
    QString description;

    bool operator==(const LogRecord&) const = default;
};

// The run's log file. Each record is
//   "[" time "]" severity ">" title ">" description CR LF
// with every ">" of the title doubled; the file is UTF-8.
//
// While the script wants a log file, every record goes at once into a journal
// of the run's own beside the log, in the same format:
//   <log file name>.<process id>.part   (owner-only, like the log)
// so a run keeps no records in memory however long it logs, and a run that
// never reaches its end (killed, out of memory, crashed) leaves its lines
// there. The end of the run adds the journal to the log and removes it, or
// only removes it when the script no longer wants the file. Runs that share
// the log's name (one script name, one start second) each add their records
// in one piece, under a lock, to what the file holds at that moment.
class LogFile {
public:
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Names the log of a run, which starts without records.
    void setFileName(const QString& fileName);
    const QString& fileName() const { return fileName_; }
    // Where the run's records are written as they come; empty until the first.
    const QString& journalName() const { return journalName_; }

    // A record of this run; control characters in text are written escaped.
    // A record that the journal cannot take (a full disk, a missing folder) is
    // kept in memory and written with the next one that it can take.
    void add(const QDateTime& when, const QString& text);
    // The first time in a run that records stay in memory: a warning that says
    // why; empty otherwise.
    QString takeWarning();

    // The records of this run so far, read back from the journal.
    std::vector<LogRecord> records() const;
    qsizetype recordCount() const { return count_; }

    // The end of a run that wants its log file: the run's records are added in
    // one piece to the end of the file (created 0600 when missing) and the
    // journal is removed. False with the reason in `error` when the file
    // cannot be written: the file then stays as it was, and the journal keeps
    // the run's records (the reason says where). Later records are dropped.
    bool save(QString* error);
    // The end of a run that does not want its log file: the journal is
    // removed. Later records are dropped.
    void discard();

    // The time text of a record: the short date and the long time of the
    // process-wide format settings, separated by a blank.
    static QString timeText(const QDateTime& when);
    static QString format(const std::vector<LogRecord>& records);
    // Reads records back; a line that is not a record is skipped.
    static std::vector<LogRecord> parse(const QString& text);

private:
    bool openJournal();
    bool writeToJournal(const QByteArray& bytes);
    // Writes the records held in memory to the journal; true when none is left.
    bool writeUnwritten();
    // The log's name is free: the journal, with every record, takes it. True
    // when it did.
    bool journalBecomesTheLog();
    // Adds the journal and the records held in memory to the end of the log,
    // which holds `size` bytes; the reason when that fails.
    QString appendTo(platform::FileHandle& log, std::int64_t size);

    QString fileName_;
    QString journalName_;
    platform::FileHandle journal_;
    std::int64_t journalBytes_ = 0; // the records written whole
    QByteArray unwritten_;          // records the journal could not take yet
    QString failure_;               // why, not yet told
    bool warned_ = false;
    bool ended_ = false;
    qsizetype count_ = 0;
};

// The log file's name for a run of `scriptName` started at `start`:
// <logsDir>/<script file name>.<yyyymmdd-hhnnss>.log, with the script's name
// shortened at its end where the whole would be longer than a folder can hold.
QString logFileNameFor(const QString& logsDir, const QString& scriptName, const QDateTime& start);

} // namespace mb
