/*
 * Wraps a server's DER-encoded certificate. Fingerprints hash the exact bytes, and every other
 * query reparses them into an X509 through x509(). faults verifies the leaf against the system's
 * default roots plus the chain the server sent, and runs the check twice: once without a security
 * level, and once at the TLS stack's level, keeping only weak-key and weak-digest errors. A verify
 * callback collects every error without stopping the check, and faultWords turns them into short
 * ordered words. describe fills the question's fingerprint, issuer, subject and date rows.
 */
#include "runner/trust/ServerCertificate.h"

#include "runner/trust/TrustPrompter.h"

#include <QCryptographicHash>

#include <openssl/asn1.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <ctime>
#include <utility>

namespace mb {

namespace {

QString hex(const QByteArray& der, QCryptographicHash::Algorithm algorithm) {
    return QString::fromLatin1(QCryptographicHash::hash(der, algorithm).toHex());
}

// The first entry of nid in name, as UTF-8 text; empty when there is none.
QString nameEntry(const X509_NAME* name, int nid) {
    // Only the first entry of a repeated attribute is read. A value that cannot be converted to
    // UTF-8 gives empty text, like a missing one.
    if (name == nullptr)
        return {};
    const int at = X509_NAME_get_index_by_NID(name, nid, -1);
    if (at < 0)
        return {};
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, data);
    if (n < 0)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
    OPENSSL_free(utf8);
    return text;
}

// A missing or unreadable time gives a null QDate. struct tm counts years from 1900 and months
// from 0, hence the offsets: tm_mon 0 becomes month 1.
QDate dateOf(const ASN1_TIME* t) {
    std::tm tm{};
    if (t == nullptr || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    return QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

struct StoreFree {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct StoreCtxFree {
    void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); }
};
struct ChainFree {
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};

// The security level the TLS stack holds connections to (the system's
// configuration may set it): keys and signature digests weaker than it allows
// are faults of the certificate as they would be in a handshake it checked.
int tlsSecurityLevel() {
    // Computed once per process from a fresh client context, so it follows whatever the
    // configuration sets.
    static const int level = [] {
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        if (ctx == nullptr)
            return 2; // where Debian's OpenSSL starts
        const int l = SSL_CTX_get_security_level(ctx);
        SSL_CTX_free(ctx);
        return l;
    }();
    return level;
}

// A fault that only a check at a security level finds.
bool tooWeak(int error) {
    // These are the only errors taken from the second, levelled pass; its other errors are left to
    // the plain pass.
    return error == X509_V_ERR_EE_KEY_TOO_SMALL || error == X509_V_ERR_CA_KEY_TOO_SMALL ||
           error == X509_V_ERR_CA_MD_TOO_WEAK;
}

// The errors of a verification with the depth in the chain where each was found.
using Faults = std::vector<std::pair<int, int>>;

// Verify callback: records each failure with its depth and returns 1 so verification continues
// past it. The list is reached through the context's app data, which faults sets before verifying.
int noteFault(int ok, X509_STORE_CTX* ctx) {
    if (ok != 1)
        static_cast<Faults*>(X509_STORE_CTX_get_app_data(ctx))
            ->push_back({X509_STORE_CTX_get_error(ctx), X509_STORE_CTX_get_error_depth(ctx)});
    return 1;
}

// The words a person deciding about the certificate reads, in a fixed order.
QStringList faultWords(const Faults& found) {
    // kind and names are both indexed by this enum, so the named words come out in enum order
    // whatever order the errors arrive in.
    enum { Expired, NotYetValid, Mismatch, SelfSigned, UnknownIssuer, Kinds };
    bool kind[Kinds] = {};
    QStringList others;
    const auto note = [&others](const QString& words) {
        if (!others.contains(words))
            others << words;
    };
    // Expiry and not-yet-valid count as the certificate's own fault only at depth 0; deeper they
    // become issuer phrases. Repeats collapse: expired issuers at depths 1 and 2 still give one
    // phrase.
    for (const auto& [error, depth] : found) {
        switch (error) {
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            if (depth == 0)
                kind[error == X509_V_ERR_CERT_HAS_EXPIRED ? Expired : NotYetValid] = true;
            else
                note(error == X509_V_ERR_CERT_HAS_EXPIRED
                         ? QStringLiteral("an issuer's certificate expired")
                         : QStringLiteral("an issuer's certificate is not yet valid"));
            break;
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            kind[Mismatch] = true;
            break;
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
            kind[SelfSigned] = true;
            break;
        case X509_V_ERR_EE_KEY_TOO_SMALL:
            note(QStringLiteral("key too weak"));
            break;
        case X509_V_ERR_CA_KEY_TOO_SMALL:
            note(QStringLiteral("an issuer's key too weak"));
            break;
        case X509_V_ERR_CA_MD_TOO_WEAK:
            note(depth == 0 ? QStringLiteral("signature too weak")
                            : QStringLiteral("an issuer's signature too weak"));
            break;
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
            kind[UnknownIssuer] = true;
            break;
        default:
            note(QString::fromLatin1(X509_verify_cert_error_string(error)));
        }
    }
    // Named kinds come first, then other phrases in the order first seen. Faults found as
    // self-signed then expired read "expired", "self-signed".
    static const char* const names[Kinds] = {"expired", "not yet valid", "host name mismatch", "self-signed",
                                             "unknown issuer"};
    QStringList words;
    for (int k = 0; k < Kinds; ++k)
        if (kind[k])
            words << QLatin1String(names[k]);
    return words + others;
}

} // namespace

// The parse must consume the whole buffer, so trailing bytes after a valid certificate make this
// fail. The bytes kept are der itself, not a re-encoding.
std::optional<ServerCertificate> ServerCertificate::fromDer(const QByteArray& der) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509Ptr cert(d2i_X509(nullptr, &p, der.size()));
    if (!cert || p != reinterpret_cast<const unsigned char*>(der.constData()) + der.size())
        return std::nullopt;
    return ServerCertificate(der);
}

