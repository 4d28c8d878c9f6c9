// The S3 answers the client reads: listings page by page, with keys
// url-encoded or not, in AWS's namespace, s3rver's or none.
#include "runner/clients/s3/S3Listing.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace mb;

namespace {

TEST(S3Listing, EncodedPageWithToken) {
    const QByteArray body = R"(<?xml version="1.0" encoding="UTF-8"?>
<ListBucketResult xmlns="http://s3.amazonaws.com/doc/2006-03-01/">
<Name>b</Name><Prefix>a%2F</Prefix><KeyCount>3</KeyCount><MaxKeys>1000</MaxKeys><EncodingType>url</EncodingType>
<IsTruncated>true</IsTruncated><NextContinuationToken>1ue+/x=</NextContinuationToken>
<Contents><Key>a/</Key><Size>0</Size></Contents>
<Contents><Key>a/my+file%2B1%25.txt</Key><LastModified>2024-01-02T03:04:05.000Z</LastModified><Size>12345678901</Size></Contents>
<Contents><Key>a/%C3%A4</Key><Size>-5</Size></Contents>
<Contents><Size>1</Size></Contents>
</ListBucketResult>)";
    const S3ListPage page = readListObjectsV2(body);
    EXPECT_TRUE(page.truncated);
    EXPECT_EQ(page.nextToken, "1ue+/x=");
    ASSERT_EQ(page.objects.size(), 3u);
    EXPECT_EQ(page.objects[0].key, "a/");
    EXPECT_EQ(page.objects[1].key, "a/my file+1%.txt");
    EXPECT_EQ(page.objects[1].size, Q_INT64_C(12345678901));
    EXPECT_EQ(page.objects[2].key, QStringLiteral("a/\u00e4"));
    EXPECT_EQ(page.objects[2].size, 0);
}

TEST(S3Listing, PlainKeysInAnyNamespace) {
    const QByteArray body = R"(<s:ListBucketResult xmlns:s="urn:elsewhere"><s:IsTruncated>false</s:IsTruncated>
<s:Contents><s:Key>x+y%20z</s:Key><s:Size>4</s:Size></s:Contents></s:ListBucketResult>)";
    const S3ListPage page = readListObjectsV2(body);
    EXPECT_FALSE(page.truncated);
    ASSERT_EQ(page.objects.size(), 1u);
    EXPECT_EQ(page.objects[0].key, "x+y%20z"); // not encoded: taken as it is
}

TEST(S3Listing, FaultyAnswersThrow) {
    for (const QByteArray& body :
         {QByteArray("<ListBucketResult><IsTruncated>true</IsTruncated></ListBucketResult>"),
          QByteArray("<Error><Code>NoSuchBucket</Code></Error>"), QByteArray("not xml"), QByteArray()})
        EXPECT_THROW(readListObjectsV2(body), std::runtime_error) << body.constData();
}

TEST(S3Listing, BucketsAndErrors) {
    EXPECT_EQ(readBucketList(R"(<ListAllMyBucketsResult xmlns="http://s3.amazonaws.com/doc/2006-03-01/">
<Owner><ID>1</ID></Owner><Buckets><Bucket><Name>one</Name></Bucket><Bucket><Name>two</Name></Bucket>
</Buckets></ListAllMyBucketsResult>)"),
              QStringList({"one", "two"}));
    EXPECT_THROW(readBucketList("<Error/>"), std::runtime_error);
    EXPECT_EQ(readErrorText("<Error><Code>SignatureDoesNotMatch</Code><Message>no</Message></Error>"),
              "SignatureDoesNotMatch: no");
    EXPECT_EQ(readErrorText("<html/>"), "");
}

} // namespace
