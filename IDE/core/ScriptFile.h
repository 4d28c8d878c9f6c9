#pragma once

#include <QByteArray>
#include <QString>

namespace mb {

// Script text as the editor reads and writes it: UTF-8 on disk, without a
// byte-order mark when written; a mark on input is honoured.
struct ScriptText {
    QString text;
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
// Writes the page's bytes as they are (UTF-8 text, or the bytes of a file that
// is not text, kept whole) through a temporary file renamed into place,
// keeping the old file whole when anything fails; throws std::runtime_error
// then. A path that names a named pipe, a device, a socket or a folder is
// refused untouched.
void writeScriptFile(const QString& path, const QByteArray& bytes);

// A text whose every line is empty (line breaks only); a blank is content.
bool isTextEmpty(const QString& text);

} // namespace mb
