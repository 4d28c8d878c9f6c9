/*
 * Helpers shared by the stream and file operations. Buffer sizes are process-wide atomics. A
 * chunked reader feeds a callback and reports progress, and the file helpers turn failures into
 * std::runtime_error naming the file. processStreamChunks owns its buffer and zeroes it on every
 * exit.
 */
#include "shared/crypto/DECStream.h"

#include "shared/platform/NativeFile.h"
#include "shared/text/NameInMessage.h"

#include "shared/crypto/SecureWipe.h"

#include <QByteArray>

#include <atomic>
#include <stdexcept>

namespace mb {

namespace {

std::atomic<int> cipherBufferSize{0};
std::atomic<int> hashBufferSize{0};

constexpr int kDefaultBufferSize = 8192;

// Falls back to 8192 and rounds up to whole blocks: buffer 1000 with block 16 gives
// (1000+15)/16*16 = 1008.
int effectiveChunkSize(int bufferSize, int blockSize) {
    const qint64 size = bufferSize > 0 ? bufferSize : kDefaultBufferSize;
    const qint64 block = blockSize > 0 ? blockSize : 1;
    return static_cast<int>((size + block - 1) / block * block);
}

} // namespace

void setStreamBufferSize(int size) {
    cipherBufferSize = size;
}
int streamBufferSize() {
    return cipherBufferSize;
}
void setHashStreamBufferSize(int size) {
    hashBufferSize = size;
}
int hashStreamBufferSize() {
    return hashBufferSize;
}

void processStreamChunks(QIODevice& source, qint64 size, int bufferSize, int blockSize,
                         IDECProgress* progress, const std::function<void(char*, int)>& chunkRead) {
    const qint64 start = source.pos();
    const qint64 end = start + size;
    const int chunkSize = effectiveChunkSize(bufferSize, blockSize);
    // The buffer is never bigger than the data: 100 bytes with chunk 8192 allocate 100. A negative
    // size allocates nothing, and the loop never runs.
    QByteArray buffer(static_cast<int>(qMin<qint64>(chunkSize, qMax<qint64>(size, 0))), Qt::Uninitialized);
    // Shared by the normal and the exceptional exit, so the wipe and the final progress report
    // happen on both.
    auto finish = [&] {
        secureZero(buffer.data(), static_cast<std::size_t>(buffer.size()));
        if (progress)
            progress->Process(start, end, end);
    };
    try {
        qint64 position = start;
        while (position < end) {
            const int length = static_cast<int>(qMin<qint64>(chunkSize, end - position));
            if (progress)
                progress->Process(start, end, position);
            int got = 0;
            // Fills the whole chunk before handing it on. A read of 0 or less waits for more data
            // and fails only when waiting fails, so a short read is not an error by itself.
            while (got < length) {
                const qint64 n = source.read(buffer.data() + got, length - got);
                if (n <= 0 && !source.waitForReadyRead(-1))
                    throw std::runtime_error("Stream read error");
                if (n > 0)
                    got += static_cast<int>(n);
            }
            // Only the last chunk can be shorter than chunkSize.
            chunkRead(buffer.data(), length);
            position += length;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void writeAllOrThrow(QIODevice& dest, const char* data, qint64 length) {
    if (dest.write(data, length) != length)
        throw std::runtime_error("Stream write error");
}

void openForReading(QFile& file) {
    QString why;
    // A nonzero result from openNativeFile is a failure, with why holding the reason.
    if (openNativeFile(file, file.fileName(), QIODevice::ReadOnly, &why) != 0)
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2")
                                     .arg(nameInMessage(file.fileName()), why)
                                     .toStdString());
}

QByteArray readWholeFile(const QString& fileName) {
    QFile file(fileName);
    openForReading(file);
    QByteArray bytes = file.readAll();
    // readAll alone cannot tell a read error from an empty file, hence the error check.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(QStringLiteral("Cannot read file \"%1\". %2")
                                     .arg(nameInMessage(fileName), file.errorString())
                                     .toStdString());
    return bytes;
}

void createForWriting(QFile& file) {
    QString why;
    if (openNativeFile(file, file.fileName(), QIODevice::WriteOnly | QIODevice::Truncate, &why) != 0)
        throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                                     .arg(nameInMessage(file.fileName()), why)
                                     .toStdString());
}

} // namespace mb
