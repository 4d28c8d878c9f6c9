/*
 * Checks the built-in JScript grammar with the same helpers as the C++Script tests. It covers the
 * grammar document's sections, the trees that programs compile to, units brought in by import,
 * keyword case and literals, and the reported syntax errors. Unlike C++Script, a JScript program
 * has no braced main block: the whole text is one compoundstmt. So each form is compiled as it
 * stands and wrapped in compoundstmt only for the comparison.
 */
#include "FrontEndTestSupport.h"

#include <gtest/gtest.h>

using fronttest::compile;
using fronttest::compileIn;

// Set against C++Script, the keywords add function, import, var and with, and drop define.
// KeywordsInAnyCaseAndLiterals shows them matching in any case.
TEST(JScriptGrammar, DocumentHasTheStatedSections) {
    const auto g = fronttest::grammarSections("JScript");
    EXPECT_EQ(g.rootText, "JScript");
    EXPECT_EQ(g.keywords,
              (QStringList{"break",   "case",   "continue", "default", "delete", "do",  "else", "except",
                           "finally", "for",    "function", "import",  "in",     "is",  "if",   "new",
                           "return",  "switch", "try",      "var",     "while",  "with"}));
    // The error list has no err13, the 'DEFINE' message that C++Script reports for a misplaced
    // #include.
    EXPECT_EQ(
        g.errors,
        (QStringList{"err1=Identifier expected", "err2=Expression expected", "err3=Statement expected",
                     "err4=':' expected", "err5=';' expected", "err6='.' expected", "err7=')' expected",
                     "err8=']' expected", "err9='=' expected", "err10='{' expected", "err11='}' expected",
                     "err12='(' expected", "err14='WHILE' expected", "err17='FINALLY' or 'EXCEPT' expected",
                     "err18='[' expected", "err19='..' expected", "err20='&#62;' expected"}));
    // There are no type aliases, and the var declarations in StatementForms carry no type.
    EXPECT_TRUE(g.aliases.isEmpty());
    EXPECT_EQ(g.settings,
              (QStringList{"commentline1=//", "commentblock1=/*,*/", "commentblock2=/*,*/", "stringquotes=\"",
                           "hexsequence=0x", "specstrchar=1", "declarevars=0"}));
    // declarevars=0 stands where C++Script has casesensitive=1. The rules are counted the same
    // way, 42 of them ending with withstmt.
    EXPECT_EQ(g.rules.size(), 42);
    EXPECT_EQ(g.rules.first(), "empty");
    EXPECT_EQ(g.rules[1], "program");
    EXPECT_EQ(g.rules.last(), "withstmt");
    EXPECT_EQ(QStringList(g.rules).removeDuplicates(), 0);
}

// Statements start the text, so assignstmt and its dsgn sit at 1:1 on x. Token elements again sit
// one column past their token: x at 1 gives node@1:2, a at 5 gives @1:6, + at 7 gives @1:8, and 1
// at 9 gives @1:10, which is also the expr's end.
TEST(JScriptGrammar, TheProgramIsOneCompoundStatement) {
    auto r = compileIn("JScript", "x = a + 1");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(
        r.il,
        "compoundstmt@1:1(assignstmt@1:1(dsgn@1:1(node\"x\"@1:2) expr@1:5..1:10(dsgn@1:5(node\"a\"@1:6) "
        "op\"+\"@1:8 number\"1\"@1:10)))");
    // Also an empty text, and a last statement without ";".
    r = compileIn("JScript", "");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.shape, "compoundstmt");
    r = compileIn("JScript", "x = 1; y = x + 1");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.shape,
              "compoundstmt(assignstmt(dsgn(node\"x\") expr(number\"1\")) assignstmt(dsgn(node\"y\") "
              "expr(dsgn(node\"x\") op\"+\" number\"1\")))");
}

