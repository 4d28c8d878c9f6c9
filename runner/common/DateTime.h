#pragma once

#include "runner/platform/FileStatus.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace mb {

// A date-time as scripts see it: days since 1899-12-30 00:00 local time, the
// time of day as the fraction. Before that day the whole part counts back and
// the fraction still counts forward from midnight (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

struct DateTimeParts {
    QDate date;
    QTime time; // millisecond precision
};

TDateTime EncodeDateTime(const QDate& date, const QTime& time = QTime(0, 0));
// Rounded to the millisecond. A value outside the years 1 to 9999 decodes as 1899-12-30.
DateTimeParts DecodeDateTime(TDateTime value);
// The current local date-time to the millisecond.
TDateTime NowDateTime();
// A file time (UTC) as a local date-time, keeping its sub-second part.
TDateTime FileTimeToLocalDateTime(const platform::FileTime& fileTime);

} // namespace mb
