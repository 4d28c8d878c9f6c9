#pragma once

#include "shared/locale/FormatSettings.h"

#include <QString>

#include <optional>

namespace mb {

// Date values are day counts from 1899-12-30 as double: the integral part is
// the day, the fraction the time of day (for days before the epoch the
// fraction still counts forward from midnight: -1.25 is 1899-12-29 06:00).
struct DateParts {
    int year = 1899, month = 12, day = 30;
};
struct TimeParts {
    int hour = 0, minute = 0, second = 0, msec = 0;
};

std::optional<double> encodeDate(int year, int month, int day);
// True when the value has a date in the years 1 to 9999 (the dates that can
// be encoded). NaN, the infinities and values beyond have none: decoding them
// gives no meaningful parts, so callers that show dates refuse them first.
bool isDateInRange(double dateTime);
std::optional<double> encodeTime(int hour, int minute, int second, int msec);
DateParts decodeDate(double dateTime);
TimeParts decodeTime(double dateTime);
// 1 for Sunday through 7 for Saturday.
int dayOfWeek(double dateTime);
bool isLeapYear(int year);
int daysInMonth(int year, int month);

// Formats with the picture syntax described in FormatSettings.h, plus:
// c (short date and long time, the time left out at midnight), ddddd (short
// date format), dddddd (long date format), t (short time), tt (long time),
// am/pm and a/p (12-hour clock). "m" right after an hour means minutes.
QString formatDateTime(const QString& picture, double dateTime, const FormatSettings& fs = formatSettings());

// The texts the value type writes for a date value: the short date, then the
// long time unless the time of day is zero.
QString dateTimeToText(double dateTime, const FormatSettings& fs = formatSettings());
QString dateToText(double dateTime, const FormatSettings& fs = formatSettings());
QString timeToText(double dateTime, const FormatSettings& fs = formatSettings());

// Reading back: day, month and year in the order of the short date format,
// separated by the date separator (or "/", "-", "."); a missing year is the
// current one; a two-digit year falls in the century window. Times are
// h:n[:s[.zzz]] with an optional AM/PM marker.
std::optional<double> textToDate(const QString& text, const FormatSettings& fs = formatSettings());
std::optional<double> textToTime(const QString& text, const FormatSettings& fs = formatSettings());
std::optional<double> textToDateTime(const QString& text, const FormatSettings& fs = formatSettings());

} // namespace mb
