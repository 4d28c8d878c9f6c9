#pragma once

#include <QDateTime>
#include <QString>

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

// The run's log file: records collected in memory while the script wants a
// log file, written once at the end of the run. Each record is
//   "[" time "]" severity ">" title ">" description CR LF
// with every ">" of the title doubled; the file is UTF-8. The records are kept
// as the file's bytes (in blocks of about a megabyte), so a long run needs
// little more memory than the file will take on disk.
class LogFile {
public:
    // Names the file; when a file of that name exists, its records are read in
    // first so that the save writes them again ahead of this run's lines.
    void setFileName(const QString& fileName);
    const QString& fileName() const { return fileName_; }

    // A record of this run; control characters in text are written escaped.
    void add(const QDateTime& when, const QString& text);
    // The records collected so far, read back from their bytes.
    std::vector<LogRecord> records() const;
    qsizetype recordCount() const { return count_; }
    void clear();

    // Creates (or empties) the file and writes every record. False with the
    // system's reason in `error` when the file cannot be written.
    bool save(QString* error) const;

    // The time text of a record: the short date and the long time of the
    // process-wide format settings, separated by a blank.
    static QString timeText(const QDateTime& when);
    static QString format(const std::vector<LogRecord>& records);
    // Reads records back; a line that is not a record is skipped.
    static std::vector<LogRecord> parse(const QString& text);

private:
    // The block that the next record of `bytes` bytes goes into.
    QByteArray& blockFor(qsizetype bytes);

    QString fileName_;
    std::vector<QByteArray> blocks_;
    qsizetype count_ = 0;
};

// The log file's name for a run of `scriptName` started at `start`:
// <logsDir>/<script file name>.<yyyymmdd-hhnnss>.log
QString logFileNameFor(const QString& logsDir, const QString& scriptName, const QDateTime& start);

} // namespace mb
