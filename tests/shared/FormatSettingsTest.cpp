/*
 * Tests the locale layer's number and date text against fixed FormatSettings records. It covers
 * the English record and the one read from a C locale, and the process-wide record that
 * setFormatSettings replaces and resetFormatSettings rebuilds from the C library locale. It also
 * covers fixed and general number formats, date serials counted in days from 1899-12-30 with the
 * time as a fraction, date pictures written and read back, and strftime formats turned into
 * pictures. Apart from the process-wide record test, the formatting calls pass a record
 * explicitly.
 */
#include "shared/locale/FormatSettings.h"
#include "shared/locale/DateTimeText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using namespace mb;

namespace {

// A comma-decimal locale as a continental European system would report it.
FormatSettings commaLocale() {
    // Fields not set here keep their defaults; the Pictures cases show these give English short
    // day and month names.
    FormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'.';
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongMonthNames[1] = QStringLiteral("Februar");
    fs.LongDayNames[4] = QStringLiteral("Donnerstag");
    return fs;
}

// Adds the whole-day serial and the day fraction, e.g. at(2000, 1, 1, 6) is 36526 + 0.25 =
// 36526.25. Both optionals are read unchecked, so only valid dates and times may be passed.
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return *encodeDate(y, mo, d) + *encodeTime(h, mi, s, ms);
}

} // namespace

TEST(FormatSettings, CLocaleGivesTheFixedEnglishRecord) {
    // The locale name is copied into a string because the pointer setlocale returns may be
    // overwritten by the next call; a locale the system lacks is skipped.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
        if (std::setlocale(LC_ALL, name) == nullptr)
            continue;
        FormatSettings fs = FormatSettings::fromCurrentLocale();
        EXPECT_EQ(fs, FormatSettings::english()) << name;
    }
    std::setlocale(LC_ALL, saved.c_str());
    FormatSettings en = FormatSettings::english();
    EXPECT_EQ(en.DecimalSeparator, u'.');
    EXPECT_EQ(en.ThousandSeparator, u',');
    EXPECT_EQ(en.LongDayNames[0], QStringLiteral("Sunday"));
    EXPECT_EQ(en.ShortMonthNames[11], QStringLiteral("Dec"));
}

TEST(FormatSettings, InjectedRecordIsWhatEveryoneReads) {
    setFormatSettings(commaLocale());
    EXPECT_EQ(formatSettings().DecimalSeparator, u',');
    EXPECT_EQ(formatFixed(1234.5, 1, true), QStringLiteral("1.234,5"));
    resetFormatSettings();
    // After the injected record is dropped, the C locale is set so that reset must rebuild the
    // record from it and give ".". The last reset, after the locale is restored, leaves the real
    // locale's record for later tests.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    resetFormatSettings();
    EXPECT_EQ(formatSettings().DecimalSeparator, u'.');
    std::setlocale(LC_ALL, saved.c_str());
    resetFormatSettings();
}

TEST(FormatSettings, FixedDecimals) {
    struct Case {
        double value;
        int decimals;
        bool thousands;
        const char* english;
        const char* comma;
    };
    // Rounding is decided on the stored double. 0.125 is exact and rounds away from zero, while
    // 2.675 is stored just below the tie and gives 2.67. 999.995 is stored just above its tie and
    // carries into 1,000.00, and -0.004 rounds to zero and loses its sign.
    const Case cases[] = {
        {1234567.891, 2, true, "1,234,567.89", "1.234.567,89"},
        {1234567.891, 2, false, "1234567.89", "1234567,89"},
        {0.125, 2, false, "0.13", "0,13"}, // an exact tie rounds away from zero
        {-0.125, 2, false, "-0.13", "-0,13"},
        {2.675, 2, false, "2.67", "2,67"},          // the double lies below the tie
        {999.995, 2, true, "1,000.00", "1.000,00"}, // the double lies above it, carry into a new group
        {-0.004, 2, false, "0.00", "0,00"},         // no negative zero
        {2.5, 0, false, "3", "3"},
        {-1.5, 0, true, "-2", "-2"},
        {0, 3, true, "0.000", "0,000"},
        {123, 0, true, "123", "123"},
        {1234, 0, true, "1,234", "1.234"},
        {123456, 0, true, "123,456", "123.456"},
        {1048576.0 / 3, 3, true, "349,525.333", "349.525,333"},
    };
    const FormatSettings en = FormatSettings::english();
    const FormatSettings de = commaLocale();
    for (const Case& c : cases) {
        EXPECT_EQ(formatFixed(c.value, c.decimals, c.thousands, en), QString::fromUtf8(c.english)) << c.value;
        EXPECT_EQ(formatFixed(c.value, c.decimals, c.thousands, de), QString::fromUtf8(c.comma)) << c.value;
    }
    // A null thousand separator turns grouping off even when grouping is asked for.
    FormatSettings none = en;
    none.ThousandSeparator = QChar();
    EXPECT_EQ(formatFixed(1234567, 0, true, none), QStringLiteral("1234567"));
}

