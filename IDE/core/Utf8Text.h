#pragma once

#include <QByteArrayView>
#include <QString>

namespace mb {

// The text control holds UTF-8 bytes, and not always valid ones: a file that
// is not text opens read-only with its bytes as they are. Searching works on
// UTF-16 text decoded so that every byte stays countable: a valid sequence
// gives its character (two units beyond the first plane), each byte of an
// invalid one gives U+FFFD.
QString decodeUtf8Lenient(QByteArrayView bytes);

// Turns UTF-16 indexes of that text into byte offsets of the bytes it was
// decoded from, walking forwards: an index must not be below the one asked
// before. An index inside a character gives the character's first byte.
class Utf8Offsets {
public:
    explicit Utf8Offsets(QByteArrayView bytes) : bytes_(bytes) {}
    qsizetype byteOffset(qsizetype utf16Index);

private:
    QByteArrayView bytes_;
    qsizetype byte_ = 0;
    qsizetype unit_ = 0;
};

} // namespace mb
