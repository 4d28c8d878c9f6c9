/*
 * Decodes certificate files in three formats, told apart by content: data holding a PEM header
 * goes to fromPem, anything else is tried as PKCS #12 and then as one DER certificate. Before a
 * password-based key derivation runs, its cost is checked against kMostKeyDerivationRounds,
 * through pkcs12WorkWithinLimit for PKCS #12 and encipheredKeysWithinLimit for PEM keys. The
 * default and legacy OpenSSL providers are loaded once, on the first read, so old ciphers decode.
 * readCertificateFile empties the OpenSSL error queue before it returns a result.
 */
#include "runner/trust/CertificateFile.h"

#include "runner/trust/KeyDerivationWork.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace mb {

namespace {

// Files written by older programs use ciphers that OpenSSL 3 keeps in its
// legacy provider. Loading a provider by name stops the default one from
// loading by itself, so both are loaded, once.
// The providers stay loaded for the life of the process.
OSSL_PROVIDER* defaultProvider = nullptr;
OSSL_PROVIDER* legacyProvider = nullptr;

// The static initializer runs the body only once, even when two threads call at the same time; a
// provider that fails to load is ignored and its error cleared.
void loadLegacyProvider() {
    static const bool loaded = [] {
        defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
        legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
        ERR_clear_error();
        // Before OpenSSL's own clean-up, which runs after this.
        std::atexit([] {
            if (legacyProvider)
                OSSL_PROVIDER_unload(legacyProvider);
            if (defaultProvider)
                OSSL_PROVIDER_unload(defaultProvider);
        });
        return true;
    }();
    (void)loaded;
}

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

BioPtr memoryBio(const QByteArray& bytes) {
    // The BIO reads bytes in place, so they must outlive it; the int cast holds because
    // readCertificateFile caps sizes at INT_MAX / 2.
    return BioPtr(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

// Copies the password into OpenSSL's buffer, cut at size bytes, and returns how many bytes it
// copied; whether the call is for writing is not looked at.
int passwordCallback(char* buf, int size, int, void* u) {
    const auto* password = static_cast<const QByteArray*>(u);
    const int n = int(std::min<qsizetype>(password->size(), size));
    std::memcpy(buf, password->constData(), size_t(n));
    return n;
}

std::optional<CertificateBundle> fromPkcs12(const QByteArray& bytes, const QByteArray& password) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    // d2i moves p past what it parsed; bytes left after the structure are not checked.
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, long(bytes.size()));
    if (p12 == nullptr)
        return std::nullopt;
    // Refuses the file before PKCS12_parse would spend the key derivation.
    if (!pkcs12WorkWithinLimit(p12, password)) {
        PKCS12_free(p12);
        return std::nullopt;
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* extra = nullptr;
    const int ok = PKCS12_parse(p12, password.constData(), &key, &cert, &extra);
    PKCS12_free(p12);
    if (ok != 1)
        return std::nullopt;
    CertificateBundle b;
    b.cert.reset(cert);
    b.key.reset(key);
    // sk_X509_shift takes from the front, so the extra certificates keep their order in chain, and
    // each one is owned by an X509Ptr from then on.
    while (extra != nullptr && sk_X509_num(extra) > 0) {
        X509Ptr x(sk_X509_shift(extra));
        if (!b.cert)
            b.cert = std::move(x);
        else
            b.chain.push_back(std::move(x));
    }
    // Frees the stack itself, which the loop has emptied.
    sk_X509_pop_free(extra, X509_free);
    if (!b.cert)
        return std::nullopt;
    return b;
}

// Whether the PKCS #8 enciphered keys among the PEM blocks take no more key
// derivation than a PKCS #12 file may.
bool encipheredKeysWithinLimit(const QByteArray& bytes) {
    // With no encrypted PKCS #8 block there is no key derivation to count.
    if (!bytes.contains("-----BEGIN " PEM_STRING_PKCS8 "-----"))
        return true;
    qint64 rounds = 0;
    BioPtr blocks = memoryBio(bytes);
    // Stops once the sum passes the limit: with a limit of L, a first key needing L + 1 rounds
    // ends the loop and the function returns false.
    while (blocks && rounds <= kMostKeyDerivationRounds) {
        X509_SIG* key = PEM_read_bio_PKCS8(blocks.get(), nullptr, nullptr, nullptr);
        if (key == nullptr)
            break;
        const X509_ALGOR* alg = nullptr;
        X509_SIG_get0(key, &alg, nullptr);
        rounds += keyDerivationRounds(alg);
        X509_SIG_free(key);
    }
    // The read that finds no further block leaves an error queued; it is dropped here.
    ERR_clear_error();
    return rounds <= kMostKeyDerivationRounds;
}

// password is taken by value so that passwordCallback can be given its address.
std::optional<CertificateBundle> fromPem(const QByteArray& bytes, QByteArray password) {
    CertificateBundle b;
    BioPtr certs = memoryBio(bytes);
    // Certificates are taken in file order: the first becomes cert and the others make up the
    // chain.
    while (certs) {
        X509Ptr x(PEM_read_bio_X509(certs.get(), nullptr, nullptr, nullptr));
        if (!x)
            break;
        if (!b.cert)
            b.cert = std::move(x);
        else
            b.chain.push_back(std::move(x));
    }
    if (!b.cert)
        return std::nullopt;
    // A file of certificates only loads with a null key; once any private key header appears, a
    // key is required.
    if (bytes.contains("PRIVATE KEY-----")) {
        if (!encipheredKeysWithinLimit(bytes))
            return std::nullopt;
        BioPtr keys = memoryBio(bytes);
        if (keys)
            b.key.reset(PEM_read_bio_PrivateKey(keys.get(), nullptr, passwordCallback, &password));
        // A key that does not load, or does not match cert, rejects the whole file rather than
        // returning the certificate alone.
        if (!b.key || X509_check_private_key(b.cert.get(), b.key.get()) != 1)
            return std::nullopt;
    }
    return b;
}

std::optional<CertificateBundle> fromDer(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    // Exactly one DER certificate is read; any data after it is ignored.
    X509Ptr cert(d2i_X509(nullptr, &p, long(bytes.size())));
    if (!cert)
        return std::nullopt;
    CertificateBundle b;
    b.cert = std::move(cert);
    return b;
}

} // namespace

std::optional<CertificateBundle> readCertificateFile(const QByteArray& bytes, const QByteArray& password) {
    // Empty input, or more than INT_MAX / 2 bytes, loads nothing, which keeps every size within
    // the int that the BIO and d2i calls take.
    if (bytes.isEmpty() || bytes.size() > INT_MAX / 2)
        return std::nullopt;
    loadLegacyProvider();
    std::optional<CertificateBundle> b;
    // Any PEM header sends the data to fromPem alone: when that fails, no other format is tried.
    if (bytes.contains("-----BEGIN "))
        b = fromPem(bytes, password);
    else if (!(b = fromPkcs12(bytes, password)))
        b = fromDer(bytes);
    ERR_clear_error();
    return b;
}

} // namespace mb
