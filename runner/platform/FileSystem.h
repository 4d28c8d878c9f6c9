#pragma once

#include <QString>
#include <QStringList>

namespace mb::platform {

// The names in a folder, "." and ".." left out, in the order the system gives
// them. Empty when the folder cannot be read. Every name is given losslessly
// (pathFromNative): one that is not valid UTF-8 keeps each such byte as a
// character of its own, so the name names that entry and no other.
QStringList directoryNames(const QString& dir);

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

// A folder only this user may use at path: made with mode 0700 when missing,
// and checked to be a folder of this user's that is no link (one of this
// user's with a wider mode is narrowed to 0700). When another account, or a
// link, holds that name first, a folder of this process's own is made beside
// it (path + "-" and six characters nobody can know ahead), once for the run.
// Empty when neither can be had.
QString privateFolderOrBeside(const QString& path);

// The user's own folder below tempDir() for temporary names:
// privateFolderOrBeside(tempDir() + "/mallowbrine-" + the user's id).
QString privateTempDir();

// Removes the folders privateFolderOrBeside made beside names taken by
// others, with everything in them (links inside are removed, not followed):
// nobody can find them again after the run. Called when the run ends.
void removeFoldersMadeBeside();

// Creates a new folder with mode 0700 whatever the umask. False when the name
// is taken (errno is then EEXIST) or the folder cannot be made.
bool createPrivateDir(const QString& path);

} // namespace mb::platform
