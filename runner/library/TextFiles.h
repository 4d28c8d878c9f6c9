#pragma once

#include <QString>

// The script functions on whole text files: UTF-8 bytes, read and written
// losslessly (shared/text/LosslessUtf8.h), so that a byte that is not UTF-8
// goes back to the file as it came; a byte-order mark stays part of the text.
namespace mb::library {

// The file's text; empty for a missing file.
// Raises ScriptError when the file cannot be read.
QString FileToString(const QString& fileName);
// Replaces the file's content with str. Raises ScriptError on failure.
void StringToFile(const QString& str, const QString& fileName);
// Appends str to the file (created when missing). A file that cannot be opened
// is skipped with the level-5 line "Could not append to %s"; write errors raise.
void AppendStringToFile(const QString& str, const QString& fileName);

} // namespace mb::library
