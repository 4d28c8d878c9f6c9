/*
 * Exercises the BasicScript grammar through the front-end test helpers. It checks the grammar
 * document's own sections first, then compiles small sources and compares a flattened text form of
 * the resulting tree against expected strings. That text comes in two forms: "shape", without
 * positions, and "il", with line:column positions. Other tests cover units pulled in by Imports,
 * line continuation and comments, keyword case and literals, and the message and position of each
 * syntax error.
 */
#include "FrontEndTestSupport.h"

#include <gtest/gtest.h>

using fronttest::compile;
using fronttest::compileIn;

// Every list below is compared with QStringList equality, which is order-sensitive, so an entry
// moved, added or dropped in the grammar document fails here even if the set of names is
// unchanged.
TEST(BasicScriptGrammar, DocumentHasTheStatedSections) {
    const auto g = fronttest::grammarSections("BasicScript");
    EXPECT_EQ(g.rootText, "BasicScript");
    EXPECT_EQ(g.keywords,
              (QStringList{"addressof", "and",      "as",   "byref",   "byval",  "case",   "catch", "delete",
                           "dim",       "do",       "else", "elseif",  "end",    "endif",  "exit",  "finally",
                           "for",       "function", "if",   "imports", "is",     "loop",   "mod",   "new",
                           "next",      "not",      "or",   "rem",     "return", "select", "set",   "step",
                           "sub",       "then",     "to",   "try",     "wend",   "while",  "with",  "xor"}));
    // These numbered messages are the texts that SyntaxErrors matches later; for example the err22
    // text is what an unclosed For reports, so rewording one here means updating the expectation
    // there too.
    EXPECT_EQ(g.errors, (QStringList{"err1=Identifier expected",
                                     "err2=Expression expected",
                                     "err3=End of line expected",
                                     "err4=':' expected",
                                     "err5=';' expected",
                                     "err6='.' expected",
                                     "err7=')' expected",
                                     "err8=']' expected",
                                     "err9='=' expected",
                                     "err10='TO' expected",
                                     "err11='END' expected",
                                     "err12='(' expected",
                                     "err13='THEN' expected",
                                     "err14='WHILE' expected",
                                     "err15='CASE' expected",
                                     "err16='SELECT' expected",
                                     "err17='FINALLY' or 'CATCH' expected",
                                     "err18='[' expected",
                                     "err19='..' expected",
                                     "err20='&#62;' expected",
                                     "err21='WEND' expected",
                                     "err22='NEXT' expected",
                                     "err23='WITH' expected",
                                     "err24='TRY' expected",
                                     "err25='SUB' expected",
                                     "err26='FUNCTION' expected",
                                     "err27='ELSE' expected",
                                     "err28='IF' expected"}));
    // Maps the type name decimal onto extended; "Dim ... As decimal" and the types(decimal) nodes
    // in UnitsByImports both go through this name.
    EXPECT_EQ(g.aliases, QStringList{"decimal=extended"});
    EXPECT_EQ(g.settings, (QStringList{"commentline1='", "commentline2=rem", "commentblock1=/\\,/\\",
                                       "commentblock2=/\\,/\\", "stringquotes=\"", "hexsequence=0x",
                                       "declarevars=0", "skipeol=0", "skipchar=_"}));
    // Only the count and the first, second and last rule names are pinned, so rules can be
    // reordered in the middle without failing this check.
    EXPECT_EQ(g.rules.size(), 47);
    EXPECT_EQ(g.rules.first(), "empty");
    EXPECT_EQ(g.rules[1], "program");
    EXPECT_EQ(g.rules.last(), "formalparam");
    // removeDuplicates mutates its list and returns how many entries it dropped, so it runs on a
    // copy of the const list, and 0 means every rule name is distinct.
    EXPECT_EQ(QStringList(g.rules).removeDuplicates(), 0);
}

