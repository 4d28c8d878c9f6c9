/*
 * Checks the built-in C++Script grammar at three levels. The first is the grammar document's
 * sections as grammarSections reads them back. The second is the element trees that whole programs
 * and single statements compile to, and the third is the message and line:column position reported
 * for broken text. Trees are compared as render strings, so each expected string spells the exact
 * element names, the quoted token texts and, for `il`, the positions. Each compile goes through
 * the support helpers, which register the built-in grammars first and end every line of the text
 * with CR LF.
 */
#include "FrontEndTestSupport.h"

#include <gtest/gtest.h>

using fronttest::compile;
using fronttest::compileIn;

// The lists are compared whole and in order, so adding, dropping or moving any keyword, error,
// alias or setting fails here. The keywords hold define, except and finally beside the C statement
// words.
TEST(CppScriptGrammar, DocumentHasTheStatedSections) {
    const auto g = fronttest::grammarSections("C++Script");
    EXPECT_EQ(g.rootText, "C++Script");
    EXPECT_EQ(g.keywords,
              (QStringList{"break", "case", "continue", "define", "default", "delete", "do", "else", "except",
                           "finally", "for", "in", "is", "if", "new", "return", "switch", "try", "while"}));
    // Each error is read back as name=text, with the text cut out of the stored text="..."
    // attribute. So err20 keeps its XML character reference, though the compiler reports that
    // error as "'>' expected" (see SyntaxErrors).
    EXPECT_EQ(g.errors,
              (QStringList{"err1=Identifier expected", "err2=Expression expected", "err3=Statement expected",
                           "err4=':' expected", "err5=';' expected", "err6='.' expected", "err7=')' expected",
                           "err8=']' expected", "err9='=' expected", "err10='{' expected",
                           "err11='}' expected", "err12='(' expected", "err13='DEFINE' expected",
                           "err14='WHILE' expected", "err17='FINALLY' or 'EXCEPT' expected",
                           "err18='[' expected", "err19='..' expected", "err20='&#62;' expected"}));
    // Each alias names the type a C++ type word stands for. The same five words come back as the
    // children of every unit's types element in DeclarationsBeforeTheMainBlock.
    EXPECT_EQ(g.aliases,
              (QStringList{"int=integer", "long=integer", "void=integer", "bool=boolean", "float=extended"}));
    // casesensitive=1 goes with KeywordsMatchWithCase, where only the lower-case keyword and
    // operator words are recognised. hexsequence=0x goes with the 0x1F literal read in Literals.
    EXPECT_EQ(g.settings,
              (QStringList{"commentline1=//", "commentblock1=/*,*/", "commentblock2=/*,*/", "stringquotes=\"",
                           "hexsequence=0x", "specstrchar=1", "casesensitive=1"}));
    // Every top-level section other than types and parser is counted as a rule, in document order.
    EXPECT_EQ(g.rules.size(), 47);
    EXPECT_EQ(g.rules.first(), "empty");
    EXPECT_EQ(g.rules[1], "program");
    EXPECT_EQ(g.rules.last(), "formalparam");
    // removeDuplicates returns how many entries it dropped, so 0 means every rule name is unique.
    // It works on a copy because g is const.
    EXPECT_EQ(QStringList(g.rules).removeDuplicates(), 0);
}

// In `il` each element shows line:column after @, and an expr adds its end after "..". Token
// elements sit one column past their token's first character. Traced: 'a' is at column 7, so
// dsgn@1:7 but node"a"@1:8. '+' at column 9 gives op@1:10, and '1' at column 11 gives number@1:12,
// which is also the expr's end. assignstmt and its dsgn start on 'x' at 1:3.
TEST(CppScriptGrammar, WorkedExampleGivesThePascalElements) {
    // «{ x = a + 1; }» yields what «begin x := a + 1 end.» yields, at its own positions.
    const auto r = compileIn("C++Script", "{ x = a + 1; }");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(
        r.il,
        "compoundstmt@1:1(assignstmt@1:3(dsgn@1:3(node\"x\"@1:4) expr@1:7..1:12(dsgn@1:7(node\"a\"@1:8) "
        "op\"+\"@1:10 number\"1\"@1:12)))");
}

