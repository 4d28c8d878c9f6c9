#pragma once

#include <QString>

// Splitting of local path names. Paths use "/" only, so "/" is the one
// separator; the script engine's built-in ExtractFilePath and the function
// library share these.
namespace mb {

// The part up to and including the last "/"; empty without one.
QString ExtractFilePath(const QString& fileName);
// The part after the last "/" (the whole text without one).
QString ExtractFileName(const QString& fileName);
// From the last "." after the last "/", the dot included; empty without one.
QString ExtractFileExt(const QString& fileName);
// fileName with its extension replaced by extension, or with it appended.
QString ChangeFileExt(const QString& fileName, const QString& extension);

} // namespace mb