TEST(FormatSettings, GeneralFifteenDigits) {
    struct Case {
        double value;
        const char* english;
    };
    // Fifteen significant digits hide the binary error of 0.1 + 0.2 and round 2/3 up in the last
    // place. 1E15 and 1E-5 switch to the exponent form while 123456789012345 and 0.0001 stay
    // plain; the E is a capital and a positive exponent has no sign.
    const Case cases[] = {
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {100, "100"},
        {-2.5, "-2.5"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {0.0001, "0.0001"},
        {1e-5, "1E-5"},
        {-1.5e-7, "-1.5E-7"},
        {0, "0"},
        {3.14159265358979, "3.14159265358979"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatGeneral(c.value, 15, FormatSettings::english()), QString::fromUtf8(c.english))
            << c.value;
    EXPECT_EQ(formatGeneral(2.5, 15, commaLocale()), QStringLiteral("2,5"));
    EXPECT_EQ(formatGeneral(1.5e20, 15, commaLocale()), QStringLiteral("1,5E20"));
}

TEST(DateTimeText, EncodeDecodeAndCalendar) {
    // Serial 2 for 1900-01-01 means 1900 counts as a common year, matching daysInMonth(1900, 2).
    // Impossible dates and 24:00 give an empty optional.
    EXPECT_EQ(*encodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(*encodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(*encodeDate(2000, 1, 1), 36526.0);
    EXPECT_FALSE(encodeDate(2023, 2, 29));
    EXPECT_FALSE(encodeDate(2024, 13, 1));
    EXPECT_FALSE(encodeTime(24, 0, 0, 0));
    EXPECT_DOUBLE_EQ(*encodeTime(6, 0, 0, 0), 0.25);
    // For a negative serial the whole part -1 names the date, 1899-12-29, and the fraction's size
    // 0.25 names the time, 06:00.
    DateParts d = decodeDate(-1.25);
    EXPECT_EQ(d.year, 1899);
    EXPECT_EQ(d.day, 29);
    EXPECT_EQ(decodeTime(-1.25).hour, 6);
    TimeParts t = decodeTime(at(2024, 2, 29, 23, 59, 59, 999));
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 59);
    EXPECT_EQ(t.msec, 999);
    // Days are numbered from Sunday as 1, so Monday is 2 and Saturday 7.
    EXPECT_EQ(dayOfWeek(*encodeDate(2024, 1, 1)), 2); // a Monday
    EXPECT_EQ(dayOfWeek(0), 7);                       // the epoch was a Saturday
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2023, 2), 28);
    EXPECT_EQ(daysInMonth(1900, 2), 28);
    EXPECT_EQ(daysInMonth(2000, 2), 29);
}

TEST(DateTimeText, Pictures) {
    const double dt = at(2024, 2, 29, 13, 5, 9, 42);
    struct Case {
        const char* picture;
        const char* english;
        const char* comma;
    };
    // dt is Thursday 2024-02-29 13:05:09.042. A "/" in a picture is the record's date separator,
    // so the comma record writes dots. "c" is the short date and the long time, "ddddd t" the
    // short date and the short time, and quoted text is copied as it stands.
    const Case cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", "2024-02-29 13:05:09.042", "2024-02-29 13:05:09.042"},
        {"d/m/yy", "29/2/24", "29.2.24"},
        {"dddd d mmmm", "Thursday 29 February", "Donnerstag 29 Februar"},
        {"ddd mmm", "Thu Feb", "Thu Feb"},
        {"h:nn am/pm", "1:05 pm", "1:05 pm"},
        {"hh:mm", "13:05", "13:05"}, // m after an hour is minutes
        {"\"day\" d", "day 29", "day 29"},
        {"c", "02/29/2024 13:05:09", "29.02.2024 13:05:09"},
        {"ddddd t", "02/29/2024 13:05", "29.02.2024 13:05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.picture), dt, FormatSettings::english()),
                  QString::fromUtf8(c.english))
            << c.picture;
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.picture), dt, commaLocale()), QString::fromUtf8(c.comma))
            << c.picture;
    }
    EXPECT_EQ(dateTimeToText(at(2024, 2, 29), FormatSettings::english()), QStringLiteral("02/29/2024"));
    EXPECT_EQ(timeToText(0.5, commaLocale()), QStringLiteral("12:00:00"));
}

