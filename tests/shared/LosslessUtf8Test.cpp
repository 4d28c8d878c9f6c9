#include "shared/platform/NativePath.h"
#include "shared/text/LosslessUtf8.h"
#include "shared/text/TextCase.h"
#include "shared/text/TextFile.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using namespace mb;

namespace {

QByteArray allBytes() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

// Byte strings of every length up to 40, drawn from a small fixed generator
// that favours the bytes that make or break UTF-8 sequences.
std::vector<QByteArray> generatedBytes() {
    static const unsigned char kPool[] = {'a',  '\n', 0x00, 0x7f, 0x80, 0x8f, 0x90, 0x9f,
                                          0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xc3, 0xdf, 0xe0,
                                          0xe2, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    std::vector<QByteArray> out;
    std::uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes;
        const int length = round % 41;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1664525u + 1013904223u;
            bytes.append(char(kPool[(seed >> 16) % std::size(kPool)]));
        }
        out.push_back(bytes);
    }
    return out;
}

QString units(std::initializer_list<char16_t> list) {
    QString s;
    for (char16_t u : list)
        s += QChar(u);
    return s;
}

} // namespace

TEST(LosslessUtf8, EveryByteStringComesBackAsItWas) {
    std::vector<QByteArray> samples = generatedBytes();
    samples.push_back(allBytes());
    samples.push_back("caf\xE9 cr\xE8me br\xFBl\xE9"
                      "e");                       // Latin-1
    samples.push_back("caf\xC3\xA9 and caf\xE9"); // UTF-8 and Latin-1 mixed
    samples.push_back("\xEF\xBB\xBF"
                      "bom \xFF\xFE");                               // a byte-order mark stays a character
    samples.push_back("\xF0\x9F\x98\x80 \xF0\x9F\x98 \xED\xA0\x80"); // whole, cut and surrogate sequences
    for (const QByteArray& bytes : samples) {
        const QString text = decodeUtf8(bytes);
        EXPECT_EQ(encodeUtf8(text), bytes) << bytes.toHex().constData();
        // Pieces cut at any unit boundary keep their bytes too, so a text may
        // be split into lines and joined again.
        for (qsizetype cut = 0; cut <= text.size(); cut += 7) {
            if (cut > 0 && cut < text.size() && text[cut - 1].isHighSurrogate())
                continue;
            EXPECT_EQ(encodeUtf8(text.left(cut)) + encodeUtf8(text.mid(cut)), bytes) << cut;
        }
    }
}

