/*
 * Implements the script functions on local files on top of the platform layer. Functions that take
 * a pattern resolve their entry through FirstMatchingEntry. Reads and copies go through
 * FileHandle, which watches the run's abort flag. Depending on the function, a failure becomes
 * false, -1, an empty text, a ScriptError or a log line.
 */
#include "runner/library/FileOperations.h"

#include "engine/values/ScriptError.h"
#include "engine/values/Variant.h"
#include "runner/core/TMF.h"
#include "runner/library/FileMatch.h"
#include "runner/platform/FileHandle.h"
#include "runner/platform/FileSystem.h"
#include "runner/platform/Trash.h"
#include "shared/platform/ReplacementFile.h"
#include "shared/text/NameInMessage.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace mb::library {

using platform::FileHandle;
using platform::FileStatus;

namespace {

TDateTime matchTime(const QString& pattern, platform::FileTime (*pick)(const FileStatus&)) {
    const FileStatus st = FirstMatchingEntry(pattern);
    return st.exists ? FileTimeToLocalDateTime(pick(st)) : -1.0;
}

} // namespace

bool FileExists(const QString& fileName) {
    const FileStatus st = platform::fileStatus(fileName);
    return st.exists && !st.isDir;
}

bool FileRename(const QString& oldName, const QString& newName) {
    return platform::renameNoReplace(oldName, newName);
}

bool DirectoryExists(const QString& fileName) {
    QString name = fileName;
    // Drops one trailing slash only when more remains, so "/" stays "/" and "a/" becomes "a"; an
    // empty name is false without any lookup.
    if (name.size() > 1 && (name.endsWith(u'/')))
        name.chop(1);
    if (name.isEmpty())
        return false;
    return FirstMatchingEntry(name).isDir;
}

bool ForceDirectories(const QString& path) {
    if (path.isEmpty())
        throw ScriptError(QStringLiteral("EInOutError"), QStringLiteral("Unable to create directory"));
    return platform::makePath(path);
}

bool FileDelete(const QString& fileName) {
    // With false the entry itself is examined, as entryStatus does for a dangling link, so a link
    // is removed and not its target.
    const FileStatus st = platform::fileStatus(fileName, false);
    return st.exists && !st.isDir && platform::removeFile(fileName);
}

bool FileCopy(const QString& src, const QString& dst) {
    FileHandle in;
    in.watchAbort(&MF().Aborted);
    if (!in.open(src, FileHandle::Access::Read))
        raiseError(ErrorKind::FileOpen, src, in.errorText());
    const FileStatus from = in.status();
    // A folder may open for reading, so it is refused here with the system's "is a directory"
    // text, as an open failure.
    if (from.isDir)
        raiseError(ErrorKind::FileOpen, src, platform::systemErrorText(EISDIR));
    // The copy goes beside the target and takes its place when whole: an
    // abort or an error leaves the file that was there as it was.
    ReplacementFile out;
    if (!out.open(dst))
        raiseError(ErrorKind::FileCreate, dst, FileHandle::errorText(out.error()));
    // Compared by device and inode, not by name, so a second name or a link for the source is
    // refused too.
    if (out.targetExists() && out.targetDevice() == from.device && out.targetInode() == from.inode)
        raiseError(ErrorKind::FileCreate, dst, QStringLiteral("Source and target are the same file"));
    const bool copied = in.copyTo(out.fd());
    // commit runs only after a whole copy; the message takes the writer's error when the copy
    // itself succeeded, else the reader's.
    if (!copied || !out.commit())
        throw ScriptError(QStringLiteral("EWriteError"),
                          QStringLiteral("Cannot copy file \"%1\" to \"%2\". %3")
                              .arg(src, dst, copied ? FileHandle::errorText(out.error()) : in.errorText()));
    return true;
}

TDateTime FileCreationDT(const QString& fileName) {
    return matchTime(fileName, [](const FileStatus& st) { return st.created(); });
}

TDateTime FileLastAccessDT(const QString& fileName) {
    return matchTime(fileName, [](const FileStatus& st) { return st.accessed; });
}

TDateTime FileLastModifiedDT(const QString& fileName) {
    return matchTime(fileName, [](const FileStatus& st) { return st.modified; });
}

qint64 FileSize(const QString& fileName) {
    const FileStatus st = FirstMatchingEntry(fileName);
    if (!st.exists)
        return -1;
    return st.isDir ? 0 : st.size;
}

QString FileReadAsHex(const QString& fileName, qint64 offset, int count) {
    FileHandle f;
    f.watchAbort(&MF().Aborted);
    if (!f.open(fileName, FileHandle::Access::Read) || !f.seek(offset))
        return {};
    // Two digits a byte: more bytes than a script's text can hold as digits
    // make no result, and nothing is read for them.
    constexpr qint64 kMostBytes = kMaxTextLength / 2;
    // Bytes from offset to the end, never below 0: a negative offset counts as 0, and one past the
    // end leaves 0. Example: size 100, offset 30 gives 70.
    const qint64 left = std::max<qint64>(f.status().size - std::max<qint64>(offset, 0), 0);
    // Refused before reading, so a huge count allocates nothing.
    if (std::min<qint64>(count, left) > kMostBytes)
        return {};
    try {
        QByteArray bytes;
        // One byte over the limit is asked for, so a file that grew since the size check still
        // fails the size test instead of being cut short.
        if (!f.read(std::min<qint64>(count, kMostBytes + 1), bytes) || bytes.size() > kMostBytes)
            return {};
        return QString::fromLatin1(bytes.toHex().toUpper());
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool DelTree(const QString& dirName) {
    QString why;
    if (platform::moveToTrash(dirName, &why))
        return true;
    // Only a non-empty reason is logged; without one, false is returned silently.
    if (!why.isEmpty())
        MF().Log(TMF::lvError,
                 QStringLiteral("Could not move %1 to the trash: %2").arg(nameInMessage(dirName), why));
    return false;
}

} // namespace mb::library