// Each pair is a source and the shape it must produce. Statements joined by ":" come out as
// sibling nodes. A compound assignment such as "x += 1" keeps a plain assignstmt and records the
// operator in a modificator node, and "x++" becomes a callstmt with modificator "+".
TEST(BasicScriptGrammar, StatementForms) {
    fronttest::expectForms(
        "BasicScript",
        {
            {"x = 1 : x += 1 : x -= 1 : x *= 2 : x /= 2",
             "assignstmt(dsgn(node\"x\") expr(number\"1\")) assignstmt(dsgn(node\"x\") modificator\"+\" "
             "expr(number\"1\")) assignstmt(dsgn(node\"x\") modificator\"-\" expr(number\"1\")) "
             "assignstmt(dsgn(node\"x\") modificator\"*\" expr(number\"2\")) assignstmt(dsgn(node\"x\") "
             "modificator\"/\" expr(number\"2\"))"},
            {"f(1, 2) : x++ : x-- : o.m",
             "callstmt(dsgn(node\"f\" expr(number\"1\") expr(number\"2\"))) callstmt(dsgn(node\"x\") "
             "modificator\"+\") callstmt(dsgn(node\"x\") modificator\"-\") callstmt(dsgn(node\"o\" "
             "node\"m\"))"},
            // One var per name, the type after it.
            {"Dim a As Integer = 5, b, c[2, 3] As decimal",
             "var(ident\"a\" type\"Integer\" init(expr(number\"5\"))) var(ident\"b\") "
             "var(ident\"c\" array(dim(expr(number\"2\")) dim(expr(number\"3\"))) type\"decimal\")"},
            // The Set form wraps the assignment it introduces.
            {"Set sl = New TStringList",
             "assignstmt(assignstmt(dsgn(node\"sl\") expr(new(dsgn(node\"TStringList\")))))"},
            {"Delete o : Break : Continue : Exit : Return : Return 1",
             "delete(dsgn(node\"o\")) break continue exit return return(expr(number\"1\"))"},
            // Routine bodies end in an exit.
            {"Sub S(ByRef a, b, ByVal c As String = \"d\")\r\n  a = 1\r\nEnd Sub",
             "procedure(name\"S\" parameters(varparams var(ident\"a\") var(ident\"b\") var(ident\"c\" "
             "type\"String\" init(expr(string\"'d'\")))) compoundstmt(assignstmt(dsgn(node\"a\") "
             "expr(number\"1\"))) "
             "exit)"},
            {"Function F(n) As Integer\r\nEnd Function",
             "function(name\"F\" parameters(var(ident\"n\")) type\"Integer\" exit)"},
            {"If a Then b : c", "ifstmt(expr(dsgn(node\"a\")) thenstmt(callstmt(dsgn(node\"b\")) "
                                "callstmt(dsgn(node\"c\"))))"},
            // ElseIf is an if inside the else part; a part without lines is left out.
            {"If a Then\r\n  b\r\nElseIf c Then\r\nElse\r\n  d\r\nEnd If",
             "ifstmt(expr(dsgn(node\"a\")) thenstmt(compoundstmt(callstmt(dsgn(node\"b\")))) "
             "elsestmt(ifstmt(expr(dsgn(node\"c\")) elsestmt(compoundstmt(callstmt(dsgn(node\"d\")))))))"},
            {"If a Then\r\nElse\r\n  d\r\nEnd If",
             "ifstmt(expr(dsgn(node\"a\")) elsestmt(compoundstmt(callstmt(dsgn(node\"d\")))))"},
            {"Select Case x\r\nCase 1: a\r\nCase 2, 3..5:\r\n  b\r\nCase Else: c\r\nEnd Select",
             "casestmt(expr(dsgn(node\"x\")) caseselector(set(expr(number\"1\")) "
             "compoundstmt(callstmt(dsgn(node\"a\")))) "
             "caseselector(set(expr(number\"2\") expr(number\"3\") range\".\" expr(number\"5\")) "
             "compoundstmt(callstmt(dsgn(node\"b\")))) compoundstmt(callstmt(dsgn(node\"c\"))))"},
            {"Do\r\n  a\r\nLoop Until x\r\nDo\r\nLoop While x",
             "repeatstmt(compoundstmt(callstmt(dsgn(node\"a\"))) expr(dsgn(node\"x\"))) "
             "repeatstmt(compoundstmt expr(dsgn(node\"x\")) inverse\"\")"},
            {"While x\r\n  a\r\nWend",
             "whilestmt(expr(dsgn(node\"x\")) compoundstmt(callstmt(dsgn(node\"a\"))))"},
            {"For i = 10 To 1 Step -3\r\n  a\r\nNext\r\nFor i = 1 To 2\r\nNext",
             "vbforstmt(ident\"i\" expr(number\"10\") expr(number\"1\") expr(op\"unminus\" number\"3\") "
             "compoundstmt(callstmt(dsgn(node\"a\")))) vbforstmt(ident\"i\" expr(number\"1\") "
             "expr(number\"2\"))"},
            {"Try\r\n  a\r\nCatch\r\n  b\r\nEnd Try\r\nTry\r\nFinally\r\nEnd Try",
             "trystmt(compoundstmt(callstmt(dsgn(node\"a\"))) "
             "exceptstmt(compoundstmt(callstmt(dsgn(node\"b\"))))) "
             "trystmt(compoundstmt finallystmt(compoundstmt))"},
            {"With o.p\r\n  x = 1\r\nEnd With",
             "with(dsgn(node\"o\" node\"p\") compoundstmt(assignstmt(dsgn(node\"x\") expr(number\"1\"))))"},
            {"x = a <> b Or Not c And d Xor e Mod f \\ 2 & \"s\" * 3 / 4 - 5",
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"<>\" dsgn(node\"b\") op\"or\" op\"not\" "
             "dsgn(node\"c\") op\"and\" dsgn(node\"d\") op\"xor\" dsgn(node\"e\") op\"mod\" dsgn(node\"f\") "
             "op\"div\" number\"2\" op\"strcat\" string\"'s'\" op\"*\" number\"3\" op\"/\" number\"4\" "
             "op\"-\" "
             "number\"5\"))"},
            {"x = a >= b : x = a <= b : x = a < b : x = a > b : x = a = b : x = o Is T : x = y In [1, 3..5]",
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\">=\" dsgn(node\"b\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"<=\" dsgn(node\"b\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"<\" dsgn(node\"b\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\">\" dsgn(node\"b\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"=\" dsgn(node\"b\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"o\") op\"is\" dsgn(node\"T\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"y\") op\"in\" set(expr(number\"1\") "
             "expr(number\"3\") "
             "range\".\" expr(number\"5\"))))"},
            {"x = AddressOf p : y = m[1, 2](3)",
             "assignstmt(dsgn(node\"x\") expr(dsgn(addr\"AddressOf\" node\"p\"))) "
             "assignstmt(dsgn(node\"y\") expr(dsgn(node\"m\" node\"[\" expr(number\"1\") expr(number\"2\") "
             "expr(number\"3\"))))"},
        });
}

