/*
 * Counts one listing's entries, estimated memory and bytes read against ListingLimit's bounds, and
 * throws RefusedAnswer at the first call that passes one. The counters only grow, so one object
 * serves one listing.
 */
#include "runner/clients/ListingLimit.h"

#include "runner/clients/TransferError.h"

namespace mb {

namespace {
// What an entry takes besides its texts' characters: its record in the
// listing and the headers of its texts' blocks.
constexpr qint64 kEntryCost = 160;
constexpr qint64 kMiB = 1024 * 1024;
} // namespace

void ListingLimit::add(qsizetype chars) {
    ++entries_;
    // Two bytes per character, as QString stores UTF-16 units: an entry with a 20-character name
    // costs 160 + 40 = 200 bytes.
    bytes_ += kEntryCost + 2 * qint64(chars);
    if (entries_ > kMaxEntries)
        throw RefusedAnswer(
            QStringLiteral("The listing of %1 holds more than %2 entries, more than one listing may "
                           "hold: it is refused")
                .arg(what_)
                .arg(kMaxEntries));
    if (bytes_ > kMaxBytes)
        throw RefusedAnswer(
            QStringLiteral("The listing of %1 needs more than %2 MB of memory, more than one listing "
                           "may take: it is refused")
                .arg(what_)
                .arg(kMaxBytes / kMiB));
}

void ListingLimit::received(qint64 bytes) {
    received_ += bytes;
    if (received_ > kMaxReceived)
        throw RefusedAnswer(QStringLiteral("The server's listing of %1 goes on past %2 MB: it is refused")
                                .arg(what_)
                                .arg(kMaxReceived / kMiB));
}

} // namespace mb
