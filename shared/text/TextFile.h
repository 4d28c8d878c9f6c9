#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringView>

// Whole text files whose byte-order mark matters: a mark of UTF-8, UTF-16 or
// UTF-32 selects that encoding and is not part of the text, as long as the
// rest decodes in that encoding and encodes back to the same bytes; any other file is lossless UTF-8 (LosslessUtf8.h).
// So any bytes at all read back as they were written:
// encodeTextFile(decodeTextFile(b)) == b for every b. The format remembers what was found, so that a file
// written back keeps its encoding and its mark.
namespace mb {

struct TextFormat {
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    bool byteOrderMark = false;

    bool operator==(const TextFormat&) const = default;
};

struct TextFileContent {
    QString text;
    TextFormat format;
};

// The text of a file's bytes, and the format they were in.
TextFileContent decodeTextFile(QByteArrayView bytes);
// The bytes of the text in that format, its byte-order mark first when it
// has one. UTF-8 is lossless; the UTF-16 and UTF-32 encodings keep every
// code unit that they can hold.
QByteArray encodeTextFile(QStringView text, const TextFormat& format);

} // namespace mb