// OnGetUnit supplies the text of each imported unit by name; here unit "u1" becomes "Dim u1", so
// each unit compiles to its own program with one var and its own types(decimal) node.
TEST(BasicScriptGrammar, UnitsByImports) {
    mb::CompileContext context;
    context.OnGetUnit = [](const QString& name, QString& text) { text = "Dim " + name + "\r\n"; };
    const auto r = compileIn("BasicScript", "Imports \"u1\", \"u2\"", context);
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    // The uses nodes appear in reverse of the Imports order, u2 before u1, so this string also
    // pins that ordering.
    EXPECT_EQ(r.shape, "compoundstmt(uses[u2](program(compoundstmt(var(ident\"u2\")) types(decimal))) "
                       "uses[u1](program(compoundstmt(var(ident\"u1\")) types(decimal))))");
}

// The il form adds positions. A leaf is tagged with the column just past its token, so in "x = 1"
// the 1 sits in column 5 but shows as @1:6, and an expr carries a start..end range, here 1:5..1:6.
TEST(BasicScriptGrammar, Lines) {
    struct Case {
        QString source;
        QString il; // with positions
    };
    // Positions follow the real source lines, so the continued "2" is reported at 2:4.
    // Comment-only and blank lines leave no node, which is why the first statement in the third
    // case starts at 2:1 and the second at 4:1.
    const Case cases[] = {
        {"x = 1 : y = 2",
         "compoundstmt@1:1(assignstmt@1:1(dsgn@1:1(node\"x\"@1:2) expr@1:5..1:6(number\"1\"@1:6)) "
         "assignstmt@1:9(dsgn@1:9(node\"y\"@1:10) expr@1:13..1:14(number\"2\"@1:14)))"},
        // " _" joins the next line.
        {"x = 1 + _\r\n  2", "compoundstmt@1:1(assignstmt@1:1(dsgn@1:1(node\"x\"@1:2) "
                             "expr@1:5..2:4(number\"1\"@1:6 op\"+\"@1:8 number\"2\"@2:4)))"},
        // A comment that begins a line takes the line with it; one after a
        // statement leaves the line end.
        {"' note\r\nx = 1 ' tail\r\n\r\ny = 2",
         "compoundstmt@2:1(assignstmt@2:1(dsgn@2:1(node\"x\"@2:2) "
         "expr@2:5..2:6(number\"1\"@2:6)) assignstmt@4:1(dsgn@4:1(node\"y\"@4:2) "
         "expr@4:5..4:6(number\"2\"@4:6)))"},
        // "rem" only as a whole lower-case word.
        {"rem note\r\nremark = remove(1) rem tail", "compoundstmt@2:1(assignstmt@2:1(dsgn@2:1(node\"remark\"@"
                                                    "2:7) expr@2:10..2:19(dsgn@2:10(node\"remove\"@2:16 "
                                                    "expr@2:17..2:18(number\"1\"@2:18)))))"},
        {"x = 1 /\\ a block\r\ncomment /\\ + 2",
         "compoundstmt@1:1(assignstmt@1:1(dsgn@1:1(node\"x\"@1:2) "
         "expr@1:5..2:15(number\"1\"@1:6 op\"+\"@2:13 number\"2\"@2:15)))"},
    };
    // SCOPED_TRACE labels any failure with the source text, since all cases share one assertion
    // site.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const auto r = compileIn("BasicScript", c.source);
        // ASSERT_TRUE returns from the whole test, so a case that fails to compile skips every
        // case after it; the message and position help find the stopping point.
        ASSERT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
        EXPECT_EQ(r.il, c.il);
    }
}

