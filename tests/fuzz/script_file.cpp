// Script files as the runner loads them: any bytes, with or without a
// byte-order mark of UTF-8, UTF-16 or UTF-32, lines ended by CR LF, LF or a
// lone CR, bytes that are not UTF-8.
//   - Without a mark of UTF-16 or UTF-32 the reading is lossless: each line
//     is the bytes between two line ends, and writes back as exactly them.
//   - The first line that is not UTF-8 is the one named.
//   - With a mark of UTF-16 or UTF-32 the lines are that decoder's text but
//     for the line ends, and no line is named as not UTF-8 (the decoder
//     gives no byte units: a lone surrogate it passes on is no byte).
//   - No line holds a line end.
#include "FuzzSupport.h"

#include "engine/values/ScriptError.h"
#include "runner/core/ScriptText.h"
#include "shared/text/LosslessUtf8.h"

#include <QStringDecoder>

namespace {

// The file's lines as bytes: CR LF, LF and a lone CR end a line; an end
// after the last line adds no empty one.
QList<QByteArray> byteLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines << bytes.mid(start, i - start);
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines << bytes.mid(start);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = fuzz::writeScratchFile(QStringLiteral("job.qlavpas"), bytes);
    mb::ScriptFileText read;
    try {
        read = mb::loadScriptFile(path);
    } catch (const mb::ScriptError& e) {
        fuzz::check(false, "a script file reads", e.message());
    }
    for (const QString& line : read.lines)
        fuzz::check(!line.contains(u'\r') && !line.contains(u'\n'), "a line holds no line end", line);

    const auto encoding = QStringConverter::encodingForData(bytes);
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decoder(*encoding);
        QString text = decoder.decode(bytes);
        text.remove(u'\r').remove(u'\n');
        fuzz::check(read.lines.join(QString()) == text, "a marked file's lines are its decoded text");
        fuzz::check(read.firstLineNotUtf8 == 0, "a marked file has no line that is not UTF-8",
                    QString::number(read.firstLineNotUtf8));
        return 0;
    }
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    const QList<QByteArray> want = byteLines(text);
    fuzz::check(read.lines.size() == want.size(), "a script file has a line per line of its bytes");
    int firstNotUtf8 = 0;
    for (qsizetype i = 0; i < want.size(); ++i) {
        fuzz::check(mb::encodeUtf8(read.lines[i]) == want[i], "a line writes back as its bytes",
                    read.lines[i]);
        if (firstNotUtf8 == 0 && mb::firstInvalidUtf8(want[i]) >= 0)
            firstNotUtf8 = static_cast<int>(i) + 1;
    }
    fuzz::check(read.firstLineNotUtf8 == firstNotUtf8, "the first line that is not UTF-8 is named",
                QString::number(read.firstLineNotUtf8) + QStringLiteral(" | ") +
                    QString::number(firstNotUtf8));
    return 0;
}
