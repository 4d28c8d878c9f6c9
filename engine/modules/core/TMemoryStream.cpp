/*
 * Keeps the stream's bytes in a QByteArray with its own position. Read copies from that position
 * and Write grows the array as needed. The Load methods replace the whole content and rewind to 0.
 * The Save methods write all bytes whatever the position.
 */
#include "engine/modules/core/TMemoryStream.h"

#include "engine/modules/core/FileShareLock.h"
#include "engine/modules/core/TFileStream.h"
#include "engine/values/ScriptError.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace mb {

qint64 TMemoryStream::Read(char* buffer, qint64 count) {
    // n is the bytes left after pos_, capped at count. With size 10, pos 8 and count 5, it reads
    // 2. A position past the end makes n negative, so nothing is read.
    const qint64 n = std::min(count, static_cast<qint64>(data_.size()) - pos_);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, data_.constData() + pos_, static_cast<std::size_t>(n));
    pos_ += n;
    return n;
}

qint64 TMemoryStream::Write(const char* buffer, qint64 count) {
    if (count <= 0)
        return 0;
    // A write whose end would pass half the largest qsizetype is refused with 0, which makes
    // WriteBuffer raise.
    if (pos_ + count > std::numeric_limits<qsizetype>::max() / 2)
        return 0;
    if (pos_ + count > data_.size())
        data_.resize(static_cast<qsizetype>(pos_ + count), '\0'); // a gap after the end reads as zeros
    std::memcpy(data_.data() + pos_, buffer, static_cast<std::size_t>(count));
    pos_ += count;
    return count;
}

void TMemoryStream::Clear() {
    data_.clear();
    pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    // Rewinding first means all of source is copied, whatever its position was.
    source.SetPosition(0);
    QByteArray bytes = source.ReadRest();
    data_ = std::move(bytes);
    pos_ = 0;
}

void TMemoryStream::LoadFromFile(const QString& fileName) {
    TFileStream file;
    file.Open(fileName, TFileStream::fmOpenRead | TFileStream::fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& target) const {
    // Writes at target's current position; pos_ is left unchanged.
    target.WriteBytes(data_);
}

void TMemoryStream::SaveToFile(const QString& fileName) const {
    saveWholeFile(fileName, data_);
}

} // namespace mb
