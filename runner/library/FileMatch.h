#pragma once

#include "runner/platform/FileStatus.h"

#include <QString>
#include <QStringList>

namespace mb::library {

// The names in folder that match the file-search mask, sorted. A name that is
// not valid UTF-8 is among them, its bytes kept (platform::directoryNames).
QStringList MatchingNames(const QString& folder, const QString& mask);

// The entry that a file-search pattern names first: the path itself when its
// name part holds no "*" or "?", else the first name (in sorted order) in the
// pattern's folder that matches the name part. Folders count; a link reports
// its target, a dangling link itself. path receives the entry's path.
platform::FileStatus FirstMatchingEntry(const QString& pattern, QString* path = nullptr);

} // namespace mb::library