// expectForms compiles each source inside "{ %1 }" and compares its shape with "compoundstmt(%1)",
// so each case lists only statements, without positions. The shapes use the Pascal element names.
// Compound assignments and ++/-- become a modificator holding the operator's first character.
// switch becomes casestmt, and do-while becomes repeatstmt with an empty inverse. A case range
// 3..5 puts range"." between its bounds.
TEST(CppScriptGrammar, StatementForms) {
    // Operators are renamed: == to =, != to <>, || to or, ^ to xor, && to and, ! to not, % to mod,
    // << to shl, >> to shr and unary - to unminus, while div stays div. An expression is a flat
    // run of operands and op elements, not a nested tree. <Name> becomes a call of Get with the
    // name as a quoted string.
    fronttest::expectForms(
        "C++Script",
        {
            {"x = 1; x += 1; x -= 1; x *= 2; x /= 2;",
             "assignstmt(dsgn(node\"x\") expr(number\"1\")) assignstmt(dsgn(node\"x\") modificator\"+\" "
             "expr(number\"1\")) assignstmt(dsgn(node\"x\") modificator\"-\" expr(number\"1\")) "
             "assignstmt(dsgn(node\"x\") modificator\"*\" expr(number\"2\")) assignstmt(dsgn(node\"x\") "
             "modificator\"/\" expr(number\"2\"))"},
            {"f(1, 2); x++; x--; o.m();",
             "callstmt(dsgn(node\"f\" expr(number\"1\") expr(number\"2\"))) callstmt(dsgn(node\"x\") "
             "modificator\"+\") callstmt(dsgn(node\"x\") modificator\"-\") callstmt(dsgn(node\"o\" "
             "node\"m\"))"},
            {"int a = 1, b[2][3], c; ;",
             "var(type\"int\" ident\"a\" init(expr(number\"1\")) ident\"b\" array(dim(expr(number\"2\")) "
             "dim(expr(number\"3\"))) ident\"c\") empty"},
            // "[]": one dimension of the element 0 alone.
            {"int e[];", "var(type\"int\" ident\"e\" array)"},
            {"delete o; return; return x; break; continue; exit;",
             "delete(dsgn(node\"o\")) return return(expr(dsgn(node\"x\"))) break continue exit"},
            {"if (a) b(); else { c(); }", "ifstmt(expr(dsgn(node\"a\")) thenstmt(callstmt(dsgn(node\"b\"))) "
                                          "elsestmt(compoundstmt(callstmt(dsgn(node\"c\")))))"},
            {"switch (x) { case 1: a(); case 2, 3..5: { b(); c(); } default: d(); }",
             "casestmt(expr(dsgn(node\"x\")) caseselector(set(expr(number\"1\")) callstmt(dsgn(node\"a\"))) "
             "caseselector(set(expr(number\"2\") expr(number\"3\") range\".\" expr(number\"5\")) "
             "compoundstmt(callstmt(dsgn(node\"b\")) callstmt(dsgn(node\"c\")))) callstmt(dsgn(node\"d\")))"},
            {"do x++; while (x < 10); while (x) ;", "repeatstmt(callstmt(dsgn(node\"x\") modificator\"+\") "
                                                    "expr(dsgn(node\"x\") op\"<\" number\"10\") "
                                                    "inverse\"\") whilestmt(expr(dsgn(node\"x\")) empty)"},
            // The parts of a for come wrapped, so a part of several items is one child.
            {"for (int i = 0, j = 1; i < j; i++, j--) f(); for (; x; ) ;",
             "cppforstmt(compoundstmt(var(type\"int\" ident\"i\" init(expr(number\"0\")) ident\"j\" "
             "init(expr(number\"1\")))) expr(dsgn(node\"i\") op\"<\" dsgn(node\"j\")) "
             "compoundstmt(callstmt(dsgn(node\"i\") modificator\"+\") callstmt(dsgn(node\"j\") "
             "modificator\"-\")) "
             "callstmt(dsgn(node\"f\"))) cppforstmt(compoundstmt(empty) expr(dsgn(node\"x\")) "
             "compoundstmt(empty) "
             "empty)"},
            {"try { a(); } finally { b(); } try { c(); } except { d(); }",
             "trystmt(compoundstmt(callstmt(dsgn(node\"a\"))) "
             "finallystmt(compoundstmt(callstmt(dsgn(node\"b\"))))) "
             "trystmt(compoundstmt(callstmt(dsgn(node\"c\"))) "
             "exceptstmt(compoundstmt(callstmt(dsgn(node\"d\")))))"},
            {"x = a == b; x = a != b; x = a <= b; x = a >= b; x = a < b; x = a > b; x = o is T; x = y in [1, "
             "3..5];",
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"=\" dsgn(node\"b\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"<>\" dsgn(node\"b\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"<=\" dsgn(node\"b\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\">=\" dsgn(node\"b\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"<\" dsgn(node\"b\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\">\" dsgn(node\"b\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"o\") op\"is\" dsgn(node\"T\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"y\") op\"in\" set(expr(number\"1\") "
             "expr(number\"3\") "
             "range\".\" expr(number\"5\"))))"},
            {"x = -a || b ^ c && !d % e div f << 1 >> 2 * 3 / 4 - 5 + 6;",
             "assignstmt(dsgn(node\"x\") expr(op\"unminus\" dsgn(node\"a\") op\"or\" dsgn(node\"b\") "
             "op\"xor\" "
             "dsgn(node\"c\") op\"and\" op\"not\" dsgn(node\"d\") op\"mod\" dsgn(node\"e\") op\"div\" "
             "dsgn(node\"f\") op\"shl\" number\"1\" op\"shr\" number\"2\" op\"*\" number\"3\" op\"/\" "
             "number\"4\" op\"-\" number\"5\" op\"+\" number\"6\"))"},
            // "&&" and "||" may be split; "&" alone is address-of; bracket groups continue one index list.
            {"x = a & & b | | c; x = &p; x = m[1][2, 3](4); x = new T; x = <Name>;",
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"and\" dsgn(node\"b\") op\"or\" "
             "dsgn(node\"c\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(addr\"&\" node\"p\"))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"m\" node\"[\" expr(number\"1\") expr(number\"2\") "
             "expr(number\"3\") expr(number\"4\")))) "
             "assignstmt(dsgn(node\"x\") expr(new(dsgn(node\"T\")))) "
             "assignstmt(dsgn(node\"x\") expr(dsgn(node\"Get\" expr(string\"'Name'\"))))"},
        },
        "{ %1 }");
}