// Called without a program template, so each source is the whole text. var gives one element per
// name and takes no type. A function has no return type, and a bare return gives return with no
// child. do-while and case ranges read as in C++Script.
TEST(JScriptGrammar, StatementForms) {
    // Here m[1][2] keeps a node"[" step for each bracket group, where C++Script folds them into
    // one index list. try, finally and except may each take a single statement instead of a block.
    // with gives a with element holding the designator and then the statement.
    fronttest::expectForms(
        "JScript",
        {
            {"x = 1; x += 1; x -= 1; x *= 2; x /= 2",
             "assignstmt(dsgn(node\"x\") expr(number\"1\")) assignstmt(dsgn(node\"x\") modificator\"+\" "
             "expr(number\"1\")) assignstmt(dsgn(node\"x\") modificator\"-\" expr(number\"1\")) "
             "assignstmt(dsgn(node\"x\") modificator\"*\" expr(number\"2\")) assignstmt(dsgn(node\"x\") "
             "modificator\"/\" expr(number\"2\"))"},
            {"f(1, 2); x++; x--; o.m()",
             "callstmt(dsgn(node\"f\" expr(number\"1\") expr(number\"2\"))) callstmt(dsgn(node\"x\") "
             "modificator\"+\") callstmt(dsgn(node\"x\") modificator\"-\") callstmt(dsgn(node\"o\" "
             "node\"m\"))"},
            // One var per name, without a type.
            {"var a[3], b = 2, c", "var(ident\"a\" array(dim(expr(number\"3\")))) var(ident\"b\" "
                                   "init(expr(number\"2\"))) var(ident\"c\")"},
            {"function f(&a, b) { return a + b; } function g() { return }",
             "function(name\"f\" parameters(var(varparam\"&\" ident\"a\") var(ident\"b\")) "
             "compoundstmt(return(expr(dsgn(node\"a\") op\"+\" dsgn(node\"b\"))))) "
             "function(name\"g\" parameters compoundstmt(return))"},
            {"delete o; break; continue; { a() }",
             "delete(dsgn(node\"o\")) break continue compoundstmt(callstmt(dsgn(node\"a\")))"},
            {"if (a) b(); else { c() }", "ifstmt(expr(dsgn(node\"a\")) thenstmt(callstmt(dsgn(node\"b\"))) "
                                         "elsestmt(compoundstmt(callstmt(dsgn(node\"c\")))))"},
            {"switch (x) { case 1: a(); case 2, 3..5: { b(); c() } default: d() }",
             "casestmt(expr(dsgn(node\"x\")) caseselector(set(expr(number\"1\")) callstmt(dsgn(node\"a\"))) "
             "caseselector(set(expr(number\"2\") expr(number\"3\") range\".\" expr(number\"5\")) "
             "compoundstmt(callstmt(dsgn(node\"b\")) callstmt(dsgn(node\"c\")))) callstmt(dsgn(node\"d\")))"},
            {"do x++; while (x < 10); while (x) {}",
             "repeatstmt(callstmt(dsgn(node\"x\") modificator\"+\") expr(dsgn(node\"x\") op\"<\" "
             "number\"10\") "
             "inverse\"\") whilestmt(expr(dsgn(node\"x\")) compoundstmt)"},
            // The items of a for come unwrapped: two names in the first part are
            // two elements before the condition, two in the body two after the step.
            {"for (var i = 0, n = 3; i < n; i++) var a = 1, b = 2; for (; x; ) {}",
             "cppforstmt(var(ident\"i\" init(expr(number\"0\"))) var(ident\"n\" init(expr(number\"3\"))) "
             "expr(dsgn(node\"i\") op\"<\" dsgn(node\"n\")) callstmt(dsgn(node\"i\") modificator\"+\") "
             "var(ident\"a\" init(expr(number\"1\"))) var(ident\"b\" init(expr(number\"2\")))) "
             "cppforstmt(empty expr(dsgn(node\"x\")) empty compoundstmt)"},
            {"try { a() } finally b(); try c(); except { d() }",
             "trystmt(compoundstmt(callstmt(dsgn(node\"a\"))) finallystmt(callstmt(dsgn(node\"b\")))) "
             "trystmt(callstmt(dsgn(node\"c\")) exceptstmt(compoundstmt(callstmt(dsgn(node\"d\")))))"},
            {"with (o.p) x = 1",
             "with(dsgn(node\"o\" node\"p\") assignstmt(dsgn(node\"x\") expr(number\"1\")))"},
            {"x = a != b || !c && d ^ e % f div g << 1 >> 2",
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"<>\" dsgn(node\"b\") op\"or\" op\"not\" "
             "dsgn(node\"c\") op\"and\" dsgn(node\"d\") op\"xor\" dsgn(node\"e\") op\"mod\" dsgn(node\"f\") "
             "op\"div\" dsgn(node\"g\") op\"shl\" number\"1\" op\"shr\" number\"2\"))"},
            // A second bracket group is a step of its own.
            {"x = m[1][2]; y = m[1, 2]; z = new T; w = &f",
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"m\" node\"[\" expr(number\"1\") node\"[\" "
             "expr(number\"2\")))) assignstmt(dsgn(node\"y\") expr(dsgn(node\"m\" node\"[\" "
             "expr(number\"1\") "
             "expr(number\"2\")))) assignstmt(dsgn(node\"z\") expr(new(dsgn(node\"T\")))) "
             "assignstmt(dsgn(node\"w\") expr(dsgn(addr\"&\" node\"f\")))"},
        });
}

