/*
 * Converts between calendar parts and day-count doubles, renders those doubles through a picture
 * language, and parses date and time text back into them. Encoding goes through QDate Julian day
 * numbers shifted to the epoch. Decoding splits a value with dayOf and msOfDay, which both map
 * non-finite input to zero. formatInto walks a picture token by token and recurses into the
 * settings' own pictures for c, ddddd, dddddd and t. The readers split input into digit runs with
 * splitNumbers and leave the final validation to encodeDate and encodeTime.
 */
#include "shared/locale/DateTimeText.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mb {

namespace {

constexpr qint64 kEpochJulianDay = 2415019; // 1899-12-30
constexpr qint64 kMsPerDay = 86400000;
constexpr double kFirstDay = -693593; // 0001-01-01
constexpr double kLastDay = 2958465;  // 9999-12-31
// Days beyond any calendar a caller can show; keeps the conversion defined.
constexpr double kDayLimit = 1e12;

// Whole day of a value, truncated toward zero so that -1.25 gives -1. NaN and the infinities give
// day 0, and the clamp keeps the cast to qint64 defined for magnitudes past its range.
qint64 dayOf(double dateTime) {
    if (!std::isfinite(dateTime))
        return 0;
    return static_cast<qint64>(std::clamp(std::trunc(dateTime), -kDayLimit, kDayLimit));
}

// Milliseconds since midnight come from the fraction's absolute value, which matches the rule that
// negative days count time forward: -1.25 gives 0.25 of a day, which is 21600000 ms. The min keeps
// a fraction that rounds up to a full day, such as 0.9999999999, at 86399999, so decodeTime never
// yields hour 24.
qint64 msOfDay(double dateTime) {
    if (!std::isfinite(dateTime))
        return 0;
    double frac = std::fabs(dateTime - std::trunc(dateTime));
    qint64 ms = std::llround(frac * static_cast<double>(kMsPerDay));
    return std::min(ms, kMsPerDay - 1);
}

// Zero-pads on the left up to width; longer numbers are left intact, so pad(12345, 4) stays 12345.
QString pad(int value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

} // namespace

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Returns 0 for a month outside 1..12, which makes encodeDate's day check reject every day.
int daysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

// The range check runs first so that only real dates reach QDate; encodeDate(1900, 1, 1) gives
// 2415021 - 2415019 = 2.
std::optional<double> encodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return static_cast<double>(QDate(year, month, day).toJulianDay() - kEpochJulianDay);
}

