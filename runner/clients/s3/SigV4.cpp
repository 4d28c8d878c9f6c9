/*
 * Implements AWS Signature Version 4 for S3 with OpenSSL. canonicalRequest reduces a request to
 * method, path, query, headers and payload hash. stringToSign hashes that text and adds the date
 * and scope. signature derives a key from the secret through four HMACs and signs with it.
 * canonicalHeaders feeds both the header block and the signed-header list, so the two always list
 * headers in the same order.
 */
#include "runner/clients/s3/SigV4.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <stdexcept>

namespace mb::sigv4 {

namespace {

// Returns the raw HMAC-SHA256 digest, not hex, because each step of the key derivation uses the
// previous digest as its key.
QByteArray hmac(const QByteArray& key, const QByteArray& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(data.constData()),
             size_t(data.size()), out, &len) == nullptr)
        throw std::runtime_error("HMAC-SHA256 failed");
    return QByteArray(reinterpret_cast<const char*>(out), qsizetype(len));
}

// The date part of the stamp plus region and service: "20130524T000000Z" with region "us-east-1"
// gives "20130524/us-east-1/s3/aws4_request".
QByteArray scope(const Credentials& c, const QByteArray& amzDate) {
    return amzDate.left(8) + '/' + c.region + '/' + c.service + "/aws4_request";
}

Pairs canonicalHeaders(const Request& r) {
    Pairs h;
    for (const auto& [name, value] : r.headers)
        h.append({name.toLower().trimmed(), value.simplified()});
    // The sort compares names only and is stable, so two headers with the same name keep their
    // order.
    std::stable_sort(h.begin(), h.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return h;
}

} // namespace

QByteArray sha256Hex(const QByteArray& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), out, &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return QByteArray(reinterpret_cast<const char*>(out), qsizetype(len)).toHex();
}

// Encodes byte by byte, so a multibyte UTF-8 character becomes several escapes: "é" gives
// "%C3%A9".
QByteArray uriEncode(const QByteArray& text, bool encodeSlash) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || (c == '/' && !encodeSlash)) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

QByteArray canonicalQuery(const Pairs& query) {
    Pairs encoded;
    for (const auto& [name, value] : query)
        encoded.append({uriEncode(name, true), uriEncode(value, true)});
    // Sorting happens after encoding, by name and then by value, so the order is that of the
    // escaped text the server recomputes.
    std::sort(encoded.begin(), encoded.end());
    QByteArray out;
    for (const auto& [name, value] : encoded) {
        if (!out.isEmpty())
            out += '&';
        out += name + '=' + value;
    }
    return out;
}

QByteArray signedHeaders(const Request& r) {
    QByteArray out;
    for (const auto& h : canonicalHeaders(r)) {
        if (!out.isEmpty())
            out += ';';
        out += h.first;
    }
    return out;
}

QByteArray canonicalRequest(const Request& r) {
    QByteArray headers;
    for (const auto& [name, value] : canonicalHeaders(r))
        headers += name + ':' + value + '\n';
    // An empty path signs as "/". Each header line ends in a newline, so a blank line precedes the
    // signed names.
    return r.method + '\n' + (r.path.isEmpty() ? QByteArray("/") : r.path) + '\n' + canonicalQuery(r.query) + '\n' +
           headers + '\n' + signedHeaders(r) + '\n' + r.payloadHash;
}

QByteArray stringToSign(const Request& r, const Credentials& c, const QByteArray& amzDate) {
    return "AWS4-HMAC-SHA256\n" + amzDate + '\n' + scope(c, amzDate) + '\n' + sha256Hex(canonicalRequest(r));
}

QByteArray signature(const Request& r, const Credentials& c, const QByteArray& amzDate) {
    // The key chain runs "AWS4"+secret, then the date (yyyyMMdd), region, service and
    // "aws4_request". A region that differs from the scope's at any step gives a different
    // signature.
    QByteArray key = hmac("AWS4" + c.secret, amzDate.left(8));
    key = hmac(key, c.region);
    key = hmac(key, c.service);
    key = hmac(key, "aws4_request");
    return hmac(key, stringToSign(r, c, amzDate)).toHex();
}

QByteArray authorization(const Request& r, const Credentials& c, const QByteArray& amzDate) {
    return "AWS4-HMAC-SHA256 Credential=" + c.keyId + '/' + scope(c, amzDate) +
           ",SignedHeaders=" + signedHeaders(r) + ",Signature=" + signature(r, c, amzDate);
}

} // namespace mb::sigv4