// Each name after import is fetched through OnGetUnit and compiled as its own program, last-named
// first. The units appear as uses elements inside the main compoundstmt, before the statements
// that follow. Each unit's types element has no children.
TEST(JScriptGrammar, UnitsByImport) {
    mb::CompileContext context;
    context.OnGetUnit = [](const QString& name, QString& text) { text = "var " + name + "\r\n"; };
    const auto r = compileIn("JScript", "import \"u1\", \"u2\"; x = 1", context);
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.shape, "compoundstmt(uses[u2](program(compoundstmt(var(ident\"u2\")) types)) "
                       "uses[u1](program(compoundstmt(var(ident\"u1\")) types)) "
                       "assignstmt(dsgn(node\"x\") expr(number\"1\")))");
}

// IF, Else and VAR are read as keywords, while names keep their case: the else branch assigns Y,
// not y. The literals give the same elements as in the C++Script Literals test.
TEST(JScriptGrammar, KeywordsInAnyCaseAndLiterals) {
    const auto r =
        compileIn("JScript", R"(IF (x) y = 0x1F; Else Y = "a\tb"; VAR q = "it's \"so\"" /* b */ // c)");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.shape, "compoundstmt(ifstmt(expr(dsgn(node\"x\")) thenstmt(assignstmt(dsgn(node\"y\") "
                       "expr(number\"$1F\"))) elsestmt(assignstmt(dsgn(node\"Y\") expr(string\"'atb'\")))) "
                       "var(ident\"q\" init(expr(string\"'it's \"so\"'\"))))");
}

// Statements need no ';' between them: "y = 2 z = 3" reads as two assignments, and only the ) at
// 3:3 fails. Text no statement can read is reported, not dropped, as at 1:7, the second of two
// adjacent semicolons. catch is no keyword, so the try meets it at 1:16 where finally or except is
// wanted. At the end of the text the position is 2:1, since every line ends with CR LF.
TEST(JScriptGrammar, SyntaxErrors) {
    // Delete matches the keyword delete because case does not matter. The ( at column 7 cannot
    // start what is to be deleted, hence Expression expected there.
    fronttest::expectSyntaxErrors(
        "JScript", {
                       {"try { x = 1; } catch (e) { }", "'FINALLY' or 'EXCEPT' expected", "1:16"},
                       // What the statements could not read is not dropped.
                       {"x = 1;; Log(\"b\");", "Statement expected", "1:7"},
                       {"x = 1; ?? y = 2;", "Statement expected", "1:8"},
                       {"x = 1\r\n  y = 2 z = 3\r\n  )", "Statement expected", "3:3"},
                       {"  // only this\r\n  ???", "Statement expected", "2:3"},
                       // "delete" is a keyword: the library's Delete is out of reach.
                       {"Delete(s, 1, 7);", "Expression expected", "1:7"},
                       {"if x) y = 1;", "'(' expected", "1:4"},
                       {"function (a) { }", "Expression expected", "1:10"},
                       {"function f(a { }", "')' expected", "1:14"},
                       {"function f(a) { x = 1;", "'}' expected", "2:1"},
                       {"do x++; until (x);", "'WHILE' expected", "1:9"},
                       {"do x++; while (x)", "';' expected", "2:1"},
                       {"switch (x) { case 1: a = 1; break; }", "'}' expected", "1:29"},
                       {"with (o x = 1;", "')' expected", "1:9"},
                       {"for (i = 0 i < 3; i++) ;", "';' expected", "1:12"},
                       {"x = ;", "Expression expected", "1:5"},
                       {"x = (1;", "')' expected", "1:7"},
                   });
}
