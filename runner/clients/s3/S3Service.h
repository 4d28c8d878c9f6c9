#pragma once

#include "runner/clients/http/HttpConnection.h"
#include "runner/clients/s3/S3Listing.h"
#include "runner/clients/s3/SigV4.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace mb {

// Where S3 requests go. By default Amazon's service (https, s3.amazonaws.com,
// us-east-1, each bucket in the region it reports), a bucket whose name is
// DNS-safe addressed as its own host name, any other by path. With
// MALLOWBRINE_S3_ENDPOINT (scheme://host:port) every request goes to that
// server, path style.
struct S3Endpoint {
    QByteArray scheme;   // "https" or "http"
    QByteArray host;     // host name or address (IPv6 without brackets)
    int port = 0;        // 0: the scheme's own
    bool pathStyle = false;
    QString error;       // why the variable's value could not be used; every request then fails

    // From MALLOWBRINE_S3_ENDPOINT, or Amazon's when it is unset or empty.
    static S3Endpoint fromEnvironment();
    // Parses "scheme://host[:port]"; throws std::invalid_argument for anything else.
    static S3Endpoint parse(const QString& text);
    bool custom() const { return pathStyle; }
};

// Whether a bucket name can stand in a host name over TLS: 3 to 63 lower-case
// letters, digits and hyphens, starting and ending with a letter or digit.
bool dnsSafeBucket(const QString& bucket);

// Whether a region that a server names can be used: 1 to 63 lower-case
// letters, digits and hyphens (it becomes part of a host name and of the
// signature's scope).
bool validRegion(const QByteArray& region);

// A request to S3 as the client makes it, signed and sent through an
// HttpConnection.
struct S3Call {
    QByteArray method = "GET";
    QString bucket; // empty: the service itself
    QString key;    // empty: the bucket itself
    sigv4::Pairs query;
    QByteArray body;
};

// The S3 operations the client needs, over one HttpConnection.
class S3Service {
public:
    S3Service(HttpConnection& http, S3Endpoint endpoint);

    void setCredentials(const QString& keyId, const QString& secret);
    QString keyId() const { return QString::fromUtf8(credentials_.keyId); }
    QString secret() const { return QString::fromUtf8(credentials_.secret); }
    const S3Endpoint& endpoint() const { return endpoint_; }
    // The host the next request to bucket goes to.
    QByteArray hostFor(const QString& bucket) const;

    // The request for call, signed now.
    HttpRequest signedRequest(const S3Call& call) const;
    // Signs and sends; the answer whatever its status (TransferError when there is none).
    HttpResponse send(const S3Call& call);
    // The same; a status outside 2xx throws TransferError with the server's error text.
    HttpResponse sendOk(const S3Call& call);

    QStringList listBuckets();
    // HEAD on the bucket; learns the bucket's region on the way.
    bool bucketExists(const QString& bucket);
    void createBucket(const QString& bucket);
    // Every object whose key begins with prefix, page after page.
    std::vector<S3Object> listObjects(const QString& bucket, const QString& prefix);
    bool objectExists(const QString& bucket, const QString& key);
    void putEmptyObject(const QString& bucket, const QString& key);
    void deleteObject(const QString& bucket, const QString& key);
    // Deletes keys in their order with a few requests in flight at once,
    // starting(key) called as each goes out. A key that names a folder
    // ("/" at its end) goes only once every key before it is gone. At the
    // first failure no more go out; those in flight end and the failure
    // throws.
    void deleteObjects(const QString& bucket, const QStringList& keys,
                       const std::function<void(const QString&)>& starting);

    // The x-amz-date of a moment ("20130524T000000Z").
    static QByteArray amzDate(const QDateTime& utc);

private:
    QByteArray regionOf(const QString& bucket) const;
    // Takes the region an answer names for bucket (x-amz-bucket-region);
    // throws RefusedAnswer for one that is no region.
    void learnRegion(const QString& bucket, const HttpResponse& r);
    [[noreturn]] void failed(const S3Call& call, const HttpResponse& r) const;
    // A HEAD's answer: there (2xx) or not (404); anything else throws.
    bool found(const S3Call& call, const HttpResponse& r) const;

    HttpConnection& http_;
    S3Endpoint endpoint_;
    sigv4::Credentials credentials_;
    QHash<QString, QByteArray> regions_;
};

} // namespace mb
