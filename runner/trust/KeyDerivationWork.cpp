/*
 * Estimates, before a PKCS #12 file is decrypted, how many password-based key-derivation rounds
 * reading it would cost, so a file demanding excessive work can be refused. keyDerivationRounds
 * reads the count from an algorithm identifier: PBES2 with PBKDF2 or scrypt, or the older PBE
 * schemes. bagRounds sums it over the shrouded keys of a bag list, descending into nested
 * safe-contents bags. pkcs12WorkWithinLimit adds the MAC and the parts, first those readable
 * without a password, then the enciphered ones. All sums saturate at kTooMany.
 */
#include "runner/trust/KeyDerivationWork.h"

#include <openssl/asn1t.h>
#include <openssl/err.h>
#include <openssl/pkcs7.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace mb {

namespace {

// Far above the limit, yet far from overflowing when added up.
constexpr qint64 kTooMany = std::numeric_limits<qint64>::max() / 8;

// Both operands never exceed kTooMany, so a + b cannot overflow before the min; for example,
// kTooMany + 5 yields kTooMany.
qint64 add(qint64 a, qint64 b) {
    return std::min(kTooMany, a + b);
}

// Non-positive factors give 0; otherwise the product is capped. With b = 2, any a above kTooMany /
// 2 gives kTooMany.
qint64 times(qint64 a, qint64 b) {
    if (a <= 0 || b <= 0)
        return 0;
    return a > kTooMany / b ? kTooMany : a * b;
}

// An INTEGER parameter; a missing one counts 1, one past 64 bits too many.
qint64 count(const ASN1_INTEGER* n) {
    // A zero or negative value is raised to 1 by the clamp below, just as a missing one counts 1.
    if (n == nullptr)
        return 1;
    int64_t v = 0;
    if (ASN1_INTEGER_get_int64(&v, n) != 1)
        return kTooMany;
    return std::clamp<int64_t>(v, 1, kTooMany);
}

bool isSequence(const ASN1_TYPE* t) {
    return t != nullptr && t->type == V_ASN1_SEQUENCE;
}

template <class T> T* unpack(const ASN1_ITEM* item, const ASN1_TYPE* t) {
    return isSequence(t) ? static_cast<T*>(ASN1_TYPE_unpack_sequence(item, t)) : nullptr;
}

// Only PBKDF2 and scrypt are counted; another KDF, or parameters that do not unpack, count 0. For
// scrypt, N=16384, r=8, p=1 gives 16384 × 8 × 1 = 131072.
qint64 kdfRounds(const X509_ALGOR* kdf) {
    if (kdf == nullptr)
        return 0;
    qint64 rounds = 0;
    switch (OBJ_obj2nid(kdf->algorithm)) {
    case NID_id_pbkdf2:
        if (PBKDF2PARAM* p = unpack<PBKDF2PARAM>(ASN1_ITEM_rptr(PBKDF2PARAM), kdf->parameter)) {
            rounds = count(p->iter);
            PBKDF2PARAM_free(p);
        }
        break;
    case NID_id_scrypt:
        if (SCRYPT_PARAMS* p = unpack<SCRYPT_PARAMS>(ASN1_ITEM_rptr(SCRYPT_PARAMS), kdf->parameter)) {
            rounds = times(times(count(p->costParameter), count(p->blockSize)),
                           count(p->parallelizationParameter));
            SCRYPT_PARAMS_free(p);
        }
        break;
    default:
        break;
    }
    return rounds;
}

qint64 bagRounds(const STACK_OF(PKCS12_SAFEBAG) * bags) {
    qint64 rounds = 0;
    for (int i = 0; i < sk_PKCS12_SAFEBAG_num(bags); ++i) {
        const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags, i);
        if (PKCS12_SAFEBAG_get_nid(bag) == NID_pkcs8ShroudedKeyBag) {
            if (const X509_SIG* key = PKCS12_SAFEBAG_get0_pkcs8(bag)) {
                const X509_ALGOR* alg = nullptr;
                X509_SIG_get0(key, &alg, nullptr);
                rounds = add(rounds, keyDerivationRounds(alg));
            }
        } else if (PKCS12_SAFEBAG_get_nid(bag) == NID_safeContentsBag) {
            rounds = add(rounds, bagRounds(PKCS12_SAFEBAG_get0_safes(bag)));
        }
    }
    return rounds;
}

