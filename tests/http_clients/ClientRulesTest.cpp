// Where the WebDAV client sends a file and the S3 client finds a folder:
// target URLs, folder keys, the order of a forced deletion and the endpoint.
#include "runner/clients/s3/S3Service.h"
#include "runner/clients/s3/TS3Client.h"
#include "runner/clients/webdav/TWebDAVClient.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace mb;

namespace {

// Each path segment is percent-encoded on its own, and the file name is the last segment of the
// local path. A blank becomes %20, "#" becomes %23, "?" becomes %3F and "%" becomes %25, even
// inside "a%20b", which therefore gives a%2520b. Empty segments vanish, so "//deep//" adds just
// "/deep", and a remote "/" adds nothing. Non-ASCII names are encoded byte by byte from UTF-8 in
// upper-case hex, since the result is compared as exact bytes.
TEST(WebDAVRules, TargetURL) {
    struct Case {
        const char* base;
        const char* remote;
        const char* local;
        const char* url;
    } cases[] = {
        {"http://h:8080/dav", "/", "/tmp/a.txt", "http://h:8080/dav/a.txt"},
        {"https://h/dav/", "/in/", "a.txt", "https://h/dav/in/a.txt"},
        {"http://h/dav", "in dir/x#y", "/l/100% sure?.txt", "http://h/dav/in%20dir/x%23y/100%25%20sure%3F.txt"},
        {"http://h/dav", "a%20b", "/l/c", "http://h/dav/a%2520b/c"},
        {"http://h/dav", "/a", "/l/c", "http://h/dav/a/c"},
        {"http://h", "//deep//", "/l/\xc3\xa4.txt", "http://h/deep/%C3%A4.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TWebDAVClient::targetURL(QString::fromUtf8(c.base), QString::fromUtf8(c.remote),
                                           QString::fromUtf8(c.local)),
                  QByteArray(c.url))
            << c.base << " + " << c.remote;
}

// A collection is always named with its closing "/", whether the base URL
// has one or not: the root and the base itself included.
TEST(WebDAVRules, CollectionURL) {
    struct Case {
        const char* base;
        const char* dir;
        const char* url;
    } cases[] = {
        {"http://h/dav", "/in dir", "http://h/dav/in%20dir/"},
        {"http://h/dav/", "/in", "http://h/dav/in/"},
        {"http://h/dav", "in", "http://h/dav/in/"},
        {"http://h/dav", "in/", "http://h/dav/in/"},
        {"http://h/dav", "", "http://h/dav/"},
        {"http://h/dav/", "", "http://h/dav/"},
        {"https://h:8443/dav", "/a/b", "https://h:8443/dav/a/b/"},
        {"http://h", "", "http://h/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TWebDAVClient::collectionURL(QString::fromUtf8(c.base), QString::fromUtf8(c.dir)),
                  QByteArray(c.url))
            << c.base << " + " << c.dir;
}

// By these cases the key is trimmed, loses one leading slash and ends in "/": " /a/b " gives
// "a/b/", "//x" keeps one slash as "/x/", and "/" stays "/".
TEST(S3Rules, NormalizeKey) {
    struct Case {
        const char* path;
        const char* key;
    } cases[] = {
        {"photos", "photos/"}, {"/photos/", "photos/"}, {" /a/b ", "a/b/"}, {"/", "/"}, {"//x", "/x/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TS3Client::NormalizeKey(QString::fromLatin1(c.path)), QString::fromLatin1(c.key)) << c.path;
}

// Only "a/" and the keys under it count, so "ab/x", "A/z" and "b/a/" are left out. Deeper keys
// come first: "a/b/c.txt" goes before "a/b/", and the folder "a/" itself comes last.
TEST(S3Rules, ForcedDeletionGoesFromTheDeepestToTheFolder) {
    const QStringList keys{"a/", "a/b/c.txt", "ab/x", "a/b/", "A/z", "b/a/"};
    EXPECT_EQ(TS3Client::deletionOrder(keys, "a/"), QStringList({"a/b/c.txt", "a/b/", "a/"}));
}

// A trailing "/" after the host is accepted and IPv6 brackets are stripped. A missing scheme, ftp,
// a bucket path, user info and an empty host each throw std::invalid_argument.
TEST(S3Rules, Endpoints) {
    const S3Endpoint e = S3Endpoint::parse("https://127.0.0.1:9000");
    EXPECT_EQ(e.scheme, "https");
    EXPECT_EQ(e.host, "127.0.0.1");
    EXPECT_EQ(e.port, 9000);
    EXPECT_TRUE(e.pathStyle);
    EXPECT_EQ(S3Endpoint::parse("http://[::1]:80/").host, "::1");
    for (const char* bad : {"127.0.0.1:9000", "ftp://h:21", "http://h:1/bucket", "http://u:p@h:1", "http://"})
        EXPECT_THROW(S3Endpoint::parse(QString::fromLatin1(bad)), std::invalid_argument) << bad;
}

// Accepted names have three or more lowercase letters, digits or inner hyphens, and may start with
// a digit.
TEST(S3Rules, DnsSafeBucketNames) {
    for (const char* ok : {"abc", "my-bucket-1", "0ab"})
        EXPECT_TRUE(dnsSafeBucket(QString::fromLatin1(ok))) << ok;
    for (const char* no : {"ab", "My-Bucket", "my.bucket", "-ab", "ab-", "a b", "my_bucket"})
        EXPECT_FALSE(dnsSafeBucket(QString::fromLatin1(no))) << no;
}

// Regions of 1 to 63 bytes pass. Upper case, dots, blanks, underscores, slashes, colons, "@", CR
// LF and non-ASCII bytes are refused.
TEST(S3Rules, RegionsAServerNames) {
    const QByteArray longest(63, 'a');
    for (const QByteArray& ok :
         {QByteArray("us-east-1"), QByteArray("eu-central-2"), QByteArray("x"), longest})
        EXPECT_TRUE(validRegion(ok)) << ok.constData();
    for (const QByteArray& no :
         {QByteArray(), longest + 'a', QByteArray("evil.example:443/"), QByteArray("eu-west-1.evil.example"),
          QByteArray("EU-WEST-1"), QByteArray("eu west 1"), QByteArray("eu_west_1"),
          QByteArray("eu-west-1\r\nX: y"), QByteArray("eu-west-1/"), QByteArray("eu-west-1@evil"),
          QByteArray("\xc3\xa9u")})
        EXPECT_FALSE(validRegion(no)) << no.constData();
}

TEST(S3Rules, AmzDate) {
    EXPECT_EQ(S3Service::amzDate(QDateTime(QDate(2013, 5, 24), QTime(0, 0), Qt::UTC)), "20130524T000000Z");
}

} // namespace
