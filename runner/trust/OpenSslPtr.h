#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace mb {

// Owning handles for the OpenSSL objects the trust code keeps.
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct EvpPkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyFree>;

} // namespace mb
