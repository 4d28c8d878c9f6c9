#pragma once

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

// A whole answer split at its line ends. Names that are not UTF-8, or that
// hold CR, LF or NUL, are left out: no command could name them.
std::vector<RemoteEntry> parseListing(const QByteArray& text, bool mlsd, const QDateTime& now);

} // namespace mb
