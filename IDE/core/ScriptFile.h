#pragma once

#include "shared/text/TextFile.h"

#include <QByteArray>
#include <QString>

namespace mb {

// Script text as the editor reads and writes it: read as the runner reads a
// script (shared/text/TextFile.h: UTF-8, or UTF-16 or UTF-32 when a mark
// counts) and written back in the encoding and with the mark it was read in.
struct ScriptText {
    QString text;
    TextFormat format;
    // False when the bytes are not text: not valid in their encoding, or
    // holding a NUL character (a binary file). The text then holds replacement
    // characters and must not be written back over the file; bytes holds the
    // file as it is, to be shown so.
    bool faithful = true;
    QByteArray bytes;
};

// The most a page holds; a larger file is not opened.
inline constexpr qint64 kMaxScriptBytes = qint64(256) << 20;

// Reads a regular file only (a named pipe or a device is refused, never waited
// on or read without end). Throws std::runtime_error with the message shown to
// the user when the file cannot be read.
ScriptText readScriptFile(const QString& path);
// The bytes of a page's text (UTF-8, as the control holds it) in the format
// it was read in. Throws std::runtime_error with the message shown to the
// user when they would not read back as that text (TextFileError).
QByteArray scriptFileBytes(const QString& path, QByteArray utf8, const TextFormat& format);
// Writes the page's bytes as they are (its text in its format, or the bytes of
// a file that is not text, kept whole) through a temporary file renamed into place,
// keeping the old file whole when anything fails; throws std::runtime_error
// then. A path that names a named pipe, a device, a socket or a folder is
// refused untouched.
void writeScriptFile(const QString& path, const QByteArray& bytes);

// A text whose every line is empty (line breaks only); a blank is content.
bool isTextEmpty(const QString& text);

} // namespace mb