std::optional<ServerCertificate> ServerCertificate::fromX509(const X509* cert) {
    if (cert == nullptr)
        return std::nullopt;
    // Given a null pointer, i2d_X509 allocates out; it is freed once copied into the QByteArray.
    unsigned char* out = nullptr;
    const int n = i2d_X509(cert, &out);
    if (n <= 0)
        return std::nullopt;
    QByteArray der(reinterpret_cast<const char*>(out), n);
    OPENSSL_free(out);
    return ServerCertificate(std::move(der));
}

// Each call parses der_ again and returns a fresh X509 that the caller owns.
X509Ptr ServerCertificate::x509() const {
    const auto* p = reinterpret_cast<const unsigned char*>(der_.constData());
    return X509Ptr(d2i_X509(nullptr, &p, der_.size()));
}

QString ServerCertificate::md5Hex() const {
    return hex(der_, QCryptographicHash::Md5);
}

QString ServerCertificate::sha1Hex() const {
    return hex(der_, QCryptographicHash::Sha1);
}

bool ServerCertificate::selfSigned() const {
    const X509Ptr cert = x509();
    return cert && X509_self_signed(cert.get(), 1) == 1;
}

QStringList ServerCertificate::faults(const QString& host, const std::vector<ServerCertificate>& sent) const {
    // Returned whenever the check itself cannot be set up, so the question shows a fault instead
    // of an empty list, which would read as verified.
    const QStringList broken{QString::fromLatin1(X509_verify_cert_error_string(X509_V_ERR_UNSPECIFIED))};
    const X509Ptr leaf = x509();
    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    std::unique_ptr<STACK_OF(X509), ChainFree> chain(sk_X509_new_null());
    if (!leaf || !store || !chain || X509_STORE_set_default_paths(store.get()) != 1)
        return broken;
    // Sent certificates that do not parse are skipped. Ownership passes to chain only after a
    // successful push.
    for (const ServerCertificate& c : sent) {
        X509Ptr x = c.x509();
        if (x && sk_X509_push(chain.get(), x.get()) > 0)
            x.release();
    }
    const QByteArray name = host.toUtf8();
    // A literal IPv4 or IPv6 address is matched against IP entries, and anything else as a DNS
    // name; probe is sized for the larger address and only receives inet_pton's output.
    unsigned char probe[sizeof(in6_addr)];
    const bool isAddress = inet_pton(AF_INET, name.constData(), probe) == 1 ||
                           inet_pton(AF_INET6, name.constData(), probe) == 1;
    // Two checks: the plain one, and one at the TLS stack's security level
    // that adds its weak keys and digests (it stops before some other faults,
    // such as a weak key's "self-signed").
    Faults found;
    // Level -1 turns off security-level checks; the second pass uses the TLS stack's level.
    for (const int level : {-1, tlsSecurityLevel()}) {
        std::unique_ptr<X509_STORE_CTX, StoreCtxFree> ctx(X509_STORE_CTX_new());
        if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), chain.get()) != 1)
            return broken;
        X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
        X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
        X509_VERIFY_PARAM_set_auth_level(param, level);
        const int set = isAddress ? X509_VERIFY_PARAM_set1_ip_asc(param, name.constData())
                                  : X509_VERIFY_PARAM_set1_host(param, name.constData(), size_t(name.size()));
        // If the host or address cannot be set on the parameters, the only fault reported is a
        // mismatch, without running the other checks.
        if (set != 1)
            return QStringList{QStringLiteral("host name mismatch")};
        // Every fault is heard, not only the first: the check goes on past each.
        Faults pass;
        X509_STORE_CTX_set_app_data(ctx.get(), &pass);
        X509_STORE_CTX_set_verify_cb(ctx.get(), &noteFault);
        // A failure that reached no callback, leaving pass empty, is recorded from the context, so
        // a failed verification never comes back with no faults.
        if (X509_verify_cert(ctx.get()) != 1 && pass.empty())
            pass.push_back({X509_STORE_CTX_get_error(ctx.get()), X509_STORE_CTX_get_error_depth(ctx.get())});
        // The first pass keeps every fault and the second only weak keys and digests, so the
        // levelled pass adds just what the plain one cannot find.
        for (const auto& fault : pass)
            if (level < 0 || tooWeak(fault.first))
                found.push_back(fault);
    }
    return faultWords(found);
}

void ServerCertificate::describe(CertQuestion& q) const {
    // Fingerprints and the self-signed flag are filled even when the encoding does not parse; the
    // name and date rows then stay as they were.
    q.md5 = md5Hex();
    q.sha1 = sha1Hex();
    q.selfSigned = selfSigned();
    const X509Ptr cert = x509();
    if (!cert)
        return;
    const X509_NAME* issuer = X509_get_issuer_name(cert.get());
    const X509_NAME* subject = X509_get_subject_name(cert.get());
    q.issuerOrg = nameEntry(issuer, NID_organizationName);
    q.validFrom = dateOf(X509_get0_notBefore(cert.get()));
    q.validTo = dateOf(X509_get0_notAfter(cert.get()));
    q.commonName = nameEntry(subject, NID_commonName);
    q.org = nameEntry(subject, NID_organizationName);
    q.orgUnit = nameEntry(subject, NID_organizationalUnitName);
    q.locality = nameEntry(subject, NID_localityName);
    q.state = nameEntry(subject, NID_stateOrProvinceName);
    q.country = nameEntry(subject, NID_countryName);
}

} // namespace mb
