// Inc ... VarType.
#include "BuiltinCall.h"

#include "engine/builtins/ShowMessageHook.h"

#include <set>

using mb::Variant;
using namespace mbtest;

namespace {

class OtherFunctionsTest : public LocaleTest {};

// INC and DEC change their first argument in place, so the test passes an ArgList and reads
// args[0] back after the call. The tag check means the result keeps the value's own type: Int64
// 5000000000 plus 1 stays Int64 5000000001, and the double 1.5 plus 1 stays a double, 2.5.
TEST_P(OtherFunctionsTest, IncAndDecWriteBack) {
    struct Case {
        const char* fn;
        Variant value, step, expected;
    } cases[] = {
        {"INC", Variant(5), Variant(1), Variant(6)},
        {"INC", Variant(5), Variant(10), Variant(15)},
        {"INC", Variant(-1), Variant(-2), Variant(-3)},
        {"DEC", Variant(10), Variant(3), Variant(7)},
        {"DEC", Variant(0), Variant(1), Variant(-1)},
        {"INC", Variant(5000000000LL), Variant(1), Variant(5000000001LL)},
        {"INC", Variant(1.5), Variant(1), Variant(2.5)},
    };
    for (const Case& c : cases) {
        ArgList args({c.value, c.step});
        callBuiltin(QString::fromLatin1(c.fn), args);
        EXPECT_EQ(args[0].varType(), c.expected.varType()) << c.fn;
        EXPECT_EQ(args[0].toDouble(), c.expected.toDouble()) << c.fn;
    }
}

// RAISEEXCEPTION uses its argument's text as the error message, so the integer 42 arrives as "42".
// The class reported through cls is "Exception" in both cases.
TEST_P(OtherFunctionsTest, RaiseExceptionUsesTheGeneralClass) {
    QString cls;
    EXPECT_EQ(errorOf("RAISEEXCEPTION", {Variant("boom")}, &cls), "boom");
    EXPECT_EQ(cls, "Exception");
    EXPECT_EQ(errorOf("RAISEEXCEPTION", {Variant(42)}, &cls), "42");
}

// While a hook is installed, SHOWMESSAGE hands it the argument's text. Null arrives as the empty
// text, and 1.5 is written with the decimal separator of the locale under test.
TEST_P(OtherFunctionsTest, ShowMessageGoesThroughTheHook) {
    std::vector<QString> shown;
    mb::setShowMessageHook([&](const QString& text) { shown.push_back(text); });
    callBuiltin("SHOWMESSAGE", {Variant("hi")});
    callBuiltin("SHOWMESSAGE", {Variant::null()});
    callBuiltin("SHOWMESSAGE", {Variant(1.5)});
    // The hook is cleared before the assertions. A failing ASSERT returns early, and this order
    // keeps it from leaving behind a hook that captures `shown`, which dies with the test.
    mb::setShowMessageHook({});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "hi");
    EXPECT_EQ(shown[1], "");
    EXPECT_EQ(shown[2], QString::fromLatin1(pick("1.5", "1,5")));
}

// RANDOMIZE runs first, so the draws do not depend on a fixed seed. Each of the 2000 draws must be
// a double in the range [0, 1).
TEST_P(OtherFunctionsTest, RandomStaysInItsRange) {
    callBuiltin("RANDOMIZE", {});
    std::set<double> seen;
    for (int i = 0; i < 2000; ++i) {
        Variant r = callBuiltin("RANDOM", {});
        ASSERT_EQ(r.varType(), mb::varDouble);
        ASSERT_GE(r.toDouble(), 0.0);
        ASSERT_LT(r.toDouble(), 1.0);
        seen.insert(r.toDouble());
    }
    // These checks test spread rather than exact values, so they hold for any seed: more than 1990
    // distinct values, a smallest one below 0.05 and a largest one above 0.95.
    EXPECT_GT(seen.size(), 1990u);
    EXPECT_LT(*seen.begin(), 0.05);
    EXPECT_GT(*seen.rbegin(), 0.95);
}

// Each case gives the expected answer twice, once under the C locale (c) and once under the comma
// locale (comma). "1.5" is a valid float only under C and "1,5" only under comma. "12/31/2024" is
// a valid date only under C, while "05.03.2024" and a real date value are accepted under both.
TEST_P(OtherFunctionsTest, ValidTestsNeverRaise) {
    struct Case {
        const char* fn;
        Variant arg;
        bool c, comma;
    } cases[] = {
        {"VALIDINT", Variant("123"), true, true},
        {"VALIDINT", Variant("12a"), false, false},
        {"VALIDINT", Variant(""), false, false},
        {"VALIDINT", Variant("99999999999"), false, false},
        {"VALIDINT", Variant(" 7 "), true, true},
        {"VALIDFLOAT", Variant("1.5"), true, false},
        {"VALIDFLOAT", Variant("1,5"), false, true},
        {"VALIDFLOAT", Variant("-3"), true, true},
        {"VALIDFLOAT", Variant("abc"), false, false},
        {"VALIDDATE", Variant("12/31/2024"), true, false},
        {"VALIDDATE", Variant("05.03.2024"), true, true},
        {"VALIDDATE", Variant("02/30/2024"), false, false},
        {"VALIDDATE", Variant("x"), false, false},
        {"VALIDDATE", Variant::fromDate(45356.5), true, true},
    };
    for (const Case& c : cases) {
        Variant r = callBuiltin(QString::fromLatin1(c.fn), {c.arg});
        EXPECT_EQ(r.varType(), mb::varBoolean);
        // Every input, even text that cannot be converted, gives a Boolean instead of an error.
        EXPECT_EQ(r.toBool(), comma() ? c.comma : c.c) << c.fn << " " << ::testing::PrintToString(c.arg);
    }
    // STRTOINT is the contrast: the same "12a" that VALIDINT only reports as false makes it raise.
    EXPECT_FALSE(errorOf("STRTOINT", {Variant("12a")}).isEmpty());
}