// Everything before the first top-level { is declarations. Each name in #include is fetched
// through context.OnGetUnit and compiled as a unit of its own, shown as uses[name] holding that
// unit's whole program with its types element; the units come out last-named first. #define gives
// a const, and a function's return type is its first child. & on a parameter becomes varparam, and
// a default value becomes an init. Text after the main block's closing brace is not read, so the
// unbalanced ( there raises no error.
TEST(CppScriptGrammar, DeclarationsBeforeTheMainBlock) {
    mb::CompileContext context;
    // Every unit gets the same text, "int <name>;" followed by an empty main block, so the two
    // uses elements differ only in their name.
    context.OnGetUnit = [](const QString& name, QString& text) { text = "int " + name + ";\r\n{ }\r\n"; };
    const auto r = compileIn("C++Script",
                             "#include \"u1\", \"u2\"\r\n"
                             "#define MAX 10\r\n"
                             "long a = 1, b[3];\r\n"
                             "bool f(int &x, float y = 1.5) { return x; }\r\n"
                             "void p() { }\r\n"
                             "{ }\r\n"
                             "text after the main block is not read (",
                             context);
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
    // The uses elements come first, then const, var and function in source order, and last the
    // main block. p's empty () gives a parameters element with no children.
    EXPECT_EQ(r.shape,
              "uses[u2](program(var(type\"int\" ident\"u2\") compoundstmt types(int long void bool float))) "
              "uses[u1](program(var(type\"int\" ident\"u1\") compoundstmt types(int long void bool float))) "
              "const(ident\"MAX\" expr(number\"10\")) "
              "var(type\"long\" ident\"a\" init(expr(number\"1\")) ident\"b\" array(dim(expr(number\"3\")))) "
              "function(type\"bool\" name\"f\" parameters(var(type\"int\" varparam\"&\" ident\"x\") "
              "var(type\"float\" ident\"y\" init(expr(number\"1.5\")))) "
              "compoundstmt(return(expr(dsgn(node\"x\"))))) "
              "function(type\"void\" name\"p\" parameters compoundstmt) compoundstmt");
}

