// Request signing against the published examples of the S3 documentation,
// and the encodings that a continuation token and odd keys need.
#include "runner/clients/s3/SigV4.h"

#include <gtest/gtest.h>

using namespace mb;

namespace {

const sigv4::Credentials kExample{"AKIAIOSFODNN7EXAMPLE", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "us-east-1", "s3"};
const QByteArray kEmptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(SigV4, PublishedExamples) {
    struct Case {
        const char* what;
        sigv4::Request request;
        const char* signedHeaders;
        const char* signature;
    } cases[] = {
        {"GET an object with a range",
         {"GET", "/test.txt", {},
          {{"Host", "examplebucket.s3.amazonaws.com"}, {"Range", "bytes=0-9"},
           {"x-amz-content-sha256", kEmptyHash}, {"x-amz-date", "20130524T000000Z"}},
          kEmptyHash},
         "host;range;x-amz-content-sha256;x-amz-date",
         "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41"},
        {"GET a listing with a query, its pairs out of order",
         {"GET", "/", {{"prefix", "J"}, {"max-keys", "2"}},
          {{"x-amz-date", "20130524T000000Z"}, {"host", "examplebucket.s3.amazonaws.com"},
           {"x-amz-content-sha256", kEmptyHash}},
          kEmptyHash},
         "host;x-amz-content-sha256;x-amz-date",
         "34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sigv4::signedHeaders(c.request), c.signedHeaders);
        EXPECT_EQ(sigv4::signature(c.request, kExample, "20130524T000000Z"), c.signature);
        EXPECT_EQ(sigv4::authorization(c.request, kExample, "20130524T000000Z"),
                  QByteArray("AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request,"
                             "SignedHeaders=") +
                      c.signedHeaders + ",Signature=" + c.signature);
    }
}

TEST(SigV4, EmptyBodyHash) {
    EXPECT_EQ(sigv4::sha256Hex({}), kEmptyHash);
}

TEST(SigV4, Encodings) {
    struct Case {
        QByteArray text;
        bool encodeSlash;
        QByteArray expected;
    } cases[] = {
        {"AZaz09-._~", true, "AZaz09-._~"},
        {"a b+c=d/e", true, "a%20b%2Bc%3Dd%2Fe"},
        {"folder/a b/x+y.txt", false, "folder/a%20b/x%2By.txt"},
        {"\xc3\xa4", false, "%C3%A4"},
        {"100%", false, "100%25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sigv4::uriEncode(c.text, c.encodeSlash), c.expected) << c.text.constData();
}

TEST(SigV4, QueryIsEncodedOnceAndSorted) {
    // A continuation token holds "+", "/" and "="; a value-less pair keeps its "=".
    EXPECT_EQ(sigv4::canonicalQuery({{"list-type", "2"},
                                     {"continuation-token", "1ueGcxLPRx1Tr/XYExHnhbYLgveDs2J/wm36Hy4vbOwM="},
                                     {"prefix", "a b/"},
                                     {"encoding-type", "url"},
                                     {"delete", ""}}),
              "continuation-token=1ueGcxLPRx1Tr%2FXYExHnhbYLgveDs2J%2Fwm36Hy4vbOwM%3D&delete=&encoding-type=url&"
              "list-type=2&prefix=a%20b%2F");
}

TEST(SigV4, CanonicalRequestTrimsHeaderValuesAndLowersNames) {
    const sigv4::Request r{"PUT", "/b/k", {}, {{"X-Amz-Date", " 20130524T000000Z "}, {"Host", "h  x"}}, kEmptyHash};
    EXPECT_EQ(sigv4::canonicalRequest(r), "PUT\n/b/k\n\nhost:h x\nx-amz-date:20130524T000000Z\n\nhost;x-amz-date\n" +
                                              kEmptyHash);
}

} // namespace
