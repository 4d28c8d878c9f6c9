// EncodeDate ... DaysInMonth: day counts from 1899-12-30.
#include "BuiltinCall.h"

#include <QDateTime>

#include <limits>

using mb::Variant;
using namespace mbtest;

namespace {

class DateFunctionsTest : public CLocaleTest {};

// Day numbers count whole days from 1899-12-30, which is 0, so 1899-12-29 is -1 and 2024-03-05 is
// 45356. The cases also pin both ends of the years 1 to 9999: 0001-01-01 is -693593 and 9999-12-31
// is 2958465.
TEST_F(DateFunctionsTest, EncodeDate) {
    struct Case {
        int y, m, d;
        double expected;
    } cases[] = {
        {2024, 3, 5, 45356},  {1899, 12, 30, 0},  {1899, 12, 29, -1},
        {2000, 2, 29, 36585}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        Variant r = callBuiltin("ENCODEDATE", {Variant(c.y), Variant(c.m), Variant(c.d)});
        EXPECT_EQ(r.varType(), mb::varDate);
        // Exact comparison works because every expected value is a whole number, which a double
        // holds without error.
        EXPECT_EQ(r.toDouble(), c.expected) << c.y << "-" << c.m << "-" << c.d;
    }
}

// Each case breaks one rule. For ENCODEDATE: 29 February in 2023, which is not a leap year, months
// 13 and 0, year 0, and April 31. For ENCODETIME: hour 24, minute 60, millisecond 1000 and a
// negative hour. DAYSINMONTH refuses months outside 1 to 12 with a range error instead of the
// encode message.
TEST_F(DateFunctionsTest, InvalidPartsRaise) {
    struct Case {
        const char* fn;
        std::vector<Variant> args;
        const char* message;
    } cases[] = {
        {"ENCODEDATE", {Variant(2023), Variant(2), Variant(29)}, "Invalid argument to date encode"},
        {"ENCODEDATE", {Variant(2024), Variant(13), Variant(1)}, "Invalid argument to date encode"},
        {"ENCODEDATE", {Variant(2024), Variant(0), Variant(1)}, "Invalid argument to date encode"},
        {"ENCODEDATE", {Variant(0), Variant(1), Variant(1)}, "Invalid argument to date encode"},
        {"ENCODEDATE", {Variant(2024), Variant(4), Variant(31)}, "Invalid argument to date encode"},
        {"ENCODETIME", {Variant(24), Variant(0), Variant(0), Variant(0)}, "Invalid argument to time encode"},
        {"ENCODETIME", {Variant(1), Variant(60), Variant(0), Variant(0)}, "Invalid argument to time encode"},
        {"ENCODETIME",
         {Variant(1), Variant(0), Variant(0), Variant(1000)},
         "Invalid argument to time encode"},
        {"ENCODETIME", {Variant(-1), Variant(0), Variant(0), Variant(0)}, "Invalid argument to time encode"},
        {"DAYSINMONTH", {Variant(2023), Variant(0)}, "Range check error"},
        {"DAYSINMONTH", {Variant(2023), Variant(13)}, "Range check error"},
    };
    for (const Case& c : cases) {
        QString cls;
        // errorOf returns the script error's message and writes its class name through the
        // pointer; the next check asks only that some class was given.
        EXPECT_EQ(errorOf(QString::fromLatin1(c.fn), c.args, &cls), QString::fromLatin1(c.message)) << c.fn;
        EXPECT_FALSE(cls.isEmpty());
    }
}

// A value with no date in the years 1 to 9999 (NaN, the infinities, far
// beyond) is refused by everything that decodes it, instead of being read
// through month and day names that do not exist.
TEST_F(DateFunctionsTest, ValuesWithoutADateRaise) {
    // 2958466 is one day past 9999-12-31 and -693594 one day before 0001-01-01, the nearest values
    // outside the range; the rest lie far outside it or are not numbers at all.
    const double outside[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 2.0e174, -1e20, 2958466.0, -693594.0};
    // Each function takes the value in its own argument list, so every entry pairs a name with a
    // builder for that list; DECODEDATE also gets three slots to write into.
    const struct {
        const char* fn;
        std::vector<Variant> (*args)(double);
    } calls[] = {
        {"FORMATDATETIME", [](double v) { return std::vector<Variant>{Variant("dddd d mmmm yyyy hh:nn"), Variant(v)}; }},
        {"DATETOSTR", [](double v) { return std::vector<Variant>{Variant(v)}; }},
        {"TIMETOSTR", [](double v) { return std::vector<Variant>{Variant(v)}; }},
        {"DATETIMETOSTR", [](double v) { return std::vector<Variant>{Variant(v)}; }},
        {"DECODEDATE", [](double v) { return std::vector<Variant>{Variant(v), Variant(0), Variant(0), Variant(0)}; }},
        {"DAYOFWEEK", [](double v) { return std::vector<Variant>{Variant(v)}; }},
    };
    // All seven values go through all six functions, 42 calls, and each must raise EConvertError
    // with the same closing phrase.
    for (const double v : outside)
        for (const auto& c : calls) {
            QString cls;
            EXPECT_TRUE(errorOf(QString::fromLatin1(c.fn), c.args(v), &cls).endsWith("is not a valid date and time"))
                << c.fn << " " << v;
            EXPECT_EQ(cls, "EConvertError") << c.fn << " " << v;
        }
    // A date value held in a variant is refused when it becomes text, too.
    EXPECT_THROW(Variant::fromDate(1e300).toString(), mb::ScriptError);
    // The first and the last moment that have a date still format.
    EXPECT_EQ(callBuiltin("FORMATDATETIME", {Variant("yyyy-mm-dd"), Variant(-693593.0)}).toString(), "0001-01-01");
    // 0.999 of a day is 86313.6 seconds, which is 23:58:33.6, so a minutes-only picture gives
    // 23:58.
    EXPECT_EQ(callBuiltin("FORMATDATETIME", {Variant("yyyy-mm-dd hh:nn"), Variant(2958465.999)}).toString(),
              "9999-12-31 23:58");
}

// DECODEDATE and DECODETIME return 0 and put their results into the later slots of the argument
// list, so the test keeps each list and reads those slots afterwards. For -1.25 the whole part
// selects 1899-12-29 and the quarter day gives 06:00.
TEST_F(DateFunctionsTest, DecodeWritesTheVarArguments) {
    struct Case {
        double value;
        int y, m, d, h, n, s, ms;
    } cases[] = {
        {45356.75, 2024, 3, 5, 18, 0, 0, 0},
        {0, 1899, 12, 30, 0, 0, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0}, // the fraction counts forward from midnight
        {36585 + (13 * 3600 + 14 * 60 + 15.5) / 86400, 2000, 2, 29, 13, 14, 15, 500},
    };
    for (const Case& c : cases) {
        ArgList date({Variant::fromDate(c.value), Variant(), Variant(), Variant()});
        EXPECT_EQ(callBuiltin("DECODEDATE", date).toInt32(), 0);
        EXPECT_EQ(date[1].toInt32(), c.y) << c.value;
        EXPECT_EQ(date[2].toInt32(), c.m) << c.value;
        EXPECT_EQ(date[3].toInt32(), c.d) << c.value;
        ArgList time({Variant::fromDate(c.value), Variant(), Variant(), Variant(), Variant()});
        callBuiltin("DECODETIME", time);
        EXPECT_EQ(time[1].toInt32(), c.h) << c.value;
        EXPECT_EQ(time[2].toInt32(), c.n) << c.value;
        EXPECT_EQ(time[3].toInt32(), c.s) << c.value;
        EXPECT_EQ(time[4].toInt32(), c.ms) << c.value;
    }
}

// Every combination of the listed hours, minutes and milliseconds, 27 in all, with seconds fixed
// at 59, must come back unchanged. Milliseconds 1 and 999 lie next to a whole second, where a
// decode that rounded the fraction the wrong way would shift a part.
TEST_F(DateFunctionsTest, EncodeAndDecodeAgree) {
    for (int h : {0, 9, 23})
        for (int n : {0, 31, 59})
            for (int ms : {0, 1, 999}) {
                Variant t = callBuiltin("ENCODETIME", {Variant(h), Variant(n), Variant(59), Variant(ms)});
                ArgList parts({t, Variant(), Variant(), Variant(), Variant()});
                callBuiltin("DECODETIME", parts);
                EXPECT_EQ(parts[1].toInt32(), h);
                EXPECT_EQ(parts[2].toInt32(), n);
                EXPECT_EQ(parts[3].toInt32(), 59);
                EXPECT_EQ(parts[4].toInt32(), ms);
            }
}

TEST_F(DateFunctionsTest, ClockFunctions) {
    // Today's date is read before and after the three calls, so the range checks still hold if
    // midnight passes between them.
    const QDate before = QDate::currentDate();
    Variant date = callBuiltin("DATE", {});
    Variant time = callBuiltin("TIME", {});
    Variant now = callBuiltin("NOW", {});
    const QDate after = QDate::currentDate();
    for (const Variant& v : {date, time, now})
        EXPECT_EQ(v.varType(), mb::varDate);
    EXPECT_EQ(date.toDouble(), std::trunc(date.toDouble()));
    EXPECT_GE(time.toDouble(), 0.0);
    EXPECT_LT(time.toDouble(), 1.0);
    // 2415019 is the Julian day of 1899-12-30, so subtracting it turns Qt's day into the script's
    // day number.
    const double first = static_cast<double>(before.toJulianDay() - 2415019);
    const double last = static_cast<double>(after.toJulianDay() - 2415019);
    EXPECT_GE(date.toDouble(), first);
    EXPECT_LE(date.toDouble(), last);
    // NOW holds today's date plus the time, so it lies between DATE and the start of the day after
    // the later reading.
    EXPECT_GE(now.toDouble(), date.toDouble());
    EXPECT_LT(now.toDouble(), last + 1);
}

// DAYOFWEEK counts Sunday as 1 and Saturday as 7. Day 0 gives 7, 45356, a Tuesday, gives 3, and
// 45361 wraps back to 1. The time part does not change the day, and for negative values the whole
// part is taken toward zero: -0.5 is still day 0, while -1.5 is day -1, a Friday.
TEST_F(DateFunctionsTest, Calendar) {
    struct {
        double day;
        int weekday;
    } weekdays[] = {{45356.9, 3}, {0, 7}, {0.9, 7}, {-0.5, 7}, {1.2, 1}, {-1.5, 6}, {45360, 7}, {45361, 1}};
    for (auto c : weekdays)
        EXPECT_EQ(callBuiltin("DAYOFWEEK", {Variant::fromDate(c.day)}).toInt32(), c.weekday) << c.day;

    struct {
        int year;
        bool leap;
    } years[] = {{2024, true}, {2023, false}, {1900, false}, {2000, true}, {2100, false}};
    // 1900 and 2100 are centuries and so not leap years, while 2000 is divisible by 400 and is
    // one; ISLEAPYEAR must answer with the boolean type.
    for (auto c : years) {
        Variant r = callBuiltin("ISLEAPYEAR", {Variant(c.year)});
        EXPECT_EQ(r.varType(), mb::varBoolean);
        EXPECT_EQ(r.toBool(), c.leap) << c.year;
    }

    struct {
        int year, month, days;
    } months[] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29},
                  {2023, 1, 31}, {2023, 4, 30}, {2023, 9, 30}, {2023, 12, 31}};
    // February follows the leap rule above; the other months cover both the 30-day and the 31-day
    // lengths.
    for (auto c : months)
        EXPECT_EQ(callBuiltin("DAYSINMONTH", {Variant(c.year), Variant(c.month)}).toInt32(), c.days)
            << c.year << "-" << c.month;
}

} // namespace
