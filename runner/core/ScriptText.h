#pragma once

#include <QString>
#include <QStringList>

namespace mb {

// A script's text as a list of lines, the way a string list holds text: lines
// end in CR LF, LF or CR, and a break after the last line adds no empty line.
QStringList splitScriptLines(const QString& text);
// The lines as one text, each ended by CR LF.
QString joinScriptLines(const QStringList& lines);

// Reads a plain script file: a UTF-8 or UTF-16 byte-order mark selects that
// encoding, anything else is UTF-8. Raises a ScriptError when the file cannot
// be read.
QStringList loadScriptFile(const QString& fileName);

// Reads and deciphers a built script. A text that does not decipher raises
// the ScriptError "Invalid data", so such a file is neither run nor rebuilt.
QStringList loadBuiltScriptFile(const QString& fileName);

} // namespace mb