TEST(LosslessUtf8, ValidUtf8ReadsAsAnyDecoderReadsIt) {
    const QByteArray samples[] = {
        "",
        "plain",
        "\xEF\xBB\xBF"
        "with a mark",
        "W\xC3\xA4rme \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF",
        QByteArray("nul\0inside", 10),
    };
    for (const QByteArray& bytes : samples) {
        QStringDecoder plain(QStringConverter::Utf8,
                             QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        const QString expected = plain.decode(bytes);
        EXPECT_EQ(decodeUtf8(bytes), expected) << bytes.constData();
        EXPECT_EQ(encodeUtf8(expected), expected.toUtf8());
        EXPECT_EQ(firstInvalidUtf8(bytes), -1);
        EXPECT_FALSE(hasByteUnits(expected));
    }
}

TEST(LosslessUtf8, EachByteOutsideUtf8IsAUnitOfItsOwn) {
    struct Case {
        QByteArray bytes;
        QString text;
        qsizetype firstInvalid;
    };
    const Case cases[] = {
        {"a\xE9z", units({u'a', 0xDCE9, u'z'}), 1},
        {"\xE9\xE8", units({0xDCE9, 0xDCE8}), 0},             // two Latin-1 letters stay two, and apart
        {"\xC3", units({0xDCC3}), 0},                         // a sequence cut short
        {"\xC3z", units({0xDCC3, u'z'}), 0},                  // a lead byte without its continuation
        {"\xA9", units({0xDCA9}), 0},                         // a stray continuation byte
        {"\xC0\xAF", units({0xDCC0, 0xDCAF}), 0},             // an overlong "/"
        {"\xE0\x80\xAF", units({0xDCE0, 0xDC80, 0xDCAF}), 0}, // an overlong "/" in three bytes
        {"\xED\xB2\x80", units({0xDCED, 0xDCB2, 0xDC80}), 0}, // an encoded surrogate
        {"\xF4\x90\x80\x80", units({0xDCF4, 0xDC90, 0xDC80, 0xDC80}), 0}, // above U+10FFFF
        {"\xF0\x9F\x98", units({0xDCF0, 0xDC9F, 0xDC98}), 0},             // four bytes cut to three
        {"ok\xC3\xA9\xFF", units({u'o', u'k', 0xE9, 0xDCFF}), 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeUtf8(c.bytes), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(firstInvalidUtf8(c.bytes), c.firstInvalid) << c.bytes.toHex().constData();
        EXPECT_TRUE(hasByteUnits(c.text));
    }
    EXPECT_NE(decodeUtf8("\xE9"), decodeUtf8("\xE8"));
    EXPECT_NE(decodeUtf8("\xE9"), decodeUtf8("\xEF\xBF\xBD")); // not the replacement character
}

TEST(LosslessUtf8, OnlyALoneLowSurrogateIsAByte) {
    const QString pair = QString::fromUtf8("\xF0\x9F\x92\x80"); // U+1F480: D83D DC80
    ASSERT_EQ(pair.size(), 2);
    EXPECT_EQ(unitByte(pair, 1), -1);
    EXPECT_FALSE(hasByteUnits(pair));
    EXPECT_EQ(encodeUtf8(pair), pair.toUtf8());
    const QString lone = units({u'a', 0xDC80, 0xDCFF, 0xDC7F, 0xD800, u'b'});
    EXPECT_EQ(unitByte(lone, 1), 0x80);
    EXPECT_EQ(unitByte(lone, 2), 0xFF);
    EXPECT_EQ(unitByte(lone, 3), -1); // would stand for an ASCII byte, which is always UTF-8
    // Lone surrogates that stand for no byte are written as Qt writes them.
    EXPECT_EQ(encodeUtf8(lone), QByteArray("a\x80\xFF??b"));
    EXPECT_EQ(encodeUtf8(units({0xD800, u'x'})), units({0xD800, u'x'}).toUtf8());
}

TEST(TextFile, KeepsEncodingAndMark) {
    struct Case {
        QByteArray bytes;
        QString text;
        TextFormat format;
    };
    const Case cases[] = {
        {"plain \xE9", QStringLiteral("plain ") + QChar(0xDCE9), {QStringConverter::Utf8, false}},
        {"\xEF\xBB\xBF[S]\r\nk=\xC3\xA4\xE9\r\n",
         QStringLiteral("[S]\r\nk=\u00E4") + QChar(0xDCE9) + "\r\n",
         {QStringConverter::Utf8, true}},
        {QByteArray("\xFF\xFEh\0i\0", 6), QStringLiteral("hi"), {QStringConverter::Utf16LE, true}},
        {QByteArray("\xFE\xFF\0h\0i", 6), QStringLiteral("hi"), {QStringConverter::Utf16BE, true}},
        {"", QString(), {QStringConverter::Utf8, false}},
    };
    for (const Case& c : cases) {
        const TextFileContent content = decodeTextFile(c.bytes);
        EXPECT_EQ(content.text, c.text) << c.bytes.toHex().constData();
        EXPECT_TRUE(content.format == c.format) << c.bytes.toHex().constData();
        EXPECT_EQ(encodeTextFile(content.text, content.format), c.bytes) << c.bytes.toHex().constData();
    }
    EXPECT_EQ(encodeTextFile(decodeTextFile(allBytes()).text, decodeTextFile(allBytes()).format), allBytes());
}

// Bytes that begin like a UTF-16 or UTF-32 mark but would not come back
// from that encoding (a Latin-1 file starting with "\xFF\xFE" and an odd
// length) are read as lossless UTF-8, so that writing them back gives the
// same bytes.
TEST(TextFile, AMarkThatLiesIsNoMark) {
    QByteArray reversed = allBytes();
    std::reverse(reversed.begin(), reversed.end());
    reversed.chop(1);
    const QByteArray lying[] = {
        "\xFF\xFE" "ab\xE9\ncd\n",                   // Latin-1 "\xFF\xFE", odd length
        "\xFE\xFF" "ab\n",                            // odd length
        QByteArray("\xFF\xFE\x00\x00" "ab\n", 7),     // UTF-32 mark, 3 bytes after it
        QByteArray("\xFF\xFE\x00\x00\x00\x00\x11\x00", 8), // beyond U+10FFFF
        reversed,                                     // the bytes 255 down to 1
    };
    for (const QByteArray& bytes : lying) {
        const TextFileContent content = decodeTextFile(bytes);
        EXPECT_EQ(content.text, decodeUtf8(bytes)) << bytes.toHex().constData();
        EXPECT_TRUE(content.format == TextFormat{}) << bytes.toHex().constData();
        EXPECT_EQ(encodeTextFile(content.text, content.format), bytes) << bytes.toHex().constData();
    }
    // Any bytes after any mark come back as they were.
    const QByteArray marks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", QByteArray("\xFF\xFE\x00\x00", 4),
                                QByteArray("\x00\x00\xFE\xFF", 4)};
    for (const QByteArray& mark : marks) {
        for (const QByteArray& rest : generatedBytes()) {
            const QByteArray bytes = mark + rest;
            const TextFileContent content = decodeTextFile(bytes);
            ASSERT_EQ(encodeTextFile(content.text, content.format), bytes) << bytes.toHex().constData();
        }
    }
    // A file that is in the encoding of its mark still reads as that encoding.
    EXPECT_EQ(decodeTextFile(QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6)).text, QStringLiteral("\U0001F600"));
}

