#include "runner/core/LogFile.h"

#include "runner/common/ControlEscapes.h"
#include "runner/core/CommandLine.h"
#include "runner/platform/FileSystem.h"
#include "runner/platform/ProcessId.h"
#include "shared/locale/DateTimeText.h"
#include "shared/platform/NativeFile.h"
#include "shared/text/LosslessUtf8.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

namespace mb {

using platform::FileHandle;

namespace {

double toDateValue(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    const double day = encodeDate(d.year(), d.month(), d.day()).value_or(0.0);
    return day + encodeTime(t.hour(), t.minute(), t.second(), t.msec()).value_or(0.0);
}

// Reads up to `stop` (not included) and moves past it; false at the end of
// the text without finding it.
bool readUntil(const QString& text, qsizetype& pos, QChar stop, QString& out) {
    const qsizetype end = text.indexOf(stop, pos);
    if (end < 0)
        return false;
    out = text.mid(pos, end - pos);
    pos = end + 1;
    return true;
}

void skipLine(const QString& text, qsizetype& pos) {
    const qsizetype nl = text.indexOf(QLatin1Char('\n'), pos);
    pos = nl < 0 ? text.size() : nl + 1;
}

void appendRecord(QByteArray& out, const QString& time, const QString& severity, const QString& title,
                  const QString& description) {
    QString doubled = title;
    doubled.replace(QLatin1Char('>'), QStringLiteral(">>"));
    out += '[';
    out += time.toUtf8();
    out += ']';
    out += severity.toUtf8();
    out += '>';
    out += doubled.toUtf8();
    out += '>';
    out += description.toUtf8();
    out += "\r\n";
}

// The longest name a folder holds, in bytes.
constexpr qsizetype kNameMax = 255;
// What a log file's name ends with: "." yyyymmdd-hhnnss ".log".
constexpr qsizetype kStartTimeTail = 20;
// Journals of earlier runs that had the same process id (another machine or
// container sharing the data folder) are left alone: the next name is tried.
constexpr int kJournalNameTries = 100;

// A name of the script's name and what follows it (the start time, ".log",
// a journal's process id) that a folder can hold: a script name too long for
// it is shortened at its end, never inside a character; what follows stays.
QString fittedName(QString scriptPart, const QString& rest) {
    const qsizetype room = kNameMax - encodeUtf8(rest).size();
    while (!scriptPart.isEmpty() && encodeUtf8(scriptPart).size() > room) {
        const qsizetype last = scriptPart.size() - 1;
        const bool pair =
            last > 0 && scriptPart[last].isLowSurrogate() && scriptPart[last - 1].isHighSurrogate();
        scriptPart.chop(pair ? 2 : 1);
    }
    return scriptPart + rest;
}

// The journal of a run: the log's name, the process id (with a count after a
// clash) and ".part".
QString journalNameFor(const QString& logName, long pid, int clash) {
    const qsizetype slash = logName.lastIndexOf(QLatin1Char('/'));
    const QString base = logName.mid(slash + 1);
    const QString suffix =
        clash == 0 ? QStringLiteral(".%1.part").arg(pid) : QStringLiteral(".%1-%2.part").arg(pid).arg(clash);
    const qsizetype scriptPart = std::max<qsizetype>(base.size() - kStartTimeTail, 0);
    return logName.left(slash + 1) + fittedName(base.left(scriptPart), base.mid(scriptPart) + suffix);
}

} // namespace

QString logFileNameFor(const QString& logsDir, const QString& scriptName, const QDateTime& start) {
    return logsDir + QLatin1Char('/') +
           fittedName(fileNamePart(scriptName), QLatin1Char('.') +
                                                    start.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                                                    QStringLiteral(".log"));
}

QString LogFile::timeText(const QDateTime& when) {
    const FormatSettings& fs = formatSettings();
    const double value = toDateValue(when);
    return formatDateTime(fs.ShortDateFormat, value, fs) + QLatin1Char(' ') +
           formatDateTime(fs.LongTimeFormat, value, fs);
}

void LogFile::setFileName(const QString& fileName) {
    // A journal of an earlier run in this process stays where it is.
    journal_ = FileHandle();
    fileName_ = fileName;
    journalName_.clear();
    journalBytes_ = 0;
    unwritten_.clear();
    failure_.clear();
    warned_ = false;
    ended_ = false;
    count_ = 0;
}

bool LogFile::openJournal() {
    if (journal_.isOpen())
        return true;
    const long pid = platform::processId();
    QString name;
    for (int clash = 0; clash < kJournalNameTries; ++clash) {
        name = journalNameFor(fileName_, pid, clash);
        if (journal_.open(name, FileHandle::Access::CreateNewReadWrite, 0600)) {
            journalName_ = name;
            journalBytes_ = 0;
            return true;
        }
        if (journal_.error() != EEXIST)
            break;
    }
    failure_ = QStringLiteral("%1: %2").arg(name, journal_.errorText());
    return false;
}

bool LogFile::writeToJournal(const QByteArray& bytes) {
    if (journal_.writeAll(bytes)) {
        journalBytes_ += bytes.size();
        return true;
    }
    failure_ = QStringLiteral("%1: %2").arg(journalName_, journal_.errorText());
    // A record written in part would run into the next one.
    journal_.truncate(journalBytes_);
    journal_.seek(journalBytes_);
    return false;
}

bool LogFile::writeUnwritten() {
    if (unwritten_.isEmpty())
        return true;
    if (!openJournal() || !writeToJournal(unwritten_))
        return false;
    unwritten_ = QByteArray();
    return true;
}

void LogFile::add(const QDateTime& when, const QString& text) {
    if (ended_)
        return;
    static const QString severity = QStringLiteral("Information");
    // The file is read line by line (and shown on terminals): a line break or
    // an escape sequence in a text must not make a record of its own.
    appendRecord(unwritten_, timeText(when), severity, escapeControls(text), QString());
    ++count_;
    writeUnwritten();
}

QString LogFile::takeWarning() {
    if (warned_ || unwritten_.isEmpty())
        return {};
    warned_ = true;
    return QStringLiteral("Could not write %1; the log lines are kept in memory until the end of the run")
        .arg(failure_);
}

std::vector<LogRecord> LogFile::records() const {
    QByteArray all;
    if (!journalName_.isEmpty()) {
        QFile f;
        if (openNativeFile(f, journalName_, QIODevice::ReadOnly) == 0)
            all = f.read(journalBytes_);
    }
    all += unwritten_;
    return parse(QString::fromUtf8(all));
}

QString LogFile::format(const std::vector<LogRecord>& records) {
    QByteArray out;
    for (const LogRecord& r : records)
        appendRecord(out, r.time, r.severity, r.title, r.description);
    return QString::fromUtf8(out);
}

std::vector<LogRecord> LogFile::parse(const QString& text) {
    std::vector<LogRecord> records;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        const qsizetype start = pos;
        LogRecord r;
        bool ok = text[pos] == QLatin1Char('[');
        if (ok) {
            ++pos;
            ok = readUntil(text, pos, QLatin1Char(']'), r.time) &&
                 readUntil(text, pos, QLatin1Char('>'), r.severity);
        }
        if (ok) {
            // The title ends at the first ">" that is not doubled; it may span lines.
            ok = false;
            while (pos < n) {
                const QChar c = text[pos];
                if (c == QLatin1Char('>')) {
                    if (pos + 1 < n && text[pos + 1] == QLatin1Char('>')) {
                        r.title += c;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    ok = true;
                    break;
                }
                r.title += c;
                ++pos;
            }
        }
        if (!ok) {
            pos = start;
            skipLine(text, pos);
            continue;
        }
        qsizetype eol = text.indexOf(QLatin1Char('\n'), pos);
        if (eol < 0)
            eol = n;
        r.description = text.mid(pos, eol - pos);
        if (r.description.endsWith(QLatin1Char('\r')))
            r.description.chop(1);
        pos = eol + 1;
        records.push_back(std::move(r));
    }
    return records;
}

QString LogFile::appendTo(FileHandle& log, std::int64_t size) {
    if (size > 0) {
        // A record left unfinished (a run killed while it added its lines)
        // must not swallow the first of ours.
        QByteArray last;
        if (!log.seek(size - 1) || !log.read(1, last))
            return log.errorText();
        if (last != "\n" && !log.writeAll(QByteArrayLiteral("\r\n")))
            return log.errorText();
    }
    if (journal_.isOpen()) {
        if (!journal_.seek(0))
            return journal_.errorText();
        if (!log.copyFrom(journal_))
            return log.errorText();
    }
    if (!log.writeAll(unwritten_) || !log.sync())
        return log.errorText();
    return {};
}

bool LogFile::journalBecomesTheLog() {
    if (!journal_.isOpen() || !writeUnwritten() || !journal_.sync())
        return false;
    // Never over a file that is there: another run may be adding to it.
    if (!platform::renameNoReplace(journalName_, fileName_))
        return false;
    journal_ = FileHandle();
    return true;
}

bool LogFile::save(QString* error) {
    ended_ = true;
    if (journalBecomesTheLog())
        return true;
    FileHandle log;
    QString reason;
    if (!log.open(fileName_, FileHandle::Access::ReadAppendOrCreate, 0600) || !log.lockForWriting()) {
        reason = log.errorText();
    } else if (const platform::FileStatus before = log.status(); !before.exists) {
        reason = QStringLiteral("The file's size cannot be read");
    } else {
        reason = appendTo(log, before.size);
        if (!reason.isEmpty()) {
            // What went in of this run comes out again: the journal keeps it.
            log.truncate(before.size);
        } else if (!log.close()) {
            reason = log.errorText();
        }
    }
    if (reason.isEmpty()) {
        journal_ = FileHandle();
        if (!journalName_.isEmpty())
            platform::removeFile(journalName_);
        unwritten_ = QByteArray();
        return true;
    }
    if (writeUnwritten() && journalBytes_ > 0)
        reason += QStringLiteral("; the lines of this run are in %1").arg(journalName_);
    else if (journalBytes_ > 0)
        reason += QStringLiteral("; the lines of this run that could be kept are in %1").arg(journalName_);
    if (error)
        *error = reason;
    return false;
}

void LogFile::discard() {
    ended_ = true;
    journal_ = FileHandle();
    if (!journalName_.isEmpty())
        platform::removeFile(journalName_);
    unwritten_ = QByteArray();
}

} // namespace mb
