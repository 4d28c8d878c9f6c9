/*
 * Bodies of the date and time built-ins and their table. Encoders turn parts into a date value
 * through encoded, which raises EConvertError when the parts give none; decoders write their parts
 * back through set into the var arguments after the first; Date, Time and Now read the system
 * clock.
 */
#include "engine/builtins/BuiltinFunction.h"
#include "engine/values/ScriptError.h"
#include "shared/locale/DateTimeText.h"

#include <QDateTime>

namespace mb {

namespace {

// An encoded date or time as a date value; parts that make none raise.
Variant encoded(std::optional<double> value, const char* what) {
    // An empty optional means the parts made no valid date or time; the message names which of the
    // two.
    if (!value)
        throw ScriptError(QStringLiteral("EConvertError"),
                          QStringLiteral("Invalid argument to %1 encode").arg(QLatin1StringView(what)));
    return Variant::fromDate(*value);
}

// Writes the parts into the var arguments that follow the first one.
Variant decoded(BuiltinArgs& a, std::initializer_list<int> parts) {
    // Argument 0 is the value being decoded, so parts start at index 1: DecodeTime's four parts go
    // to indices 1 to 4 in the order listed.
    int i = 1;
    for (int part : parts)
        a.set(i++, Variant(part));
    // The decoders are procedures, yet a value must still be returned; 0 is what the caller gets.
    return Variant(0);
}

Variant encodeDateFn(BuiltinArgs& a) {
    return encoded(encodeDate(a.get(0).toInt32(), a.get(1).toInt32(), a.get(2).toInt32()), "date");
}

Variant decodeDateFn(BuiltinArgs& a) {
    const DateParts p = decodeDate(Variant::checkedDate(a.get(0).toDouble()));
    return decoded(a, {p.year, p.month, p.day});
}

Variant encodeTimeFn(BuiltinArgs& a) {
    return encoded(encodeTime(a.get(0).toInt32(), a.get(1).toInt32(), a.get(2).toInt32(), a.get(3).toInt32()),
                   "time");
}

Variant decodeTimeFn(BuiltinArgs& a) {
    // Unlike DecodeDate, the value is not passed through checkedDate before decoding.
    const TimeParts p = decodeTime(a.get(0).toDouble());
    return decoded(a, {p.hour, p.minute, p.second, p.msec});
}

double today() {
    const QDate d = QDate::currentDate();
    // The optional is dereferenced unchecked; the parts come straight from the current QDate.
    return *encodeDate(d.year(), d.month(), d.day());
}

double timeOfDay() {
    const QTime t = QTime::currentTime();
    return *encodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

Variant dateFn(BuiltinArgs&) {
    return Variant::fromDate(today());
}

Variant timeFn(BuiltinArgs&) {
    return Variant::fromDate(timeOfDay());
}

Variant nowFn(BuiltinArgs&) {
    // One reading of the clock for both halves keeps date and time from the same instant; calling
    // today() and timeOfDay() separately could straddle midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // The date value and the time value are added to give the combined date-time.
    return Variant::fromDate(*encodeDate(d.year(), d.month(), d.day()) +
                             *encodeTime(t.hour(), t.minute(), t.second(), t.msec()));
}

Variant dayOfWeekFn(BuiltinArgs& a) {
    return Variant(dayOfWeek(Variant::checkedDate(a.get(0).toDouble())));
}

Variant isLeapYearFn(BuiltinArgs& a) {
    return Variant(isLeapYear(a.get(0).toInt32()));
}

Variant daysInMonthFn(BuiltinArgs& a) {
    const int year = a.get(0).toInt32();
    const int month = a.get(1).toInt32();
    // Months outside 1 to 12 raise a RangeError before daysInMonth is asked; the year is not
    // checked.
    if (month < 1 || month > 12)
        raiseError(ErrorKind::RangeError);
    return Variant(daysInMonth(year, month));
}

const BuiltinFunction kDate[] = {
    {"function EncodeDate(Year, Month, Day: Word): TDateTime", "ENCODEDATE", encodeDateFn},
    {"procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", "DECODEDATE", decodeDateFn},
    {"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", "ENCODETIME", encodeTimeFn},
    {"procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", "DECODETIME", decodeTimeFn},
    {"function Date: TDateTime", "DATE", dateFn},
    {"function Time: TDateTime", "TIME", timeFn},
    {"function Now: TDateTime", "NOW", nowFn},
    {"function DayOfWeek(aDate: TDateTime): Integer", "DAYOFWEEK", dayOfWeekFn},
    {"function IsLeapYear(Year: Word): Boolean", "ISLEAPYEAR", isLeapYearFn},
    {"function DaysInMonth(nYear, nMonth: Integer): Integer", "DAYSINMONTH", daysInMonthFn},
};

} // namespace

std::span<const BuiltinFunction> dateFunctions() {
    return kDate;
}

} // namespace mb
