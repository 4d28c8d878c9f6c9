/*
 * Tests the stored-password cipher and the Base64 codec it writes through. The one-pass
 * EncryptString/DecryptString layer gets a 32-byte key from Whirlpool KDFx over the UTF-16LE bytes
 * of the phrase and a 16-byte seed. The tests rebuild that layer's output byte by byte with an AES
 * oracle. The three-pass Encrypt3 layer is checked for length, round trips, tolerance of stray
 * characters and rejection of damaged texts. Failures show up in three ways: DecryptString raises
 * "Invalid data", Decrypt3 returns an empty string, and TryDecrypt3 returns no value, so a real
 * empty result can be told apart from a failure.
 */
#include "shared/crypto/StoredPassword.h"
#include "AesOracle.h"
#include "CryptoTestUtil.h"
#include "shared/crypto/Base64.h"
#include "shared/crypto/TCipher_Rijndael.h"
#include "shared/crypto/THash_Whirlpool.h"

#include <gtest/gtest.h>

using namespace mb;
using cryptotest::raisedMessage;

namespace {

const QString kFirstPhrase = QStringLiteral("{A7E2B093-D8F4-4C6A-9B31-E05D7C2A8F16}");

// Writes each UTF-16 code unit low byte first, so "A" becomes 41 00 and a surrogate pair takes
// four bytes; the layout test relies on this being exactly the byte count the cipher enciphers.
QByteArray utf16le(const QString& text) {
    QByteArray b;
    for (const QChar ch : text)
        b.append(static_cast<char>(ch.unicode() & 0xFF)).append(static_cast<char>(ch.unicode() >> 8));
    return b;
}

// Seed bytes 00 01 … 0F, fixed so that the cross-check output can be compared verbatim.
QByteArray countingSeed() {
    QByteArray seed;
    for (int i = 0; i < 16; ++i)
        seed.append(static_cast<char>(i));
    return seed;
}

// Rebuilds the key the cipher is expected to use: KDFx over Whirlpool with index 1 and 32 bytes,
// which is an AES-256 key size.
QByteArray derivedKey(const QString& phrase, const QByteArray& seed) {
    return TDECHash::KDFx(&THash_Whirlpool::Make, utf16le(phrase), seed, 32, nullptr, 1);
}

// Padded Base64 length: four characters per started group of three bytes, e.g. 34 bytes → 4 * 12 =
// 48.
int base64Length(int bytes) {
    return 4 * ((bytes + 2) / 3);
}

const QString kSamples[] = {
    QString(),
    QStringLiteral("a"),
    QStringLiteral("12345678"), // exactly one block
    QStringLiteral("ABCDEFGHIJ"),
    QStringLiteral("Grüße – ünïcödé ✓"),
    QString::fromUtf8("\xF0\x9F\x98\x80 and \xF0\x9D\x84\x9E"), // surrogate pairs
    QStringLiteral("line\r\nbreak\ttab \"quote\" <&>"),
    QString(5000, QChar(u'x')),
};

} // namespace

// The 16 seed bytes, 20 body bytes for ten UTF-16 characters and a 16-byte MAC make 52 bytes,
// which is 72 Base64 characters in the expected text.
TEST(StoredPassword, CrossCheckVector) {
    EXPECT_EQ(derivedKey(kFirstPhrase, countingSeed()),
              oracle::hex("c76eb080dd0d374062eef3e60d439f4a1579ac5b2004dd8c1b5e92bf580f51d3"));
    const QString text = EncryptStringWithSeed(QStringLiteral("ABCDEFGHIJ"), kFirstPhrase, countingSeed());
    EXPECT_EQ(text,
              QStringLiteral("AAECAwQFBgcICQoLDA0OD91ske0X2FIv4t2yGNHRUMSTtM6xAPN7r4hmJVWZeJpktD1FeA=="));
    EXPECT_EQ(DecryptString(text, kFirstPhrase), QStringLiteral("ABCDEFGHIJ"));
}

