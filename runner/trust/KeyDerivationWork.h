#pragma once

#include <QByteArray>

#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace mb {

// How much password-based key derivation a certificate file asks for. Each
// MAC, each enciphered part and each enciphered key names its own round
// count (and scrypt its cost); a file is free to name billions, which would
// hold the run for hours while the file is read. Files that programs write
// name a few thousand rounds in each place.
constexpr qint64 kMostKeyDerivationRounds = 2'000'000;

// The rounds that deriving a key with the password-based scheme alg takes
// (for scrypt: cost x block size x parallelism); 0 when alg names none.
qint64 keyDerivationRounds(const X509_ALGOR* alg);

// Whether reading p12 with password takes no more than
// kMostKeyDerivationRounds in all: the MAC (twice with an empty password,
// which is tried as none and as an empty text), the enciphered parts, and
// the enciphered keys in every part that the password opens.
bool pkcs12WorkWithinLimit(const PKCS12* p12, const QByteArray& password);

} // namespace mb