TEST(CppScriptGrammar, KeywordsMatchWithCase) {
    // Only the lower-case word is a keyword: "If" is a name, and the call
    // If(x) then wants its ";".
    auto r = compileIn("C++Script", "{ int x = 1;\r\n  If (x) x = 2;\r\n}");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorMsg, "';' expected");
    EXPECT_EQ(r.errorPos, "2:10");

    // Capitalised forms of if and while both parse as calls of a routine by that name with one
    // argument.
    r = compileIn("C++Script", "{ If (x); WHILE(y); }");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.shape, "compoundstmt(callstmt(dsgn(node\"If\" expr(dsgn(node\"x\")))) "
                       "callstmt(dsgn(node\"WHILE\" expr(dsgn(node\"y\")))))");
    // Words the grammar reads as "any word" match with case too.
    r = compileIn("C++Script", "{ x = a DIV b; }");
    // With DIV no operator, a is already a whole expression, and DIV is met where the assignment's
    // ';' is wanted. The position is not checked here.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorMsg, "';' expected");
}

// The raw string passes the backslashes through to the compiler. 0x1F comes out as number"$1F".
// Inside double quotes, a backslash before t leaves a plain t and a backslash before a double
// quote leaves the quote. The string is then wrapped in single quotes, with an inner apostrophe
// left as is. The block comment and the line comment after the main block are both skipped.
TEST(CppScriptGrammar, Literals) {
    const auto r =
        compileIn("C++Script", R"({ x = 0x1F; s = "a\tb"; q = "it's \"so\""; /* block */ y = 2; } // line)");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.shape, "compoundstmt(assignstmt(dsgn(node\"x\") expr(number\"$1F\")) "
                       "assignstmt(dsgn(node\"s\") expr(string\"'atb'\")) "
                       "assignstmt(dsgn(node\"q\") expr(string\"'it's \"so\"'\")) "
                       "assignstmt(dsgn(node\"y\") expr(number\"2\")))");
}

// Errors are reported at the line:column of the token where reading stopped; for example, "{ x = 1
// }" gives 1:9, the '}' met where ';' was wanted. compileIn ends every line with CR LF, so an
// error at the end of the text lands on 2:1. The empty text and "void main() { }", which declares
// main and then finds no main block, both want '{' there.
TEST(CppScriptGrammar, SyntaxErrors) {
    fronttest::expectSyntaxErrors("C++Script",
                                  {
                                      {"{ x = 1 }", "';' expected", "1:9"},
                                      {"void main() { }", "'{' expected", "2:1"},
                                      {"", "'{' expected", "2:1"},
                                      // "==" is one token: a split one ends the assignment before it.
                                      {"{ x = a = = b; }", "';' expected", "1:9"},
                                      // One statement per case: a break after it is not a case.
                                      {"{ switch (x) { case 1: a = 1; break; } }", "'}' expected", "1:31"},
                                      // An empty bracket group is no error of what follows.
                                      {"int b[];\r\n{ x = ; }", "Expression expected", "2:7"},
                                      {"int b[3];\r\n{ x = ; }", "Expression expected", "2:7"},
                                      {"{ if x) y = 1; }", "'(' expected", "1:6"},
                                      {"{ while (x y = 1; }", "')' expected", "1:12"},
                                      {"{ do x++; until (x); }", "'WHILE' expected", "1:11"},
                                      {"{ do x++; while (x) }", "';' expected", "1:21"},
                                      {"{ try { } }", "'FINALLY' or 'EXCEPT' expected", "1:11"},
                                      {"{ for (i = 0; i < 2, i++) ; }", "';' expected", "1:20"},
                                      {"{ switch (x) case 1: ; }", "'{' expected", "1:14"},
                                      {"{ switch (x) { case : ; } }", "Expression expected", "1:21"},
                                      {"{ switch (x) { case 1 ; } }", "':' expected", "1:23"},
                                      {"{ x = <a; }", "'>' expected", "2:1"},
                                      {"{ f(1; }", "')' expected", "1:6"},
                                      {"{ a[1 = 2; }", "']' expected", "1:7"},
                                      {"{ x = ; }", "Expression expected", "1:7"},
                                      {"{ delete ; }", "Expression expected", "1:10"},
                                      {"#define 5\r\n{ }", "Identifier expected", "1:9"},
                                      // A second include after a declaration is read as a constant.
                                      {"int a;\r\n#include \"v\"\r\n{ }", "'DEFINE' expected", "2:2"},
                                      {"int f(int) { }\r\n{ }", "Identifier expected", "1:10"},
                                      {"{ x = 1;", "'}' expected", "2:1"},
                                  });
}
