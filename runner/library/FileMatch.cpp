/*
 * Finds the directory entries that a file-search pattern names. MatchingNames lists a folder,
 * sorts the names and keeps the wildcard matches. FirstMatchingEntry takes a pattern without
 * wildcards as the path itself, or else the first sorted match, and reports that entry through
 * entryStatus.
 */
#include "runner/library/FileMatch.h"

#include "runner/common/Wildcard.h"
#include "runner/platform/FileSystem.h"
#include "shared/paths/FilePaths.h"

namespace mb::library {

namespace {
// Asks for the link target first; when nothing exists there (a dangling link), asks again with
// false, so the link itself is reported.
platform::FileStatus entryStatus(const QString& path) {
    platform::FileStatus st = platform::fileStatus(path);
    return st.exists ? st : platform::fileStatus(path, false);
}
} // namespace

QStringList MatchingNames(const QString& folder, const QString& mask) {
    QStringList names = platform::directoryNames(folder);
    // Sorting makes "first match" the same on every run, whatever order the folder listing comes
    // in.
    names.sort();
    QStringList matches;
    for (const QString& name : names)
        if (MatchesWildcard(name, mask))
            matches.append(name);
    return matches;
}

platform::FileStatus FirstMatchingEntry(const QString& pattern, QString* path) {
    const QString folder = ExtractFilePath(pattern);
    const QString mask = ExtractFileName(pattern);
    QString found;
    if (!HasWildcards(mask)) {
        found = pattern;
    } else {
        const QStringList names = MatchingNames(folder, mask);
        if (!names.isEmpty())
            found = folder + names.first();
    }
    if (path)
        *path = found;
    return found.isEmpty() ? platform::FileStatus{} : entryStatus(found);
}

} // namespace mb::library
