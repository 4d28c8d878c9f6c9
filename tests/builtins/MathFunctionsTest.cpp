// Round ... Pi.
#include "BuiltinCall.h"

#include <cmath>
#include <numbers>

using mb::Variant;
using namespace mbtest;

namespace {

class MathFunctionsTest : public CLocaleTest {};

// ROUND rounds halves to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2), TRUNC cuts
// toward zero, and both return a varInteger, reaching exactly the int32 bounds at the table's edge
// cases.
TEST_F(MathFunctionsTest, RoundAndTruncGiveIntegers) {
    struct Case {
        const char* fn;
        Variant arg;
        int expected;
    } cases[] = {
        {"ROUND", Variant(2.5), 2},
        {"ROUND", Variant(3.5), 4},
        {"ROUND", Variant(-2.5), -2},
        {"ROUND", Variant(-3.5), -4},
        {"ROUND", Variant(2.6), 3},
        {"ROUND", Variant(-2.4), -2},
        {"ROUND", Variant(7), 7},
        {"ROUND", Variant("1.5"), 2},
        {"ROUND", Variant(2147483647.4), 2147483647},
        {"ROUND", Variant(-2147483648.0), INT32_MIN},
        {"TRUNC", Variant(-2.7), -2},
        {"TRUNC", Variant(2.7), 2},
        {"TRUNC", Variant(0.999), 0},
        {"TRUNC", Variant(2147483647.9), 2147483647},
        {"TRUNC", Variant(-2147483648.9), INT32_MIN},
    };
    for (const Case& c : cases) {
        // The string "1.5" is converted before rounding and gives 2, the even neighbour.
        Variant r = callBuiltin(QString::fromLatin1(c.fn), {c.arg});
        EXPECT_EQ(r.varType(), mb::varInteger) << c.fn;
        EXPECT_EQ(r.toInt32(), c.expected) << c.fn << " " << ::testing::PrintToString(c.arg);
    }
}

// Each value lands outside int32 after rounding or cutting. For example, 2147483647.5 rounds to
// 2147483648, and -2147483648.6 rounds to -2147483649. NaN and infinity cannot be converted at
// all.
TEST_F(MathFunctionsTest, RoundAndTruncOutsideTheIntegerRangeRaise) {
    struct Case {
        const char* fn;
        double value;
    } cases[] = {
        {"ROUND", 2147483647.5},  {"ROUND", -2147483648.6}, {"ROUND", 3e9},
        {"ROUND", 1e300},         {"ROUND", NAN},           {"TRUNC", 2147483648.0},
        {"TRUNC", -2147483649.0}, {"TRUNC", -1e10},         {"TRUNC", INFINITY},
    };
    for (const Case& c : cases) {
        QString cls;
        // errorOf returns the raised message and fills cls with the exception's class name.
        EXPECT_EQ(errorOf(QString::fromLatin1(c.fn), {Variant(c.value)}, &cls), "Range check error")
            << c.fn << " " << c.value;
        EXPECT_EQ(cls, "ERangeError");
    }
}

// These functions return varDouble even for integer arguments. EXP(-1000) gives 0 without raising,
// and ARCTAN of a huge value approaches pi/2.
TEST_F(MathFunctionsTest, FloatFunctions) {
    const double pi = std::numbers::pi;
    struct Case {
        const char* fn;
        Variant arg;
        double expected;
    } cases[] = {
        {"INT", Variant(2.7), 2.0},
        {"INT", Variant(-2.7), -2.0},
        {"INT", Variant(5), 5.0},
        {"FRAC", Variant(2.75), 0.75},
        {"FRAC", Variant(-2.75), -0.75},
        {"FRAC", Variant(3), 0.0},
        {"SQRT", Variant(16), 4.0},
        {"SQRT", Variant(2.0), std::sqrt(2.0)},
        {"SQRT", Variant(0.0), 0.0},
        {"ABS", Variant(-5), 5.0},
        {"ABS", Variant(2.5), 2.5},
        {"ABS", Variant(-1e300), 1e300},
        {"SIN", Variant(0.0), 0.0},
        {"SIN", Variant(pi / 2), 1.0},
        {"COS", Variant(0), 1.0},
        {"COS", Variant(pi), -1.0},
        {"ARCTAN", Variant(1), pi / 4},
        {"ARCTAN", Variant(1e308), pi / 2},
        {"TAN", Variant(pi / 4), 1.0},
        {"TAN", Variant(0), 0.0},
        {"EXP", Variant(1), std::numbers::e},
        {"EXP", Variant(0), 1.0},
        {"EXP", Variant(-1000), 0.0},
        {"LN", Variant(std::numbers::e), 1.0},
        {"LN", Variant(1), 0.0},
    };
    for (const Case& c : cases) {
        Variant r = callBuiltin(QString::fromLatin1(c.fn), {c.arg});
        EXPECT_EQ(r.varType(), mb::varDouble) << c.fn;
        // The tolerance is relative for large results and absolute near zero, for example 1e288
        // for ABS(-1e300) and 1e-12 for SIN(0).
        EXPECT_NEAR(r.toDouble(), c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected)))
            << c.fn << " " << ::testing::PrintToString(c.arg);
    }
    Variant p = callBuiltin("PI", {});
    EXPECT_EQ(p.varType(), mb::varDouble);
    EXPECT_DOUBLE_EQ(p.toDouble(), 3.1415926535897932385);
}

// Each bad input raises its own class: LN(0) gives EZeroDivide rather than EInvalidOp, and
// EXP(1000) gives EOverflow.
TEST_F(MathFunctionsTest, InvalidOperationsRaise) {
    struct Case {
        const char* fn;
        double value;
        const char* cls;
    } cases[] = {
        {"SQRT", -1, "EInvalidOp"}, {"LN", -1, "EInvalidOp"},        {"LN", 0, "EZeroDivide"},
        {"EXP", 1000, "EOverflow"}, {"SIN", INFINITY, "EInvalidOp"},
    };
    for (const Case& c : cases) {
        QString cls;
        // Only the presence of a message is checked; the class name is what each case compares
        // exactly.
        EXPECT_FALSE(errorOf(QString::fromLatin1(c.fn), {Variant(c.value)}, &cls).isEmpty()) << c.fn;
        EXPECT_EQ(cls, QString::fromLatin1(c.cls)) << c.fn << " " << c.value;
    }
}

} // namespace