// Fraction of a day: 06:00:00.000 is 21600000 / 86400000 = 0.25. Out-of-range fields give nullopt
// rather than wrapping into the next day.
std::optional<double> encodeTime(int hour, int minute, int second, int msec) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return std::nullopt;
    qint64 ms = ((static_cast<qint64>(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

// Compares the truncated day, so any time of day on the first or last day still counts as in
// range.
bool isDateInRange(double dateTime) {
    if (!std::isfinite(dateTime))
        return false;
    const double day = std::trunc(dateTime);
    return day >= kFirstDay && day <= kLastDay;
}

DateParts decodeDate(double dateTime) {
    // Non-finite values land on the epoch day through dayOf.
    QDate d = QDate::fromJulianDay(dayOf(dateTime) + kEpochJulianDay);
    return {d.year(), d.month(), d.day()};
}

TimeParts decodeTime(double dateTime) {
    // Peels milliseconds, seconds and minutes off with % and /; the remainder is the hour, which
    // msOfDay's cap keeps at 23 or below.
    qint64 ms = msOfDay(dateTime);
    TimeParts t;
    t.msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    t.second = static_cast<int>(ms % 60);
    ms /= 60;
    t.minute = static_cast<int>(ms % 60);
    t.hour = static_cast<int>(ms / 60);
    return t;
}

int dayOfWeek(double dateTime) {
    // 1899-12-30 was a Saturday.
    qint64 d = dayOf(dateTime);
    // C++ % keeps the sign of d, so +7 makes it non-negative and +6 moves day 0 onto Saturday: d=0
    // gives 13%7=6, plus 1 is 7; d=1 gives 1, Sunday; d=-1 gives 12%7=5, plus 1 is 6, Friday.
    return static_cast<int>(((d % 7) + 7 + 6) % 7) + 1;
}

namespace {

// A day beyond the calendar decodes to month 0: it has no name.
template <class Names> QString monthName(const Names& names, int month) {
    return month >= 1 && month <= 12 ? names[static_cast<std::size_t>(month - 1)] : QString();
}

// Case-insensitive match at position at; near the end mid returns a shorter string, so a partial
// match fails.
bool startsWithCI(const QString& s, qsizetype at, QLatin1StringView what) {
    return s.mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// True when the picture (outside quotes) asks for a 12-hour clock.
bool usesTwelveHours(const QString& p) {
    // Quoted runs are skipped the same way formatInto skips them, so a quoted literal am/pm does
    // not switch the clock. The whole picture is scanned because the marker usually comes after
    // the hour it affects.
    QChar quote;
    for (qsizetype i = 0; i < p.size(); ++i) {
        QChar c = p[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (startsWithCI(p, i, QLatin1StringView("am/pm")) || startsWithCI(p, i, QLatin1StringView("a/p")) ||
            startsWithCI(p, i, QLatin1StringView("ampm")))
            return true;
    }
    return false;
}

// Appends the rendering of p for dt to out. depth counts nested expansions through c, ddddd,
// dddddd and t; past two levels nothing is appended, so a settings picture that names itself stops
// instead of recursing without end.
void formatInto(QString& out, const QString& p, double dt, const FormatSettings& fs, int depth) {
    if (depth > 2)
        return;
    const DateParts date = decodeDate(dt);
    const TimeParts time = decodeTime(dt);
    const bool twelve = usesTwelveHours(p);
    // Only an hour token sets this, and every other letter token clears it. Literals, quotes and
    // separators leave it alone, so in h:m the m still reads as minutes.
    bool afterHour = false;
    qsizetype i = 0;
    // Counts the consecutive characters at i that equal c ignoring case, so Dd counts as two d's.
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < p.size() && p[i + n].toLower() == c)
            ++n;
        return n;
    };
    while (i < p.size()) {
        QChar c = p[i];
        QChar lc = c.toLower();
        // Quoted text is copied without interpretation; an unclosed quote takes the rest of the
        // picture.
        if (c == u'"' || c == u'\'') {
            qsizetype end = p.indexOf(c, i + 1);
            if (end < 0)
                end = p.size();
            out += p.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (lc == u'a') {
            bool pm = time.hour >= 12;
            // Copies the picture's own letters and keeps their case: AM/PM gives AM or PM, am/pm
            // gives am or pm.
            if (startsWithCI(p, i, QLatin1StringView("am/pm"))) {
                QString s = pm ? p.mid(i + 3, 2) : p.mid(i, 2);
                out += s;
                i += 5;
                continue;
            }
            if (startsWithCI(p, i, QLatin1StringView("a/p"))) {
                // Likewise a/p prints the picture's own a or p; only ampm below uses the locale's
                // strings.
                out += pm ? p[i + 2] : p[i];
                i += 3;
                continue;
            }
            if (startsWithCI(p, i, QLatin1StringView("ampm"))) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
                continue;
            }
        }
        switch (lc.unicode()) {
        case 'c': {
            ++i;
            formatInto(out, fs.ShortDateFormat, dt, fs, depth + 1);
            // Exact midnight means no time part, so a pure date shows as the short date alone.
            if (msOfDay(dt) != 0) {
                out += u' ';
                formatInto(out, fs.LongTimeFormat, dt, fs, depth + 1);
            }
            afterHour = false;
            continue;
        }
        case 'd': {
            qsizetype n = run(u'd');
            i += n;
            // One or two d's are the day of the month, three and four the weekday names indexed by
            // dayOfWeek - 1, five the short date picture and six or more the long one.
            if (n == 1)
                out += QString::number(date.day);
            else if (n == 2)
                out += pad(date.day, 2);
            else if (n == 3)
                out += fs.ShortDayNames[static_cast<std::size_t>(dayOfWeek(dt) - 1)];
            else if (n == 4)
                out += fs.LongDayNames[static_cast<std::size_t>(dayOfWeek(dt) - 1)];
            else if (n == 5)
                formatInto(out, fs.ShortDateFormat, dt, fs, depth + 1);
            else
                formatInto(out, fs.LongDateFormat, dt, fs, depth + 1);
            afterHour = false;
            continue;
        }
        case 'm': {
            qsizetype n = run(u'm');
            i += n;
            // Right after an hour, m and mm are minutes; mmm and longer stay month names.
            if (afterHour && n <= 2) {
                out += n == 1 ? QString::number(time.minute) : pad(time.minute, 2);
            } else if (n == 1) {
                out += QString::number(date.month);
            } else if (n == 2) {
                out += pad(date.month, 2);
            } else if (n == 3) {
                out += monthName(fs.ShortMonthNames, date.month);
            } else {
                out += monthName(fs.LongMonthNames, date.month);
            }
            afterHour = false;
            continue;
        }
        case 'y': {
            qsizetype n = run(u'y');
            i += n;
            // One or two y's give the last two digits; three or more give at least four digits, so
            // year 5 prints as 0005.
            out += n <= 2 ? pad(date.year % 100, 2) : pad(date.year, 4);
            afterHour = false;
            continue;
        }
        case 'h': {
            qsizetype n = run(u'h');
            i += n;
            int h = time.hour;
            // On a 12-hour clock 0 becomes 12 and 13 becomes 1.
            if (twelve) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? QString::number(h) : pad(h, 2);
            afterHour = true;
            continue;
        }
        case 'n': {
            qsizetype n = run(u'n');
            i += n;
            out += n == 1 ? QString::number(time.minute) : pad(time.minute, 2);
            afterHour = false;
            continue;
        }
        case 's': {
            qsizetype n = run(u's');
            i += n;
            out += n == 1 ? QString::number(time.second) : pad(time.second, 2);
            afterHour = false;
            continue;
        }
        case 'z': {
            qsizetype n = run(u'z');
            i += n;
            // z and zz print milliseconds unpadded, zzz and longer pad to three, so 5 ms is 5 or
            // 005.
            out += n < 3 ? QString::number(time.msec) : pad(time.msec, 3);
            afterHour = false;
            continue;
        }
        case 't': {
            qsizetype n = run(u't');
            i += n;
            // t is the short time picture; tt or longer is the long one.
            formatInto(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, fs, depth + 1);
            afterHour = false;
            continue;
        }
        // Separators in a picture stand for the settings' separators, not for themselves.
        case '/':
            out += fs.DateSeparator;
            ++i;
            continue;
        case ':':
            out += fs.TimeSeparator;
            ++i;
            continue;
        default:
            out += c;
            ++i;
            continue;
        }
    }
}

// Splits a text into runs of digits; returns false when something else than
// the accepted separators stands between them.
bool splitNumbers(const QString& text, const QString& separators, std::vector<int>& numbers,
                  std::vector<int>& widths) {
    // Digits and separators must alternate, starting and ending with a number: 12/3/2024 gives
    // numbers 12, 3, 2024 and widths 2, 1, 4, while /12, 12//3 and 12/ fail. Only ASCII digits
    // count. A run above 1000000 fails so that the value fits in an int. Results are appended to
    // the vectors rather than replacing their contents.
    qsizetype i = 0;
    bool wantNumber = true;
    while (i < text.size()) {
        QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            if (!wantNumber)
                return false;
            qsizetype start = i;
            qint64 v = 0;
            while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
                v = v * 10 + (text[i].unicode() - '0');
                if (v > 1000000)
                    return false;
                ++i;
            }
            numbers.push_back(static_cast<int>(v));
            widths.push_back(static_cast<int>(i - start));
            wantNumber = false;
        } else if (separators.contains(c) && !wantNumber) {
            ++i;
            wantNumber = true;
        } else {
            return false;
        }
    }
    return !numbers.empty() && !wantNumber;
}

} // namespace

QString formatDateTime(const QString& picture, double dateTime, const FormatSettings& fs) {
    QString out;
    // An empty picture behaves like c.
    formatInto(out, picture.isEmpty() ? QStringLiteral("c") : picture, dateTime, fs, 0);
    return out;
}

QString dateTimeToText(double dateTime, const FormatSettings& fs) {
    return formatDateTime(QStringLiteral("c"), dateTime, fs);
}
QString dateToText(double dateTime, const FormatSettings& fs) {
    return formatDateTime(fs.ShortDateFormat, dateTime, fs);
}
QString timeToText(double dateTime, const FormatSettings& fs) {
    return formatDateTime(fs.LongTimeFormat, dateTime, fs);
}

std::optional<double> textToDate(const QString& input, const FormatSettings& fs) {
    QString text = input.trimmed();
    QString seps = QString(fs.DateSeparator) + QStringLiteral("/-.");
    std::vector<int> nums, widths;
    if (!splitNumbers(text, seps, nums, widths) || nums.size() < 2 || nums.size() > 3)
        return std::nullopt;
    // The order of day, month and year follows the short date format.
    QString order;
    // Takes the first d, m and y of the picture in order, so dd.mm.yyyy gives dmy; a picture
    // lacking any of the three falls back to mdy.
    for (QChar c : fs.ShortDateFormat) {
        QChar l = c.toLower();
        if ((l == u'd' || l == u'm' || l == u'y') && !order.contains(l))
            order += l;
    }
    if (order.size() != 3)
        order = QStringLiteral("mdy");
    int day = 0, month = 0, year = 0;
    // With only two numbers the y slot is skipped, so under dd/mm the input 5/3 reads as day 5,
    // month 3.
    bool haveYear = nums.size() == 3;
    int yearWidth = 4;
    std::size_t k = 0;
    for (QChar part : order) {
        if (part == u'y' && !haveYear)
            continue;
        if (k >= nums.size())
            return std::nullopt;
        if (part == u'd')
            day = nums[k];
        else if (part == u'm')
            month = nums[k];
        else {
            year = nums[k];
            yearWidth = widths[k];
        }
        ++k;
    }
    // A year written with one or two digits is moved into the hundred years starting at the pivot.
    // With a current year of 2030 and a window of 50 the pivot is 1980, 85 becomes 1985 and 45
    // becomes 2045. With a window of 0 the year takes the current century unchanged, and a width
    // of three or more keeps the year as written.
    if (!haveYear) {
        year = QDate::currentDate().year();
    } else if (yearWidth <= 2) {
        int current = QDate::currentDate().year();
        int pivot = current - fs.TwoDigitYearCenturyWindow;
        year += (pivot / 100) * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && year < pivot)
            year += 100;
    }
    // encodeDate does the final check, including the day against the month.
    return encodeDate(year, month, day);
}