TEST(StoredPassword, OnePassLayoutMatchesOpenSSL) {
    // Seed, AES-256 CBC over whole blocks and CFB-8 over the tail, then the MAC of the final register.
    // The last: more than one block of a megabyte, ciphered block by block.
    for (const QString& plain : {QStringLiteral("a"), QStringLiteral("12345678"), QString(45, QChar(u'q')),
                                 QStringLiteral("Grüße – ünïcödé ✓"), QString(700001, QChar(u'r'))}) {
        const QString phrase = QStringLiteral("some pass phrase");
        const QByteArray bytes = base64Decode(EncryptString(plain, phrase));
        const QByteArray p = utf16le(plain);
        // The ciphertext is exactly as long as the plain bytes, with no padding, between the
        // 16-byte seed and the 16-byte MAC.
        ASSERT_EQ(bytes.size(), 16 + p.size() + 16);
        const QByteArray seed = bytes.left(16);
        const QByteArray key = derivedKey(phrase, seed);
        // The chaining vector is the encryption of an all-0xFF block under the derived key.
        const QByteArray vector = oracle::encryptBlock(key, QByteArray(16, '\xFF'));
        // Splits the plain bytes into whole 16-byte blocks and a remainder, e.g. 45 characters →
        // 90 bytes → whole 80, tail 10.
        const int whole = p.size() / 16 * 16, tail = p.size() - whole;
        const QByteArray head = oracle::aes(oracle::Mode::Cbc, true, key, vector, p.left(whole));
        // With no whole block, such as "a" (2 bytes), CFB-8 starts from the vector itself.
        const QByteArray last = whole ? head.right(16) : vector;
        const QByteArray tailCipher = oracle::aes(oracle::Mode::Cfb8, true, key, last, p.mid(whole));
        EXPECT_EQ(bytes.mid(16, p.size()), head + tailCipher) << plain.toStdString();
        // After CFB-8 has shifted in `tail` cipher bytes, the register holds the last 16 - tail
        // bytes of its start followed by those bytes; for "a" that is 14 vector bytes plus 2
        // cipher bytes. With tail 0 it is simply the last cipher block.
        EXPECT_EQ(bytes.right(16), oracle::encryptBlock(key, last.right(16 - tail) + tailCipher))
            << plain.toStdString();
    }
}

TEST(StoredPassword, TextLengths) {
    for (const int n : {0, 1, 7, 8, 9, 100}) {
        const QString plain(n, QChar(u'k'));
        const int one = base64Length(2 * n + 32);
        EXPECT_EQ(EncryptString(plain, kFirstPhrase).size(), one) << n;
        // Each later pass enciphers the previous pass's Base64 text as UTF-16LE; for n = 0: one =
        // 44, then 2 * 44 + 32 = 120 bytes → 160 characters, then 2 * 160 + 32 = 352 bytes → 472.
        const int three = base64Length(2 * base64Length(2 * one + 32) + 32);
        EXPECT_EQ(Encrypt3(plain).size(), three) << n;
    }
    EXPECT_EQ(EncryptString(QString(), kFirstPhrase).size(), 44);
    EXPECT_EQ(Encrypt3(QString()).size(), 472);
}

TEST(StoredPassword, RoundTrips) {
    for (const QString& plain : kSamples) {
        EXPECT_EQ(DecryptString(EncryptString(plain, QStringLiteral("pw")), QStringLiteral("pw")), plain);
        const QString stored = Encrypt3(plain);
        EXPECT_EQ(Decrypt3(stored), plain) << plain.left(20).toStdString();
        // TryDecrypt3 must report success even for the empty sample, where Decrypt3 alone could
        // not be told apart from a failure.
        const auto checked = TryDecrypt3(stored);
        ASSERT_TRUE(checked.has_value());
        EXPECT_EQ(*checked, plain);
        const QString again = Encrypt3(plain);
        EXPECT_NE(again, stored) << "every pass takes a new seed";
        EXPECT_EQ(Decrypt3(again), plain);
    }
}

