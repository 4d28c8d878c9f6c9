/*
 * Builds, signs and sends the S3 requests the client needs over one HttpConnection, and turns
 * their answers into values or TransferError. Each operation describes itself as an S3Call.
 * signedRequest chooses host and path (the bucket as host name or as first path segment), signs
 * for the bucket's known region and fills an HttpRequest. send performs that request and records
 * any region the answer names in regions_, which later calls for that bucket use. sendOk and found
 * pass non-2xx answers to failed; listObjects follows continuation tokens behind guards against
 * endless listings, and deleteObjects keeps several deletions in flight through performMany.
 */
#include "runner/clients/s3/S3Service.h"

#include "runner/clients/ListingLimit.h"
#include "runner/clients/TransferError.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSet>
#include <QUrl>

#include <exception>
#include <optional>
#include <stdexcept>

namespace mb {

namespace {

// This region is used when no bucket is involved or none has been learned; for it, the service
// host carries no region label.
constexpr const char* kDefaultRegion = "us-east-1";
// Deletions in flight at once: enough to hide each one's round trip.
constexpr int kDeletionsAtOnce = 8;
// A region is one label of a host name.
constexpr qsizetype kMaxRegionLength = 63;
// How much of a refused region the log shows.
constexpr qsizetype kShownRegionLength = 80;
// The largest answer the service gives is a page of a listing, a few
// megabytes at most; read into a document, an answer takes many times its
// length: a larger one is refused before it is read.
constexpr qsizetype kMaxAnswer = 8 * 1024 * 1024;
// Pages in a row that a listing takes without a key before it gives up: a
// service may now and then answer a page with none, but not without end.
constexpr int kMaxEmptyPages = 100;
// Past its first pages, a listing must bring this many keys a page on
// average (a service's full page holds 1000): one that gains a key now and
// then, with a new token each time, would page on for millions of requests.
constexpr qint64 kFreePages = 100;
// With these values, page 150 may continue only if at least (150 − 100) × 100 = 5000 keys have
// arrived so far. Up to page 100 the bound is zero or negative, so nothing is required.
constexpr qint64 kFewestKeysAPage = 100;

// Builds the Host value. An IPv6 address (it holds ":") gets brackets, and the port is added only
// when set and not the scheme's default: ("::1", 9000, "http") gives "[::1]:9000", while ("h",
// 443, "https") gives "h".
QByteArray withPort(const QByteArray& host, int port, const QByteArray& scheme) {
    QByteArray h = host.contains(':') ? '[' + host + ']' : host;
    const int standard = scheme == "https" ? 443 : 80;
    if (port > 0 && port != standard)
        h += ':' + QByteArray::number(port);
    return h;
}

} // namespace

// Accepts only http or https with a host, no user info, no query and an empty or "/" path; the
// port stays 0 when absent. Every endpoint parsed here is path style, which is what custom()
// reports.
S3Endpoint S3Endpoint::parse(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() ||
        (!url.path().isEmpty() && url.path() != u"/") || url.hasQuery() || !url.userInfo().isEmpty())
        throw std::invalid_argument("not scheme://host:port");
    S3Endpoint e;
    e.scheme = scheme.toLatin1();
    // FullyEncoded returns an IPv6 address without brackets and an international name in its ASCII
    // form, ready to go into the Host value.
    e.host = url.host(QUrl::FullyEncoded).toUtf8();
    e.port = url.port(0);
    e.pathStyle = true;
    return e;
}

S3Endpoint S3Endpoint::fromEnvironment() {
    const QString value = qEnvironmentVariable("MALLOWBRINE_S3_ENDPOINT");
    // A value that cannot be used does not throw here. It yields a path-style endpoint with error
    // set, and signedRequest then fails every request with that text.
    if (!value.trimmed().isEmpty()) {
        try {
            return parse(value);
        } catch (const std::invalid_argument&) {
            S3Endpoint bad;
            bad.pathStyle = true;
            bad.error = QStringLiteral("MALLOWBRINE_S3_ENDPOINT is not scheme://host:port: %1").arg(value);
            return bad;
        }
    }
    S3Endpoint e;
    e.scheme = "https";
    e.host = "s3.amazonaws.com";
    return e;
}

// Each UTF-16 unit is checked, so an upper-case letter, a dot or any non-ASCII letter rules the
// name out, and such a bucket is then addressed by path.
bool dnsSafeBucket(const QString& bucket) {
    if (bucket.size() < 3 || bucket.size() > 63)
        return false;
    for (qsizetype i = 0; i < bucket.size(); ++i) {
        const char16_t c = bucket[i].unicode();
        const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (!alnum && (c != u'-' || i == 0 || i == bucket.size() - 1))
            return false;
    }
    return true;
}

