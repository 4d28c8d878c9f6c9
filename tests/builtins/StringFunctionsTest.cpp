// Length ... SetLength: positions count from 1, in 16-bit code units.
#include "BuiltinCall.h"

using mb::Variant;
using namespace mbtest;

namespace {

class StringFunctionsTest : public CLocaleTest {};

// LENGTH counts UTF-16 units, so the emoji counts 2, and a number counts the characters of its
// text (12345 gives 5, 1.5 gives 3). An array counts only its first dimension: 0..9 gives 10,
// {5..6, 0..9} gives 2, and 0..-1 gives 0.
TEST_F(StringFunctionsTest, Length) {
    struct Case {
        Variant arg;
        int expected;
    } cases[] = {
        {Variant("hello"), 5},
        {Variant(""), 0},
        {Variant(12345), 5},
        {Variant(1.5), 3},
        {Variant(u"😀"), 2},
        {Variant::createArray(0, 9), 10},
        {Variant::createArray(1, 3), 3},
        {Variant::createArray({{5, 6}, {0, 9}}), 2},
        {Variant::createArray(0, -1), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callBuiltin("LENGTH", {c.arg}).toInt32(), c.expected) << ::testing::PrintToString(c.arg);
}

// COPY treats a start below 1 as 1, so (-5, 2) gives "ab". A count that runs past the end is cut
// to the text, a start past the end gives "", and a zero or negative count gives "".
TEST_F(StringFunctionsTest, CopyAndPos) {
    struct Case {
        const char* s;
        int from, count;
        const char* expected;
    } copies[] = {
        {"abcdef", 2, 3, "bcd"}, {"abcdef", 0, 3, "abc"}, {"abcdef", -5, 2, "ab"},
        {"abcdef", 5, 10, "ef"}, {"abcdef", 7, 1, ""},    {"abcdef", 6, 1, "f"},
        {"abcdef", 2, 0, ""},    {"abcdef", 2, -1, ""},   {"", 1, 1, ""},
    };
    for (const Case& c : copies)
        EXPECT_EQ(callBuiltin("COPY", {Variant(c.s), Variant(c.from), Variant(c.count)}).toString(),
                  QString::fromLatin1(c.expected))
            << c.s << " " << c.from << " " << c.count;

    // POS gives the 1-based position of the first match, or 0 when there is none. An empty needle
    // also gives 0, and the search is case-sensitive ("C" in "abc" is 0).
    struct {
        const char* sub;
        const char* s;
        int expected;
    } positions[] = {{"cd", "abcdef", 3}, {"a", "abcabc", 1}, {"x", "abc", 0},
                     {"", "abc", 0},      {"abcd", "abc", 0}, {"C", "abc", 0}};
    for (auto c : positions)
        EXPECT_EQ(callBuiltin("POS", {Variant(c.sub), Variant(c.s)}).toInt32(), c.expected)
            << c.sub << " in " << c.s;
}

// DELETE and DELETESTR change their first argument in place. A start outside 1..length leaves the
// text as it is, a count past the end deletes the rest, and a zero or negative count deletes
// nothing.
TEST_F(StringFunctionsTest, DeleteAndInsertChangeTheVarArgument) {
    struct Case {
        const char* fn;
        const char* s;
        int from, count;
        const char* expected;
    } deletes[] = {
        {"DELETE", "abcdef", 2, 2, "adef"},     {"DELETE", "abc", 0, 1, "abc"},
        {"DELETE", "abc", 4, 1, "abc"},         {"DELETE", "abc", 2, 10, "a"},
        {"DELETE", "abc", 1, 0, "abc"},         {"DELETE", "abc", 1, -2, "abc"},
        {"DELETESTR", "abcdef", 6, 1, "abcde"}, {"DELETESTR", "abc", -1, 1, "abc"},
    };
    for (const Case& c : deletes) {
        ArgList args({Variant(c.s), Variant(c.from), Variant(c.count)});
        callBuiltin(QString::fromLatin1(c.fn), args);
        EXPECT_EQ(args[0].toString(), QString::fromLatin1(c.expected)) << c.fn << " " << c.s << " " << c.from;
    }

    // INSERT changes its second argument. A position of 1 or less prepends, a position past the
    // length appends, and the inserted text in args[0] stays unchanged.
    struct {
        const char* s;
        const char* target;
        int pos;
        const char* expected;
    } inserts[] = {{"XY", "abc", 2, "aXYbc"},  {"XY", "abc", 1, "XYabc"}, {"XY", "abc", 0, "XYabc"},
                   {"XY", "abc", -3, "XYabc"}, {"XY", "abc", 4, "abcXY"}, {"XY", "abc", 10, "abcXY"},
                   {"", "abc", 2, "abc"},      {"XY", "", 1, "XY"}};
    for (auto c : inserts) {
        ArgList args({Variant(c.s), Variant(c.target), Variant(c.pos)});
        callBuiltin("INSERT", args);
        EXPECT_EQ(args[1].toString(), QString::fromLatin1(c.expected))
            << c.s << " into " << c.target << " at " << c.pos;
        EXPECT_EQ(args[0].toString(), QString::fromLatin1(c.s));
    }
}

// Case mapping also covers accented and Greek letters. TRIM removes every code unit up to 32,
// control characters included, from both ends, but not a no-break space.
TEST_F(StringFunctionsTest, CaseAndTrim) {
    struct Case {
        const char* fn;
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {"UPPERCASE", u"abc xyz 12", u"ABC XYZ 12"},
        {"UPPERCASE", u"äöü éñ", u"ÄÖÜ ÉÑ"},
        {"LOWERCASE", u"ÄÖÜ ABC", u"äöü abc"},
        {"LOWERCASE", u"ÀÉÎ Ωmega", u"àéî ωmega"},
        {"TRIM", u" \t ab c \r\n", u"ab c"},
        {"TRIM", u"\x01\x1f x \x20", u"x"},
        {"TRIM", u"   ", u""},
        {"TRIM", u"\x00a0x\x00a0", u"\x00a0x\x00a0"}, // a no-break space is above 32
        {"NAMECASE", u"jOHN smith", u"John Smith"},
        {"NAMECASE", u" ab", u" ab"},
        {"NAMECASE", u"a  bc", u"A  Bc"},
        {"NAMECASE", u"x", u"X"},
        {"NAMECASE", u"", u""},
        {"NAMECASE", u"ab ", u"Ab "},
        {"NAMECASE", u"élan vital", u"Élan Vital"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callBuiltin(QString::fromLatin1(c.fn), {Variant(c.in)}).toString(),
                  QString::fromUtf16(c.out))
            << c.fn << " " << QString::fromUtf16(c.in).toStdString();
}

// Only the sign of the result is compared. The cases show that capitals fold to lower case before
// comparing: "a_" sorts before "AB" because '_' (95) is below 'b' (98). Digits compare one by one,
// so "item10" sorts before "item9", and é (0xE9) sorts after 'z'.
TEST_F(StringFunctionsTest, CompareTextIgnoresCase) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign;
    } cases[] = {
        {u"abc", u"ABC", 0}, {u"a", u"B", -1}, {u"b", u"A", 1},   {u"abc", u"abcd", -1},
        {u"", u"", 0},       {u"", u"a", -1},  {u"Äb", u"äB", 0}, {u"item10", u"item9", -1},
        // past the first four characters, and where the texts stop being ASCII
        {u"abcdefgH1", u"ABCDEFGh2", -1}, {u"abcdEFGH", u"ABCDefgh", 0}, {u"abc\u00E9", u"ABC\u00C9", 0},
        {u"x\u00E9", u"xZ", 1}, {u"a_", u"AB", -1},
        // a pair of surrogates whose first halves agree: the whole characters fold
        {u"Ab\U00010400", u"aB\U00010428", 0}, {u"\U00010400x", u"\U00010428Y", -1},
        // four at a time: the neighbours of the capitals stay as they are, the
        // first difference decides whatever follows it
        {u"@bcd", u"`BCD", -1}, {u"Xy[z", u"xY{z", -1}, {u"abc^", u"ABC~", -1}, {u"ZZZZ", u"zzzz", 0},
        {u"aBcD", u"AbCe", -1}, {u"aBcE", u"AbCd", 1}, {u"AAAAb", u"aaaaC", -1}, {u"abcd\u00E9fgh", u"ABCD\u00C9FGi", -1},
    };
    for (const Case& c : cases) {
        const int r = callBuiltin("COMPARETEXT", {Variant(c.a), Variant(c.b)}).toInt32();
        EXPECT_EQ((r > 0) - (r < 0), c.sign)
            << QString::fromUtf16(c.a).toStdString() << " vs " << QString::fromUtf16(c.b).toStdString();
    }
}

// CHR always gives a single UTF-16 unit and keeps only the low 16 bits, so 0x10041 gives "A" and 0
// gives a one-unit text holding zero. ORD gives the code of the first unit, 0 for empty text, and
// for the integer 65 the code of '6', the first character of its text.
TEST_F(StringFunctionsTest, ChrAndOrd) {
    struct Case {
        Variant arg;
        const char16_t* chr;
    } chrs[] = {{Variant(65), u"A"}, {Variant(0x263A), u"☺"}, {Variant(0x10041), u"A"}, {Variant(0), u"\0"}};
    for (const Case& c : chrs) {
        Variant r = callBuiltin("CHR", {c.arg});
        EXPECT_EQ(r.toString(), QString(QChar(c.chr[0]))) << ::testing::PrintToString(c.arg);
        EXPECT_EQ(r.toString().size(), 1);
    }
    struct {
        Variant arg;
        int code;
    } ords[] = {{Variant("A"), 65},
                {Variant("abc"), 97},
                {Variant(u"☺"), 0x263A},
                {Variant(""), 0},
                {Variant(65), '6'}};
    for (auto& c : ords)
        EXPECT_EQ(callBuiltin("ORD", {c.arg}).toInt32(), c.code) << ::testing::PrintToString(c.arg);
}

// Every Integer is a valid position or count: the extremes clamp like any
// other value outside the text (or raise where the result cannot be made).
TEST_F(StringFunctionsTest, PositionsAndCountsAtTheIntegerExtremes) {
    // Each case runs four times, with the Null replaced by each extreme in the order INT32_MIN,
    // -1, 0, INT32_MAX. COPY("abc", 2, INT32_MAX) gives "bc", so start plus count does not wrap.
    // CHR of INT32_MIN gives 0, while -1 and INT32_MAX give 65535: the low 16 bits, as before.
    const int extremes[] = {INT32_MIN, -1, 0, INT32_MAX};
    struct Case {
        const char* fn;
        std::vector<Variant> args; // the extreme goes where the Null is
        int varIndex;              // the argument to read back, or -1 for the result
        const char* results[4];    // by extreme; "!" + class name for an error
    };
    const Variant x = Variant::null();
    const Case cases[] = {
        {"COPY", {Variant("abc"), x, Variant(2)}, -1, {"ab", "ab", "ab", ""}},
        {"COPY", {Variant("abc"), Variant(2), x}, -1, {"", "", "", "bc"}},
        {"DELETE", {Variant("abc"), x, Variant(1)}, 0, {"abc", "abc", "abc", "abc"}},
        {"DELETE", {Variant("abc"), Variant(2), x}, 0, {"abc", "abc", "abc", "a"}},
        {"DELETESTR", {Variant("abc"), x, Variant(1)}, 0, {"abc", "abc", "abc", "abc"}},
        {"DELETESTR", {Variant("abc"), Variant(3), x}, 0, {"abc", "abc", "abc", "ab"}},
        {"INSERT", {Variant("X"), Variant("abc"), x}, 1, {"Xabc", "Xabc", "Xabc", "abcX"}},
        {"SETLENGTH", {Variant("abc"), x}, 0, {"", "", "", "!EOutOfMemory"}},
        {"SETLENGTH",
         {Variant::createArray(0, 2), x},
         0,
         {"!EVariantArrayCreateError", "!EVariantArrayCreateError", "[0..-1]", "!EVariantArrayCreateError"}},
        {"CHR", {x}, -1, {"#0", "#65535", "#0", "#65535"}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            std::vector<Variant> values = c.args;
            for (Variant& v : values)
                if (v.isNull())
                    v = Variant(extremes[i]);
            SCOPED_TRACE(std::string(c.fn) + " with " + std::to_string(extremes[i]));
            const QString expected = QString::fromLatin1(c.results[i]);
            QString className;
            // The call runs once through errorOf to see whether it raises. Only when it does not
            // is it run again through an ArgList, so a var argument can be read back.
            const QString error = errorOf(QString::fromLatin1(c.fn), values, &className);
            if (expected.startsWith(u'!')) {
                EXPECT_EQ(className, expected.mid(1)) << error.toStdString();
                continue;
            }
            ASSERT_EQ(error, QString());
            ArgList args(values);
            const Variant result = callBuiltin(QString::fromLatin1(c.fn), args);
            const Variant& seen = c.varIndex < 0 ? result : args[c.varIndex];
            QString shown;
            // Arrays are shown by their bounds and CHR by the code of its single unit, since a
            // zero character would not show as text. Everything else is shown as its text.
            if (seen.isArray())
                shown = QStringLiteral("[%1..%2]").arg(seen.arrayLowBound(1)).arg(seen.arrayHighBound(1));
            else if (c.fn == std::string_view("CHR"))
                shown = QStringLiteral("#%1").arg(seen.toString().at(0).unicode());
            else
                shown = seen.toString();
            EXPECT_EQ(shown, expected);
        }
    }
}

// SETLENGTH cuts the text or pads it with spaces ("ab" to 4 gives "ab  "). Zero or a negative
// length gives "", and plain text comes back tagged varUString.
TEST_F(StringFunctionsTest, SetLength) {
    struct Case {
        const char* s;
        int length;
        const char* expected;
    } texts[] = {{"abcdef", 3, "abc"}, {"ab", 4, "ab  "}, {"abc", 3, "abc"}, {"abc", 0, ""}, {"abc", -2, ""}};
    for (const Case& c : texts) {
        ArgList args({Variant(c.s), Variant(c.length)});
        callBuiltin("SETLENGTH", args);
        EXPECT_EQ(args[0].toString(), QString::fromLatin1(c.expected)) << c.s << " " << c.length;
        EXPECT_EQ(args[0].varType(), mb::varUString);
    }
    // Other text tags keep their tag.
    ArgList ansi({Variant::fromString("abc", mb::varString), Variant(2)});
    callBuiltin("SETLENGTH", ansi);
    EXPECT_EQ(ansi[0].varType(), mb::varString);
    EXPECT_EQ(ansi[0].toString(), "ab");

    // Arrays: the first dimension gets the high bound L - 1, elements stay.
    Variant arr = Variant::createArray(0, 9);
    for (int i = 0; i <= 9; ++i)
        arr.setArrayElement(i, Variant(i * 10));
    ArgList shrink({arr, Variant(5)});
    callBuiltin("SETLENGTH", shrink);
    EXPECT_EQ(shrink[0].arrayLowBound(1), 0);
    EXPECT_EQ(shrink[0].arrayHighBound(1), 4);
    EXPECT_EQ(shrink[0].arrayElement(4).toInt32(), 40);
    EXPECT_EQ(arr.arrayHighBound(1), 9); // the caller's copy is its own
    ArgList grow({shrink[0], Variant(12)});
    callBuiltin("SETLENGTH", grow);
    EXPECT_EQ(grow[0].arrayHighBound(1), 11);
    EXPECT_EQ(grow[0].arrayElement(3).toInt32(), 30);
    EXPECT_TRUE(grow[0].arrayElement(11).isEmpty());

    // An argument that is neither text nor an array raises instead of being converted.
    EXPECT_EQ(errorOf("SETLENGTH", {Variant(5), Variant(2)}), "Variant is not an array");
}

} // namespace
