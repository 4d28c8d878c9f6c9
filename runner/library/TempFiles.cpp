/*
 * Creates temporary folders and files under random 16-digit hexadecimal names in the user's
 * private temporary folder. Each creator retries a fresh name only when the name already exists,
 * and gives up after kMaxClashes tries or on any other failure.
 */
#include "runner/library/TempFiles.h"

#include "runner/platform/FileHandle.h"
#include "runner/platform/FileSystem.h"

#include <QRandomGenerator>

#include <cerrno>

namespace mb::library {

namespace {
// A clash of 64 random bits is never met in practice; a few more tries cost nothing.
constexpr int kMaxClashes = 16;
} // namespace

QString TempName() {
    // The width 16 with fill '0' keeps every name at 16 digits: a value of 0xAB becomes
    // "00000000000000AB".
    return QStringLiteral("%1")
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
        .toUpper();
}

QString CreateTempDir() {
    const QString base = platform::privateTempDir();
    if (base.isEmpty())
        return {};
    for (int attempt = 0; attempt < kMaxClashes; ++attempt) {
        const QString path = base + u'/' + TempName();
        if (platform::createPrivateDir(path))
            return path;
        // Only an existing name, as errno reports it after the failed creation, earns another try;
        // any other failure ends at once.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

QString CreateTempFile(qint64 aSize) {
    if (aSize < 0)
        return {};
    const QString base = platform::privateTempDir();
    if (base.isEmpty())
        return {};
    const QString folder = platform::privateFolderOrBeside(base + QStringLiteral("/Quillborough"));
    if (folder.isEmpty())
        return {};
    for (int attempt = 0; attempt < kMaxClashes; ++attempt) {
        const QString path = folder + u'/' + TempName() + QStringLiteral(".temp");
        platform::FileHandle f;
        if (!f.open(path, platform::FileHandle::Access::CreateNew)) {
            if (f.error() == EEXIST)
                continue;
            return {};
        }
        if (f.truncate(aSize) && f.close())
            return path;
        // A file that was created but could not be given its size or closed is removed, so no
        // partial file stays behind.
        platform::removeFile(path);
        return {};
    }
    return {};
}

} // namespace mb::library
