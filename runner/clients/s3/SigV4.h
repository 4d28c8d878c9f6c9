#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace mb {

// Signature version 4 of the S3 protocol, over OpenSSL's SHA-256 and HMAC.
namespace sigv4 {

using Pairs = QList<QPair<QByteArray, QByteArray>>;

struct Request {
    QByteArray method;      // "GET", "PUT"...
    QByteArray path;        // the path as it goes on the request line: each segment encoded once
    Pairs query;            // names and values not encoded
    Pairs headers;          // the headers to sign (host, x-amz-date, x-amz-content-sha256 among them)
    QByteArray payloadHash; // hex SHA-256 of the body, the value of x-amz-content-sha256
};

struct Credentials {
    QByteArray keyId;
    QByteArray secret;
    QByteArray region;
    QByteArray service = "s3";
};

// Lower-case hex SHA-256 of data.
QByteArray sha256Hex(const QByteArray& data);
// RFC 3986 encoding as the signature wants it: everything but A-Z a-z 0-9 "-._~"
// as %XX in upper case; "/" kept unless encodeSlash.
QByteArray uriEncode(const QByteArray& text, bool encodeSlash);
// The query as it is sent and signed: pairs encoded, sorted by name then value, joined by "&".
QByteArray canonicalQuery(const Pairs& query);
// The canonical request: method, path, query, headers (lower-case names, trimmed values, sorted),
// the signed header names and the payload hash, one a line.
QByteArray canonicalRequest(const Request& r);
// "host;x-amz-content-sha256;x-amz-date" for the request's headers.
QByteArray signedHeaders(const Request& r);
// amzDate: "20130524T000000Z".
QByteArray stringToSign(const Request& r, const Credentials& c, const QByteArray& amzDate);
// Hex signature of the request.
QByteArray signature(const Request& r, const Credentials& c, const QByteArray& amzDate);
// The Authorization header's value.
QByteArray authorization(const Request& r, const Credentials& c, const QByteArray& amzDate);

} // namespace sigv4
} // namespace mb
