#pragma once

#include "runner/common/DateTime.h"

#include <QString>

// The script functions on local files and folders. Those that take a
// FileName "pattern" accept "*" and "?" in its name part and use the first
// matching entry (FirstMatchingEntry). Only regular files are read or written:
// a pipe or a device fails as an unreadable or unwritable file does. Long
// reads and copies stop once the run is aborted.
namespace mb::library {

// An existing file or link to one; a folder does not count.
bool FileExists(const QString& fileName);
// Renames or moves within one file system; never replaces an existing newName.
bool FileRename(const QString& oldName, const QString& newName);
// Whether the first entry matching the pattern is a folder; one trailing "/"
// is ignored (never that of "/" itself).
bool DirectoryExists(const QString& fileName);
// Creates path with its missing parents; true when it is a folder afterwards.
// An empty path raises "Unable to create directory".
bool ForceDirectories(const QString& path);
bool FileDelete(const QString& fileName);
// Copies the content of src into dst: into a file beside it that takes its
// place when whole (shared/platform/ReplacementFile.h), so that a copy that
// fails or is aborted leaves dst as it was. Raises ScriptError on any
// failure, also when both name the same file.
bool FileCopy(const QString& src, const QString& dst);
// Times of the first matching entry in local time; -1 when nothing matches.
TDateTime FileCreationDT(const QString& fileName);
TDateTime FileLastAccessDT(const QString& fileName);
TDateTime FileLastModifiedDT(const QString& fileName);
// Size in bytes of the first matching entry (0 for a folder); -1 when nothing matches.
qint64 FileSize(const QString& fileName);
// At most count bytes from offset as upper-case hexadecimal digits; empty on any failure.
QString FileReadAsHex(const QString& fileName, qint64 offset, int count);
// Moves a folder (or file) with its content to the trash; true when it was moved.
// An item that exists but cannot be moved gives a level-4 line saying why.
bool DelTree(const QString& dirName);

} // namespace mb::library
