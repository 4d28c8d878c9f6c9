#pragma once

#include "runner/trust/OpenSslPtr.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace mb {

// A certificate as a file holds it: the certificate, its private key when
// the file has one, and the other certificates that came with it.
struct CertificateBundle {
    X509Ptr cert;
    EvpPkeyPtr key; // null without a key
    std::vector<X509Ptr> chain;
};

// Reads a certificate file, its format told by the content: PKCS #12 (also
// the old ciphers, through OpenSSL's legacy provider), PEM (certificates and
// a private key, which may be enciphered with password) or one DER
// certificate. A PKCS #12 file without a key holds its certificate among the
// extra ones: the first of them is taken. Empty when nothing loads, and for
// a file whose password-based key derivation would take more rounds than
// kMostKeyDerivationRounds (KeyDerivationWork.h).
std::optional<CertificateBundle> readCertificateFile(const QByteArray& bytes, const QByteArray& password);

} // namespace mb
