/*
 * Opens a file through openSharedFile, which applies the sharing lock, then wraps the descriptor
 * in an unbuffered QFile that Read, Write, Size and the position calls use. Until Open succeeds,
 * each of them raises through file().
 */
#include "engine/modules/core/TFileStream.h"

#include "engine/modules/core/FileShareLock.h"
#include "engine/values/ScriptError.h"

namespace mb {

TFileStream::~TFileStream() = default;

void TFileStream::Open(const QString& fileName, int mode) {
    // fmCreate sets every bit of 0xFF00, so it is tested as a full mask; a created file is opened
    // read-write.
    const bool create = (mode & fmCreate) == fmCreate;
    FileAccess access = FileAccess::Create;
    QIODevice::OpenMode qtMode = QIODevice::ReadWrite;
    if (!create) {
        // The low two bits choose the access; a value of 3 is no mode and raises.
        switch (mode & 3) {
        case fmOpenRead:
            access = FileAccess::Read;
            qtMode = QIODevice::ReadOnly;
            break;
        case fmOpenWrite:
            access = FileAccess::Write;
            qtMode = QIODevice::WriteOnly;
            break;
        case fmOpenReadWrite:
            access = FileAccess::ReadWrite;
            break;
        default:
            raiseError(ErrorKind::FileOpen, fileName, QStringLiteral("Invalid file mode."));
        }
    }
    // Exclusive and deny-read take an exclusive lock, deny-write and deny-none a shared one; for
    // example fmOpenRead | fmShareDenyWrite (0x20) gives read access with a shared lock.
    const int share = mode & 0xF0;
    const ShareLock lock =
        share == fmShareExclusive || share == fmShareDenyRead ? ShareLock::Exclusive : ShareLock::Shared;
    OpenedFile opened = openSharedFile(fileName, access, lock);
    if (opened.fd < 0)
        raiseError(create ? ErrorKind::FileCreate : ErrorKind::FileOpen, fileName, opened.error);
    auto file = std::make_unique<QFile>();
    // With AutoCloseHandle the QFile takes over the descriptor; if opening fails, the error text
    // is saved first, then the QFile is dropped and the descriptor closed through closeSharedFile.
    if (!file->open(opened.fd, qtMode | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        QString why = file->errorString();
        file.reset();
        closeSharedFile(opened.fd);
        raiseError(create ? ErrorKind::FileCreate : ErrorKind::FileOpen, fileName, why);
    }
    // file_ and fileName_ change only after a successful open.
    file_ = std::move(file);
    fileName_ = fileName;
}

QFile& TFileStream::file() const {
    if (!file_)
        raiseError(ErrorKind::FileOpen, fileName_, QStringLiteral("The stream is not open."));
    return *file_;
}

qint64 TFileStream::Read(char* buffer, qint64 count) {
    // A non-positive count, or a file not open for reading, gives 0 without touching the file; a
    // failed read, which QFile reports as -1, also comes back as 0.
    if (count <= 0 || !file().isReadable())
        return 0;
    return std::max<qint64>(file().read(buffer, count), 0);
}

qint64 TFileStream::Write(const char* buffer, qint64 count) {
    if (count <= 0 || !file().isWritable())
        return 0;
    return std::max<qint64>(file().write(buffer, count), 0);
}

qint64 TFileStream::Size() const {
    return file().size();
}

qint64 TFileStream::position() const {
    return file().pos();
}

void TFileStream::setPosition(qint64 pos) {
    file().seek(pos);
}

} // namespace mb
