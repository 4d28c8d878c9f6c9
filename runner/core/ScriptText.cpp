/*
 * Turns a script file into the list of lines the interpreter takes: loadScriptFile decodes a plain
 * file and loadBuiltScriptFile deciphers a built one, and both split the text with
 * splitScriptLines. joinScriptLines gives back the CR LF text that a build enciphers. Read
 * failures become ScriptErrors.
 */
#include "runner/core/ScriptText.h"

#include "engine/runtime/Interrupt.h"
#include "engine/values/ScriptError.h"
#include "shared/crypto/BuiltScript.h"
#include "shared/platform/NativeFile.h"
#include "shared/text/LosslessUtf8.h"
#include "shared/text/TextFile.h"

#include <QFile>

#include <exception>

namespace mb {

QStringList splitScriptLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one break: "a\r\nb\r\n" gives "a" and "b", while "a\n\nb" keeps an empty
        // middle line.
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Only a last line with no break after it is added here; empty text gives no lines at all.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString joinScriptLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

ScriptFileText loadScriptFile(const QString& fileName) {
    QFile f;
    QString why;
    if (openNativeFile(f, fileName, QIODevice::ReadOnly, &why) != 0)
        raiseError(ErrorKind::FileOpen, fileName, why);
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        raiseError(ErrorKind::FileOpen, fileName, f.errorString());
    ScriptFileText script;
    const TextFileContent content = decodeTextFile(bytes);
    script.lines = splitScriptLines(content.text);
    // Only UTF-8 is read into byte units: a lone surrogate that a UTF-16
    // file holds is no byte.
    const bool utf8 = content.format.encoding == QStringConverter::Utf8;
    // The loop stops at the first line found, so the number reported is the lowest one.
    for (qsizetype i = 0; utf8 && i < script.lines.size() && script.firstLineNotUtf8 == 0; ++i)
        if (hasByteUnits(script.lines[i]))
            script.firstLineNotUtf8 = int(i + 1);
    return script;
}

QStringList loadBuiltScriptFile(const QString& fileName, const std::atomic<bool>* abort) {
    std::optional<QString> text;
    try {
        text = loadBuiltScript(fileName, abort);
    } catch (const ScriptError&) {
        throw;
    } catch (const std::exception& e) {
        throw ScriptError(QString::fromUtf8(e.what()));
    }
    // Checked before the empty result, so a decipher cut short by the abort reads as an abort, not
    // as "Invalid data".
    if (abort && abort->load())
        throw AbortedBeforeRun{};
    if (!text)
        throw ScriptError(QStringLiteral("Invalid data"));
    return splitScriptLines(*text);
}

} // namespace mb