// Enciphers three raw bytes by hand; the decoder reads UTF-16LE pairs, so 41 00 gives "A" and the
// lone 0x42 is discarded.
TEST(StoredPassword, OddCiphertextLengthDropsTheLastByte) {
    const QByteArray seed = oracle::pattern(16, 1), plain("\x41\x00\x42", 3);
    TCipher_Rijndael cipher;
    cipher.SetMode(TCipherMode::cmCBCx);
    // Sets up the cipher with cmCBCx, an empty vector and 0xFF, so the hand-built text has the
    // same form as EncryptString output.
    cipher.Init(derivedKey(QStringLiteral("pw"), seed), {}, 0xFF);
    const QByteArray body = cipher.EncodeBinary(plain);
    const QByteArray text = seed + body + cipher.CalcMAC();
    EXPECT_EQ(DecryptString(base64Encode(text), QStringLiteral("pw")), QStringLiteral("A"));
}

// The lenient Base64 decoder skips whitespace and symbols such as '#', '!' and '*' wherever they
// are inserted. '=' is not among them because it ends decoding, as the damaged-text cases show.
TEST(StoredPassword, SkippedCharactersDoNoHarm) {
    const QString plain = QStringLiteral("secret ✓");
    const QString stored = Encrypt3(plain);
    const struct {
        int position;
        const char* insert;
    } cases[] = {{0, "\r\n"},  {10, " "},     {76, "\r\n"}, {200, "\t \n"},
                 {300, "#!*"}, {471, "\r\n"}, {472, "\r\n"}};
    for (const auto& c : cases) {
        QString decorated = stored;
        decorated.insert(c.position, QString::fromLatin1(c.insert));
        EXPECT_EQ(Decrypt3(decorated), plain) << c.position;
    }
}

TEST(StoredPassword, DamagedTextsFail) {
    const QString stored = Encrypt3(QStringLiteral("secret"));
    const QString onePass =
        EncryptString(QStringLiteral("secret"), QStringLiteral("{E9B4D206-A3C7-4F81-B65E-2D7A0C94F3B8}"));
    auto changed = [&](int position) {
        QString s = stored;
        // Swaps between 'A' and 'B', so the character always changes whatever it was.
        s[position] = s[position] == QChar(u'A') ? QChar(u'B') : QChar(u'A');
        return s;
    };
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"first letter changed", changed(0)},
        {"middle letter changed", changed(200)},
        {"letter in the MAC changed", changed(460)},
        {"cut short", stored.left(stored.size() - 4)},
        {"letters added", stored.left(300) + QStringLiteral("AAAA") + stored.mid(300)},
        {"early padding", stored.left(300) + QStringLiteral("=") + stored.mid(300)},
        {"one pass only", onePass},
        {"two passes only", EncryptString(onePass, QStringLiteral("{C3F8A172-B6E0-4D95-8A27-F4C19E3B0D62}"))},
        {"not Base64 at all", QStringLiteral("*** hello ***")},
    };
    // Each damaged text must fail in both forms, as an empty string and as no value.
    for (const auto& c : cases) {
        EXPECT_EQ(Decrypt3(c.text), QString()) << c.what;
        EXPECT_FALSE(TryDecrypt3(c.text).has_value()) << c.what;
    }
    // An enciphered empty text is a success with an empty result.
    const auto empty = TryDecrypt3(Encrypt3(QString()));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(StoredPassword, OnePassFailuresRaiseInvalidData) {
    const QString text = EncryptString(QStringLiteral("secret"), QStringLiteral("right"));
    const struct {
        const char* what;
        QString text, phrase;
    } cases[] = {
        {"wrong pass phrase", text, QStringLiteral("wrong")},
        {"empty text", QString(), QStringLiteral("right")},
        {"31 bytes", base64Encode(QByteArray(31, 'a')), QStringLiteral("right")},
        {"truncated", text.left(text.size() - 8), QStringLiteral("right")},
    };
    // A text shorter than seed plus MAC (31 < 32 bytes), a truncated text and a wrong phrase all
    // end in the same message.
    for (const auto& c : cases)
        EXPECT_EQ(raisedMessage([&] { DecryptString(c.text, c.phrase); }), "Invalid data") << c.what;

    // Every single bit of the stored code counts.
    const QByteArray bytes = base64Decode(text);
    // Flips every bit of the first and the last byte of the trailing 16-byte MAC.
    for (const int position : {static_cast<int>(bytes.size()) - 16, static_cast<int>(bytes.size()) - 1}) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray altered = bytes;
            altered[position] = static_cast<char>(altered[position] ^ (1 << bit));
            EXPECT_EQ(raisedMessage([&] { DecryptString(base64Encode(altered), QStringLiteral("right")); }),
                      "Invalid data")
                << "byte " << position << " bit " << bit;
        }
    }
}

