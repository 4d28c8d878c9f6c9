#include "runner/common/FileText.h"

#include "engine/values/ScriptError.h"
#include "runner/platform/FileHandle.h"
#include "shared/platform/ReplacementFile.h"
#include "shared/text/NameInMessage.h"

namespace mb {

using platform::FileHandle;

namespace {

[[noreturn]] void raiseWrite(const QString& fileName, const QString& why) {
    throw ScriptError(QStringLiteral("EWriteError"),
                      QStringLiteral("Cannot write file \"%1\". %2").arg(nameInMessage(fileName), why));
}

} // namespace

std::mutex& FileTextLock() {
    static std::mutex lock;
    return lock;
}

void WriteAnsiToFile(const QByteArray& bytes, const QString& fileName, const std::atomic<bool>* abort) {
    std::lock_guard guard(FileTextLock());
    // A file that another program has open for writing (it holds the lock)
    // keeps its content; the lock is held until the new content is in place.
    FileHandle current;
    if (current.open(fileName, FileHandle::Access::Write) && !current.tryLockForWriting())
        raiseError(ErrorKind::FileCreate, fileName, current.errorText());
    // Written beside the file and put in its place when whole: a failed or
    // aborted write leaves the file as it was.
    ReplacementFile f;
    if (!f.open(fileName))
        raiseError(ErrorKind::FileCreate, fileName, FileHandle::errorText(f.error()));
    if (!f.writeAll(bytes, abort) || !f.commit())
        raiseWrite(fileName, FileHandle::errorText(f.error()));
}

bool AppendAnsiToFile(const QByteArray& bytes, const QString& fileName, const std::atomic<bool>* abort) {
    std::lock_guard guard(FileTextLock());
    FileHandle f;
    f.watchAbort(abort);
    if (!f.open(fileName, FileHandle::Access::AppendOrCreate) || !f.tryLockForWriting())
        return false;
    const std::int64_t size = f.status().size;
    if (!f.writeAll(bytes)) {
        // An append is whole or not there: a failed or aborted one is cut off again.
        const QString why = f.errorText();
        f.truncate(size);
        raiseWrite(fileName, why);
    }
    if (!f.close())
        raiseWrite(fileName, f.errorText());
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