// Checks bytes: anything outside a-z, 0-9 and "-" fails, so a region can never add dots, slashes
// or a port to the host name it becomes part of.
bool validRegion(const QByteArray& region) {
    if (region.isEmpty() || region.size() > kMaxRegionLength)
        return false;
    for (const char c : region)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}

// The default region is only a starting value; signedRequest sets the region per call on a copy of
// these credentials.
S3Service::S3Service(HttpConnection& http, S3Endpoint endpoint) : http_(http), endpoint_(std::move(endpoint)) {
    credentials_.region = kDefaultRegion;
}

void S3Service::setCredentials(const QString& keyId, const QString& secret) {
    credentials_.keyId = keyId.toUtf8();
    credentials_.secret = secret.toUtf8();
}

// Converts to UTC first, so a local time gives the same stamp as the UTC moment it stands for.
QByteArray S3Service::amzDate(const QDateTime& utc) {
    return utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray S3Service::regionOf(const QString& bucket) const {
    return regions_.value(bucket, kDefaultRegion);
}

// Runs after every answer, including errors, so a refusal from the wrong region still records the
// right region for the next attempt.
void S3Service::learnRegion(const QString& bucket, const HttpResponse& r) {
    const QByteArray region = r.header("x-amz-bucket-region").trimmed();
    if (bucket.isEmpty() || region.isEmpty())
        return;
    // It would become part of the host name of the bucket's requests: a
    // server must not send them, signed, somewhere else.
    if (!validRegion(region)) {
        QString shown = QString::fromLatin1(region.left(kShownRegionLength));
        if (region.size() > kShownRegionLength)
            shown += QStringLiteral("...");
        throw RefusedAnswer(
            QStringLiteral("The server names \"%1\" as the region of bucket %2, which is not a "
                           "region: the bucket's requests are not sent")
                .arg(shown, bucket));
    }
    regions_.insert(bucket, region);
}

// For the default region a DNS-safe bucket gets "bucket.s3.amazonaws.com"; for region "eu-west-1"
// it gets "bucket.s3.eu-west-1.amazonaws.com". An empty bucket or one that is not DNS-safe gets
// the service host alone.
QByteArray S3Service::hostFor(const QString& bucket) const {
    if (endpoint_.custom())
        return endpoint_.host;
    const QByteArray region = regionOf(bucket);
    const QByteArray service = region == kDefaultRegion ? QByteArray("s3.amazonaws.com")
                                                        : "s3." + region + ".amazonaws.com";
    return !bucket.isEmpty() && dnsSafeBucket(bucket) ? bucket.toUtf8() + '.' + service : service;
}

HttpRequest S3Service::signedRequest(const S3Call& call) const {
    // An endpoint that could not be parsed fails every request before anything is sent.
    if (!endpoint_.error.isEmpty())
        throw TransferError(teConnectionLost, endpoint_.error);
    if (call.bucket.contains(u'/') || call.bucket.contains(QChar(0)) || call.key.contains(QChar(0)))
        throw TransferError(teBadPath, QStringLiteral("a bucket name or key holds \"/\" or NUL"));
    // This must use the same test as hostFor, so the bucket goes into the path exactly when it is
    // not in the host name.
    const bool virtualHost = !endpoint_.custom() && !call.bucket.isEmpty() && dnsSafeBucket(call.bucket);
    QByteArray path = "/";
    if (!call.bucket.isEmpty() && !virtualHost)
        path += sigv4::uriEncode(call.bucket.toUtf8(), true) + (call.key.isEmpty() ? "" : "/");
    path += sigv4::uriEncode(call.key.toUtf8(), false);
    const QByteArray host = withPort(hostFor(call.bucket), endpoint_.port, endpoint_.scheme);

    sigv4::Request s;
    s.method = call.method;
    s.path = path;
    s.query = call.query;
    // Hashes the body exactly as it is sent; an empty body still gets a hash. The same value fills
    // x-amz-content-sha256.
    s.payloadHash = sigv4::sha256Hex(call.body);
    const QByteArray date = amzDate(QDateTime::currentDateTimeUtc());
    // These three headers are signed. The header lines added below must carry the same values, or
    // the signature no longer matches.
    s.headers = {{"host", host}, {"x-amz-content-sha256", s.payloadHash}, {"x-amz-date", date}};
    sigv4::Credentials c = credentials_;
    // A request without a bucket is signed for the default region; any other is signed for the
    // region learned so far, the same one hostFor puts in the host name.
    c.region = call.bucket.isEmpty() ? QByteArray(kDefaultRegion) : regionOf(call.bucket);

    HttpRequest r;
    r.method = call.method;
    // Any answer larger than kMaxAnswer bytes is refused before it is read.
    r.maxBody = kMaxAnswer;
    const QByteArray query = sigv4::canonicalQuery(call.query);
    // The URL carries the same canonical query that was signed, so its order and encoding match
    // the signature.
    r.url = endpoint_.scheme + "://" + host + path + (query.isEmpty() ? "" : "?" + query);
    r.body = call.body;
    r.headers << "Host: " + host << "x-amz-content-sha256: " + s.payloadHash << "x-amz-date: " + date
              << "Authorization: " + sigv4::authorization(s, c, date);
    // An empty PUT or POST body goes as binary/octet-stream and a non-empty one as XML.
    // Content-Type is not among the signed headers.
    if (call.method == "PUT" || call.method == "POST")
        r.headers << "Content-Type: " + QByteArray(call.body.isEmpty() ? "binary/octet-stream" : "application/xml");
    return r;
}

HttpResponse S3Service::send(const S3Call& call) {
    HttpResponse answer = http_.perform(signedRequest(call));
    learnRegion(call.bucket, answer);
    return answer;
}

void S3Service::failed(const S3Call& call, const HttpResponse& r) const {
    // Names the resource in the message; with an empty key it reads "bucket/".
    QString what = call.bucket.isEmpty() ? QStringLiteral("/") : call.bucket + u'/' + call.key;
    QString text = readErrorText(r.body);
    if (text.isEmpty())
        text = QString::fromUtf8(r.reason);
    // 403 and 404 get their own error kinds so callers can tell denial and absence from other
    // failures. The message reads like "b/k: 404 NoSuchKey: text".
    throw TransferError(r.status == 403 ? teRemoteDenied : (r.status == 404 ? teRemoteNotFound : teRemoteFailure),
                        QStringLiteral("%1: %2 %3").arg(what).arg(r.status).arg(text));
}

bool S3Service::found(const S3Call& call, const HttpResponse& r) const {
    if (r.ok())
        return true;
    if (r.status == 404)
        return false;
    failed(call, r);
}

HttpResponse S3Service::sendOk(const S3Call& call) {
    HttpResponse r = send(call);
    if (!r.ok())
        failed(call, r);
    return r;
}

QStringList S3Service::listBuckets() {
    // A default S3Call is a GET on the service itself, and its answer is the bucket list.
    const HttpResponse r = sendOk(S3Call{});
    try {
        return readBucketList(r.body);
    } catch (const std::runtime_error& e) {
        throw TransferError(teRemoteFailure, QString::fromUtf8(e.what()));
    }
}

bool S3Service::bucketExists(const QString& bucket) {
    S3Call call;
    call.method = "HEAD";
    call.bucket = bucket;
    // The region is compared after the first HEAD: if it changed, the answer named a new region,
    // and only then is the HEAD sent once more.
    const QByteArray before = regionOf(bucket);
    HttpResponse r = send(call);
    // Asked in the wrong region, the service names the right one: ask there.
    if (!r.ok() && regionOf(bucket) != before)
        r = send(call);
    return found(call, r);
}

void S3Service::createBucket(const QString& bucket) {
    S3Call call;
    call.method = "PUT";
    call.bucket = bucket;
    const QByteArray region = regionOf(bucket);
    // A location constraint is sent only to the default service for a region other than the
    // default; a custom endpoint always gets an empty body.
    if (!endpoint_.custom() && region != kDefaultRegion)
        call.body = "<CreateBucketConfiguration xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                    "<LocationConstraint>" + region + "</LocationConstraint></CreateBucketConfiguration>";
    sendOk(call);
}

std::vector<S3Object> S3Service::listObjects(const QString& bucket, const QString& prefix) {
    std::vector<S3Object> all;
    // The pages together are one listing, bound as one.
    const QString what = prefix.isEmpty() ? bucket : bucket + u'/' + prefix;
    // One ListingLimit covers the whole listing: received is given each page's byte count and add
    // each key's length.
    ListingLimit limit(what);
    QByteArray token;
    int emptyPages = 0;
    qint64 pages = 0;
    // The tokens given so far, by digest: a token seen before would go round
    // in a circle, however long.
    QSet<QByteArray> tokens;
    const auto refused = [&] {
        return RefusedAnswer(QStringLiteral("The server's listing of %1 does not advance: it is refused").arg(what));
    };
    for (;;) {
        S3Call call;
        call.bucket = bucket;
        // encoding-type=url asks for percent-encoded keys, which readListObjectsV2 decodes, so
        // keys holding characters that XML cannot carry still arrive.
        call.query = {{"list-type", "2"}, {"encoding-type", "url"}};
        if (!prefix.isEmpty())
            call.query.append({"prefix", prefix.toUtf8()});
        if (!token.isEmpty())
            call.query.append({"continuation-token", token});
        const HttpResponse r = sendOk(call);
        limit.received(r.body.size());
        S3ListPage page;
        try {
            page = readListObjectsV2(r.body);
        } catch (const std::runtime_error& e) {
            throw TransferError(teRemoteFailure, bucket + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
        ++pages;
        // Counts keyless pages in a row; any page with a key resets the count to 0.
        emptyPages = page.objects.empty() ? emptyPages + 1 : 0;
        for (S3Object& o : page.objects) {
            limit.add(o.key.size());
            all.push_back(std::move(o));
        }
        // The last page returns before any guard is checked, so a listing that ends is never
        // refused.
        if (!page.truncated)
            return all;
        // Refuses on either of two conditions: more than kMaxEmptyPages keyless pages in a row, or
        // fewer keys than kFewestKeysAPage per page beyond the first kFreePages pages.
        if (emptyPages > kMaxEmptyPages || qint64(all.size()) < (pages - kFreePages) * kFewestKeysAPage)
            throw refused();
        // The token just used goes into the set (the empty one for the first page), and the next
        // token is refused if it is already there. Storing digests keeps each entry's size fixed
        // however long a token is.
        tokens.insert(QCryptographicHash::hash(token, QCryptographicHash::Sha256));
        if (tokens.contains(QCryptographicHash::hash(page.nextToken, QCryptographicHash::Sha256)))
            throw refused();
        token = page.nextToken;
    }
}

bool S3Service::objectExists(const QString& bucket, const QString& key) {
    S3Call call;
    call.method = "HEAD";
    call.bucket = bucket;
    call.key = key;
    return found(call, send(call));
}

void S3Service::putEmptyObject(const QString& bucket, const QString& key) {
    S3Call call;
    call.method = "PUT";
    call.bucket = bucket;
    call.key = key;
    sendOk(call);
}

namespace {
// Shared by deleteObject and deleteObjects, so a failed deletion is reported against the same call
// in both.
S3Call deletion(const QString& bucket, const QString& key) {
    S3Call call;
    call.method = "DELETE";
    call.bucket = bucket;
    call.key = key;
    return call;
}
} // namespace

void S3Service::deleteObject(const QString& bucket, const QString& key) {
    sendOk(deletion(bucket, key));
}

// performMany takes requests from the first lambda, with at most kDeletionsAtOnce in flight, and
// reports each end to the second. The lambdas share nextKey, inFlight and failure by reference.
// The code reads index as the key's position in keys, which matches because exactly one request is
// made per key, in order.
void S3Service::deleteObjects(const QString& bucket, const QStringList& keys,
                              const std::function<void(const QString&)>& starting) {
    qsizetype nextKey = 0;
    int inFlight = 0;
    std::exception_ptr failure;
    http_.performMany(
        kDeletionsAtOnce,
        [&]() -> std::optional<HttpRequest> {
            // Returning nullopt means no new request for now: after a failure, at the end of keys,
            // or while a folder key waits.
            if (failure || nextKey == keys.size())
                return std::nullopt;
            const QString& key = keys[nextKey];
            // A folder object goes once what was sent before it is gone: its contents.
            if (key.endsWith(u'/') && inFlight > 0)
                return std::nullopt;
            HttpRequest r = signedRequest(deletion(bucket, key));
            ++nextKey;
            ++inFlight;
            // starting runs only after the request has been built and counted, so a signing
            // failure never logs a key that was not sent.
            starting(key);
            return r;
        },
        [&](std::size_t index, HttpResponse* response, std::exception_ptr error) {
            --inFlight;
            // Only the first failure is kept; later ends just lower inFlight.
            if (failure)
                return;
            if (error) {
                failure = error;
                return;
            }
            try {
                // failed always throws. Catching the exception keeps it until performMany has
                // returned, and it is rethrown there.
                if (!response->ok())
                    failed(deletion(bucket, keys[qsizetype(index)]), *response);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace mb
