/*
 * Checks TfsParser, a configurable scanner whose readers each take one kind of token from the
 * loaded text. Each case makes a fresh parser, applies one of three syntax setups before
 * LoadSource, calls a reader and compares the token with the text still unread. Most readers first
 * skip spaces and comments, record where the token starts in LastPosition and move Position past
 * it. A reader that finds nothing returns an empty string. Positions are 1-based UTF-16 offsets,
 * so the end of the text is Size() + 1.
 */
#include "engine/tokenizer/TfsParser.h"
#include "engine/values/ScriptError.h"

#include "FrontEndTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using mb::TfsParser;

namespace {

using Syntax = std::function<void(TfsParser&)>;

// Changes nothing, so the parser keeps the defaults checked below: // and brace or (* *) comments,
// single-quoted strings and $ for hex.
void pascal(TfsParser&) {}

void cpp(TfsParser& p) {
    p.SetStringQuotes(QStringLiteral("\""));
    p.SetHexSequence(QStringLiteral("0x"));
    p.SetSpecStrChar(true);
    p.AssignCommentBlock(1, QStringLiteral("/*,*/"));
    p.AssignCommentBlock(2, QStringLiteral("/*,*/"));
}

void basic(TfsParser& p) {
    p.SetCommentLine1(QStringLiteral("'"));
    p.SetCommentLine2(QStringLiteral("rem"));
    p.AssignCommentBlock(1, QStringLiteral("/\\,/\\"));
    p.AssignCommentBlock(2, QStringLiteral("/\\,/\\"));
    p.SetStringQuotes(QStringLiteral("\""));
    p.SetHexSequence(QStringLiteral("0x"));
    p.SetSkipEOL(false);
    p.SetSkipChar(QStringLiteral("_"));
}

// The setup runs on the parser before the text is loaded; the default pascal leaves every setting
// at its default.
std::unique_ptr<TfsParser> load(const QString& text, const Syntax& setup = pascal) {
    auto p = std::make_unique<TfsParser>();
    setup(*p);
    p->LoadSource(text);
    return p;
}

// Position is 1-based, so mid(Position - 1) is the unread text. For "1..5" after GetNumber the
// position is 2 and this gives "..5"; at Size() + 1 it gives an empty string.
QString rest(const TfsParser& p) {
    return p.Text().mid(p.Position() - 1).toString();
}

} // namespace

TEST(Tokenizer, DefaultsMatchTheDeclarationSyntax) {
    TfsParser p;
    EXPECT_EQ(p.CommentLine1(), "//");
    EXPECT_EQ(p.CommentLine2(), "");
    EXPECT_EQ(p.CommentBlock1(), "{,}");
    EXPECT_EQ(p.CommentBlock2(), "(*,*)");
    EXPECT_EQ(p.StringQuotes(), "'");
    EXPECT_EQ(p.HexSequence(), "$");
    EXPECT_FALSE(p.SpecStrChar());
    EXPECT_FALSE(p.CaseSensitive());
    EXPECT_TRUE(p.SkipEOL());
    EXPECT_TRUE(p.SkipSpace());
    EXPECT_TRUE(p.SkipChar().isEmpty());
    // The default identifier set takes underscore and digits but not the $ that starts a Pascal
    // hex number.
    EXPECT_TRUE(p.isIdentifierChar(QLatin1Char('_')));
    EXPECT_TRUE(p.isIdentifierChar(QLatin1Char('7')));
    EXPECT_FALSE(p.isIdentifierChar(QLatin1Char('$')));

    // Clear brings changed settings back but keeps text and position.
    cpp(p);
    p.AddKeyword(QStringLiteral("begin"));
    p.LoadSource(QStringLiteral("abc"));
    // JumpTo(2) lands on the b, so reading "bc" after Clear shows that text and position survived
    // while the keyword and the cpp settings were dropped.
    p.JumpTo(2);
    p.Clear();
    EXPECT_EQ(p.HexSequence(), "$");
    EXPECT_EQ(p.StringQuotes(), "'");
    EXPECT_EQ(p.CommentBlock1(), "{,}");
    EXPECT_FALSE(p.SpecStrChar());
    EXPECT_FALSE(p.IsKeyWord(u"begin"));
    EXPECT_EQ(p.Position(), 2);
    EXPECT_EQ(p.GetIdent(), "bc");
}

