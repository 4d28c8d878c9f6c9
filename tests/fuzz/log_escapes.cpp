// Log escapes: any text (raw UTF-16, lone surrogates and the units that
// stand for bytes that are not UTF-8 included) as the log, the console and
// the trust prompt write it, any bytes as a name the system gave, and texts
// logged into a run's log file and read back.
//   - Every character stays, either as itself or as its escape; the text
//     that results holds no control character, no line break and nothing
//     UTF-8 cannot carry.
//   - A log file holds one line per logged text, whatever the text, and reads
//     back as the texts escaped.
#include "FuzzSupport.h"

#include "runner/common/ControlEscapes.h"
#include "runner/core/LogFile.h"
#include "shared/text/LosslessUtf8.h"

#include <QDateTime>
#include <QFile>

namespace {

QString hex(unsigned value, int digits) {
    return QString::number(value, 16).rightJustified(digits, u'0');
}

// The escape of a text's unit at i (with the unit after it when the two are
// a pair), and how many units it took.
QString expectedAt(const QString& text, qsizetype i, qsizetype* taken) {
    *taken = 1;
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *taken = 2;
        return text.mid(i, 2);
    }
    if (c == u'\r')
        return QStringLiteral("\\r");
    if (c == u'\n')
        return QStringLiteral("\\n");
    if (const int byte = mb::unitByte(text, i); byte >= 0)
        return QStringLiteral("\\x") + hex(static_cast<unsigned>(byte), 2);
    if (mb::isEscapedControl(c))
        return c < 0x80 ? QStringLiteral("\\x") + hex(c, 2) : QStringLiteral("\\u") + hex(c, 4);
    if (QChar::isSurrogate(c))
        return QStringLiteral("\\u") + hex(c, 4);
    return QString(QChar(c));
}

void checkEscapes(const QString& text) {
    const QString out = mb::escapeControls(text);
    QString want;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype taken = 0;
        want += expectedAt(text, i, &taken);
        i += taken;
    }
    fuzz::check(out == want, "every character stays as itself or as its escape",
                out + QStringLiteral(" | ") + want);
    for (qsizetype i = 0; i < out.size(); ++i) {
        fuzz::check(!mb::isEscapedControl(out[i].unicode()), "an escaped text holds no control character",
                    out);
        fuzz::check(!mb::isLoneSurrogate(out, i), "an escaped text holds nothing UTF-8 cannot carry", out);
    }
}

void checkNameBytes(const QByteArray& bytes) {
    const QString out = mb::escapeNameBytes(bytes);
    QString want;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype n = mb::utf8SequenceLength(bytes, i);
        if (n > 0) {
            want += QString::fromUtf8(bytes.mid(i, n));
            i += n;
        } else {
            want += QStringLiteral("\\x") + hex(static_cast<unsigned char>(bytes[i]), 2);
            ++i;
        }
    }
    fuzz::check(out == want, "a name's valid UTF-8 stays, every other byte is escaped",
                out + QStringLiteral(" | ") + want);
}

void checkLogFile(fuzz::Input& in) {
    QStringList texts;
    while (!in.atEnd() && texts.size() < 16) {
        const QByteArray raw = in.chunk(64);
        texts << QString(reinterpret_cast<const QChar*>(raw.constData()), raw.size() / 2);
    }
    const QString name = fuzz::scratchFolder() + QStringLiteral("/run.log");
    QFile::remove(name);
    mb::LogFile log;
    log.setFileName(name);
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
    for (const QString& t : texts)
        log.add(when, t);
    const std::vector<mb::LogRecord> records = log.records();
    fuzz::check(records.size() == static_cast<std::size_t>(texts.size()),
                "a log file holds a record per text");
    for (std::size_t i = 0; i < records.size(); ++i)
        fuzz::check(records[i].title == mb::escapeControls(texts[static_cast<qsizetype>(i)]),
                    "a record reads back as its text escaped", records[i].title);
    QString error;
    fuzz::check(log.save(&error), "a log file is written", error);
    QFile file(name);
    fuzz::check(file.open(QIODevice::ReadOnly), "a written log file reads");
    const QByteArray bytes = file.readAll();
    fuzz::check(bytes.count('\n') == texts.size(), "a log file has a line per text",
                QString::fromUtf8(bytes));
    fuzz::check(mb::firstInvalidUtf8(bytes) < 0, "a log file is UTF-8", QString::fromUtf8(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    switch (in.byte() % 3) {
    case 0: {
        const QByteArray raw = in.rest();
        checkEscapes(QString(reinterpret_cast<const QChar*>(raw.constData()), raw.size() / 2));
        break;
    }
    case 1:
        checkNameBytes(in.rest());
        break;
    default:
        checkLogFile(in);
        break;
    }
    return 0;
}
