/*
 * Builds the shared stream operations on the virtual Read, Write, Size and position. Seek computes
 * the target from an origin. ReadBuffer and WriteBuffer raise when fewer bytes move than asked,
 * and CopyFrom relies on that. ReadText and WriteText move UTF-16 units as byte pairs, low byte
 * first.
 */
#include "engine/modules/core/TStream.h"

#include "engine/values/ScriptError.h"

#include <algorithm>
#include <vector>

namespace mb {

namespace {

[[noreturn]] void streamError(const char* cls, const char* text) {
    throw ScriptError(QString::fromLatin1(cls), QString::fromLatin1(text));
}

} // namespace

// With Size 100, soFromEnd and offset -10, the target is 90. Positions past the end are allowed;
// only a negative target or an overflowing sum raises.
qint64 TStream::Seek(qint64 offset, int origin) {
    qint64 base = 0;
    switch (origin) {
    case soFromBeginning:
        break;
    case soFromCurrent:
        base = position();
        break;
    case soFromEnd:
        base = Size();
        break;
    default:
        streamError("EStreamError", "Invalid stream origin");
    }
    qint64 target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        streamError("EStreamError", "Stream position out of range");
    setPosition(target);
    return position();
}

void TStream::ReadBuffer(char* buffer, qint64 count) {
    // A count of zero or less does nothing. On a short read, the bytes already read stay consumed.
    if (count > 0 && Read(buffer, count) != count)
        streamError("EReadError", "Stream read error");
}

void TStream::WriteBuffer(const char* buffer, qint64 count) {
    if (count > 0 && Write(buffer, count) != count)
        streamError("EWriteError", "Stream write error");
}

QByteArray TStream::ReadRest() {
    // A position past the end gives 0 bytes, not a negative size.
    const qint64 left = std::max<qint64>(Size() - position(), 0);
    QByteArray bytes(static_cast<qsizetype>(left), '\0');
    // Trimmed to what Read actually delivered.
    bytes.resize(static_cast<qsizetype>(Read(bytes.data(), left)));
    return bytes;
}

qint64 TStream::CopyFrom(TStream& source, qint64 count) {
    if (count < 0)
        return 0;
    // A count of 0 means all of source from its start. A 100-byte source is rewound and 100 bytes
    // are copied.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    constexpr qint64 kChunk = 1 << 16;
    // Copies in 64 KiB chunks. For example, 150000 bytes move as 65536, 65536 and 18928.
    std::vector<char> buffer(static_cast<std::size_t>(std::min(count, kChunk)));
    qint64 left = count;
    while (left > 0) {
        const qint64 n = std::min(left, kChunk);
        // A short read or write raises mid-copy; the chunks already written stay in this stream.
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

qint64 TStream::ReadText(QString& buffer, qint64 count) {
    // No more than the stream holds is ever read, so no more is allocated.
    const qint64 wanted = std::min(count, std::max<qint64>(Size() - position(), 0));
    if (wanted <= 0) {
        buffer.clear();
        return 0;
    }
    std::vector<char> bytes(static_cast<std::size_t>(wanted));
    const qint64 got = std::max<qint64>(Read(bytes.data(), wanted), 0);
    // The bytes fill the characters from the first, low byte first; the
    // characters past them stay zero.
    QString text(static_cast<qsizetype>(got), QChar(u'\0'));
    char16_t* units = reinterpret_cast<char16_t*>(text.data());
    for (qint64 i = 0; i < got; ++i) {
        const char16_t byte = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        // The bytes 41 00 42 give got 3 and a three-character string. Its units are 0x0041, 0x0042
        // and 0.
        units[i / 2] = static_cast<char16_t>(units[i / 2] | (i % 2 == 0 ? byte : byte << 8));
    }
    buffer = text;
    return got;
}

qint64 TStream::WriteText(const QString& buffer, qint64 count) {
    if (count <= 0)
        return 0;
    // count is in bytes, at most two per character. "AB" with count 5 writes 4 bytes: 41 00 42 00.
    count = std::min<qint64>(count, 2 * static_cast<qint64>(buffer.size()));
    std::vector<char> bytes(static_cast<std::size_t>(count));
    for (qint64 i = 0; i < count; ++i) {
        const char16_t unit = buffer[static_cast<qsizetype>(i / 2)].unicode();
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(i % 2 == 0 ? unit & 0xFF : unit >> 8);
    }
    // Returns Write's own count, which may be short; no error is raised here.
    return Write(bytes.data(), count);
}

} // namespace mb
