#include "runner/library/FileMatch.h"

#include "runner/common/Wildcard.h"
#include "runner/platform/FileSystem.h"
#include "shared/paths/FilePaths.h"

namespace mb::library {

namespace {
platform::FileStatus entryStatus(const QString& path) {
    platform::FileStatus st = platform::fileStatus(path);
    return st.exists ? st : platform::fileStatus(path, false);
}
} // namespace

platform::FileStatus FirstMatchingEntry(const QString& pattern, QString* path) {
    const QString folder = ExtractFilePath(pattern);
    const QString mask = ExtractFileName(pattern);
    QString found;
    if (!HasWildcards(mask)) {
        found = pattern;
    } else {
        QStringList names = platform::directoryNames(folder);
        names.sort();
        for (const QString& name : names) {
            if (MatchesWildcard(name, mask)) {
                found = folder + name;
                break;
            }
        }
    }
    if (path)
        *path = found;
    return found.isEmpty() ? platform::FileStatus{} : entryStatus(found);
}

} // namespace mb::library
