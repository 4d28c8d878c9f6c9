// IntToStr ... StrToBool: texts written and read with the locale settings.
#include "BuiltinCall.h"

#include <cmath>
#include <limits>

using mb::Variant;
using namespace mbtest;

namespace {

// This is a named suite over LocaleTest, so each test below runs once per Locale, with the
// settings installed before it and reset after it.
class ConversionTest : public LocaleTest {};

// IntToStr adds no thousand separators in either locale, so 1000 stays "1000". Floats use the
// locale's decimal separator and show at most 15 significant digits: 0.1+0.2 gives "0.3" and 1/3
// gives fifteen 3s. Large and small magnitudes switch to E notation. BoolToStr gives "-1" for any
// true value, including 5, while VarToStr gives "True", and "" for Null and empty.
TEST_P(ConversionTest, NumbersToText) {
    struct Case {
        const char* fn;
        Variant arg;
        const char* c;
        const char* comma;
    } cases[] = {
        {"INTTOSTR", Variant(42), "42", "42"},
        {"INTTOSTR", Variant(-7), "-7", "-7"},
        {"INTTOSTR", Variant(5000000000LL), "5000000000", "5000000000"},
        {"INTTOSTR", Variant(0), "0", "0"},
        {"INTTOSTR", Variant(999), "999", "999"},
        {"INTTOSTR", Variant(1000), "1000", "1000"},
        {"INTTOSTR", Variant(-1000), "-1000", "-1000"},
        {"INTTOSTR", Variant(std::numeric_limits<long long>::min()), "-9223372036854775808", "-9223372036854775808"},
        {"INTTOSTR", Variant(std::numeric_limits<long long>::max()), "9223372036854775807", "9223372036854775807"},
        {"INTTOSTR", Variant("123"), "123", "123"},
        {"FLOATTOSTR", Variant(1.5), "1.5", "1,5"},
        {"FLOATTOSTR", Variant(100.0), "100", "100"},
        {"FLOATTOSTR", Variant(0.1 + 0.2), "0.3", "0,3"},
        {"FLOATTOSTR", Variant(1e20), "1E20", "1E20"},
        {"FLOATTOSTR", Variant(-0.000012), "-1.2E-5", "-1,2E-5"},
        {"FLOATTOSTR", Variant(1.0 / 3.0), "0.333333333333333", "0,333333333333333"},
        {"FLOATTOSTR", Variant(7), "7", "7"},
        {"BOOLTOSTR", Variant(true), "-1", "-1"},
        {"BOOLTOSTR", Variant(false), "0", "0"},
        {"BOOLTOSTR", Variant(5), "-1", "-1"},
        {"BOOLTOSTR", Variant("false"), "0", "0"},
        {"VARTOSTR", Variant::null(), "", ""},
        {"VARTOSTR", Variant(), "", ""},
        {"VARTOSTR", Variant(12), "12", "12"},
        {"VARTOSTR", Variant(2.25), "2.25", "2,25"},
        {"VARTOSTR", Variant(true), "True", "True"},
    };
    for (const Case& c : cases) {
        Variant r = callBuiltin(QString::fromLatin1(c.fn), {c.arg});
        // Each case returns a string Variant, whatever the argument's type.
        EXPECT_EQ(r.varType(), mb::varUString) << c.fn;
        EXPECT_EQ(r.toString(), QString::fromUtf8(pick(c.c, c.comma)))
            << c.fn << " of " << ::testing::PrintToString(c.arg);
    }
}

// The texts of small numbers are shared: a script that changes one changes
// its own copy, and the next IntToStr of the number is as before.
TEST(IntegerTexts, AChangedTextOfASmallNumberLeavesTheOthersAsTheyWere) {
    // For 42 the changed copy reads "#2x" while kept and a fresh IntToStr still read "42", so
    // writing through stringRef does not reach the shared text.
    for (int v : {0, 7, 42, 999}) {
        const QString expected = QString::number(v);
        Variant changed = callBuiltin("INTTOSTR", {Variant(v)});
        Variant kept = changed;
        changed.stringRef()[0] = u'#';
        changed.appendString(QStringLiteral("x"));
        EXPECT_EQ(changed.toString(), u'#' + expected.mid(1) + u'x');
        EXPECT_EQ(kept.toString(), expected);
        const QString again = callBuiltin("INTTOSTR", {Variant(v)}).toString();
        EXPECT_EQ(again, expected);
        // Ends in a NUL for the callers that read it as a C string.
        EXPECT_EQ(again.utf16()[again.size()], 0);
    }
}

TEST_P(ConversionTest, DatesToText) {
    // Whole days count from 12/30/1899, which is 0 below, and the fraction is the time of day:
    // 0.75 is 18:00:00 and 1/86400 is one second.
    const double day = 45356; // 2024-03-05, a Tuesday
    struct Case {
        const char* fn;
        double value;
        const char* c;
        const char* comma;
    } cases[] = {
        {"DATETOSTR", day + 0.75, "03/05/2024", "05.03.2024"},
        {"TIMETOSTR", day + 0.75, "18:00:00", "18:00:00"},
        {"TIMETOSTR", 0.5 + 1.0 / 86400, "12:00:01", "12:00:01"},
        {"DATETIMETOSTR", day + 0.5, "03/05/2024 12:00:00", "05.03.2024 12:00:00"},
        {"DATETIMETOSTR", day, "03/05/2024", "05.03.2024"}, // midnight: the date alone
        {"DATETOSTR", 0, "12/30/1899", "30.12.1899"},
        {"DATETOSTR", -1.25, "12/29/1899", "29.12.1899"},
    };
    // pick takes the expected text of the current locale; dates follow the short date format,
    // while times are the same in both locales.
    for (const Case& c : cases)
        EXPECT_EQ(callBuiltin(QString::fromLatin1(c.fn), {Variant(c.value)}).toString(),
                  QString::fromLatin1(pick(c.c, c.comma)))
            << c.fn << " " << c.value;
}

// None of these texts holds a separator, so both locales read them alike. $ and 0x mark hex, and
// "$FFFFFFFF" wraps to -1 in the 32-bit integer. StrToInt gives varInteger, StrToInt64 gives
// varInt64 and StrToFloat gives varDouble, with spaces around the number allowed.
TEST_P(ConversionTest, TextToNumbers) {
    struct Case {
        const char* fn;
        const char* text;
        std::uint16_t tag;
        double value;
    } cases[] = {
        {"STRTOINT", "123", mb::varInteger, 123},
        {"STRTOINT", " -45", mb::varInteger, -45},
        {"STRTOINT", "+7", mb::varInteger, 7},
        {"STRTOINT", "$FF", mb::varInteger, 255},
        {"STRTOINT", "0x10", mb::varInteger, 16},
        {"STRTOINT", "$FFFFFFFF", mb::varInteger, -1},
        {"STRTOINT", "2147483647", mb::varInteger, 2147483647},
        {"STRTOINT", "-2147483648", mb::varInteger, -2147483648.0},
        {"STRTOINT64", "5000000000", mb::varInt64, 5000000000.0},
        {"STRTOINT64", "-9", mb::varInt64, -9},
        {"STRTOFLOAT", "1e3", mb::varDouble, 1000},
        {"STRTOFLOAT", " 12 ", mb::varDouble, 12},
        {"STRTOFLOAT", "-2E-2", mb::varDouble, -0.02},
    };
    for (const Case& c : cases) {
        Variant r = callBuiltin(QString::fromLatin1(c.fn), {Variant(c.text)});
        EXPECT_EQ(r.varType(), c.tag) << c.fn << " " << c.text;
        EXPECT_DOUBLE_EQ(r.toDouble(), c.value) << c.fn << " " << c.text;
    }
}

// Each locale's text is the other locale's bad text: the foreign separator raises EConvertError
// quoting the text, and ValidFloat gives the same verdict without raising.
TEST_P(ConversionTest, FloatTextUsesOnlyTheLocaleSeparator) {
    const char* own = pick("2.5", "2,5");
    const char* other = pick("2,5", "2.5");
    EXPECT_DOUBLE_EQ(callBuiltin("STRTOFLOAT", {Variant(own)}).toDouble(), 2.5);
    QString cls;
    EXPECT_EQ(errorOf("STRTOFLOAT", {Variant(other)}, &cls),
              QStringLiteral("'%1' is not a valid floating point value").arg(QLatin1StringView(other)));
    EXPECT_EQ(cls, "EConvertError");
    EXPECT_TRUE(callBuiltin("VALIDFLOAT", {Variant(own)}).toBool());
    EXPECT_FALSE(callBuiltin("VALIDFLOAT", {Variant(other)}).toBool());
}

// Each bad text raises EConvertError with a message naming the text and the kind of value;
// "2147483648" is one past the 32-bit maximum and "1e999" overflows a double.
TEST_P(ConversionTest, BadTextsRaise) {
    struct Case {
        const char* fn;
        const char* text;
        const char* message;
    } cases[] = {
        {"STRTOINT", "12a", "'12a' is not a valid integer value"},
        {"STRTOINT", "", "'' is not a valid integer value"},
        {"STRTOINT", "2147483648", "'2147483648' is not a valid integer value"},
        {"STRTOINT", "1.5", "'1.5' is not a valid integer value"},
        {"STRTOINT64", "9223372036854775808", "'9223372036854775808' is not a valid integer value"},
        {"STRTOINT64", "abc", "'abc' is not a valid integer value"},
        {"STRTOFLOAT", "", "'' is not a valid floating point value"},
        {"STRTOFLOAT", "1x", "'1x' is not a valid floating point value"},
        {"STRTOFLOAT", "e5", "'e5' is not a valid floating point value"},
        {"STRTOFLOAT", "1e", "'1e' is not a valid floating point value"},
        {"STRTOFLOAT", "1e999", "'1e999' is not a valid floating point value"},
        {"STRTODATE", "31/02/2024", "'31/02/2024' is not a valid date and time"},
        {"STRTODATE", "today", "'today' is not a valid date and time"},
        {"STRTOTIME", "25:00", "'25:00' is not a valid date and time"},
        {"STRTODATETIME", "x y", "'x y' is not a valid date and time"},
        {"STRTOBOOL", "maybe", "'maybe' is not a valid boolean value"},
    };
    for (const Case& c : cases) {
        QString cls;
        EXPECT_EQ(errorOf(QString::fromLatin1(c.fn), {Variant(c.text)}, &cls), QString::fromLatin1(c.message))
            << c.fn << " " << c.text;
        EXPECT_EQ(cls, "EConvertError") << c.fn << " " << c.text;
    }
}

// Dates are read in the locale's order, with a single-digit day and month allowed. Times give
// fractions of a day, so "18:30" is 18.5/24, and each result is tagged varDate.
TEST_P(ConversionTest, TextToDates) {
    struct Case {
        const char* fn;
        const char* c;
        const char* comma;
        double value;
    } cases[] = {
        {"STRTODATE", "03/05/2024", "05.03.2024", 45356},
        {"STRTODATE", "3/5/2024", "5.3.2024", 45356},
        {"STRTODATE", "12/30/1899", "30.12.1899", 0},
        {"STRTOTIME", "18:30", "18:30", 18.5 / 24},
        {"STRTOTIME", "06:00:30", "06:00:30", 0.25 + 30.0 / 86400},
        {"STRTODATETIME", "03/05/2024 12:00:00", "05.03.2024 12:00:00", 45356.5},
    };
    for (const Case& c : cases) {
        Variant r = callBuiltin(QString::fromLatin1(c.fn), {Variant(pick(c.c, c.comma))});
        EXPECT_EQ(r.varType(), mb::varDate) << c.fn;
        // EXPECT_NEAR is used because times are fractions such as 30/86400 that need not come back
        // bit for bit.
        EXPECT_NEAR(r.toDouble(), c.value, 1e-9) << c.fn << " " << pick(c.c, c.comma);
    }
}

// StrToBool accepts words in either case and numeric texts, where "-1" is true and "0" false. It
// also takes non-string Variants, and each result is varBoolean.
TEST_P(ConversionTest, StrToBoolGivesBooleans) {
    struct Case {
        Variant arg;
        bool expected;
    } cases[] = {
        {Variant("True"), true}, {Variant("false"), false}, {Variant("0"), false},
        {Variant("-1"), true},   {Variant(1), true},        {Variant(0.0), false},
    };
    for (const Case& c : cases) {
        Variant r = callBuiltin("STRTOBOOL", {c.arg});
        EXPECT_EQ(r.varType(), mb::varBoolean) << ::testing::PrintToString(c.arg);
        EXPECT_EQ(r.toBool(), c.expected) << ::testing::PrintToString(c.arg);
    }
}

// FloatToStr's text must read back through StrToFloat within EXPECT_DOUBLE_EQ's few units of
// precision. DateToStr's text must read back through StrToDate to the same whole day, including
// serials far before and after 1899.
TEST_P(ConversionTest, TextsRoundTrip) {
    for (double v : {0.0, 1.5, -1234.0625, 3.0e-7, 6.02214076e23}) {
        Variant text = callBuiltin("FLOATTOSTR", {Variant(v)});
        EXPECT_DOUBLE_EQ(callBuiltin("STRTOFLOAT", {text}).toDouble(), v) << text.toString().toStdString();
    }
    for (double d : {45356.0, 0.0, 2958465.0, -693593.0}) {
        Variant text = callBuiltin("DATETOSTR", {Variant(d)});
        EXPECT_DOUBLE_EQ(callBuiltin("STRTODATE", {text}).toDouble(), d) << text.toString().toStdString();
    }
}

// Runs every TEST_P of ConversionTest in the C and Comma locales, named by printLocale.
INSTANTIATE_TEST_SUITE_P(Locales, ConversionTest, ::testing::Values(Locale::C, Locale::Comma), printLocale);

} // namespace