// Covers upper-case keywords in a one-line If, lower-case keywords in a block If whose empty then
// part is left out, and literals. The hex 0x1F is shown as $1F. In the string "a""b" the doubled
// quote becomes one, and in "a\tb" the backslash stays literal. Both strings print in single
// quotes.
TEST(BasicScriptGrammar, KeywordsInAnyCaseAndLiterals) {
    const auto r = compileIn("BasicScript", "IF x THEN y = 0x1F\r\nif x then\r\nelseif y then\r\nend if\r\n"
                                            "s = \"a\"\"b\" & \"a\\tb\"");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    // No backslash escapes; a doubled quote is one.
    EXPECT_EQ(r.shape,
              "compoundstmt(ifstmt(expr(dsgn(node\"x\")) thenstmt(assignstmt(dsgn(node\"y\") "
              "expr(number\"$1F\")))) ifstmt(expr(dsgn(node\"x\")) elsestmt(ifstmt(expr(dsgn(node\"y\"))))) "
              "assignstmt(dsgn(node\"s\") expr(string\"'a\"b'\" op\"strcat\" string\"'a\\tb'\")))");
}

// Each triple is a source, the expected message and its line:column position. When input runs out
// before a closing keyword, the position is column 1 of the line after the last one. For example,
// "For i = 1 To 3\r\nLog(i)" reports the missing NEXT at 3:1.
TEST(BasicScriptGrammar, SyntaxErrors) {
    fronttest::expectSyntaxErrors(
        "BasicScript", {
                           // The one-line If takes no Else.
                           {"If x > 1 Then y = 2 Else y = 3", "End of line expected", "1:21"},
                           // What the lines could not read is not dropped.
                           {"Log(\"a\")\r\nREM note", "Statement expected", "2:1"},
                           {"Log(\"a\")\r\nEnd If", "Statement expected", "2:1"},
                           {"???", "Statement expected", "1:1"},
                           {"Do : x = x + 1 : Loop Until x > 3", "Statement expected", "1:1"},
                           {"For i = 1 To 3\r\nLog(i)", "'NEXT' expected", "3:1"},
                           {"For i = 1 3\r\nNext", "'TO' expected", "1:11"},
                           {"For i 1 To 3\r\nNext", "'=' expected", "1:7"},
                           {"While x\r\nLog(1)", "'WEND' expected", "3:1"},
                           {"Select x\r\nEnd Select", "'CASE' expected", "1:8"},
                           {"Select Case x\r\nCase 1\r\nEnd Select", "':' expected", "2:7"},
                           {"Select Case x\r\nCase 1: a\r\nCase 1\r\nEnd Select", "':' expected", "3:7"},
                           {"Select Case x\r\nCase 1: a\r\nEnd", "'SELECT' expected", "3:4"},
                           {"Try\r\nx = 1\r\nEnd Try", "'FINALLY' or 'CATCH' expected", "3:1"},
                           {"Try\r\nCatch\r\nEnd", "'TRY' expected", "3:4"},
                           {"Sub S\r\nEnd", "'SUB' expected", "2:4"},
                           {"Function F\r\nEnd Sub", "'FUNCTION' expected", "2:5"},
                           {"If x Then\r\ny = 1\r\nEnd", "'IF' expected", "3:4"},
                           {"If x Then\r\ny = 1", "'END' expected", "3:1"},
                           {"If x Then\r\nElseIf y\r\nEnd If", "'THEN' expected", "2:9"},
                           {"With o\r\nx = 1\r\nEnd", "'WITH' expected", "3:4"},
                           {"Do\r\nLoop Whilst x", "'WHILE' expected", "2:6"},
                           {"Dim 1", "Identifier expected", "1:5"},
                           {"Set 1", "Expression expected", "1:5"},
                           // "delete" is a keyword: the library's Delete is out of reach.
                           {"Delete(s, 1, 7)", "Expression expected", "1:7"},
                           {"x = (1", "')' expected", "1:7"},
                       });
    // An empty text is no program and no error; comments and blank lines
    // are a program without statements.
    auto r = compile(QString(), "BasicScript");
    // compile takes the text first and the grammar name second, the reverse of compileIn. A null
    // text fails with an empty message rather than a syntax error.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorMsg, "");
    // Text made only of a line comment, a blank line and a block comment still compiles, to a
    // compoundstmt with no children.
    r = compileIn("BasicScript", "' only\r\n\r\n/\\ this /\\");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.shape, "compoundstmt");
}
