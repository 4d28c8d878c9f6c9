// Format, FormatFloat, FormatDateTime and FormatMaskText.
#include "BuiltinCall.h"

#include "engine/builtins/FormatText.h"

#include <limits>
#include <vector>

using mb::Variant;
using namespace mbtest;

namespace {

// FORMAT takes all its arguments as one array value; this wraps the listed items into one.
Variant list(std::initializer_list<Variant> items) {
    return Variant::fromList(items);
}

// Every test runs once per locale. Each case holds an expectation for both locales, and pick takes
// the one for the running locale.
class FormatTest : public LocaleTest {
protected:
    // Calls the FORMAT builtin and returns its text.
    QString format(const char* fmt, std::initializer_list<Variant> args) {
        return callBuiltin("FORMAT", {Variant(fmt), list(args)}).toString();
    }
};

// The width of %x follows the integer's size: -1 gives eight F's, -1LL sixteen. %u reads -1 as an
// unsigned 32-bit value. %1:s sets the next index, so after %0:s a plain %s takes index 1 again.
// %* takes the width from the next argument. %f defaults to two decimals, and %.0f rounds 2.5 up
// to 3. %e writes 15 significant digits and a three-digit exponent. %n and %m use the locale's
// separators and currency form. Null and empty give 0.
TEST_P(FormatTest, Directives) {
    struct Case {
        const char* fmt;
        std::initializer_list<Variant> args;
        const char* c;
        const char* comma;
    } cases[] = {
        {"%d", {Variant(42)}, "42", "42"},
        {"[%5d|%-5d]", {Variant(42), Variant(-42)}, "[   42|-42  ]", "[   42|-42  ]"},
        {"%.4d", {Variant(-42)}, "-0042", "-0042"},
        {"%3d", {Variant(123456)}, "123456", "123456"},
        {"%d", {Variant(5000000000LL)}, "5000000000", "5000000000"},
        {"%D", {Variant(-9)}, "-9", "-9"},
        {"%u", {Variant(-1)}, "4294967295", "4294967295"},
        {"%x", {Variant(255)}, "FF", "FF"},
        {"%.4x", {Variant(255)}, "00FF", "00FF"},
        {"%x", {Variant(-1)}, "FFFFFFFF", "FFFFFFFF"},
        {"%x", {Variant(-1LL)}, "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF"},
        {"%x", {Variant::fromInteger(mb::varLongWord, 0xFFFFFFFF)}, "FFFFFFFF", "FFFFFFFF"},
        {"%d", {Variant::fromInteger(mb::varLongWord, 0xFFFFFFFF)}, "-1", "-1"}, // cut to 32 bits
        {"%d", {Variant::fromInteger(mb::varByte, 200)}, "200", "200"},
        {"%p", {Variant(255)}, "000000FF", "000000FF"},
        {"%s and %s", {Variant("a"), Variant("b")}, "a and b", "a and b"},
        {"%1:s %0:s %s", {Variant("a"), Variant("b")}, "b a b", "b a b"},
        {"%.2s|%6s|%-6s|",
         {Variant("abcdef"), Variant("ab"), Variant("ab")},
         "ab|    ab|ab    |",
         "ab|    ab|ab    |"},
        {"%*d", {Variant(5), Variant(42)}, "   42", "   42"},
        {"%-*.*f|", {Variant(8), Variant(1), Variant(3.14159)}, "3.1     |", "3,1     |"},
        {"%f", {Variant(3.14159)}, "3.14", "3,14"},
        {"%.0f", {Variant(2.5)}, "3", "3"},
        {"%.3f", {Variant(2)}, "2.000", "2,000"},
        {"%f", {Variant::fromCurrency(1.25)}, "1.25", "1,25"},
        {"%e", {Variant(1234.5)}, "1.23450000000000E+003", "1,23450000000000E+003"},
        {"%.3e", {Variant(-0.00012345)}, "-1.23E-004", "-1,23E-004"},
        {"%e", {Variant(0.0)}, "0.00000000000000E+000", "0,00000000000000E+000"},
        {"%g", {Variant(0.5)}, "0.5", "0,5"},
        {"%g", {Variant(1e20)}, "1E20", "1E20"},
        {"%.3g", {Variant(3.14159)}, "3.14", "3,14"},
        {"%n", {Variant(1234567.891)}, "1,234,567.89", "1.234.567,89"},
        {"%.0n", {Variant(-1234)}, "-1,234", "-1.234"},
        {"%m", {Variant(1234.5)}, "$1,234.50", "1.234,50 €"},
        {"%m", {Variant(-5)}, "-$5.00", "-5,00 €"},
        {"%10.1f|", {Variant(-2.25)}, "      -2.3|", "      -2,3|"},
        {"100%%", {}, "100%", "100%"},
        {"%d%%", {Variant(5)}, "5%", "5%"},
        {"%d", {Variant::null()}, "0", "0"},
        {"%d", {Variant()}, "0", "0"},
        {"%s", {Variant::fromString("old", mb::varString)}, "old", "old"},
        {"no directives", {}, "no directives", "no directives"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.fmt, c.args), QString::fromUtf8(pick(c.c, c.comma))) << c.fmt;
}

// The old string type and the normal one both pass 1000 characters through whole; 1002 is those
// plus the two brackets.
TEST_P(FormatTest, LongTextsAreNotCut) {
    const QString longText(1000, u'x');
    EXPECT_EQ(callBuiltin("FORMAT", {Variant("%s"), list({Variant::fromString(longText, mb::varString)})})
                  .toString(),
              longText);
    EXPECT_EQ(callBuiltin("FORMAT", {Variant("<%s>"), list({Variant(longText)})}).toString().size(), 1002);
}

// Every failure here is an EConvertError. %2:d asks for a third argument where only indexes 0 and
// 1 exist. %*d with one argument has a width but no value. %d refuses a fraction, %x and %f refuse
// text, and %s refuses numbers and booleans. %k, a trailing % and %5 without a letter are not
// valid directives, and a width of 99999999 is refused.
TEST_P(FormatTest, MissingAndMismatchedArgumentsRaise) {
    struct Case {
        const char* fmt;
        std::initializer_list<Variant> args;
        const char* message;
    } cases[] = {
        {"%d", {}, "No argument for format '%d'"},
        {"%d %d", {Variant(1)}, "No argument for format '%d %d'"},
        {"%2:d", {Variant(1), Variant(2)}, "No argument for format '%2:d'"},
        {"%*d", {Variant(5)}, "No argument for format '%*d'"},
        {"%d", {Variant(1.5)}, "Format '%d' invalid or incompatible with argument"},
        {"%x", {Variant("7")}, "Format '%x' invalid or incompatible with argument"},
        {"%s", {Variant(1)}, "Format '%s' invalid or incompatible with argument"},
        {"%s", {Variant(true)}, "Format '%s' invalid or incompatible with argument"},
        {"%f", {Variant("1.5")}, "Format '%f' invalid or incompatible with argument"},
        {"%p", {Variant(1.0)}, "Format '%p' invalid or incompatible with argument"},
        {"%k", {Variant(1)}, "Format '%k' invalid or incompatible with argument"},
        {"abc%", {Variant(1)}, "Format 'abc%' invalid or incompatible with argument"},
        {"%5", {Variant(1)}, "Format '%5' invalid or incompatible with argument"},
        {"%*d", {Variant("x"), Variant(1)}, "Format '%*d' invalid or incompatible with argument"},
        {"%99999999d", {Variant(1)}, "Format '%99999999d' invalid or incompatible with argument"},
    };
    for (const Case& c : cases) {
        QString cls;
        EXPECT_EQ(errorOf("FORMAT", {Variant(c.fmt), list(c.args)}, &cls), QString::fromLatin1(c.message))
            << c.fmt;
        EXPECT_EQ(cls, "EConvertError") << c.fmt;
    }
}

TEST_P(FormatTest, ArgumentsComeFromAnArray) {
    // The elements from the low bound to the high bound; no arguments for
    // anything but an array.
    Variant fromOne = Variant::createArray(1, 2);
    // The bounds are 1 to 2, and the elements are read from index 1 upward.
    fromOne.setArrayElement(1, Variant("first"));
    fromOne.setArrayElement(2, Variant(2));
    EXPECT_EQ(callBuiltin("FORMAT", {Variant("%s %d"), fromOne}).toString(), "first 2");
    // An empty variant counts as no arguments, which is fine while the format needs none; a plain
    // number such as 5 is not taken as one argument either.
    EXPECT_EQ(callBuiltin("FORMAT", {Variant("plain"), Variant()}).toString(), "plain");
    EXPECT_EQ(errorOf("FORMAT", {Variant("%d"), Variant()}), "No argument for format '%d'");
    EXPECT_EQ(errorOf("FORMAT", {Variant("%d"), Variant(5)}), "No argument for format '%d'");
    // An array of integers holds integers; one of two dimensions is refused.
    Variant ints = Variant::createArray(0, 1, mb::varInteger);
    EXPECT_EQ(callBuiltin("FORMAT", {Variant("%d|%d"), ints}).toString(), "0|0");
    QString cls;
    // Bounds for two dimensions, which FORMAT refuses with EVariantBadIndexError.
    errorOf("FORMAT", {Variant("%d"), Variant::createArray({{1, 2}, {0, 1}})}, &cls);
    EXPECT_EQ(cls, "EVariantBadIndexError");
}

// Whole numbers of every length from 1 to 20 digits, as Format and IntToStr
// write them; many arguments, and texts much longer than the format.
TEST_P(FormatTest, NumbersOfEveryLengthManyArgumentsAndLongTexts) {
    // Both ends of long long come first; min, with its sign, is the 20-character case.
    std::vector<long long> values = {std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()};
    long long p = 1;
    // For each power of ten p from 1 to 10^18, the loop adds p, its two neighbours, 7p and two
    // negatives, so every digit count appears with both signs. For p = 100 that gives 100, 99,
    // 101, 700, -100 and -99.
    for (int digits = 1; digits <= 19; ++digits) {
        for (long long v : {p, p - 1, p + 1, 7 * p, -p, -(p - 1)})
            values.push_back(v);
        // p stays at 10^18 on the last round because 10^19 does not fit in a long long.
        if (digits < 19)
            p *= 10;
    }
    for (long long v : values) {
        // QString::number supplies the reference text for both FORMAT and INTTOSTR.
        const QString expected = QString::number(v);
        EXPECT_EQ(format("%d", {Variant(v)}), expected) << v;
        EXPECT_EQ(callBuiltin("INTTOSTR", {Variant(v)}).toString(), expected) << v;
        // A width of 25 pads on the left with spaces; every value here has at most 20 characters,
        // so none exceeds the width.
        EXPECT_EQ(format("[%25d]", {Variant(v)}), u'[' + expected.rightJustified(25) + u']') << v;
    }
    std::initializer_list<Variant> many = {Variant(1), Variant(2),  Variant(3),  Variant("four"), Variant(5),
                                           Variant(6), Variant(7),  Variant(8),  Variant("nine"), Variant(10),
                                           Variant(11)};
    // Eleven arguments, numbers and text mixed, taken in order.
    EXPECT_EQ(format("%d%d%d%s%d%d%d%d%s%d%d", many), "123four5678nine1011");
    const QString longText(5000, u'x');
    // 5000 characters, far longer than the format itself, followed by a left-justified width of
    // 300.
    EXPECT_EQ(callBuiltin("FORMAT", {Variant("<%s>%-300d|"), list({Variant(longText), Variant(42)})}).toString(),
              u'<' + longText + u'>' + QStringLiteral("42").leftJustified(300) + u'|');
}

// # drops a leading zero (.5) while 0 forces one. Halves round away from zero: 2.5 gives 3 and
// -2.5 gives -3. A negative value that rounds to zero loses its sign. The third section is used
// whenever the first would show zero, as for 0.001 and -0.004, and an empty second section falls
// back to the first with a minus sign. E+ always writes the exponent's sign, E- writes only a
// minus. 0.9996 carries to 1.000. 2.675 is stored just below itself and gives 2.67.
TEST_P(FormatTest, FormatFloatPictures) {
    struct Case {
        const char* picture;
        double value;
        const char* c;
        const char* comma;
    } cases[] = {
        {"0.00", 3.14159, "3.14", "3,14"},
        {"#,##0.00", 1234567.891, "1,234,567.89", "1.234.567,89"},
        {"#,##0.00", 0.5, "0.50", "0,50"},
        {"#,##0", -1234, "-1,234", "-1.234"},
        {"#.##", 0.5, ".5", ",5"},
        {"0.##", 2, "2", "2"},
        {"0.##", 2.5, "2.5", "2,5"},
        {"0.0#", 2.5, "2.5", "2,5"},
        {"000", 7, "007", "007"},
        {"0", 2.5, "3", "3"},
        {"0", -2.5, "-3", "-3"},
        {"0", 1234.4, "1234", "1234"},
        {"0.0", 0.05, "0.1", "0,1"},
        {"0.00", -0.001, "0.00", "0,00"},
        {"0.00;(0.00)", -1.5, "(1.50)", "(1,50)"},
        {"0.00;(0.00)", 1.5, "1.50", "1,50"},
        {"0.00;;\"zero\"", 0, "zero", "zero"},
        {"0.00;;zero", 0.001, "zero", "zero"},
        {"0.00;;zero", -0.004, "zero", "zero"},
        {"0.0;;zero", -1, "-1.0", "-1,0"},
        {"0.00E+00", 1234.5, "1.23E+03", "1,23E+03"},
        {"0.00E+00", -0.00012345, "-1.23E-04", "-1,23E-04"},
        {"0.0E-0", 12000, "1.2E4", "1,2E4"},
        {"0.0E-0", 0.00012, "1.2E-4", "1,2E-4"},
        {"00.0E+0", 1234.5, "12.3E+2", "12,3E+2"},
        {"0.00e+00", 9.999, "1.00e+01", "1,00e+01"},
        {"\"$\"#,##0.00", 5, "$5.00", "$5,00"},
        {"#,##0 'items'", 1200, "1,200 items", "1.200 items"},
        {"000-000", 12345, "012-345", "012-345"},
        {"0.00", 1e20, "100000000000000000000.00", "100000000000000000000,00"},
        {"0.000", 0.9996, "1.000", "1,000"},
        {"#", 0, "", ""},
        {"", 1.5, "1.5", "1,5"},
        {"0.00", 2.675, "2.67", "2,67"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callBuiltin("FORMATFLOAT", {Variant(c.picture), Variant(c.value)}).toString(),
                  QString::fromUtf8(pick(c.c, c.comma)))
            << c.picture << " " << c.value;
}

// mm right after hh means minutes, so hh:mm gives 12:05. An empty picture gives the date and the
// time, while c on a whole day leaves the time off. am/pm switches to a 12-hour clock, and zzz
// gives milliseconds, 250 here. Day and month names and the date separator follow the locale.
TEST_P(FormatTest, FormatDateTimePictures) {
    const double tuesday = 45356; // 2024-03-05
    struct Case {
        const char* picture;
        double value;
        const char* c;
        const char* comma;
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss", tuesday + 0.75, "2024-03-05 18:00:00", "2024-03-05 18:00:00"},
        {"hh:mm", tuesday + 0.5 + 5.0 / 1440, "12:05", "12:05"},
        {"h:m:s", tuesday + 0.5 + 5.0 / 1440, "12:5:0", "12:5:0"},
        {"d/m/yy", tuesday, "5/3/24", "5.3.24"},
        {"dddd d mmmm", tuesday, "Tuesday 5 March", "Dienstag 5 März"},
        {"ddd mmm", tuesday, "Tue Mar", "Di Mär"},
        {"", tuesday + 0.5, "03/05/2024 12:00:00", "05.03.2024 12:00:00"},
        {"c", tuesday, "03/05/2024", "05.03.2024"},
        {"h:nn am/pm", 0.75, "6:00 pm", "6:00 pm"},
        {"hh:nn:ss.zzz", 0.5 + 0.25 / 86400, "12:00:00.250", "12:00:00.250"},
        {"\"Day\" d", tuesday, "Day 5", "Day 5"},
        {"ddddd", tuesday, "03/05/2024", "05.03.2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callBuiltin("FORMATDATETIME", {Variant(c.picture), Variant::fromDate(c.value)}).toString(),
                  QString::fromUtf8(pick(c.c, c.comma)))
            << c.picture;
}

// A mask may end in two fields after semicolons. In the first, 0 means the value holds no
// literals, so they are inserted, and 1 means they are already there; the second is the blank
// character. ! fills from the right. > and < force upper or lower case until <>. A letter slot L
// gets a blank for a digit, and _ in the mask writes a space. A backslash makes the next character
// literal. / becomes the locale's date separator, while : stays as it is.
TEST_P(FormatTest, FormatMaskText) {
    struct Case {
        const char* mask;
        const char* value;
        const char* c;
        const char* comma;
    } cases[] = {
        {"!\\(999\\)000-0000;0;_", "5551234567", "(555)123-4567", "(555)123-4567"},
        {"(999)000-0000;1;_", "(555)123-4567", "(555)123-4567", "(555)123-4567"},
        {"(999)000-0000", "(555)123-4567", "(555)123-4567", "(555)123-4567"},
        {"000-000;0;*", "12", "12*-***", "12*-***"},
        {"!999;0;_", "5", "__5", "__5"},
        {">LL-00;0", "ab12", "AB-12", "AB-12"},
        {"<LL>L<>L;0", "ABcd", "abCd", "abCd"},
        {"LL;0;_", "1a", "_a", "_a"},
        {"00/00;0", "1231", "12/31", "12.31"},
        {"00:00;0", "1230", "12:30", "12:30"},
        {"0_0;0", "12", "1 2", "1 2"},
        {"#0;0", "-5", "-5", "-5"},
        {"\\;AA;0", "x1", ";x1", ";x1"},
        {"aa;0", "", "__", "__"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callBuiltin("FORMATMASKTEXT", {Variant(c.mask), Variant(c.value)}).toString(),
                  QString::fromUtf8(pick(c.c, c.comma)))
            << c.mask << " " << c.value;
}

// Every TEST_P above runs twice, under the C locale and under the comma one, and printLocale names
// each run.
INSTANTIATE_TEST_SUITE_P(Locales, FormatTest, ::testing::Values(Locale::C, Locale::Comma), printLocale);

} // namespace