TEST(Tokenizer, EmptyTextGivesNothingAtOneOne) {
    for (const Syntax& setup : {Syntax(pascal), Syntax(cpp), Syntax(basic)}) {
        auto p = load(QString(), setup);
        EXPECT_EQ(p->GetXYPosition(), "1:1");
        EXPECT_EQ(p->ScanIdentifier(), "");
        EXPECT_EQ(p->GetIdent(), "");
        EXPECT_EQ(p->GetWord(), "");
        EXPECT_EQ(p->GetChar(), "");
        EXPECT_EQ(p->GetString(), "");
        EXPECT_EQ(p->GetNumber(), "");
        EXPECT_EQ(p->GetFRString(), "");
        EXPECT_FALSE(p->GetEOL());
        EXPECT_EQ(p->Position(), 1);
        EXPECT_EQ(p->GetXYPosition(), "1:1");
    }
}

TEST(Tokenizer, Numbers) {
    struct Case {
        Syntax setup;
        QString text;
        QString token;
        QString left; // what stays for the next reader
    };
    // A number has no sign. A fraction needs a digit after the dot, and an exponent needs digits
    // after e and its optional sign; otherwise the number ends before them. The hex prefix is
    // compared with case, and under cpp 0x is rewritten to $ in the token. A prefix with no hex
    // digit after it yields nothing and leaves the position on the prefix.
    const Case cases[] = {
        {pascal, "42", "42", ""},
        {pascal, "  \r\n 7 ;", "7", " ;"},
        {pascal, "1..5", "1", "..5"},
        {pascal, "1.5e+3", "1.5e+3", ""},
        {pascal, "1.5E-3x", "1.5E-3", "x"},
        {pascal, "2e10", "2e10", ""},
        {pascal, "1e", "1", "e"},
        {pascal, "1e+", "1", "e+"},
        {pascal, "1.", "1", "."},
        {pascal, "1.e5", "1", ".e5"},
        {pascal, "12.34.5", "12.34", ".5"},
        {pascal, "$1F", "$1F", ""},
        {pascal, "$1fz", "$1f", "z"},
        {pascal, "$", "", "$"},
        {pascal, "$g", "", "$g"},
        {pascal, "0x1F", "0", "x1F"},
        {pascal, "x1", "", "x1"},
        {pascal, "-1", "", "-1"},
        {cpp, "0x1f", "$1f", ""},
        {cpp, "0x1F;", "$1F", ";"},
        {cpp, "0X1F", "0", "X1F"},
        {cpp, "$1F", "", "$1F"},
        {cpp, "10", "10", ""},
        {cpp, "0xg", "", "0xg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto p = load(c.text, c.setup);
        EXPECT_EQ(p->GetNumber(), c.token);
        // The remainder shows where the reader stopped, including when it returned nothing.
        EXPECT_EQ(rest(*p), c.left);
    }
}

TEST(Tokenizer, Strings) {
    struct Case {
        Syntax setup;
        QString text;
        QString token;
        QString left;
    };
    // Every token comes back in single quotes, whatever quote the source used, and a doubled quote
    // stands for one quote. Quoted parts and #code parts that touch are joined into one string,
    // and a blank ends it. A string broken by a line end or the end of the text gives nothing and
    // stays at its start, but parts read before a broken one are kept, as in the 'a'#13'b case.
    // Under cpp, escape letters ignore case: \n and \R map to LF and CR, while an unmapped letter
    // such as t is kept alone.
    const Case cases[] = {
        {pascal, "'abc'", "'abc'", ""},
        {pascal, "''", "''", ""},
        {pascal, "'it''s'", "'it's'", ""},
        {pascal, "''''", "'''", ""},
        {pascal, "'a'#13#10'b' x", "'a\r\nb'", " x"},
        {pascal, "#65#$42", "'AB'", ""},
        {pascal, "#65 'x'", "'A'", " 'x'"},
        {pascal, "'a' 'b'", "'a'", " 'b'"},
        {pascal, "#", "", "#"},
        {pascal, "#$", "", "#$"},
        {pascal, "#x", "", "#x"},
        {pascal, "'tab\there'", "'tab\there'", ""},
        {pascal, "'a\\n'", "'a\\n'", ""},
        {pascal, "'abc\r\n'", "", "'abc\r\n'"},
        {pascal, "'abc", "", "'abc"},
        {pascal, "'a'#13'b\n", "'a\r'", "'b\n"},
        {pascal, "\"a\"", "", "\"a\""},
        {pascal, "#$1F600", "'\xEF\x98\x80'", ""}, // code beyond 16 bits keeps its low 16 bits
        {cpp, "\"a\\tb\"", "'atb'", ""},
        {cpp, "\"\\X41\\x42\"", "'AB'", ""},
        {cpp, "\"a\\xg\"", "'ag'", ""},
        {cpp, "\"\\n\\R\"", "'\n\r'", ""},
        {cpp, "\"q\\\"q\"", "'q\"q'", ""},
        {cpp, "\"b\\\\s\"", "'b\\s'", ""},
        {cpp, "\"ab\"\"cd\"", "'abcd'", ""},
        {cpp, "\"it's\"", "'it's'", ""},
        {cpp, "\"a\\\n\"", "", "\"a\\\n\""},
        {cpp, "#0x41\"b\"", "'Ab'", ""},
        {cpp, "'a'", "", "'a'"},
        {basic, "\"say \"\"hi\"\"\"", "'say \"hi\"'", ""},
    };
    // Under cpp, \x with no hex digit after it drops the x, and two touching double-quoted strings
    // are joined rather than read as an embedded quote.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto p = load(c.text, c.setup);
        EXPECT_EQ(p->GetString(), c.token);
        EXPECT_EQ(rest(*p), c.left);
    }
}

