/*
 * Tests the script value type and the operators on it. They cover the numeric type tags,
 * conversions and their rounding, text under the current format settings, and moving one value
 * into another. They also check the kind each binary operator yields, including overflow, Boolean
 * and Null rules, comparisons, multi-dimensional arrays with shared storage, integer handles to
 * host objects, and fixed error class names and texts. Most tests run tables of cases. LocaleGuard
 * switches the format settings for a test and puts the English ones back when the test ends.
 */
#include "engine/values/Variant.h"
#include "TreeBuilder.h"
#include "engine/objects/HostClass.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/values/ScriptError.h"
#include "engine/values/VariantOps.h"
#include "shared/locale/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace mb;
using mbtest::raised;

namespace {

// The part of raised's text before the first colon, which is the error class; empty when nothing
// is raised.
QString classOf(const std::function<void()>& f) {
    return raised(f).section(u':', 0, 0);
}

// The destructor restores English settings rather than the ones active before, so every test
// assumes English as the base.
struct LocaleGuard {
    explicit LocaleGuard(const FormatSettings& fs) { setFormatSettings(fs); }
    ~LocaleGuard() { setFormatSettings(FormatSettings::english()); }
};

} // namespace

TEST(Variant, TagsAreTheScriptVisibleNumbers) {
    struct Case {
        Variant value;
        int tag;
    };
    const Case cases[] = {
        {Variant(), 0},
        {Variant::null(), 1},
        {Variant(5), 3},
        {Variant(1.5), 5},
        {Variant(true), 11},
        {Variant(5LL), 20},
        {Variant(QStringLiteral("x")), 258},
        {Variant::fromCurrency(1.25), 6},
        {Variant::fromDate(1), 7},
        {Variant::fromSingle(1.5f), 4},
        {Variant::fromInteger(varByte, 300), 17},
        {Variant::createArray(0, 9), 8204},
        {Variant::createArray(0, 9, varInteger), 8195},
        {Variant::fromString(QStringLiteral("a"), varString), 256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.varType(), c.tag) << c.tag;
    // fromInteger keeps only the low byte: 300 - 256 = 44. asType to the same tag raises instead,
    // as GeneralConversionByTag shows.
    EXPECT_EQ(Variant::fromInteger(varByte, 300).rawInt(), 44); // cut to its width
    // The size of the value type is held to exactly 32 bytes.
    EXPECT_EQ(sizeof(Variant), 32u);
}

// The rounding rule is half to even, so 2.5 becomes 2 and 3.5 becomes 4; -0.6 goes to the nearest
// value, -1. The value 2147483647.4 rounds down into range, but 2147483647.5 rounds up to
// 2147483648 and raises; NaN and infinity raise too. Currency and 64-bit targets use the same
// rule.
TEST(Variant, ToIntegerRoundsHalvesToEven) {
    struct Case {
        double in;
        int out;
    };
    const Case cases[] = {{2.5, 2},
                          {3.5, 4},
                          {-2.5, -2},
                          {-3.5, -4},
                          {0.5, 0},
                          {1.5, 2},
                          {2.4999, 2},
                          {-0.6, -1},
                          {2147483647.4, 2147483647},
                          {-2147483648.0, INT32_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(Variant(c.in).toInt32(), c.out) << c.in;
    for (double bad : {2147483647.5, -2147483649.0, std::nan(""), double(INFINITY)})
        EXPECT_EQ(classOf([&] { Variant(bad).toInt32(); }), QStringLiteral("ERangeError")) << bad;
    EXPECT_EQ(Variant(2.5).toInt64(), 2);
    EXPECT_EQ(Variant::fromCurrency(2.5).toInt32(), 2);
    EXPECT_EQ(Variant::fromCurrency(3.5).toInt32(), 4);
}

// In the table, True converts to -1 and text is trimmed. "$1F" reads as 31, and "2.5" gives 2 by
// half-to-even rounding. The text "true" is true as a Boolean but is not an integer. Both -1e20
// and 2^40 = 1099511627776 are too large for 32 bits.
TEST(Variant, Conversions) {
    LocaleGuard en(FormatSettings::english());
    struct Case {
        Variant in;
        const char* text; // nullptr: raises
        int asInt;        // INT32_MIN: raises
        bool asBool;
    };
    const Case cases[] = {
        {Variant(), "", 0, false},
        {Variant(true), "True", -1, true},
        {Variant(false), "False", 0, false},
        {Variant(42), "42", 42, true},
        {Variant(0.1 + 0.2), "0.3", 0, true},
        {Variant(-1e20), "-1E20", INT32_MIN, true},
        {Variant(QStringLiteral(" 12 ")), " 12 ", 12, true},
        {Variant(QStringLiteral("$1F")), "$1F", 31, true},
        {Variant(QStringLiteral("2.5")), "2.5", 2, true},
        {Variant(QStringLiteral("true")), "true", INT32_MIN, true},
        {Variant::fromCurrency(1.25), "1.25", 1, true},
        {Variant::fromCurrency(3), "3", 3, true},
        {Variant(static_cast<long long>(1) << 40), "1099511627776", INT32_MIN, true},
    };
    for (const Case& c : cases) {
        // The check on the text applies only to cases whose text is not null.
        if (c.text) {
            EXPECT_EQ(c.in.toString(), QString::fromUtf8(c.text));
        }
        if (c.asInt == INT32_MIN) {
            EXPECT_FALSE(raised([&] { c.in.toInt32(); }).isEmpty()) << c.in.toString().toStdString();
        } else {
            EXPECT_EQ(c.in.toInt32(), c.asInt) << c.in.toString().toStdString();
        }
        EXPECT_EQ(c.in.toBool(), c.asBool) << c.in.toString().toStdString();
    }
    // Null and non-numbers do not convert.
    EXPECT_EQ(classOf([] { Variant::null().toInt32(); }), QStringLiteral("EVariantTypeCastError"));
    // 32 and 64 bits read alike, but each names its own target type.
    EXPECT_EQ(raised([] { Variant::null().toInt32(); }),
              QStringLiteral(
                  "EVariantTypeCastError: Could not convert variant of type (Null) into type (Integer)"));
    // The message is the same as for Int32 except for the target type it names.
    EXPECT_EQ(
        raised([] { Variant::null().toInt64(); }),
        QStringLiteral("EVariantTypeCastError: Could not convert variant of type (Null) into type (Int64)"));
    // 4294967296 is 2^32: it fits 64 bits but not 32, so the 32-bit read raises a range error and
    // the 64-bit read succeeds.
    EXPECT_EQ(raised([] { Variant(QStringLiteral("4294967296")).toInt32(); }),
              QStringLiteral("ERangeError: Range check error"));
    EXPECT_EQ(Variant(QStringLiteral("4294967296")).toInt64(), 4294967296LL);
    EXPECT_EQ(
        raised([] { Variant::null().toString(); }),
        QStringLiteral(
            "EVariantTypeCastError: Could not convert variant of type (Null) into type (UnicodeString)"));
    EXPECT_EQ(raised([] { Variant(QStringLiteral("12a")).toInt32(); }),
              QStringLiteral("EConvertError: '12a' is not a valid integer value"));
    EXPECT_EQ(raised([] { Variant(QStringLiteral("x")).toDouble(); }),
              QStringLiteral("EConvertError: 'x' is not a valid floating point value"));
    // An array has no text form.
    EXPECT_EQ(classOf([] { Variant::createArray(0, 1).toString(); }),
              QStringLiteral("EVariantTypeCastError"));
}

// Reading accepts both the configured comma and a dot as the decimal separator; writing uses only
// the configured separator, for Currency too.
TEST(Variant, TextUsesTheFormatSettings) {
    FormatSettings comma = FormatSettings::english();
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    LocaleGuard g(comma);
    EXPECT_EQ(Variant(2.5).toString(), QStringLiteral("2,5"));
    EXPECT_EQ(Variant(QStringLiteral("2,5")).toDouble(), 2.5);
    EXPECT_EQ(Variant(QStringLiteral("2.5")).toDouble(), 2.5); // the dot is always read
    EXPECT_EQ(Variant::fromCurrency(-1.5).toString(), QStringLiteral("-1,5"));
}

// asType converts by tag. 2.5 becomes 2 by half-to-even rounding. 300 raises for a byte, unlike
// fromInteger, which cuts it. Invalid date text raises EConvertError, and a target of varVariant
// leaves the 32-bit integer as it is.
TEST(Variant, GeneralConversionByTag) {
    LocaleGuard en(FormatSettings::english());
    EXPECT_EQ(Variant(2.5).asType(varInteger).varType(), varInteger);
    EXPECT_EQ(Variant(2.5).asType(varInteger).rawInt(), 2);
    EXPECT_EQ(Variant(7).asType(varUString).rawString(), QStringLiteral("7"));
    EXPECT_EQ(Variant(1).asType(varBoolean).varType(), varBoolean);
    EXPECT_EQ(classOf([] { Variant(300).asType(varByte); }), QStringLiteral("ERangeError"));
    EXPECT_EQ(Variant(QStringLiteral("01/02/2024")).asType(varDate).varType(), varDate);
    EXPECT_EQ(classOf([] { Variant(QStringLiteral("nonsense")).asType(varDate); }),
              QStringLiteral("EConvertError"));
    EXPECT_TRUE(Variant(3).asType(varVariant).isInt32());
}

// All 36 ordered pairs of the six values are run. Arrays are checked by element count only, since
// varCompare is not applied to them. The source must always be left Empty.
TEST(Variant, TakeFromMovesAndEmptiesTheSource) {
    // Every pairing of stored kinds, owned storage on either side included.
    const Variant values[] = {Variant(),
                              Variant(42),
                              Variant(2.5),
                              Variant(QStringLiteral("text")),
                              Variant::fromList({Variant(1), Variant(QStringLiteral("a"))}),
                              Variant::null()};
    for (const Variant& target : values) {
        for (const Variant& source : values) {
            Variant to = target;
            Variant from = source;
            to.takeFrom(from);
            EXPECT_EQ(to.varType(), source.varType());
            EXPECT_EQ(to.isArray() ? to.arrayElementCount() : 0,
                      source.isArray() ? source.arrayElementCount() : 0);
            if (!source.isArray()) {
                EXPECT_EQ(varCompare(to, source), 0);
            }
            EXPECT_TRUE(from.isEmpty());
        }
    }
}

TEST(VariantOps, ArithmeticKindsAndOverflow) {
    struct Case {
        VarOp op;
        Variant a, b;
        int tag;         // result tag, or -1 when it raises
        double expected; // numeric result (or Boolean as 0/1)
    };
    // big is 2^31, one past INT32_MAX. A 32-bit sum or difference that leaves the range is redone
    // as a double: INT32_MAX + 1 = big and INT32_MIN - 1 = -big - 1.
    const double big = 2147483648.0;
    // In the table, integer div truncates toward zero and mod keeps the dividend's sign (-7 mod 2
    // = -1). INT32_MIN mod -1 is 0, while div raises. 64-bit overflow raises instead of widening.
    // Shl masks its count: 33 & 31 = 1, giving 2. Shr fills with zeros: -1 shr 28 = 15. A double
    // operand of div is rounded first: 7.5 gives 8, and 8 div 2 = 4.
    const Case cases[] = {
        {VarOp::Add, Variant(2), Variant(3), varInteger, 5},
        {VarOp::Add, Variant(INT32_MAX), Variant(1), varDouble, big}, // redone as float
        {VarOp::Sub, Variant(INT32_MIN), Variant(1), varDouble, -big - 1},
        {VarOp::Mul, Variant(65536), Variant(65536), varDouble, 4294967296.0},
        {VarOp::DivFloat, Variant(7), Variant(2), varDouble, 3.5},
        {VarOp::DivInt, Variant(7), Variant(2), varInteger, 3},
        {VarOp::DivInt, Variant(-7), Variant(2), varInteger, -3},
        {VarOp::Mod, Variant(-7), Variant(2), varInteger, -1},
        {VarOp::Mod, Variant(7), Variant(-2), varInteger, 1},
        {VarOp::Mod, Variant(INT32_MIN), Variant(-1), varInteger, 0},
        {VarOp::DivInt, Variant(INT32_MIN), Variant(-1), -1, 0},
        {VarOp::DivInt, Variant(1), Variant(0), -1, 0},
        {VarOp::Mod, Variant(1), Variant(0), -1, 0},
        {VarOp::DivFloat, Variant(1), Variant(0), -1, 0},
        {VarOp::DivFloat, Variant(0), Variant(0), -1, 0},
        {VarOp::Shl, Variant(1), Variant(33), varInteger, 2}, // count & 31
        {VarOp::Shl, Variant(1), Variant(31), varInteger, INT32_MIN},
        {VarOp::Shr, Variant(-1), Variant(28), varInteger, 15}, // zeros fill
        {VarOp::And, Variant(12), Variant(10), varInteger, 8},
        {VarOp::Xor, Variant(12), Variant(10), varInteger, 6},
        {VarOp::Add, Variant(2), Variant(1.5), varDouble, 3.5},
        {VarOp::Add, Variant(2LL), Variant(3), varInt64, 5},
        {VarOp::Add, Variant(INT64_MAX), Variant(1), -1, 0}, // 64-bit overflow raises
        {VarOp::Mul, Variant(INT64_MIN), Variant(-1LL), -1, 0},
        {VarOp::DivInt, Variant(INT64_MIN), Variant(-1LL), -1, 0},
        {VarOp::Mod, Variant(INT64_MIN), Variant(-1LL), varInt64, 0},
        {VarOp::Shl, Variant(1LL), Variant(40), varInt64, 1099511627776.0},
        {VarOp::DivInt, Variant(7.5), Variant(2), varInteger, 4}, // 7.5 rounds to 8
        {VarOp::DivInt, Variant(1e10), Variant(2), -1, 0},        // does not fit 32 bits
        {VarOp::Add, Variant(QStringLiteral("2")), Variant(3), varDouble, 5},
        {VarOp::Sub, Variant(QStringLiteral("7")), Variant(QStringLiteral("2")), varDouble, 5},
        {VarOp::Add, Variant(QStringLiteral("x")), Variant(3), -1, 0},
        {VarOp::Add, Variant(true), Variant(1), varInteger, 0}, // True is -1 as a number
        {VarOp::And, Variant(true), Variant(false), varBoolean, 0},
        {VarOp::Or, Variant(true), Variant(false), varBoolean, 1},
        {VarOp::Add, Variant(), Variant(4), varInteger, 4},
        {VarOp::Add, Variant::fromDate(1), Variant(1), varDate, 2},
        {VarOp::Add, Variant::fromCurrency(1.5), Variant(1), varCurrency, 2.5},
        {VarOp::Mul, Variant::fromCurrency(1.5), Variant::fromCurrency(1.5), varCurrency, 2.25},
        {VarOp::Mul, Variant(1e308), Variant(10.0), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toString().toStdString() + " op " + std::to_string(int(c.op)) + " " +
                     c.b.toString().toStdString());
        // A negative tag only checks that something is raised; the expected value is then unused.
        if (c.tag < 0) {
            EXPECT_FALSE(raised([&] { varBinary(c.op, c.a, c.b); }).isEmpty());
            continue;
        }
        Variant r = varBinary(c.op, c.a, c.b);
        EXPECT_EQ(r.varType(), c.tag);
        // A Boolean result is checked for truth, with any nonzero expected value counting as True.
        if (r.isBool()) {
            EXPECT_EQ(r.rawBool(), c.expected != 0);
        } else {
            EXPECT_DOUBLE_EQ(r.toDouble(), c.expected);
        }
    }
    // Integer and float division by zero raise different classes, and 0/0 raises EInvalidOp.
    EXPECT_EQ(raised([] { varBinary(VarOp::DivInt, Variant(1), Variant(0)); }),
              QStringLiteral("EDivByZero: Division by zero"));
    EXPECT_EQ(raised([] { varBinary(VarOp::DivFloat, Variant(1), Variant(0)); }),
              QStringLiteral("EZeroDivide: Floating point division by zero"));
    EXPECT_EQ(classOf([] { varBinary(VarOp::DivFloat, Variant(0), Variant(0)); }),
              QStringLiteral("EInvalidOp"));
    EXPECT_EQ(raised([] { varBinary(VarOp::Add, Variant(INT64_MAX), Variant(1)); }),
              QStringLiteral("EIntOverflow: Integer overflow"));
    // Two texts joined with Add are concatenated rather than read as numbers.
    EXPECT_EQ(varAdd(Variant(QStringLiteral("ab")), Variant(QStringLiteral("cd"))).rawString(),
              QStringLiteral("abcd"));
}

// The Boolean rows of the kind table: two Booleans, or a Boolean and a text
// read as a Boolean, compute with True as -1 and False as 0 and hold the
// result as a Boolean; with any number the number's kind wins.
TEST(VariantOps, BooleanArithmetic) {
    const Variant T(true), F(false);
    // Results for (True, True), (True, False), (False, True), (False, False):
    // 'T', 'F', or '!' for a division by zero.
    struct Row {
        VarOp op;
        const char* results;
    };
    const Row rows[] = {
        {VarOp::Add, "TTTF"},    // -2, -1, -1, 0
        {VarOp::Sub, "FTTF"},    // 0, -1, 1, 0
        {VarOp::Mul, "TFFF"},    // 1, 0, 0, 0
        {VarOp::DivInt, "T!F!"}, // 1, -, 0, -
        {VarOp::Mod, "F!F!"},    // 0, -, 0, -
        {VarOp::Shl, "TTFF"},    // -1 shl 31, -1, 0, 0
        {VarOp::Shr, "TTFF"},    // 1, -1, 0, 0
        {VarOp::And, "TFFF"},
        {VarOp::Or, "TTTF"},
        {VarOp::Xor, "FTTF"},
    };
    const std::pair<Variant, Variant> pairs[] = {{T, T}, {T, F}, {F, T}, {F, F}};
    for (const Row& row : rows) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::to_string(int(row.op)) + " pair " + std::to_string(i));
            const auto& [a, b] = pairs[i];
            // Each '!' marks a pair whose right side is False, which is 0 as a number, so div and
            // mod divide by zero.
            if (row.results[i] == '!') {
                EXPECT_EQ(raised([&] { varBinary(row.op, a, b); }), QStringLiteral("EDivByZero: Division by zero"));
                continue;
            }
            const Variant r = varBinary(row.op, a, b);
            EXPECT_EQ(r.varType(), varBoolean);
            EXPECT_EQ(r.toBool(), row.results[i] == 'T');
            // A text that reads as the Boolean gives the same, either side.
            const Variant ta(a.rawBool() ? QStringLiteral("True") : QStringLiteral("false"));
            const Variant tb(b.rawBool() ? QStringLiteral(" TRUE") : QStringLiteral("0"));
            for (const Variant& r2 : {varBinary(row.op, ta, b), varBinary(row.op, a, tb)}) {
                EXPECT_EQ(r2.varType(), varBoolean);
                EXPECT_EQ(r2.toBool(), r.toBool());
            }
        }
    }
    // "/" divides the numbers as floats.
    EXPECT_EQ(varBinary(VarOp::DivFloat, T, Variant(QStringLiteral("True"))).varType(), varDouble);
    EXPECT_DOUBLE_EQ(varBinary(VarOp::DivFloat, F, T).rawDouble(), 0.0);
    // Text beside a Boolean must read as a Boolean, or EConvertError names a boolean value.
    EXPECT_EQ(raised([&] { varAdd(T, Variant(QStringLiteral("abc"))); }),
              QStringLiteral("EConvertError: 'abc' is not a valid boolean value"));

    // The rest of the Boolean row: the other kind decides, True counting -1.
    struct Mixed {
        Variant other;
        int tag;
        double sum; // True + other
    };
    // With True as -1: 5 + -1 = 4, 1.5 - 1 = 0.5, 2.5 - 1 = 1.5 in Currency, and 3 - 1 = 2 as a
    // Date.
    const Mixed mixed[] = {
        {Variant(1), varInteger, 0},
        {Variant(5LL), varInt64, 4},
        {Variant(1.5), varDouble, 0.5},
        {Variant::fromCurrency(2.5), varCurrency, 1.5},
        {Variant::fromDate(3), varDate, 2},
    };
    for (const Mixed& m : mixed) {
        SCOPED_TRACE(m.other.toString().toStdString());
        for (const Variant& r : {varAdd(T, m.other), varAdd(m.other, T)}) {
            EXPECT_EQ(r.varType(), m.tag);
            EXPECT_DOUBLE_EQ(r.toDouble(), m.sum);
        }
    }
    // Empty counts as False and takes the Boolean's kind; Null stays Null.
    const Variant e = varSub(Variant(), T);
    EXPECT_EQ(e.varType(), varBoolean);
    EXPECT_TRUE(e.rawBool());
    EXPECT_TRUE(varAdd(T, Variant::null()).isNull());
}

