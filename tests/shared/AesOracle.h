#pragma once

#include <QByteArray>

// AES through OpenSSL, the reference that the cipher tests compare with.
namespace oracle {

enum class Mode { Ecb, Cbc, Cfb8, Cfb128, Ofb };

// Codes the data with a 16-, 24- or 32-byte key, no padding.
QByteArray aes(Mode mode, bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& data);
// One block enciphered or deciphered.
QByteArray encryptBlock(const QByteArray& key, const QByteArray& block);
QByteArray decryptBlock(const QByteArray& key, const QByteArray& block);
// The key padded with zero bytes to 16, 24 or 32 bytes.
QByteArray zeroPaddedKey(const QByteArray& key);

// Deterministic test bytes.
QByteArray pattern(int size, unsigned seed);
// Byte-wise hex helpers.
QByteArray hex(const char* text);

} // namespace oracle