TEST(Tokenizer, OversizedCodesRaise) {
    const struct {
        Syntax setup;
        QString text;
        QString number; // as the conversion error names it
    } cases[] = {
        {pascal, "#2147483648", "2147483648"},
        {pascal, "#$100000000", "100000000"},
        {cpp, "\"\\x100000000\"", "100000000"},
    };
    // Decimal codes are read as a signed 32-bit integer and hex codes as up to 32 bits, so
    // 2147483648 and $100000000 are the first values out of range. The error names the digits
    // without # or the hex prefix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto p = load(c.text, c.setup);
        EXPECT_EQ(fronttest::raisedBy([&p] { p->GetString(); }),
                  "EConvertError: '" + c.number + "' is not a valid integer value");
    }
    // The largest codes that fit are accepted and cut to 16 bits.
    EXPECT_EQ(load("#2147483647")->GetString(), QString("'") + QChar(0xFFFF) + "'");
    EXPECT_EQ(load("#$FFFFFFFF")->GetString(), QString("'") + QChar(0xFFFF) + "'");
}

TEST(Tokenizer, CommentsAndSpaces) {
    struct Case {
        Syntax setup;
        QString text;
        QString word; // next word after spaces and comments
    };
    // GetWord skips any mix of spaces, control characters and comments before the word. A block
    // comment ends at its first closing marker, and one never closed swallows the rest, leaving
    // nothing to read. Under cpp the brace is plain text, so GetWord returns empty at it. In basic
    // the skip character is passed over together with the line ends after it.
    const Case cases[] = {
        {pascal, "// line\r\nx", "x"},
        {pascal, "{ block }x", "x"},
        {pascal, "(* block *)x", "x"},
        {pascal, "{ a { b } x }", "x"}, // block comments do not nest
        {pascal, "{ one } (* two *) // three\nx", "x"},
        {pascal, "(* a } *)x", "x"},
        {pascal, "{ never closed x", ""},
        {pascal, "/x", ""}, // one slash is no comment
        {pascal, "\t\x01 x", "x"},
        {cpp, "/* c */ /* d */x", "x"},
        {cpp, "{ x", ""},
        {basic, "' note\r\nx", "x"},
        {basic, "/\\ block /\\x", "x"},
        {basic, "rem note\r\nx", "x"},
        {basic, "rem\r\nx", "x"},
        {basic, "remark", "remark"}, // a word marker opens a comment only as a whole word
        {basic, "remaining = 5", "remaining"},
        {basic, "Rem x", "Rem"}, // compared with case
        {basic, "REM x", "REM"},
        {basic, "_x", "x"},
        {basic, "_\r\n  y", "y"},
        {basic, "_ _\r\n\r\ny", "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto p = load(c.text, c.setup);
        EXPECT_EQ(p->GetWord(), c.word);
    }
}

TEST(Tokenizer, LastCharacterNeverOpensAComment) {
    // A brace as the very last character stays an ordinary character: SkipSpaces stops on it at
    // position 3 and GetChar then returns it.
    auto p = load("x {");
    EXPECT_EQ(p->GetWord(), "x");
    p->SkipSpaces();
    EXPECT_EQ(p->Position(), 3);
    EXPECT_EQ(p->GetChar(), "{");

    // With the closing brace present, the comment is skipped and the position reaches Size() + 1,
    // here 5.
    p = load("x {}");
    p->GetWord();
    p->SkipSpaces();
    EXPECT_EQ(p->Position(), 5);

    // An unterminated block comment consumes the rest of the text.
    p = load("x (* y z");
    p->GetWord();
    p->SkipSpaces();
    // Skipping also moves LastPosition, so both end one past the text.
    EXPECT_EQ(p->Position(), p->Size() + 1);
    EXPECT_EQ(p->LastPosition(), p->Size() + 1);
}

TEST(Tokenizer, LineEndsWhereCarriageReturnIsNoSpace) {
    // A comment in column 1 takes its line end with it; one after a statement leaves it.
    auto p = load("' only a comment\r\nx", basic);
    EXPECT_FALSE(p->GetEOL());
    EXPECT_EQ(p->GetIdent(), "x");
    EXPECT_EQ(p->GetXYPosition(), "2:2");

    p = load("a ' trailing\r\nb", basic);
    EXPECT_EQ(p->GetIdent(), "a");
    EXPECT_TRUE(p->GetEOL());
    EXPECT_EQ(p->GetIdent(), "b");

    p = load("a rem trailing\r\nb", basic);
    EXPECT_EQ(p->GetIdent(), "a");
    EXPECT_TRUE(p->GetEOL());

    // Empty lines are one end of line; a continuation joins two lines.
    p = load("a  \r\n\r\n\r\n  b", basic);
    EXPECT_EQ(p->GetIdent(), "a");
    // The blank lines after a count as one line end, so the second call finds none.
    EXPECT_TRUE(p->GetEOL());
    EXPECT_FALSE(p->GetEOL());
    EXPECT_EQ(p->GetIdent(), "b");

    p = load("a _\r\n b\r\n", basic);
    EXPECT_EQ(p->GetIdent(), "a");
    EXPECT_FALSE(p->GetEOL());
    EXPECT_EQ(p->GetIdent(), "b");
    // The trailing CR LF is still a line end, and reading it leaves the parser one past the text.
    EXPECT_TRUE(p->GetEOL());
    EXPECT_EQ(p->Position(), p->Size() + 1);

    // Where CR is a space, line ends are skipped with the other spaces.
    p = load("a\r\nb");
    EXPECT_EQ(p->GetIdent(), "a");
    EXPECT_FALSE(p->GetEOL());
    EXPECT_EQ(p->GetIdent(), "b");
}

TEST(Tokenizer, Identifiers) {
    struct Case {
        QString charset; // empty: the default set
        QString text;
        QString ident;
    };
    // The default set takes letters beyond ASCII and also the \x7F character; digits may continue
    // an identifier but not start one. ConstructCharset replaces the set with the given
    // characters, and even a set holding 1 does not let a digit start an identifier.
    const Case cases[] = {
        {"", "abc_1 x", "abc_1"},
        {"", "_a", "_a"},
        {"", "1abc", ""},
        {"", "Ärger x", "Ärger"},
        {"", "aé€b+", "aé€b"},
        {"",
         "\x7F"
         "a",
         "\x7F"
         "a"},
        {"", "$a", ""},
        {"ab", "abba1", "abba"},
        {"ab1", "1ab", ""},
        {"ab", "cab", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto p = load(c.text);
        if (!c.charset.isEmpty())
            p->ConstructCharset(c.charset);
        EXPECT_EQ(p->ScanIdentifier(), c.ident);
    }
}

TEST(Tokenizer, Keywords) {
    TfsParser p;
    for (const char* word : {"end", "begin", "if", "then"})
        p.AddKeyword(QString::fromLatin1(word));
    p.AddKeyword(QStringLiteral("BEGIN")); // same word in other case: ignored
    // Keywords come back in ascending order rather than in the order they were added.
    EXPECT_EQ(p.Keywords(), QStringList({"begin", "end", "if", "then"}));

    struct Case {
        bool caseSensitive;
        QString text;
        bool keyword;
    };
    const Case cases[] = {
        {false, "begin", true}, {false, "BEGIN", true}, {false, "Then", true},  {false, "beginx", false},
        {false, "x", false},    {true, "begin", true},  {true, "Begin", false}, {true, "IF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The same parser is reused with the case setting changed per case. IsKeyWord follows that
        // setting, so with CaseSensitive on only the exact spelling matches.
        p.SetCaseSensitive(c.caseSensitive);
        EXPECT_EQ(p.IsKeyWord(c.text), c.keyword);
        p.LoadSource(c.text + " rest");
        // GetIdent returns empty for a keyword yet still consumes it, while GetWord returns
        // keywords and plain words alike.
        EXPECT_EQ(p.GetIdent(), c.keyword ? QString() : c.text);
        // A keyword leaves the position behind it.
        EXPECT_EQ(p.Position(), c.text.size() + 1);
        p.JumpTo(1);
        EXPECT_EQ(p.GetWord(), c.text);
    }
}

TEST(Tokenizer, PunctuationCharacters) {
    const QString punctuation = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    // Each ASCII punctuation character, quotes, # and $ included, is taken alone and moves the
    // position by one.
    for (QChar c : punctuation) {
        auto p = load(QString(c) + "x");
        EXPECT_EQ(p->GetChar(), QString(c));
        EXPECT_EQ(p->Position(), 2);
    }
    // A letter, a digit, a non-ASCII letter, a blank or a CR is not taken, and the position stays
    // at 1.
    for (const QString& text : {QString("a"), QString("0"), QString(" ;"), QString("\r;"), QString("é")}) {
        auto p = load(text);
        EXPECT_EQ(p->GetChar(), "");
        EXPECT_EQ(p->Position(), 1);
    }
}

TEST(Tokenizer, BracketedExpressionText) {
    struct Case {
        QString text; // after the opening "<"
        QString inner;
        QString left;
    };
    // GetFRString reads up to the > that closes an opening < already consumed, and leaves that >
    // unread. Quoted text in either quote is copied without looking for >, and an apostrophe
    // inside double quotes opens no string. An inner < > pair is counted, so its > does not end
    // the text. A ] also ends it, and with no end at all the rest of the text is taken, blanks
    // kept.
    const Case cases[] = {
        {"Name> + 1", "Name", "> + 1"},
        {"a[1]>", "a[1]", ">"},
        {"'>'>", "'>'", ">"},
        {"\">\">", "\">\"", ">"},
        {"\"it's > here\">", "\"it's > here\"", ">"},
        {"a<b>c>", "a<b>c", ">"},
        {"a]x", "a", "]x"},
        {">", "", ">"},
        {"never closed", "never closed", ""},
        {" spaced >", " spaced ", ">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto p = load(c.text);
        EXPECT_EQ(p->GetFRString(), c.inner);
        EXPECT_EQ(rest(*p), c.left);
    }
}

TEST(Tokenizer, Positions) {
    // The offsets are a=1, b=2, CR=3, LF=4, c=5, d=6, LF=7, LF=8, e=9 and f=10, with 11 one past
    // the end. GetXYPosition and positionText give line:column for the same offset.
    auto p = load("ab\r\ncd\n\nef");
    struct Case {
        int position;
        QString text;
    };
    const Case cases[] = {
        {1, "1:1"}, {2, "1:2"}, {3, "1:3"}, // the CR is the last column but one
        {4, "1:4"},                         // the LF belongs to the line it ends
        {5, "2:1"}, {7, "2:3"}, {8, "3:1"}, {9, "4:1"}, {10, "4:2"}, {11, "4:3"},
    };
    for (const Case& c : cases) {
        p->JumpTo(c.position);
        EXPECT_EQ(p->GetXYPosition(), c.text) << c.position;
        EXPECT_EQ(p->positionText(c.position), c.text);
    }
    EXPECT_EQ(p->GetPlainPosition(QPoint(1, 1)), 1);
    EXPECT_EQ(p->GetPlainPosition(QPoint(2, 2)), 6);
    EXPECT_EQ(p->GetPlainPosition(QPoint(1, 4)), 9);
    EXPECT_EQ(p->GetPlainPosition(QPoint(1, 5)), -1);
    EXPECT_EQ(p->GetPlainPosition(QPoint(1, 0)), -1);

    // Positions count UTF-16 code units: a character outside the BMP takes two.
    p = load(QString::fromUtf8("'\xF0\x9F\x98\x80' x"));
    // Two quotes plus the two code units of the character make 4. The x after the blank then
    // starts at offset 6, column 6.
    EXPECT_EQ(p->GetString().size(), 4);
    EXPECT_EQ(p->GetIdent(), "x");
    EXPECT_EQ(p->positionText(p->LastPosition()), "1:6");
}

TEST(Tokenizer, ReadersSkipSpacesAndRecordTheTokenStart) {
    auto p = load("  { c }  alpha\r\n  'str'  12  ;");
    EXPECT_EQ(p->GetIdent(), "alpha");
    EXPECT_EQ(p->positionText(p->LastPosition()), "1:10");
    EXPECT_EQ(p->GetString(), "'str'");
    EXPECT_EQ(p->positionText(p->LastPosition()), "2:3");
    EXPECT_EQ(p->GetNumber(), "12");
    EXPECT_EQ(p->positionText(p->LastPosition()), "2:10");
    // GetChar does not skip spaces by itself.
    EXPECT_EQ(p->GetChar(), "");
    p->SkipSpaces();
    EXPECT_EQ(p->GetChar(), ";");
    // A reader that finds nothing leaves the position after the skipped spaces.
    p = load("   ;");
    EXPECT_EQ(p->GetNumber(), "");
    EXPECT_EQ(p->Position(), 4);
    EXPECT_EQ(p->GetString(), "");
    EXPECT_EQ(p->Position(), 4);
}
