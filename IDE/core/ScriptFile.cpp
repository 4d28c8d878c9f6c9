#include "IDE/core/ScriptFile.h"

#include "IDE/platform/RegularFile.h"
#include "shared/platform/ReplaceFile.h"
#include "shared/text/LosslessUtf8.h"

#include <QFileInfo>

#include <stdexcept>

namespace mb {

namespace {

[[noreturn]] void fail(const QString& format, const QString& path, const QString& reason) {
    throw std::runtime_error(format.arg(path, reason).toStdString());
}

// Text the control can hold and give back: no NUL (it would end the text) and
// no surrogate that is not half of a pair (a byte that is not UTF-8, or a
// broken UTF-16 character).
bool isPlainText(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == 0 || (u >= 0xD800 && u <= 0xDFFF && isLoneSurrogate(text, i)))
            return false;
    }
    return true;
}

// The text with each unit that stands for no character shown as U+FFFD.
QString withReplacements(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isLoneSurrogate(text, i))
            text[i] = QChar::ReplacementCharacter;
    return text;
}

} // namespace

ScriptText readScriptFile(const QString& path) {
    QByteArray bytes;
    QString reason;
    if (!readRegularFile(path, kMaxScriptBytes, bytes, reason))
        fail(QStringLiteral("Cannot open file \"%1\". %2"), path, reason);

    TextFileContent content = decodeTextFile(bytes);
    ScriptText result;
    result.format = content.format;
    result.faithful = isPlainText(content.text);
    if (result.faithful) {
        result.text = std::move(content.text);
    } else {
        result.text = withReplacements(std::move(content.text));
        result.bytes = bytes;
    }
    return result;
}

QByteArray scriptFileBytes(const QString& path, QByteArray utf8, const TextFormat& format) {
    try {
        return encodeUtf8TextFile(std::move(utf8), format);
    } catch (const TextFileError& e) {
        fail(QStringLiteral("Cannot save file \"%1\". %2"), path, QString::fromUtf8(e.what()));
    }
}

void writeScriptFile(const QString& path, const QByteArray& bytes) {
    // What is not a regular file is left alone: it would be written into (a
    // pipe waits for a reader, a device takes the bytes) or replaced.
    if (const QString kind = nonRegularKind(path); !kind.isEmpty())
        fail(QStringLiteral("Cannot save file \"%1\". %2"), path,
             QStringLiteral("It is %1, not a regular file: the editor saves regular files only.").arg(kind));
    QString reason;
    if (replaceFile(path, bytes, &reason))
        return;
    // The file is saved through a new file beside it, so a folder that takes
    // no new files refuses even a script that may itself be written.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (folder.isDir() && !folder.isWritable())
        reason = QStringLiteral("The folder \"%1\" is not writable: saving creates the new text beside "
                                "the script and then puts it in the script's place (%2).")
                     .arg(folder.filePath(), reason);
    fail(QStringLiteral("Cannot save file \"%1\". %2"), path, reason);
}

bool isTextEmpty(const QString& text) {
    for (const QChar c : text)
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return false;
    return true;
}

} // namespace mb
