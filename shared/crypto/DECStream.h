#pragma once

#include "shared/crypto/IDECProgress.h"

#include <QFile>
#include <QIODevice>
#include <QString>

#include <functional>

namespace mb {

// Process-wide chunk sizes of the stream and file operations of the ciphers and
// of the hashes; 0 or less means 8192. Read at the start of each operation.
void setStreamBufferSize(int size);
int streamBufferSize();
void setHashStreamBufferSize(int size);
int hashStreamBufferSize();

// Reads `size` bytes from the source's current position in chunks of `bufferSize`
// rounded up to a multiple of `blockSize` (the last chunk holds what is left) and
// hands each chunk to `chunkRead`, which may change it in place. Progress is
// reported before each chunk and, also when an exception leaves, once at the end
// position; the chunk buffer is wiped on every exit. A source that ends early
// raises "Stream read error".
void processStreamChunks(QIODevice& source, qint64 size, int bufferSize, int blockSize,
                         IDECProgress* progress,
                         const std::function<void(char* chunk, int length)>& chunkRead);

// Writes all bytes or raises "Stream write error".
void writeAllOrThrow(QIODevice& dest, const char* data, qint64 length);

// Opens a file for the stream operations; failures raise the file system's error.
void openForReading(QFile& file);
void createForWriting(QFile& file);
// The whole file; failures raise the file system's error.
QByteArray readWholeFile(const QString& fileName);

} // namespace mb
