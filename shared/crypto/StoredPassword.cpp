/*
 * Enciphers strings with a pass phrase. The stored form is Base64 of three parts: a 16-byte random
 * seed, the UTF-16LE text enciphered by Rijndael in cmCBCx, and a 16-byte MAC. The key comes from
 * the phrase and the seed through KDFx with Whirlpool, so each seed gives its own key. Decryption
 * recomputes the MAC after deciphering, compares it in constant time, and raises "Invalid data" on
 * any failure. Encrypt3 layers three fixed phrases, and TryDecrypt3 removes them in reverse order.
 */
#include "shared/crypto/StoredPassword.h"

#include "shared/crypto/Base64.h"
#include "shared/crypto/EDECException.h"
#include "shared/crypto/RandomBytes.h"
#include "shared/crypto/SecureWipe.h"
#include "shared/crypto/TCipher_Rijndael.h"
#include "shared/crypto/THash_Whirlpool.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace mb {

namespace {

constexpr int kSeedSize = 16;
constexpr int kMacSize = 16;
constexpr quint32 kKdfIndex = 1;
// Every writer and reader of the stored form makes its vector from this filler.
constexpr quint8 kFiller = 0xFF;

// Encrypt3 applies these first to last and TryDecrypt3 last to first; changing one makes text
// stored earlier undecipherable.
const std::array<QString, 3>& passPhrases() {
    static const std::array<QString, 3> phrases = {
        QStringLiteral("{A7E2B093-D8F4-4C6A-9B31-E05D7C2A8F16}"),
        QStringLiteral("{C3F8A172-B6E0-4D95-8A27-F4C19E3B0D62}"),
        QStringLiteral("{E9B4D206-A3C7-4F81-B65E-2D7A0C94F3B8}"),
    };
    return phrases;
}

// Two bytes per UTF-16 unit, low byte first, whatever the host's byte order.
QByteArray utf16le(const QString& text) {
    QByteArray bytes(2 * text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        bytes[2 * i] = static_cast<char>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(u >> 8);
    }
    return bytes;
}

// An odd byte count drops the last byte: 7 bytes give 3 characters.
QString fromUtf16le(const quint8* bytes, qsizetype byteCount) {
    QString text(byteCount / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return text;
}

// A cipher in cmCBCx, initialised with the key that the pass phrase and seed give.
std::unique_ptr<TDECCipher> keyedCipher(const QString& passPhrase, const char* seed) {
    // KDFx reads exactly kSeedSize bytes from seed and derives a key of the cipher's own key size.
    auto cipher = TCipher_Rijndael::Make();
    QByteArray phrase = utf16le(passPhrase);
    QByteArray key =
        TDECHash::KDFx(&THash_Whirlpool::Make, phrase.constData(), static_cast<int>(phrase.size()), seed,
                       kSeedSize, cipher->Context().KeySize, nullptr, kKdfIndex);
    cipher->SetMode(TCipherMode::cmCBCx);
    cipher->Init(key.constData(), static_cast<int>(key.size()), nullptr, 0, kFiller);
    // The derived key and the phrase bytes are not used again after Init.
    secureWipe(key);
    secureWipe(phrase);
    return cipher;
}

// Ors every byte difference instead of returning at the first, so the time does not depend on
// where the MACs differ.
bool equalInConstantTime(const quint8* a, const quint8* b, int size) {
    quint8 difference = 0;
    for (int i = 0; i < size; ++i)
        difference |= a[i] ^ b[i];
    return difference == 0;
}

// Blocks of a megabyte (whole cipher blocks, so that the chain runs on as in
// one call) with a look at the stop flag before each; false once it is set.
bool codeInBlocks(TDECCipher& cipher, bool encode, const quint8* source, quint8* dest, int size,
                  StopFlag stop) {
    static_assert(kStopCheckBlock % 16 == 0);
    for (int done = 0; done < size; done += kStopCheckBlock) {
        if (stopRequested(stop))
            return false;
        const int length = std::min(kStopCheckBlock, size - done);
        if (encode)
            cipher.Encode(source + done, dest + done, length);
        else
            cipher.Decode(source + done, dest + done, length);
    }
    // Checked once more after the last slice, so a stop that arrives during it also gives false.
    return !stopRequested(stop);
}

// Wipes the bytes when the scope ends, also through an exception.
struct WipeOnExit {
    // A reference: the guard wipes the caller's array, which must outlive it.
    QByteArray& bytes;
    ~WipeOnExit() { secureWipe(bytes); }
};

} // namespace

QString EncryptStringWithSeed(const QString& plain, const QString& passPhrase, const QByteArray& seed,
                              StopFlag stop) {
    if (seed.size() != kSeedSize)
        throw std::invalid_argument("EncryptStringWithSeed needs a 16-byte seed");
    QByteArray plainBytes = utf16le(plain);
    WipeOnExit wipePlain{plainBytes};
    const int length = static_cast<int>(plainBytes.size());
    // Layout is seed, then ciphertext as long as the plain bytes, then MAC. "hi" gives 16 + 4 + 16
    // = 36 bytes, which become 48 Base64 letters.
    QByteArray message(kSeedSize + length + kMacSize, '\0');
    WipeOnExit wipeMessage{message};
    std::memcpy(message.data(), seed.constData(), kSeedSize);

    // The key is derived from the seed bytes at the front of the message, the same bytes
    // DecryptString reads back.
    auto cipher = keyedCipher(passPhrase, message.constData());
    if (!codeInBlocks(*cipher, true, reinterpret_cast<const quint8*>(plainBytes.constData()),
                      reinterpret_cast<quint8*>(message.data()) + kSeedSize, length, stop))
        return {};
    const QByteArray mac = cipher->CalcMAC();
    std::memcpy(message.data() + kSeedSize + length, mac.constData(), kMacSize);
    return base64Encode(message, stop);
}

QString EncryptString(const QString& plain, const QString& passPhrase, StopFlag stop) {
    // A fresh random seed on every call, so the same text and phrase give a different result each
    // time.
    QByteArray seed = randomBytes(kSeedSize);
    WipeOnExit wipeSeed{seed};
    return EncryptStringWithSeed(plain, passPhrase, seed, stop);
}

QString DecryptString(const QString& text, const QString& passPhrase, StopFlag stop) {
    QByteArray message = base64Decode(text, stop);
    WipeOnExit wipeMessage{message};
    // A stop during Base64 decoding yields an empty array, which this check also catches; the
    // shortest accepted message is 32 bytes.
    if (message.size() < kSeedSize + kMacSize || stopRequested(stop))
        throw EDECException(QStringLiteral("Invalid data"));
    const int length = static_cast<int>(message.size()) - kSeedSize - kMacSize;
    auto cipher = keyedCipher(passPhrase, message.constData());
    quint8* body = reinterpret_cast<quint8*>(message.data()) + kSeedSize;
    // Deciphers in place, leaving the seed in front as it was.
    if (!codeInBlocks(*cipher, false, body, body, length, stop))
        throw EDECException(QStringLiteral("Invalid data"));
    const QByteArray mac = cipher->CalcMAC();
    if (!equalInConstantTime(reinterpret_cast<const quint8*>(mac.constData()), body + length, kMacSize))
        throw EDECException(QStringLiteral("Invalid data"));
    // Text from EncryptStringWithSeed has an even length.
    return fromUtf16le(body, length);
}

// Each layer Base64-encodes the previous one. An empty result means a stop, and ends the layering
// early.
QString Encrypt3(const QString& plain, StopFlag stop) {
    QString text = plain;
    for (const QString& phrase : passPhrases()) {
        text = EncryptString(text, phrase, stop);
        if (text.isEmpty())
            return {};
    }
    return text;
}

// Any exception, whether from a stop, a short input or a MAC mismatch in any layer, becomes none.
std::optional<QString> TryDecrypt3(const QString& text, StopFlag stop) noexcept {
    try {
        QString plain = text;
        const auto& phrases = passPhrases();
        for (auto it = phrases.rbegin(); it != phrases.rend(); ++it)
            plain = DecryptString(plain, *it, stop);
        return plain;
    } catch (...) {
        return std::nullopt;
    }
}

// Returns empty both for undecipherable text and for a genuinely empty plain text; callers that
// must tell these apart use TryDecrypt3.
QString Decrypt3(const QString& text) noexcept {
    try {
        return TryDecrypt3(text).value_or(QString());
    } catch (...) {
        return QString();
    }
}

} // namespace mb