// What is written reads back in the format it was written in: text read as
// bytes whose first bytes would now count as a UTF-16 or UTF-32 mark, UTF-16
// that would start like a UTF-32 mark and characters that UTF-32 has no unit
// for are refused with the reason, in both encoders.
TEST(TextFile, WritesOnlyWhatReadsBackInItsFormat) {
    const TextFormat utf8, utf8Mark{QStringConverter::Utf8, true}, utf16le{QStringConverter::Utf16LE, true},
        utf32le{QStringConverter::Utf32LE, true}, utf32be{QStringConverter::Utf32BE, true};
    const QString latin1 = decodeUtf8("\xFF\xFE\r\n[a]\r\nN=vv"); // odd: read as bytes
    ASSERT_TRUE(decodeTextFile(encodeUtf8(latin1)).format == utf8);
    const QString added = QStringLiteral("\r\nM=x");
    struct Case {
        const char* what;
        QString text;
        TextFormat format;
        const char* refusal; // nullptr: written
    } cases[] = {
        {"bytes of an odd length", latin1, utf8, nullptr},
        {"the same grown to an even length", latin1 + added, utf8,
         "its bytes would start with FF FE, a UTF-16 byte-order mark"},
        {"bytes that start like a UTF-16BE mark", decodeUtf8("\xFE\xFF") + "ab", utf8,
         "its bytes would start with FE FF, a UTF-16 byte-order mark"},
        {"bytes that start like a UTF-32 mark", decodeUtf8(QByteArray("\0\0\xFE\xFF\0\0\0a", 8)), utf8,
         "its bytes would start with 00 00 FE FF, a UTF-32 byte-order mark"},
        {"bytes after a UTF-8 mark", latin1 + added, utf8Mark, nullptr},
        {"U+FEFF first, the bytes of the UTF-8 mark", QChar(0xFEFF) + QStringLiteral("abc"), utf8, nullptr},
        {"UTF-16 that starts with U+0000", QChar(0) + QStringLiteral("ab"), utf16le,
         "its bytes would start with FF FE 00 00, a UTF-32 byte-order mark"},
        {"UTF-16 with a lone surrogate", QStringLiteral("a") + QChar(0xDCE9), utf16le, nullptr},
        {"UTF-32 with a byte of Latin-1", QStringLiteral("a") + QChar(0xDCE9), utf32le,
         "UTF-32 cannot hold all of its characters"},
        {"UTF-32", QStringLiteral("a\U0001F600\n"), utf32be, nullptr},
    };
    for (const Case& c : cases) {
        // The editor's encoder takes the text as UTF-8, which cannot carry a lone surrogate.
        const bool plain = c.text.toUtf8() == encodeUtf8(c.text);
        if (c.refusal == nullptr) {
            const QByteArray bytes = encodeTextFile(c.text, c.format);
            const TextFileContent back = decodeTextFile(bytes);
            EXPECT_EQ(back.format.encoding, c.format.encoding) << c.what;
            EXPECT_EQ(encodeTextFile(back.text, back.format), bytes) << c.what;
            if (c.format.encoding != QStringConverter::Utf8) {
                EXPECT_EQ(back.text, c.text) << c.what;
            }
            if (plain) {
                EXPECT_EQ(encodeUtf8TextFile(c.text.toUtf8(), c.format), bytes) << c.what;
            }
            continue;
        }
        const QString expected =
            QStringLiteral("The text would not read back as written: ") + c.refusal + '.';
        try {
            encodeTextFile(c.text, c.format);
            ADD_FAILURE() << c.what << ": written";
        } catch (const TextFileError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), expected) << c.what;
        }
        if (plain) {
            EXPECT_THROW(encodeUtf8TextFile(c.text.toUtf8(), c.format), TextFileError) << c.what;
        }
    }
    EXPECT_EQ(encodeTextFile(QChar(0xFEFF) + QStringLiteral("abc"), utf8), QByteArray("\xEF\xBB\xBF"
                                                                                      "abc"));
}

