#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace mb {

// One object of a bucket listing.
struct S3Object {
    QString key;
    qint64 size = 0;
};

// One page of a ListObjectsV2 answer.
struct S3ListPage {
    std::vector<S3Object> objects;
    bool truncated = false;
    QByteArray nextToken; // NextContinuationToken, as sent
};

// The readers of the S3 protocol's XML answers. Elements are matched by their
// local names (servers differ in the namespace they declare). Each throws
// std::runtime_error for a body that is not the answer it reads.

// A ListBucketResult page. With EncodingType "url" keys come percent-encoded
// ("+" for a blank) and are decoded. An object without a key is left out; a
// page that says it is truncated but gives no token is an error.
S3ListPage readListObjectsV2(const QByteArray& body);
// The bucket names of a ListAllMyBucketsResult, in their order.
QStringList readBucketList(const QByteArray& body);
// The Code and Message of an Error answer ("" for a body that is none).
QString readErrorText(const QByteArray& body);

} // namespace mb
