#pragma once

#include "shared/crypto/StoredPassword.h"

#include <QString>

#include <optional>

namespace mb {

// A built script is the Encrypt3 text of a script's whole text (its lines, each
// ended by CR LF), stored as one line and a CR LF under the script's file name
// with "x" appended.

QString builtScriptFileName(const QString& scriptFileName);

// Writes the built script through a temporary file renamed into place (a
// link under the name is replaced, never written through), with exactly the
// permission bits permissions: a build gets its source's, so that it is never
// more open than the script it holds. Raises the file system's error on
// failure. False, with nothing written, when stop was set before the file was.
bool saveBuiltScript(const QString& builtFileName, const QString& scriptText, unsigned permissions = 0600,
                     StopFlag stop = nullptr);

// Reads a built script as text (a UTF-8 or UTF-16 byte-order mark is honoured)
// and deciphers it: the script text, or none when it does not decipher (or
// stop was set meanwhile). A file that cannot be read raises the file
// system's error.
std::optional<QString> loadBuiltScript(const QString& builtFileName, StopFlag stop = nullptr);

} // namespace mb
