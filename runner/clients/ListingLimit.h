#pragma once

#include <QString>

namespace mb {

// What one listing (one folder, or the whole bucket that S3's OpenBucket
// reads) may hold. A server may list as much as it likes; the client keeps
// no more than this of one answer, and fails the listing past it with a
// RefusedAnswer that says which bound it passed. A folder of a million
// entries with names of ordinary length lists well within the bounds.
class ListingLimit {
public:
    // Entries kept.
    static constexpr qint64 kMaxEntries = 2'000'000;
    // Memory the kept entries take, by the estimate of add().
    static constexpr qint64 kMaxBytes = 768LL * 1024 * 1024;
    // Bytes of the server's answer read for one listing (entries or not).
    static constexpr qint64 kMaxReceived = 2LL * 1024 * 1024 * 1024;

    // what: the folder or bucket, as the messages name it.
    explicit ListingLimit(QString what) : what_(std::move(what)) {}

    // One more entry, which keeps chars characters of text (its name and
    // other texts). Throws RefusedAnswer past kMaxEntries or kMaxBytes.
    void add(qsizetype chars);
    // bytes more of the answer were read. Throws RefusedAnswer past kMaxReceived.
    void received(qint64 bytes);

    qint64 entries() const { return entries_; }
    qint64 bytes() const { return bytes_; }

private:
    QString what_;
    qint64 entries_ = 0;
    qint64 bytes_ = 0;
    qint64 received_ = 0;
};

} // namespace mb
