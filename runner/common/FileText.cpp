#include "runner/common/FileText.h"

#include "engine/values/ScriptError.h"
#include "runner/platform/FileHandle.h"
#include "shared/text/NameInMessage.h"

namespace mb {

using platform::FileHandle;

namespace {

[[noreturn]] void raiseWrite(const QString& fileName, const FileHandle& f) {
    throw ScriptError(
        QStringLiteral("EWriteError"),
        QStringLiteral("Cannot write file \"%1\". %2").arg(nameInMessage(fileName), f.errorText()));
}

} // namespace

std::mutex& FileTextLock() {
    static std::mutex lock;
    return lock;
}

void WriteAnsiToFile(const QByteArray& bytes, const QString& fileName, const std::atomic<bool>* abort) {
    std::lock_guard guard(FileTextLock());
    FileHandle f;
    f.watchAbort(abort);
    // Emptied only once the lock is held, so a file that another program is
    // writing keeps its content.
    if (!f.open(fileName, FileHandle::Access::WriteOrCreate) || !f.tryLockForWriting() || !f.truncate(0))
        raiseError(ErrorKind::FileCreate, fileName, f.errorText());
    if (!f.writeAll(bytes) || !f.close())
        raiseWrite(fileName, f);
}

bool AppendAnsiToFile(const QByteArray& bytes, const QString& fileName, const std::atomic<bool>* abort) {
    std::lock_guard guard(FileTextLock());
    FileHandle f;
    f.watchAbort(abort);
    if (!f.open(fileName, FileHandle::Access::AppendOrCreate) || !f.tryLockForWriting())
        return false;
    if (!f.writeAll(bytes) || !f.close())
        raiseWrite(fileName, f);
    return true;
}

QByteArray ReadFileAnsi(const QString& fileName, const std::atomic<bool>* abort) {
    const platform::FileStatus st = platform::fileStatus(fileName);
    if (!st.exists || st.isDir)
        return {};
    FileHandle f;
    f.watchAbort(abort);
    if (!f.open(fileName, FileHandle::Access::Read))
        raiseError(ErrorKind::FileOpen, fileName, f.errorText());
    QByteArray bytes;
    if (!f.readAll(bytes))
        throw ScriptError(
            QStringLiteral("EReadError"),
            QStringLiteral("Cannot read file \"%1\". %2").arg(nameInMessage(fileName), f.errorText()));
    return bytes;
}

} // namespace mb