// The last pair exercises the two non-alphanumeric letters '+' and '/'.
TEST(Base64, EncodesStandardVectors) {
    const struct {
        QByteArray bytes;
        const char* text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"},
                 {"\xFB\xFF", "+/8="}};
    for (const auto& c : cases) {
        EXPECT_EQ(base64Encode(c.bytes), QString::fromLatin1(c.text));
        EXPECT_EQ(base64Decode(QString::fromLatin1(c.text)), c.bytes) << c.text;
    }
}

// The decoder skips characters outside the alphabet, including non-Latin-1 ones such as 'Ä'. It
// stops at the first '=', accepts missing padding, and drops a single leftover character, since
// its 6 bits cannot make a byte.
TEST(Base64, DecoderIsLenient) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("Zm9v\r\nYmFy"), "foobar"},
        {QStringLiteral(" Z m 9 v "), "foo"},
        {QStringLiteral("Zm9v-YmFy!"), "foobar"},
        {QStringLiteral("Zm9vÄYmFy"), "foobar"},
        {QStringLiteral("Zm8=Zm9v"), "fo"},
        {QStringLiteral("=Zm9v"), ""},
        {QStringLiteral("Zm8"), "fo"},
        {QStringLiteral("Zg"), "f"},
        {QStringLiteral("Z"), ""},
        {QStringLiteral("\r\n"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text.toStdString();
}

// A large text is coded in blocks: the text is what Qt gives in one piece,
// whatever falls on a block's edge.
TEST(Base64, LargeTextsAreWhatOnePieceGives) {
    // The sizes sit just below, at and past multiples of 1048576 bytes; the last one ends with two
    // bytes that need one '='.
    for (const qsizetype size :
         {qsizetype(0), qsizetype(1048575), qsizetype(1048576), qsizetype(3 * 1048576 + 2)}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7919) >> 5);
        const QString text = base64Encode(bytes);
        EXPECT_EQ(text, QString::fromLatin1(bytes.toBase64()));
        EXPECT_EQ(base64Decode(text), bytes);
    }
}

// Ciphering a whole built script takes seconds: a stop flag set meanwhile
// (an abort) ends it with no result.
TEST(StoredPassword, AStopFlagEndsTheWork) {
    const QString plain(300000, QChar(u's'));
    // The flag is set before the calls start, so the result does not depend on timing.
    std::atomic<bool> stop{true};
    EXPECT_EQ(Encrypt3(plain, &stop), QString());
    EXPECT_EQ(base64Encode(QByteArray(10, 'x'), &stop), QString());
    const QString stored = Encrypt3(plain);
    EXPECT_FALSE(TryDecrypt3(stored, &stop).has_value());
    stop = false;
    EXPECT_EQ(TryDecrypt3(stored, &stop).value_or(QString()), plain);
}
