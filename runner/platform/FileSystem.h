#pragma once

#include <QString>
#include <QStringList>

namespace mb::platform {

// The names in a folder, "." and ".." left out, in the order the system gives
// them. Empty when the folder cannot be read. A name that text cannot hold
// (bytes that are not valid UTF-8) would name another file once converted:
// such names are left out, and given as bytes in `untextable` when asked for.
QStringList directoryNames(const QString& dir, QList<QByteArray>* untextable = nullptr);

// Renames from to to; never replaces an existing to (also not a link or a
// folder). False when the name is taken, the two are on different file
// systems, or the system refuses.
bool renameNoReplace(const QString& from, const QString& to);

// Removes a file or a link (never a folder).
bool removeFile(const QString& path);

// Creates path and every missing folder above it (mode 0777 less the umask).
// True when path is a folder afterwards.
bool makePath(const QString& path);

// Whether path is a folder (not a link to one) that belongs to this user.
bool isOwnedDirectory(const QString& path);

// A folder only this user may use: created with mode 0700 when missing (its
// parents as by makePath). Refused (false) when it is a link, not a folder, or
// belongs to another user.
bool ensureOwnedPrivateDir(const QString& path);

// The user's temporary folder ($TMPDIR or /tmp), without a trailing "/".
QString tempDir();

} // namespace mb::platform
