#pragma once

#include <QString>

namespace mb {

// Script text as the editor reads and writes it: UTF-8 on disk, without a
// byte-order mark when written; a mark on input is honoured.
struct ScriptText {
    QString text;
    // False when the bytes are not valid text in their encoding: the text then
    // holds replacement characters and must not be written back over the file.
    bool faithful = true;
};

// Throws std::runtime_error with the message shown to the user when the file
// cannot be read.
ScriptText readScriptFile(const QString& path);
// Writes through a temporary file renamed into place, keeping the old file
// whole when anything fails; throws std::runtime_error then.
void writeScriptFile(const QString& path, const QString& text);

// A text whose every line is empty (line breaks only); a blank is content.
bool isTextEmpty(const QString& text);

} // namespace mb
