#include "runner/common/FileText.h"

#include "runner/common/HostError.h"
#include "runner/platform/FileHandle.h"

namespace mb {

using platform::FileHandle;

namespace {

[[noreturn]] void raise(const char* what, const QString& fileName, const FileHandle& f) {
    throw HostError(QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(what), fileName, f.errorText()));
}

} // namespace

std::mutex& FileTextLock() {
    static std::mutex lock;
    return lock;
}

void WriteAnsiToFile(const QByteArray& bytes, const QString& fileName) {
    std::lock_guard guard(FileTextLock());
    FileHandle f;
    // Emptied only once the lock is held, so a file that another program is
    // writing keeps its content.
    if (!f.open(fileName, FileHandle::Access::WriteOrCreate) || !f.tryLockForWriting() || !f.truncate(0))
        raise("Cannot create file", fileName, f);
    if (!f.writeAll(bytes) || !f.close())
        raise("Cannot write file", fileName, f);
}

bool AppendAnsiToFile(const QByteArray& bytes, const QString& fileName) {
    std::lock_guard guard(FileTextLock());
    FileHandle f;
    if (!f.open(fileName, FileHandle::Access::AppendOrCreate) || !f.tryLockForWriting())
        return false;
    if (!f.writeAll(bytes) || !f.close())
        raise("Cannot write file", fileName, f);
    return true;
}

QByteArray ReadFileAnsi(const QString& fileName) {
    const platform::FileStatus st = platform::fileStatus(fileName);
    if (!st.exists || st.isDir)
        return {};
    FileHandle f;
    if (!f.open(fileName, FileHandle::Access::Read))
        raise("Cannot open file", fileName, f);
    QByteArray bytes;
    if (!f.readAll(bytes))
        raise("Cannot read file", fileName, f);
    return bytes;
}

} // namespace mb
