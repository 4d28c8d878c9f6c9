#pragma once

#include "runner/clients/ListingLimit.h"
#include "runner/clients/RemoteFileSystem.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>
#include <vector>

namespace mb {

// Readers of what FTP servers send about files. They take bytes from the
// server as they come and never fail: a line they cannot read gives nothing.

// One line of a LIST answer in the Unix form
//   "drwxr-xr-x 2 owner group 4096 Jan  2 10:00 name"
// or the DOS form
//   "01-02-24  10:00AM  <DIR>  name" / "01-02-2024  22:00  1234 name".
// Names may hold blanks; a link's " -> target" is cut off. A Unix time of day
// stands for the most recent such date that is not later than now (plus a
// day for clocks that differ); times are the server's local time. Totals,
// blank and broken lines give nothing.
std::optional<RemoteEntry> parseListLine(const QByteArray& line, const QDateTime& now);

// One line of an MLSD answer, or the fact line of an MLST reply:
// "type=file;size=12;modify=20240102100000; name" (facts in any case, the
// time in UTC). The entries for the folder itself and its parent ("cdir",
// "pdir") give nothing.
std::optional<RemoteEntry> parseMlsxLine(const QByteArray& line);

// Reads a LIST or MLSD answer as it arrives, line by line, keeping only the
// entries: the answer itself is never held whole. Names that are not UTF-8,
// or that hold CR, LF or NUL, are left out: no command could name them. A
// line longer than any listing line can be is passed over. With a limit,
// every byte read and every entry kept counts against it, and feed throws
// its RefusedAnswer past a bound.
class FtpListingReader {
public:
    static constexpr qsizetype kMaxLine = 64 * 1024;

    FtpListingReader(bool mlsd, QDateTime now, ListingLimit* limit = nullptr);
    // Reads the lines that data completes.
    void feed(const char* data, qsizetype size);
    // Reads a last line without a line end, and gives the entries.
    std::vector<RemoteEntry> finish();

private:
    void take(QByteArray line);

    bool mlsd_;
    QDateTime now_;
    ListingLimit* limit_;
    QByteArray partial_;    // the line read so far
    bool skipping_ = false; // within a line too long to read
    std::vector<RemoteEntry> entries_;
};

// A whole answer split at its line ends, as FtpListingReader reads it (without a limit).
std::vector<RemoteEntry> parseListing(const QByteArray& text, bool mlsd, const QDateTime& now);

} // namespace mb
