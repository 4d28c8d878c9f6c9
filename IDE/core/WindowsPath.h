#pragma once

#include <QString>

namespace mb {

// The full form of a Windows path as the system gives it, worked out on the
// text alone (no file system is asked): "/" and "\" both separate, "." and
// ".." segments are resolved and ".." never climbs above the root, runs of
// separators count as one. "X:\..." is full already and "X:..." starts at
// X:'s root; "\\server\share\..." keeps the share as its root; a path that
// begins with one "\" starts at the root of currentFolder's drive; any other
// path is taken relative to currentFolder (itself a full path such as "C:\").
// The result separates with "\" and ends with "\" when the path did.
QString GetFullPathName(const QString& path, const QString& currentFolder = QStringLiteral("C:\\"));

// The root of a full Windows path: "C:" for a drive, "\\server\share" for a
// share; "C:" when the path has neither.
QString windowsPathDrive(const QString& fullPath);

} // namespace mb