// Null with And gives False when the other side is False, and Null with Or gives True when the
// other side is True; otherwise Null wins. Not of 5 is bitwise, -6. Negating INT32_MIN gives a
// Double of 2^31, since there is no 32-bit result. Negating INT64_MIN raises. The text "5" negates
// to the integer -5.
TEST(VariantOps, NullRulesAndUnary) {
    EXPECT_TRUE(varAdd(Variant::null(), Variant(1)).isNull());
    EXPECT_TRUE(varBinary(VarOp::And, Variant::null(), Variant(true)).isNull());
    EXPECT_FALSE(varBinary(VarOp::And, Variant::null(), Variant(false)).isNull());
    EXPECT_FALSE(varBinary(VarOp::And, Variant(false), Variant::null()).rawBool());
    EXPECT_TRUE(varBinary(VarOp::Or, Variant(true), Variant::null()).rawBool());
    EXPECT_TRUE(varBinary(VarOp::Or, Variant::null(), Variant(false)).isNull());
    EXPECT_TRUE(varNot(Variant::null()).isNull());
    EXPECT_TRUE(varNegate(Variant::null()).isNull());
    EXPECT_EQ(varNot(Variant(true)).rawBool(), false);
    EXPECT_EQ(varNot(Variant(5)).rawInt(), ~5);
    Variant m = varNegate(Variant(INT32_MIN));
    EXPECT_EQ(m.varType(), varDouble);
    EXPECT_EQ(m.rawDouble(), 2147483648.0);
    EXPECT_EQ(classOf([] { varNegate(Variant(INT64_MIN)); }), QStringLiteral("EIntOverflow"));
    EXPECT_EQ(varNegate(Variant(QStringLiteral("5"))).rawInt(), -5);
    EXPECT_EQ(classOf([] { varAdd(Variant::createArray(0, 1), Variant(1)); }),
              QStringLiteral("EVariantInvalidOpError"));
}

