#include "runner/core/LogFile.h"

#include "runner/common/ControlEscapes.h"
#include "runner/core/CommandLine.h"
#include "shared/locale/DateTimeText.h"
#include "shared/platform/DataPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace mb {

namespace {

double toDateValue(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    const double day = encodeDate(d.year(), d.month(), d.day()).value_or(0.0);
    return day + encodeTime(t.hour(), t.minute(), t.second(), t.msec()).value_or(0.0);
}

QString readText(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder(bytes);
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

constexpr qsizetype kBlockBytes = qsizetype(1) << 20;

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

QByteArray formatBytes(const std::vector<LogRecord>& records) {
    QByteArray out;
    for (const LogRecord& r : records)
        appendRecord(out, r.time, r.severity, r.title, r.description);
    return out;
}

} // namespace

QString logFileNameFor(const QString& logsDir, const QString& scriptName, const QDateTime& start) {
    return logsDir + QLatin1Char('/') + fileNamePart(scriptName) + QLatin1Char('.') +
           start.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".log");
}

QString LogFile::timeText(const QDateTime& when) {
    const FormatSettings& fs = formatSettings();
    const double value = toDateValue(when);
    return formatDateTime(fs.ShortDateFormat, value, fs) + QLatin1Char(' ') +
           formatDateTime(fs.LongTimeFormat, value, fs);
}

void LogFile::setFileName(const QString& fileName) {
    fileName_ = fileName;
    if (!QFileInfo(fileName).isFile())
        return;
    const std::vector<LogRecord> earlier = parse(readText(fileName));
    if (earlier.empty())
        return;
    blocks_.insert(blocks_.begin(), formatBytes(earlier));
    count_ += static_cast<qsizetype>(earlier.size());
}

QByteArray& LogFile::blockFor(qsizetype bytes) {
    if (blocks_.empty() || blocks_.back().size() + bytes > kBlockBytes) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(bytes, kBlockBytes));
    }
    return blocks_.back();
}

void LogFile::add(const QDateTime& when, const QString& text) {
    static const QString severity = QStringLiteral("Information");
    QByteArray record;
    // The file is read line by line (and shown on terminals): a line break or
    // an escape sequence in a text must not make a record of its own.
    appendRecord(record, timeText(when), severity, escapeControls(text), QString());
    blockFor(record.size()) += record;
    ++count_;
}

std::vector<LogRecord> LogFile::records() const {
    QByteArray all;
    for (const QByteArray& b : blocks_)
        all += b;
    return parse(QString::fromUtf8(all));
}

void LogFile::clear() {
    blocks_.clear();
    count_ = 0;
}

QString LogFile::format(const std::vector<LogRecord>& records) {
    return QString::fromUtf8(formatBytes(records));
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

bool LogFile::save(QString* error) const {
    return writePrivateFile(fileName_, blocks_, error);
}

} // namespace mb
