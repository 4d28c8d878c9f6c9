#pragma once

#include <QString>

// Temporary folders and files in the user's own temporary folder
// (platform::privateTempDir()), under names that cannot be foreseen: 16
// upper-case hexadecimal digits of a random 64-bit number.
namespace mb::library {

// A new name: 16 upper-case hexadecimal digits, random.
QString TempName();

// A new folder of mode 0700 in the user's temporary folder, under a new name.
// Empty on failure.
QString CreateTempDir();

// A new file of aSize bytes, under a new name + ".temp", in the folder
// "Quillborough" of the user's temporary folder (mode 0700; when it is a link
// or another user's, a private folder beside it serves the run instead, as
// platform::privateFolderOrBeside makes it). Never opens an existing name.
// Empty on any failure, a negative size included.
QString CreateTempFile(qint64 aSize);

} // namespace mb::library