// EXTRACTFILEPATH keeps everything up to and including the last '/', and gives "" when there is no
// slash. A backslash and "C:" do not count as separators, so "a\\b\\c" and "C:x" both give "".
TEST_P(OtherFunctionsTest, ExtractFilePathSplitsAtTheSlash) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/a/b/c.txt", "/a/b/"}, {"c.txt", ""}, {"/", "/"}, {"a/", "a/"}, {"", ""},
        {"a\\b\\c", ""},         {"C:x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callBuiltin("EXTRACTFILEPATH", {Variant(c.in)}).toString(), QString::fromLatin1(c.out))
            << c.in;
}

// The bounds are a flat list of low/high pairs, one pair per dimension, and the second argument is
// the element type tag. [0, 9] makes one dimension of 10 elements, and LENGTH reports 10.
TEST_P(OtherFunctionsTest, VarArrayCreate) {
    Variant a = callBuiltin("VARARRAYCREATE", {Variant::fromList({Variant(0), Variant(9)}), Variant(12)});
    EXPECT_EQ(a.varType(), 8204);
    EXPECT_EQ(callBuiltin("LENGTH", {a}).toInt32(), 10);
    EXPECT_EQ(a.arrayLowBound(1), 0);
    EXPECT_EQ(a.arrayHighBound(1), 9);

    // The bounds [1, 2] and ["0", 3.0] make two dimensions, so text and double bounds are
    // accepted. That gives 2 × 4 = 8 elements, and the high bound of the second dimension is 3.
    Variant m =
        callBuiltin("VARARRAYCREATE",
                    {Variant::fromList({Variant(1), Variant(2), Variant("0"), Variant(3.0)}), Variant(3)});
    EXPECT_EQ(m.varType(), mb::varArray | mb::varInteger);
    EXPECT_EQ(m.arrayDimCount(), 2);
    EXPECT_EQ(m.arrayHighBound(2), 3);
    EXPECT_EQ(m.arrayElementCount(), 8);
    EXPECT_EQ(callBuiltin("VARTYPE", {m}).toInt32(), 8195);

    // Each case must raise EVariantArrayCreateError. The cases are: an odd number of bounds (1 or
    // 3), an empty list, the type tags 9999, -1 and varDispatch, four pairs of bounds, a low bound
    // above its high bound (5..1), and a bound argument that is not a list at all.
    struct Case {
        Variant bounds;
        int typ;
    } bad[] = {
        {Variant::fromList({Variant(0)}), 12},
        {Variant::fromList({Variant(0), Variant(1), Variant(2)}), 12},
        {Variant::fromList({}), 12},
        {Variant::fromList({Variant(0), Variant(9)}), 9999},
        {Variant::fromList({Variant(0), Variant(9)}), -1},
        {Variant::fromList({Variant(0), Variant(9)}), mb::varDispatch},
        {Variant::fromList({Variant(0), Variant(1), Variant(0), Variant(1), Variant(0), Variant(1),
                            Variant(0), Variant(1)}),
         12},
        {Variant::fromList({Variant(5), Variant(1)}), 12},
        {Variant(5), 12},
    };
    for (const Case& c : bad) {
        QString cls;
        EXPECT_FALSE(errorOf("VARARRAYCREATE", {c.bounds, Variant(c.typ)}, &cls).isEmpty()) << c.typ;
        EXPECT_EQ(cls, "EVariantArrayCreateError") << c.typ;
    }
}

// VARTYPE returns the argument's tag as an integer. A plain text literal and a text built with
// varString give different tags, so text keeps the tag it was made with.
TEST_P(OtherFunctionsTest, VarTypeGivesTheTag) {
    struct Case {
        Variant arg;
        int tag;
    } cases[] = {
        {Variant("text"), 258},
        {Variant(1.5), mb::varDouble},
        {Variant(5), mb::varInteger},
        {Variant(true), mb::varBoolean},
        {Variant::null(), mb::varNull},
        {Variant(), mb::varEmpty},
        {Variant::fromDate(1), mb::varDate},
        {Variant(5LL), mb::varInt64},
        {Variant::fromCurrency(1), mb::varCurrency},
        {Variant::fromString("a", mb::varString), mb::varString},
        {Variant::fromList({Variant(1)}), 8204},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callBuiltin("VARTYPE", {c.arg}).toInt32(), c.tag) << ::testing::PrintToString(c.arg);
}

// Every test in this fixture runs once per listed locale, and printLocale names each instance.
INSTANTIATE_TEST_SUITE_P(Locales, OtherFunctionsTest, ::testing::Values(Locale::C, Locale::Comma),
                         printLocale);

} // namespace