std::optional<double> textToTime(const QString& input, const FormatSettings& fs) {
    QString text = input.trimmed();
    int pmShift = -1; // -1 no marker, 0 am, 12 pm
    auto stripSuffix = [&](const QString& marker, int shift) {
        if (!marker.isEmpty() && text.endsWith(marker, Qt::CaseInsensitive)) {
            text.chop(marker.size());
            text = text.trimmed();
            pmShift = shift;
            return true;
        }
        return false;
    };
    // The locale's markers are tried before the plain PM and AM, and PM before AM. Matching
    // ignores case, and the marker is removed together with the spaces before it.
    if (!stripSuffix(fs.TimePMString, 12) && !stripSuffix(fs.TimeAMString, 0) &&
        !stripSuffix(QStringLiteral("PM"), 12))
        stripSuffix(QStringLiteral("AM"), 0);
    QString seps = QString(fs.TimeSeparator) + QStringLiteral(":");
    std::vector<int> nums, widths;
    // The part after the decimal separator, or a dot, is milliseconds scaled to three digits: .5
    // is 500 and .05 is 50. An empty part or more than three digits fails.
    qsizetype dot = text.indexOf(fs.DecimalSeparator);
    if (dot < 0)
        dot = text.indexOf(u'.');
    int msec = 0;
    if (dot >= 0) {
        QString ms = text.mid(dot + 1);
        text.truncate(dot);
        bool ok = false;
        msec = ms.toInt(&ok);
        if (!ok || ms.size() > 3)
            return std::nullopt;
        for (qsizetype n = ms.size(); n < 3; ++n)
            msec *= 10;
    }
    // splitNumbers fails on empty text, so nums[0] exists below.
    if (!splitNumbers(text, seps, nums, widths) || nums.size() > 3)
        return std::nullopt;
    int hour = nums[0];
    int minute = nums.size() > 1 ? nums[1] : 0;
    int second = nums.size() > 2 ? nums[2] : 0;
    // With a marker the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    if (pmShift >= 0) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + pmShift;
    }
    return encodeTime(hour, minute, second, msec);
}

std::optional<double> textToDateTime(const QString& input, const FormatSettings& fs) {
    QString text = input.trimmed();
    // Text without a space is tried as a date first, then as a time; otherwise the first space
    // separates date from time and both must parse.
    qsizetype space = text.indexOf(u' ');
    if (space < 0) {
        if (auto d = textToDate(text, fs))
            return d;
        return textToTime(text, fs);
    }
    auto d = textToDate(text.left(space), fs);
    auto t = textToTime(text.mid(space + 1), fs);
    if (!d || !t)
        return std::nullopt;
    // Before the epoch the time is subtracted, matching the header's rule: day -1 with 06:00 gives
    // -1.25.
    return *d >= 0 ? *d + *t : *d - *t;
}

} // namespace mb
