/*
 * Wraps OpenSSL's EVP cipher calls as a one-call AES reference for tests, plus helpers that build
 * test inputs. aes picks a cipher from the mode and key length, runs one update and one final step
 * with padding off, and returns only the bytes produced. The block helpers go through it in ECB
 * after zero-padding the key, while pattern and hex make repeatable test data.
 */
#include "AesOracle.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace oracle {

namespace {

// Rows follow the order of Mode, so Mode::Cfb8 (value 2) picks the third row; the column is 0 for
// 16-byte keys, 1 for 24 and 2 for anything else, which aes only reaches with 32 bytes.
const EVP_CIPHER* cipherFor(Mode mode, int keySize) {
    using Factory = const EVP_CIPHER* (*)();
    static const Factory table[][3] = {
        {EVP_aes_128_ecb, EVP_aes_192_ecb, EVP_aes_256_ecb},
        {EVP_aes_128_cbc, EVP_aes_192_cbc, EVP_aes_256_cbc},
        {EVP_aes_128_cfb8, EVP_aes_192_cfb8, EVP_aes_256_cfb8},
        {EVP_aes_128_cfb128, EVP_aes_192_cfb128, EVP_aes_256_cfb128},
        {EVP_aes_128_ofb, EVP_aes_192_ofb, EVP_aes_256_ofb},
    };
    return table[static_cast<int>(mode)][keySize == 16 ? 0 : keySize == 24 ? 1 : 2]();
}

} // namespace

QByteArray aes(Mode mode, bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& data) {
    // Checked here because cipherFor would map any other length to the 256-bit cipher.
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        throw std::invalid_argument("oracle key size");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    // An empty IV passes null, which suits ECB since it takes no IV.
    const auto* v = iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), cipherFor(mode, static_cast<int>(key.size())), nullptr, k, v,
                          encrypt ? 1 : 0) != 1)
        throw std::runtime_error("oracle init");
    // With padding off, ECB and CBC data must be a whole number of 16-byte blocks or the final
    // step fails and the call throws; the stream modes take any length.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    QByteArray out(data.size() + 32, '\0');
    int n1 = 0, n2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1)
        throw std::runtime_error("oracle update");
    // Trims the buffer to the bytes actually written by the update and final steps together.
    out.truncate(n1 + n2);
    return out;
}

QByteArray encryptBlock(const QByteArray& key, const QByteArray& block) {
    // A 10-byte key, for example, gets six zero bytes and runs AES-128 on the block.
    return aes(Mode::Ecb, true, zeroPaddedKey(key), {}, block);
}

QByteArray decryptBlock(const QByteArray& key, const QByteArray& block) {
    return aes(Mode::Ecb, false, zeroPaddedKey(key), {}, block);
}

QByteArray zeroPaddedKey(const QByteArray& key) {
    // Rounds up to the next AES key length: 10 bytes gives 16, 20 gives 24, 30 gives 32.
    const int size = key.size() <= 16 ? 16 : key.size() <= 24 ? 24 : 32;
    QByteArray padded = key;
    padded.append(QByteArray(size - key.size(), '\0'));
    return padded;
}

QByteArray pattern(int size, unsigned seed) {
    QByteArray out(size, '\0');
    // Scrambles the seed once before stepping; all arithmetic wraps modulo 2^32.
    unsigned x = seed * 2654435761u + 12345u;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Each byte keeps bits 16 to 23 of the state, so the same size and seed always give the
        // same bytes.
        out[i] = static_cast<char>(x >> 16);
    }
    return out;
}

QByteArray hex(const char* text) {
    // Turns pairs of hex digits into bytes, so "0aff" gives 0x0A then 0xFF.
    return QByteArray::fromHex(QByteArray(text));
}

} // namespace oracle