// Null is below any value, 0 included, and equals Null. Empty equals 0 and an empty text. Texts
// compare by code units, so 'a' (0x61) is above 'B' (0x42) and 0xE9 is above 'z' (0x7A). Text
// beside a number is read as a number, and "x" raises.
TEST(VariantOps, Comparisons) {
    struct Case {
        Variant a, b;
        int expected;
    };
    const Case cases[] = {
        {Variant(1), Variant(2), -1},
        {Variant(2), Variant(2.0), 0},
        {Variant(3LL), Variant(2), 1},
        {Variant::null(), Variant::null(), 0},
        {Variant::null(), Variant(1), -1},
        {Variant::null(), Variant(0), -1},
        {Variant(0), Variant::null(), 1},
        {Variant(), Variant(0), 0},
        {Variant(), Variant(QString()), 0},
        {Variant(QStringLiteral("a")), Variant(QStringLiteral("B")), 1}, // code units: 'a' > 'B'
        {Variant(QStringLiteral("abc")), Variant(QStringLiteral("abd")), -1},
        {Variant(QStringLiteral("10")), Variant(9), 1}, // read as a number
        {Variant(false), Variant(true), -1},
        {Variant(true), Variant(QStringLiteral("True")), 0},
        {Variant::fromCurrency(1.5), Variant(1.5), 0},
        {Variant(QString(QChar(0xE9))), Variant(QString(QChar(0x7A))), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(varCompare(c.a, c.b), c.expected)
            << c.a.toString().toStdString() << " vs " << c.b.toString().toStdString();
    EXPECT_EQ(classOf([] { varCompare(Variant(QStringLiteral("x")), Variant(1)); }),
              QStringLiteral("EConvertError"));
}

TEST(VariantArray, BoundsElementsAndSharing) {
    Variant a = Variant::createArray(0, 9);
    EXPECT_EQ(a.arrayDimCount(), 1);
    EXPECT_EQ(a.arrayLowBound(1), 0);
    EXPECT_EQ(a.arrayHighBound(1), 9);
    a.setArrayElement(3, Variant(7));
    Variant b = a; // shares until written
    b.setArrayElement(3, Variant(8));
    EXPECT_EQ(a.arrayElement(3).rawInt(), 7);
    EXPECT_EQ(b.arrayElement(3).rawInt(), 8);
    // The valid indexes run from 0 to 9, so 10 is one past the high bound.
    EXPECT_EQ(raised([&] { a.arrayElement(10); }),
              QStringLiteral("EVariantBadIndexError: Variant or safe array index out of bounds"));
    EXPECT_FALSE(raised([&] { a.setArrayElement(-1, Variant(1)); }).isEmpty());

    // The bounds 1..2, 0..2 and 5..6 give 2 * 3 * 2 = 12 elements, each typed as Integer.
    Variant grid = Variant::createArray({{1, 2}, {0, 2}, {5, 6}}, varInteger);
    int idx[3] = {2, 1, 6};
    grid.setArrayElement(idx, 3, Variant(2.5)); // converted to the element tag
    EXPECT_EQ(grid.arrayElement(idx, 3).varType(), varInteger);
    // 2.5 is stored in the Integer array as 2 by half-to-even rounding; an element never written
    // reads as 0.
    EXPECT_EQ(grid.arrayElement(idx, 3).rawInt(), 2);
    int other[3] = {1, 1, 6};
    EXPECT_EQ(grid.arrayElement(other, 3).rawInt(), 0);
    EXPECT_FALSE(raised([&] { grid.arrayElement(idx, 2); }).isEmpty()); // wrong index count

    // The list of two elements is redimensioned to a high bound of 3: the old elements keep their
    // values and the new ones are Empty.
    Variant list = Variant::fromList({Variant(1), Variant(QStringLiteral("x"))});
    list.arrayRedim(3);
    EXPECT_EQ(list.arrayHighBound(1), 3);
    EXPECT_EQ(list.arrayElement(1).rawString(), QStringLiteral("x"));
    EXPECT_TRUE(list.arrayElement(3).isEmpty());
    // Three dimensions can be created, but four raise EVariantArrayCreateError.
    EXPECT_EQ(classOf([] {
                  Variant::createArray({{0, 1}, {0, 1}, {0, 1}, {0, 1}});
              }),
              QStringLiteral("EVariantArrayCreateError"));
    EXPECT_EQ(classOf([] { Variant(1).arrayDimCount(); }), QStringLiteral("EVariantInvalidArgError"));
}

namespace {

class Thing : public ScriptObject {
public:
    int value = 3;
};

// A function-local static, built once on the first call; Thing's value field is published as
// Value.
const HostClass& thingClass() {
    static HostClass cls(std::in_place_type<Thing>, QStringLiteral("TThing"), nullptr,
                         [](HostClass& c) { c.publish(QStringLiteral("Value"), &Thing::value); });
    return cls;
}

} // namespace

// A handle reads as an integer but carries a mark. Converting it to an integer keeps the mark, and
// arithmetic drops it. The same number without the mark, or a changed number, raises
// EInvalidPointer. After the object is deleted its handle stays invalid, even when a new object
// gets a handle. 0 and Null give no object rather than raising.
TEST(ObjectHandles, LiveStaleAndForged) {
    // The class is built before the first Thing exists and is asked for its class.
    thingClass();
    auto* t = new Thing;
    Variant h = Variant::fromObject(t);
    EXPECT_EQ(h.varType(), varInteger); // a handle is an integer to scripts
    EXPECT_TRUE(h.isHandle());
    EXPECT_NE(h.rawInt(), 0);
    EXPECT_EQ(Variant::fromObject(t).rawInt(), h.rawInt()); // one handle per object
    EXPECT_EQ(h.toObject(), t);
    EXPECT_EQ(t->hostClass(), &thingClass());
    EXPECT_TRUE(t->hostClass()->inheritsFrom(&HostClass::root()));
    Variant copy = h.asType(varInteger);
    EXPECT_EQ(copy.toObject(), t); // conversions to an integer keep the mark

    // The same number without the mark is no object.
    Variant plain(static_cast<int>(h.rawInt()));
    EXPECT_EQ(raised([&] { plain.toObject(); }), QStringLiteral("EInvalidPointer: Invalid object reference"));
    // Arithmetic drops the mark.
    EXPECT_FALSE(varAdd(h, Variant(0)).isHandle());
    // Forged handles.
    for (std::uint32_t forged : {1u, 0x7fffffffu, static_cast<std::uint32_t>(h.rawInt()) ^ (1u << 21)})
        EXPECT_EQ(classOf([&] { Variant::fromHandle(forged).toObject(); }), QStringLiteral("EInvalidPointer"))
            << forged;
    // Freed object: the handle goes stale, and a new object in the same slot
    // does not answer to it.
    std::size_t live = ObjectHandles::liveCount();
    // Deleting the object takes its entry out of the table, so liveCount falls by exactly one.
    delete t;
    EXPECT_EQ(ObjectHandles::liveCount(), live - 1);
    EXPECT_EQ(classOf([&] { h.toObject(); }), QStringLiteral("EInvalidPointer"));
    auto* t2 = new Thing;
    Variant h2 = Variant::fromObject(t2);
    EXPECT_NE(h2.rawInt(), h.rawInt());
    EXPECT_EQ(classOf([&] { h.toObject(); }), QStringLiteral("EInvalidPointer"));
    EXPECT_EQ(Variant(0).toObject(), nullptr);
    EXPECT_EQ(Variant::null().toObject(), nullptr);
    delete t2;
}

// adopt gives the constructed object the handle of its raw instance, so the handle taken from the
// raw instance now finds the built object. The handle the built object had on its own then raises.
// destroyAll makes the handle of a raw instance never adopted raise as well.
TEST(ObjectHandles, RawInstanceHandsItsHandleToTheConstructedObject) {
    RawInstance* raw = RawInstance::create(&thingClass());
    Variant rh = Variant::fromObject(raw);
    EXPECT_TRUE(raw->isRaw());
    EXPECT_EQ(raw->hostClass(), &thingClass());
    std::unique_ptr<ScriptObject> built = thingClass().newInstance();
    Variant bh = Variant::fromObject(built.get()); // what a constructor call-back returns
    ScriptObject* obj = built.release();
    std::uint32_t h = ObjectHandles::adopt(raw, obj);
    EXPECT_EQ(h, static_cast<std::uint32_t>(rh.rawInt()));
    EXPECT_EQ(rh.toObject(), obj);
    EXPECT_EQ(classOf([&] { bh.toObject(); }), QStringLiteral("EInvalidPointer"));
    delete obj;
    RawInstance* forgotten = RawInstance::create(&thingClass());
    Variant fh = Variant::fromObject(forgotten);
    RawInstance::destroyAll();
    EXPECT_EQ(classOf([&] { fh.toObject(); }), QStringLiteral("EInvalidPointer"));
}

// makeError puts its argument into the text where a kind takes one, such as the index 7. FileOpen
// takes a file name and a reason, and "%2" in the name is kept as written. An error made from text
// alone has the class Exception and returns that text from what().
TEST(ScriptErrors, FixedClassNamesAndTexts) {
    struct Case {
        ErrorKind kind;
        const char* className;
        const char* message;
    };
    const Case cases[] = {
        {ErrorKind::RangeError, "ERangeError", "Range check error"},
        {ErrorKind::IntOverflow, "EIntOverflow", "Integer overflow"},
        {ErrorKind::DivByZero, "EDivByZero", "Division by zero"},
        {ErrorKind::ZeroDivide, "EZeroDivide", "Floating point division by zero"},
        {ErrorKind::InvalidOp, "EInvalidOp", "Invalid floating point operation"},
        {ErrorKind::ListIndex, "EListError", "List index out of bounds (7)"},
        {ErrorKind::StringListIndex, "EStringListError", "List index out of bounds (7)"},
        {ErrorKind::InvalidInteger, "EConvertError", "'7' is not a valid integer value"},
        {ErrorKind::InvalidCast, "EInvalidCast", "Invalid class typecast"},
        {ErrorKind::StackOverflow, "EStackOverflow", "Stack overflow"},
        {ErrorKind::OutOfMemory, "EOutOfMemory", "Out of memory"},
    };
    for (const Case& c : cases) {
        ScriptError e = makeError(c.kind, QStringLiteral("7"));
        EXPECT_EQ(e.className(), QString::fromUtf8(c.className));
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    ScriptError f = makeError(ErrorKind::FileOpen, QStringLiteral("a%2b"), QStringLiteral("No such file"));
    EXPECT_EQ(f.message(), QStringLiteral("Cannot open file \"a%2b\". No such file"));
    EXPECT_EQ(ScriptError(QStringLiteral("boom")).className(), QStringLiteral("Exception"));
    EXPECT_STREQ(ScriptError(QStringLiteral("boom")).what(), "boom");
}