struct SafesFree {
    void operator()(STACK_OF(PKCS7) * s) const { sk_PKCS7_pop_free(s, PKCS7_free); }
};
struct BagsFree {
    void operator()(STACK_OF(PKCS12_SAFEBAG) * s) const {
        sk_PKCS12_SAFEBAG_pop_free(s, PKCS12_SAFEBAG_free);
    }
};
using SafesPtr = std::unique_ptr<STACK_OF(PKCS7), SafesFree>;
using BagsPtr = std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), BagsFree>;

const X509_ALGOR* cipherOf(const PKCS7* part) {
    if (OBJ_obj2nid(part->type) != NID_pkcs7_encrypted || part->d.encrypted == nullptr ||
        part->d.encrypted->enc_data == nullptr)
        return nullptr;
    return part->d.encrypted->enc_data->algorithm;
}

} // namespace

qint64 keyDerivationRounds(const X509_ALGOR* alg) {
    if (alg == nullptr)
        return 0;
    // PBES2 takes its count from the key-derivation function it names; parameters that are not a
    // sequence give 0 in both branches.
    if (OBJ_obj2nid(alg->algorithm) == NID_pbes2) {
        PBE2PARAM* p = unpack<PBE2PARAM>(ASN1_ITEM_rptr(PBE2PARAM), alg->parameter);
        const qint64 rounds = p ? kdfRounds(p->keyfunc) : 0;
        PBE2PARAM_free(p);
        return rounds;
    }
    // The older schemes (PKCS #5 v1, PKCS #12) name the count directly.
    PBEPARAM* p = unpack<PBEPARAM>(ASN1_ITEM_rptr(PBEPARAM), alg->parameter);
    const qint64 rounds = p ? count(p->iter) : 0;
    PBEPARAM_free(p);
    return rounds;
}

bool pkcs12WorkWithinLimit(const PKCS12* p12, const QByteArray& password) {
    // When the password is empty, reading tries it twice, once as none and once as empty text, so
    // each count it unlocks is doubled: a MAC of 2048 iterations counts 4096.
    const bool none = password.isEmpty();
    const qint64 tries = none ? 2 : 1;
    qint64 rounds = 0;
    if (PKCS12_mac_present(p12)) {
        const ASN1_INTEGER* iterations = nullptr;
        PKCS12_get0_mac(nullptr, nullptr, nullptr, &iterations, p12);
        rounds = times(count(iterations), tries);
    }
    // If the authenticated safe does not unpack, only the MAC count decides; the error queue is
    // cleared so the failed parse leaves nothing behind.
    const SafesPtr parts(PKCS12_unpack_authsafes(p12));
    ERR_clear_error();
    if (!parts)
        return rounds <= kMostKeyDerivationRounds;
    // What can be told without a password first, so that opening the
    // enciphered parts below takes no more than the limit either.
    for (int i = 0; i < sk_PKCS7_num(parts.get()); ++i) {
        PKCS7* part = sk_PKCS7_value(parts.get(), i);
        if (const X509_ALGOR* cipher = cipherOf(part)) {
            rounds = add(rounds, times(keyDerivationRounds(cipher), tries));
        } else if (OBJ_obj2nid(part->type) == NID_pkcs7_data) {
            const BagsPtr bags(PKCS12_unpack_p7data(part));
            rounds = add(rounds, bagRounds(bags.get()));
        }
    }
    // Refusing here means the costly decryptions below never run when the counts visible without a
    // password already exceed the limit.
    if (rounds > kMostKeyDerivationRounds)
        return false;
    for (int i = 0; i < sk_PKCS7_num(parts.get()); ++i) {
        PKCS7* part = sk_PKCS7_value(parts.get(), i);
        if (cipherOf(part) == nullptr)
            continue;
        // The cipher rounds of each part were counted above; here only the keys inside are added,
        // and only for a part the password opens, since a part that stays shut adds nothing.
        BagsPtr bags(PKCS12_unpack_p7encdata(part, none ? nullptr : password.constData(), -1));
        // With an empty password, the empty text is tried after none, matching the doubled counts
        // above.
        if (!bags && none)
            bags.reset(PKCS12_unpack_p7encdata(part, "", -1));
        rounds = add(rounds, bagRounds(bags.get()));
    }
    ERR_clear_error();
    return rounds <= kMostKeyDerivationRounds;
}

} // namespace mb
