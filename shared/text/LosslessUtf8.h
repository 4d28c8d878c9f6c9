#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Lossless UTF-8: the one way the program turns the bytes of a text file into
// text and back.
//
// Valid UTF-8 decodes exactly as any UTF-8 decoder decodes it, a byte-order
// mark included (it is the character U+FEFF). A byte that is not part of a
// valid sequence (a stray continuation byte, a sequence cut short, an
// overlong form, an encoded surrogate, a value above U+10FFFF, and the bytes
// C0, C1 and F5 to FF) becomes one code unit of its own: U+DC00 plus the byte,
// a lone low surrogate in U+DC80..U+DCFF. Valid UTF-8 never yields a lone
// surrogate, so such a unit stands for its byte and nothing else. Encoding
// writes each of these units back as its byte and everything else as UTF-8;
// hence encodeUtf8(decodeUtf8(b)) == b for every byte string b, and a file
// read and written back unchanged is the file it was.
//
// A unit in U+DC80..U+DCFF right after a high surrogate is the second half of
// a pair, not a byte. A lone surrogate of any other value (only a script can
// make one, e.g. with Chr) has no UTF-8 form and is written as "?", as Qt's
// own encoder writes it. Text without lone surrogates encodes exactly as
// QString::toUtf8 encodes it.
//
// Several byte units that happen to spell valid UTF-8 when written next to
// each other read back as that character: decodeUtf8(encodeUtf8(t)) == t
// holds for text that came from decodeUtf8 (and pieces of it cut at
// character boundaries), not for every text.
namespace mb {

// The text of the bytes, losslessly.
QString decodeUtf8(QByteArrayView bytes);
// The bytes of the text; byte units become their bytes again.
QByteArray encodeUtf8(QStringView text);

// The length of the valid UTF-8 sequence that starts at bytes[at] (1 to 4),
// or 0 when the byte there starts none.
qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype at);
// The offset of the first byte that is not part of valid UTF-8, or -1 when
// all of it is valid.
qsizetype firstInvalidUtf8(QByteArrayView bytes);

// The unit that stands for a byte that is not UTF-8 (only bytes 0x80 to
// 0xFF can need one).
constexpr char16_t byteUnit(unsigned char byte) {
    return char16_t(0xDC00 + byte);
}
// The byte that text[at] stands for, or -1 when it is not a byte unit (also
// when it completes a surrogate pair).
int unitByte(QStringView text, qsizetype at);
// Whether the text holds a byte unit.
bool hasByteUnits(QStringView text);
// Whether text[at] is a surrogate that is not half of a pair: a byte unit,
// or a unit that no output can show.
bool isLoneSurrogate(QStringView text, qsizetype at);

} // namespace mb
