#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

namespace mb {

// A script's text as a list of lines, the way a string list holds text: lines
// end in CR LF, LF or CR, and a break after the last line adds no empty line.
QStringList splitScriptLines(const QString& text);
// The lines as one text, each ended by CR LF.
QString joinScriptLines(const QStringList& lines);

struct ScriptFileText {
    QStringList lines;
    // The number (from 1) of the first line with bytes that are not UTF-8,
    // 0 when there is none.
    int firstLineNotUtf8 = 0;
};

// Reads a plain script file: a UTF-8, UTF-16 or UTF-32 byte-order mark
// selects that encoding, anything else is UTF-8, read losslessly: a byte
// that is not UTF-8 becomes a character of its own
// (shared/text/LosslessUtf8.h), so two such bytes never read as one
// character. Raises a ScriptError when the file cannot be read.
ScriptFileText loadScriptFile(const QString& fileName);

// Reads and deciphers a built script. A text that does not decipher raises
// the ScriptError "Invalid data", so such a file is neither run nor rebuilt.
// Deciphering a large one takes seconds: it stops once *abort is set, with
// AbortedBeforeRun (engine/runtime/Interrupt.h).
QStringList loadBuiltScriptFile(const QString& fileName, const std::atomic<bool>* abort = nullptr);

} // namespace mb
