#pragma once

#include "runner/platform/FileStatus.h"

#include <QDateTime>

namespace mb {

// A date-time as scripts see it: days since 1899-12-30 00:00 local time, the
// time of day as the fraction (shared/locale/DateTimeText.h splits it up).
using TDateTime = double;

// A local date and time as a date-time value (0 outside the years 1 to 9999).
TDateTime LocalDateTimeValue(const QDateTime& local);
// The current local date-time to the millisecond.
TDateTime NowDateTime();
// A file time (UTC) as a local date-time, keeping its sub-second part.
TDateTime FileTimeToLocalDateTime(const platform::FileTime& fileTime);

} // namespace mb
