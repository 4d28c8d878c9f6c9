// The stored-password cipher: any text deciphered, and any text enciphered
// and deciphered again; Base64 both ways.
#include "FuzzSupport.h"

#include "shared/crypto/Base64.h"
#include "shared/crypto/EDECException.h"
#include "shared/crypto/StoredPassword.h"

namespace {

// Reinterprets raw bytes as UTF-16 code units, so the text may hold unpaired surrogates; an odd
// last byte is dropped, e.g. 5 bytes give 2 characters.
QString utf16Of(const QByteArray& bytes) {
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    // Five modes; a selector byte of 7 picks case 2.
    switch (in.byte() % 5) {
    case 0:
        // A profile's password field as read from the file.
        (void)mb::TryDecrypt3(QString::fromUtf8(in.rest()));
        break;
    case 1: {
        const QString phrase = QString::fromUtf8(in.chunk(40));
        // Deciphering arbitrary text may be refused with EDECException, which counts as a valid
        // outcome; only other failures end the run.
        try {
            (void)mb::DecryptString(QString::fromLatin1(in.rest()), phrase);
        } catch (const mb::EDECException&) {
        }
        break;
    }
    case 2: {
        const QString phrase = utf16Of(in.chunk(40));
        // Pads a short or empty chunk with zero bytes so the seed is always 16 bytes long.
        const QByteArray seed = in.chunk(16).leftJustified(16, '\0');
        const QString plain = utf16Of(in.rest());
        const QString stored = mb::EncryptStringWithSeed(plain, phrase, seed);
        // No try here, because enciphered text must always decipher without throwing.
        fuzz::check(mb::DecryptString(stored, phrase) == plain, "a text deciphers to what was enciphered");
        break;
    }
    case 3: {
        const QString plain = utf16Of(in.rest());
        fuzz::check(mb::TryDecrypt3(mb::Encrypt3(plain)) == plain, "Encrypt3 and Decrypt3 are inverse");
        break;
    }
    default: {
        const QByteArray bytes = in.rest();
        fuzz::check(mb::base64Decode(mb::base64Encode(bytes)) == bytes, "Base64 decodes what it encoded");
        (void)mb::base64Decode(QString::fromLatin1(bytes));
        break;
    }
    }
    return 0;
}
