#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringView>

#include <stdexcept>

// Whole text files whose byte-order mark matters: a mark of UTF-8, UTF-16 or
// UTF-32 selects that encoding and is not part of the text, as long as the
// rest decodes in that encoding and encodes back to the same bytes; any other
// file is lossless UTF-8 (LosslessUtf8.h). So any bytes at all read back as
// they were written: encodeTextFile(decodeTextFile(b)) == b for every b. The
// format remembers what was found, so that a file written back keeps its
// encoding and its mark.
//
// The runner's script reading, the engine's string lists and ini files and
// the editor's pages read through decodeTextFile and write through
// encodeTextFile, so they agree on what a file is. (The file functions of
// the library, FileToString and the like, take no mark: LosslessUtf8.h.)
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

// A text that cannot be written in its format so that it reads back as
// written; the message says why, as a sentence.
class TextFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of a file's bytes, and the format they were in.
TextFileContent decodeTextFile(QByteArrayView bytes);

// The bytes of the text in that format, its byte-order mark first when it
// has one. They read back (decodeTextFile) in that encoding and as that text:
// UTF-8 as LosslessUtf8.h gives it back, and with its mark (a UTF-8 text
// that starts with U+FEFF has the bytes of a mark either way). Bytes that
// would read back otherwise are not returned: TextFileError says why. That
// happens to text read as bytes whose first bytes, after a change, would
// count as a UTF-16 or UTF-32 mark (a Latin-1 file starting with "ÿþ" and
// grown to an even length), to UTF-16 text starting with U+0000 (its mark
// and first character are a UTF-32 mark), and to UTF-32 text holding a
// surrogate that is not half of a pair (UTF-32 has no unit for it).
// Text that came from decodeTextFile, in the format it came with, is always
// written.
QByteArray encodeTextFile(QStringView text, const TextFormat& format);
// The same for a text held as valid UTF-8 (as the editor's control holds
// it), which is decoded only when the format is not UTF-8.
QByteArray encodeUtf8TextFile(QByteArray utf8, const TextFormat& format);

// "UTF-8", "UTF-16" or "UTF-32".
QString encodingName(QStringConverter::Encoding encoding);

} // namespace mb