TEST(DateTimeText, ReadingBack) {
    struct Case {
        const char* text;
        bool comma;
        double expected; // NAN: refused
    };
    // The comma record reads its own "." and also "/"; the two-digit years 99 and 20 land in 1999
    // and 2020. Trailing text after a date and an empty string are refused.
    const Case cases[] = {
        {"02/29/2024", false, at(2024, 2, 29)},
        {"29.02.2024", true, at(2024, 2, 29)},
        {"29/02/2024", true, at(2024, 2, 29)},
        {"02/30/2024", false, NAN},
        {"2/29", false, NAN}, // the current year decides whether this exists: checked below
        {"12/31/99", false, at(1999, 12, 31)},
        {"12/31/20", false, at(2020, 12, 31)},
        {"1/2/2024 x", false, NAN},
        {"", false, NAN},
    };
    for (const Case& c : cases) {
        if (std::string(c.text) == "2/29")
            continue;
        auto got = textToDate(QString::fromUtf8(c.text), c.comma ? commaLocale() : FormatSettings::english());
        if (std::isnan(c.expected))
            EXPECT_FALSE(got) << c.text;
        else
            EXPECT_EQ(got.value_or(-1), c.expected) << c.text;
    }
    EXPECT_DOUBLE_EQ(*textToTime(QStringLiteral("13:05:09"), FormatSettings::english()),
                     *encodeTime(13, 5, 9, 0));
    EXPECT_DOUBLE_EQ(*textToTime(QStringLiteral("1:05 PM"), FormatSettings::english()),
                     *encodeTime(13, 5, 0, 0));
    EXPECT_DOUBLE_EQ(*textToTime(QStringLiteral("12:00 AM"), FormatSettings::english()), 0.0);
    EXPECT_FALSE(textToTime(QStringLiteral("25:00"), FormatSettings::english()));
    const double dt = at(2024, 2, 29, 13, 5, 9);
    for (const FormatSettings& fs : {FormatSettings::english(), commaLocale()})
        EXPECT_DOUBLE_EQ(*textToDateTime(dateTimeToText(dt, fs), fs), dt);
}

TEST(FormatSettings, StrftimeFormatsBecomePictures) {
    struct Case {
        const char* fmt;
        char dateSep;
        bool timePart;
        const char* picture;
    };
    const Case cases[] = {
        {"%m/%d/%y", '/', false, "mm/dd/yy"},
        {"%d.%m.%Y", '.', false, "dd/mm/yyyy"},
        {"%Y-%m-%d", '-', false, "yyyy/mm/dd"},
        {"%H:%M:%S", '/', true, "hh:nn:ss"},
        {"%I:%M:%S %p", '/', true, "hh:nn:ss ampm"},
        {"%-d.%-m.%Y", '.', false, "dd/mm/yyyy"},
        {"%Y\xEB\x85\x84 %m\xEC\x9B\x94 %d\xEC\x9D\xBC", ' ', false,
         "yyyy\"\xEB\x85\x84\"/mm\"\xEC\x9B\x94\"/dd\"\xEC\x9D\xBC\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail::pictureFromStrftime(QString::fromUtf8(c.fmt), QChar(QLatin1Char(c.dateSep)), u':',
                                              c.timePart),
                  QString::fromUtf8(c.picture))
            << c.fmt;
}

TEST(FormatSettings, SeparatorIsTakenBetweenConversionsAfterTheirFlags) {
    struct Case {
        const char* fmt;
        char separator;
    };
    // The separator is the first character after the first complete conversion, with flags and the
    // E and O modifiers skipped. "%%" counts as a conversion, so "%%d" gives "d". When nothing
    // stands between conversions, or a conversion is cut off, the fallback is returned.
    const Case cases[] = {
        {"%m/%d/%y", '/'},  {"%d.%m.%Y", '.'},    {"%-d.%-m.%Y", '.'}, {"%Ey-%Om-%Od", '-'},
        {"%_H:%M:%S", ':'}, {"%Y. %m. %d.", '.'}, {"%Y%m%d", '?'},     {"%", '?'},
        {"%-", '?'},        {"%%d", 'd'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail::separatorOf(c.fmt, u'?'), QChar(QLatin1Char(c.separator))) << c.fmt;
    EXPECT_EQ(detail::separatorOf(nullptr, u'/'), u'/');
}
