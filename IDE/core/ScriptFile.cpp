#include "IDE/core/ScriptFile.h"

#include "IDE/platform/RegularFile.h"
#include "shared/platform/ReplaceFile.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <stdexcept>

namespace mb {

namespace {

[[noreturn]] void fail(const QString& format, const QString& path, const QString& reason) {
    throw std::runtime_error(format.arg(path, reason).toStdString());
}

} // namespace

ScriptText readScriptFile(const QString& path) {
    QByteArray bytes;
    QString reason;
    if (!readRegularFile(path, kMaxScriptBytes, bytes, reason))
        fail(QStringLiteral("Cannot open file \"%1\". %2"), path, reason);

    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decode(encoding, QStringConverter::Flag::Stateless);
    ScriptText result;
    result.text = decode(bytes);
    result.faithful = !decode.hasError() && !result.text.contains(QChar(u'\0'));
    if (!result.faithful)
        result.bytes = bytes;
    return result;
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