TEST(TextCase, NamesThatDifferInBytesStayApart) {
    const QString acute = decodeUtf8("Caf\xE9 \xC3\xA9");
    const QString grave = decodeUtf8("Caf\xE8 \xC3\xA9");
    for (const auto convert : {&upperCaseKeepingBytes, &caseFoldedKeepingBytes}) {
        EXPECT_NE(convert(acute), convert(grave));
        EXPECT_EQ(encodeUtf8(convert(acute)), convert == &upperCaseKeepingBytes
                                                  ? QByteArray("CAF\xE9 \xC3\x89")
                                                  : QByteArray("caf\xE9 \xC3\xA9"));
    }
    // Text without lone surrogates converts exactly as Qt converts it.
    const QString samples[] = {"Stra\u00DFe", "MiXeD 123", QString::fromUtf8("\xF0\x90\x90\x80 \xC3\xA9"),
                               ""};
    for (const QString& s : samples) {
        EXPECT_EQ(upperCaseKeepingBytes(s), s.toUpper());
        EXPECT_EQ(caseFoldedKeepingBytes(s), s.toCaseFolded());
    }
    const QString lone = QString("a") + QChar(0xD800) + "b" + QChar(0xDC41);
    EXPECT_EQ(upperCaseKeepingBytes(lone), QString("A") + QChar(0xD800) + "B" + QChar(0xDC41));
}

// A path's bytes: each byte unit is its byte again; a path that holds NUL or
// a lone surrogate standing for no byte names no file (no bytes at all).
TEST(NativePath, BytesOfAPath) {
    struct Case {
        QString path;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("/tmp/caf\u00E9"), "/tmp/caf\xC3\xA9"},
        {QStringLiteral("/tmp/caf") + QChar(0xDCE9), "/tmp/caf\xE9"},
        {QChar(0xDCFF) + QStringLiteral("/x") + QChar(0xDC80), "\xFF/x\x80"},
        {QStringLiteral("a") + QChar(0xD800), ""},
        {QStringLiteral("a") + QChar(0xDC41), ""}, // would stand for an ASCII byte
        {QStringLiteral("a") + QChar(0), ""},
        {QStringLiteral("\U0001F600"), "\xF0\x9F\x98\x80"},
        {QString(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nativePath(c.path), c.bytes) << c.path.toStdString();
        if (!c.bytes.isEmpty()) {
            EXPECT_EQ(pathFromNative(c.bytes), c.path);
        }
    }
    EXPECT_TRUE(pathIsPlainUtf8(u"/tmp/caf\u00E9"));
    EXPECT_FALSE(pathIsPlainUtf8(QStringLiteral("caf") + QChar(0xDCE9)));
}
