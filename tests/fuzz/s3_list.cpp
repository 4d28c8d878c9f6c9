// ListObjectsV2 and ListBuckets answers as S3 servers send them. A reader
// either throws std::runtime_error or gives objects with a key and a size
// that is not negative; a truncated page always carries its token.
#include "FuzzSupport.h"

#include "runner/clients/s3/S3Listing.h"

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const bool buckets = in.flag();
    const QByteArray body = in.rest();
    try {
        if (buckets) {
            for (const QString& name : mb::readBucketList(body))
                fuzz::check(!name.isEmpty(), "a bucket name is not empty");
        } else {
            const mb::S3ListPage page = mb::readListObjectsV2(body);
            fuzz::check(!page.truncated || !page.nextToken.isEmpty(), "a truncated page has a token");
            for (const mb::S3Object& o : page.objects) {
                fuzz::check(!o.key.isEmpty(), "a key is not empty");
                fuzz::check(o.size >= 0, "a size is not negative", o.key);
            }
        }
    } catch (const std::runtime_error&) {
    }
    mb::readErrorText(body);
    return 0;
}
