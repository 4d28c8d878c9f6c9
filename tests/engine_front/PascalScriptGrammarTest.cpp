/*
 * Checks the built-in PascalScript grammar twice over: once as an XML document (its keywords,
 * numbered error messages, tokenizer settings and rule names), and once by compiling sample
 * programs. The compile helpers return several results. These are the intermediate XML, a form
 * with positions (il), a form without positions (shape), and, on failure, a message with a
 * line:column position. Each is compared against a hand-written expectation. Leaf nodes carry the
 * position just past their token. Statements, designators and expressions carry the position where
 * they begin.
 */
#include "FrontEndTestSupport.h"

#include "engine/language/LanguageRegistry.h"
#include "engine/xml/TfsXMLDocument.h"

#include <gtest/gtest.h>

using fronttest::compile;
using fronttest::compileLine;
using fronttest::scriptText;

TEST(PascalScriptGrammar, DocumentHasTheStatedSections) {
    // The lookup below raises for an unknown name, so the built-in grammars are registered here
    // rather than relying on an earlier test to have done it.
    mb::registerBuiltInGrammars();
    mb::TfsXMLDocument grammar;
    // The lower-case spelling still finds the grammar, because language names compare without
    // case.
    grammar.loadFromBytes(mb::GetScriptLanguage("pascalscript").toUtf8());
    const mb::TfsXMLItem* root = grammar.Root();
    EXPECT_EQ(root->Name(), "language");
    EXPECT_EQ(root->GetProp(u"text"), "PascalScript");

    // Find gives a child's index and GetItems turns that index into the child; each section is
    // reached this way.
    const mb::TfsXMLItem* parser = root->GetItems(root->Find(u"parser"));
    const mb::TfsXMLItem* keywords = parser->GetItems(parser->Find(u"keywords"));
    const mb::TfsXMLItem* errors = parser->GetItems(parser->Find(u"errors"));
    const mb::TfsXMLItem* types = root->GetItems(root->Find(u"types"));

    // Each keyword is an element named by the keyword itself, and the list is checked in document
    // order.
    const QStringList expectedKeywords = {
        "and",  "array", "begin",  "break", "case",    "const", "continue",  "div",     "do",     "downto",
        "else", "end",   "except", "exit",  "finally", "for",   "function",  "goto",    "if",     "in",
        "is",   "label", "mod",    "not",   "of",      "or",    "procedure", "program", "repeat", "shl",
        "shr",  "then",  "to",     "try",   "until",   "uses",  "var",       "while",   "with",   "xor"};
    QStringList keywordNames;
    for (int i = 0; i < keywords->Count(); ++i)
        keywordNames << keywords->GetItems(i)->Name();
    EXPECT_EQ(keywordNames.size(), 40);
    EXPECT_EQ(keywordNames, expectedKeywords);

    const QStringList expectedErrors = {"Identifier expected",
                                        "Expression expected",
                                        "Statement expected",
                                        "':' expected",
                                        "';' expected",
                                        "'.' expected",
                                        "')' expected",
                                        "']' expected",
                                        "'=' expected",
                                        "'BEGIN' expected",
                                        "'END' expected",
                                        "'OF' expected",
                                        "'THEN' expected",
                                        "'UNTIL' expected",
                                        "'TO' or 'DOWNTO' expected",
                                        "'DO' expected",
                                        "'FINALLY' or 'EXCEPT' expected",
                                        "'[' expected",
                                        "'..' expected",
                                        "'>' expected"};
    // ASSERT rather than EXPECT, so the indexed loop and expectedErrors[i] below stay in range.
    ASSERT_EQ(errors->Count(), 20);
    for (int i = 0; i < errors->Count(); ++i) {
        // Error elements are named err1 to err20 in order; rules point at them by that name
        // through their err attribute.
        EXPECT_EQ(errors->GetItems(i)->Name(), QString("err%1").arg(i + 1));
        EXPECT_EQ(errors->GetItems(i)->GetProp(u"text"), expectedErrors[i]);
    }
    // Text() gives the attribute as stored, with '>' written as a character reference, while
    // GetProp above returned it decoded.
    EXPECT_EQ(errors->GetItems(19)->Text(), R"(text="'&#62;' expected")");
    EXPECT_EQ(types->Count(), 0);

    struct Setting {
        const char* name;
        const char* value;
    };
    // The comment, string and hex settings, each held in a text attribute; a block comment's
    // opening and closing marks are separated by a comma.
    const Setting settings[] = {
        {"commentline1", "//"}, {"commentblock1", "{,}"}, {"commentblock2", "(*,*)"},
        {"stringquotes", "'"},  {"hexsequence", "$"},
    };
    for (const Setting& s : settings) {
        const int at = parser->Find(QString::fromLatin1(s.name));
        // Stops before GetItems would be given the index of a setting that is absent.
        ASSERT_GE(at, 0) << s.name;
        EXPECT_EQ(parser->GetItems(at)->GetProp(u"text"), s.value);
    }

    // Every child of the root other than parser and types is a rule.
    QStringList rules;
    for (int i = 0; i < root->Count(); ++i) {
        const QString name = root->GetItems(i)->Name();
        if (name != "parser" && name != "types")
            rules << name;
    }
    // 48 rules, with "empty" first, "program" second and "formalparam" last; removeDuplicates
    // returning 0 shows that no rule name appears twice.
    EXPECT_EQ(rules.size(), 48);
    EXPECT_EQ(rules.first(), "empty");
    EXPECT_EQ(rules[1], "program");
    EXPECT_EQ(rules.last(), "formalparam");
    EXPECT_EQ(rules.removeDuplicates(), 0);
}

TEST(PascalScriptGrammar, WorkedExampleIsReproducedExactly) {
    // x stands at column 7, so assignstmt and dsgn are at 1:7 and the node for x, just past it, is
    // at 1:8. The expression begins at a (1:12). Its pos1 of 1:17 is just past the 1 at column 16.
    const auto r = compileLine("begin x := a + 1 end.");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    // The statements are followed by an empty types element inside program.
    EXPECT_EQ(r.xml, R"(<?xml version="1.0"?><program><compoundstmt pos="1:1"><assignstmt pos="1:7">)"
                     R"(<dsgn pos="1:7"><node text="x" pos="1:8"/></dsgn><expr pos="1:12" pos1="1:17">)"
                     R"(<dsgn pos="1:12"><node text="a" pos="1:13"/></dsgn><op text="+" pos="1:15"/>)"
                     R"(<number text="1" pos="1:17"/></expr></assignstmt></compoundstmt><types/></program>)");
    // A successful compile leaves both message and position empty.
    EXPECT_EQ(r.errorMsg, "");
    EXPECT_EQ(r.errorPos, "");
}

TEST(PascalScriptGrammar, ProgramsThatCompile) {
    struct Case {
        QString source;
        // Each node is written as name, optional "text", then @line:column. Expressions also show
        // their end as start..end, and children appear in parentheses.
        QString il; // positions included
    };
    // Some cases show less obvious behaviour. Text after the final "end." is ignored. A trailing
    // comma in a call adds no argument. An empty statement after do adds nothing. <Name> becomes a
    // call of Get with the name as a string argument.
    const Case cases[] = {
        {"begin end.", "compoundstmt@1:1"},
        {"program p; begin end.", "compoundstmt@1:12"},
        {"Begin X := 1 End.",
         "compoundstmt@1:1(assignstmt@1:7(dsgn@1:7(node\"X\"@1:8) expr@1:12..1:13(number\"1\"@1:13)))"},
        {"begin x := 1; end.",
         "compoundstmt@1:1(assignstmt@1:7(dsgn@1:7(node\"x\"@1:8) expr@1:12..1:13(number\"1\"@1:13)))"},
        {"begin end. anything ( at all", "compoundstmt@1:1"},
        {"var a, b: integer = 1; begin end.", "var@1:5(ident\"a\"@1:6 ident\"b\"@1:9 type\"integer\"@1:18 "
                                              "init@1:19(expr@1:21..1:22(number\"1\"@1:22))) "
                                              "compoundstmt@1:24"},
        {"begin for i := 10 downto 1 do ; end.", "compoundstmt@1:1(forstmt@1:7(ident\"i\"@1:12 "
                                                 "expr@1:16..1:18(number\"10\"@1:18) downto\"downto\"@1:25 "
                                                 "expr@1:26..1:27(number\"1\"@1:27)))"},
        {"begin f(1,) end.",
         "compoundstmt@1:1(callstmt@1:7(dsgn@1:7(node\"f\"@1:8 expr@1:9..1:10(number\"1\"@1:10))))"},
        {"begin x := (a + 1) * 2; break end.",
         "compoundstmt@1:1(assignstmt@1:7(dsgn@1:7(node\"x\"@1:8) expr@1:12..1:23(op\"(\"@1:13 "
         "expr@1:13..1:18(dsgn@1:13(node\"a\"@1:14) op\"+\"@1:16 number\"1\"@1:18) op\")\"@1:19 op\"*\"@1:21 "
         "number\"2\"@1:23)) break@1:25)"},
        {"begin x := <Name> end.",
         "compoundstmt@1:1(assignstmt@1:7(dsgn@1:7(node\"x\"@1:8) expr@1:12..1:18(dsgn@1:17(node\"Get\"@1:17 "
         "expr@1:17(string\"'Name'\"@1:17)))))"},
        {"begin x := 'it''s' + #65'b' end.",
         "compoundstmt@1:1(assignstmt@1:7(dsgn@1:7(node\"x\"@1:8) expr@1:12..1:28(string\"'it's'\"@1:19 "
         "op\"+\"@1:21 string\"'Ab'\"@1:28)))"},
        {"begin x := -$1F mod y.z[1, 2](3) end.",
         "compoundstmt@1:1(assignstmt@1:7(dsgn@1:7(node\"x\"@1:8) expr@1:12..1:33(op\"unminus\"@1:13 "
         "number\"$1F\"@1:16 op\"mod\"@1:20 dsgn@1:21(node\"y\"@1:22 node\"z\"@1:24 node\"[\"@1:25 "
         "expr@1:25..1:26(number\"1\"@1:26) expr@1:28..1:29(number\"2\"@1:29) "
         "expr@1:31..1:32(number\"3\"@1:32)))))"},
        {"begin\r\n  x := @p;\r\n  if not a then b\r\nend.",
         "compoundstmt@1:1(assignstmt@2:3(dsgn@2:3(node\"x\"@2:4) expr@2:8..2:10(dsgn@2:8(addr\"@\"@2:9 "
         "node\"p\"@2:10))) ifstmt@3:3(expr@3:6..3:11(op\"not\"@3:9 dsgn@3:10(node\"a\"@3:11)) "
         "thenstmt@3:17(callstmt@3:17(dsgn@3:17(node\"b\"@3:18)))))"},
    };
    // Within the cases, a doubled quote reads as one, and #65 directly before 'b' joins it into
    // one string. -$1F gives op unminus with the number kept as written. Index and call arguments
    // follow a "[" node within one dsgn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const auto r = compile(scriptText(c.source.split("\r\n")));
        EXPECT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
        EXPECT_EQ(r.il, c.il);
    }
}

TEST(PascalScriptGrammar, StatementShapes) {
    struct Case {
        QString source;
        // The same tree as il but with every position dropped, so cases stay readable.
        QString shape; // without positions
    };
    // Both case forms, with and without ';' before else, give one shape, and the else branch
    // follows the selectors without a wrapper. 3..5 is two expressions with a range mark between
    // them. Operators come out as a flat sequence in source order, with no nesting for precedence.
    // An empty then branch leaves a bare thenstmt.
    const Case cases[] = {
        {"begin case i of 1: a := 1; 2, 3..5: a := 2 else a := 0 end end.",
         "compoundstmt(casestmt(expr(dsgn(node\"i\")) caseselector(set(expr(number\"1\")) "
         "assignstmt(dsgn(node\"a\") expr(number\"1\"))) caseselector(set(expr(number\"2\") "
         "expr(number\"3\") "
         "range\".\" expr(number\"5\")) assignstmt(dsgn(node\"a\") expr(number\"2\"))) "
         "assignstmt(dsgn(node\"a\") expr(number\"0\"))))"},
        {"begin case i of 1: a := 1; 2, 3..5: a := 2; else a := 0 end end.",
         "compoundstmt(casestmt(expr(dsgn(node\"i\")) caseselector(set(expr(number\"1\")) "
         "assignstmt(dsgn(node\"a\") expr(number\"1\"))) caseselector(set(expr(number\"2\") "
         "expr(number\"3\") "
         "range\".\" expr(number\"5\")) assignstmt(dsgn(node\"a\") expr(number\"2\"))) "
         "assignstmt(dsgn(node\"a\") expr(number\"0\"))))"},
        {"begin x := y in [1, 3..5] end.",
         "compoundstmt(assignstmt(dsgn(node\"x\") expr(dsgn(node\"y\") op\"in\" set(expr(number\"1\") "
         "expr(number\"3\") range\".\" expr(number\"5\")))))"},
        {"begin try a finally b end; try c except d end end.",
         "compoundstmt(trystmt(callstmt(dsgn(node\"a\")) finallystmt(callstmt(dsgn(node\"b\")))) "
         "trystmt(callstmt(dsgn(node\"c\")) exceptstmt(callstmt(dsgn(node\"d\")))))"},
        {"begin with a, b.c do d; repeat x; y until z; while p do q end.",
         "compoundstmt(with(dsgn(node\"a\") dsgn(node\"b\" node\"c\") callstmt(dsgn(node\"d\"))) "
         "repeatstmt(callstmt(dsgn(node\"x\")) callstmt(dsgn(node\"y\")) expr(dsgn(node\"z\"))) "
         "whilestmt(expr(dsgn(node\"p\")) callstmt(dsgn(node\"q\"))))"},
        {"begin if a then else b; continue; exit end.",
         "compoundstmt(ifstmt(expr(dsgn(node\"a\")) thenstmt elsestmt(callstmt(dsgn(node\"b\")))) continue "
         "exit)"},
        {"begin x := a >= b; x := a <> b; x := a <= b; x := a < b; x := a > b; x := a = b; x := o is T end.",
         "compoundstmt(assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\">=\" dsgn(node\"b\"))) "
         "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"<>\" dsgn(node\"b\"))) "
         "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"<=\" dsgn(node\"b\"))) "
         "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"<\" dsgn(node\"b\"))) "
         "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\">\" dsgn(node\"b\"))) "
         "assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"=\" dsgn(node\"b\"))) "
         "assignstmt(dsgn(node\"x\") expr(dsgn(node\"o\") op\"is\" dsgn(node\"T\"))))"},
        {"begin x := a * b / c div d mod e and f shl g shr h + i - j or k xor l end.",
         "compoundstmt(assignstmt(dsgn(node\"x\") expr(dsgn(node\"a\") op\"*\" dsgn(node\"b\") op\"/\" "
         "dsgn(node\"c\") op\"div\" dsgn(node\"d\") op\"mod\" dsgn(node\"e\") op\"and\" dsgn(node\"f\") "
         "op\"shl\" "
         "dsgn(node\"g\") op\"shr\" dsgn(node\"h\") op\"+\" dsgn(node\"i\") op\"-\" dsgn(node\"j\") op\"or\" "
         "dsgn(node\"k\") op\"xor\" dsgn(node\"l\"))))"},
        {"const c = 5; n = 'x'; begin end.",
         "const(ident\"c\" expr(number\"5\")) const(ident\"n\" expr(string\"'x'\")) compoundstmt"},
        {"procedure p(var a, b: integer; const c: string = 'x'); var l: integer; begin end; "
         "function f(): integer; begin end; begin end.",
         "procedure(name\"p\" parameters(varparams var(ident\"a\" ident\"b\" type\"integer\") var(ident\"c\" "
         "type\"string\" init(expr(string\"'x'\")))) var(ident\"l\" type\"integer\") compoundstmt) "
         "function(name\"f\" parameters type\"integer\" compoundstmt) compoundstmt"},
        {"var a: array of integer; begin end.", "var(ident\"a\" array type\"integer\") compoundstmt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        // In the procedure case, a var parameter group is preceded by a varparams mark, while the
        // const parameter's default becomes an init child.
        const auto r = compileLine(c.source);
        EXPECT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
        EXPECT_EQ(r.shape, c.shape);
    }
}

TEST(PascalScriptGrammar, ArrayDimensions) {
    // A failed alternative takes what it emitted with it: one count is one dimension.
    struct Case {
        QString declaration;
        QString shape;
    };
    // [5] gives one dim with one expression and [1..5] one dim holding both bounds, while a comma
    // starts a second dim.
    const Case cases[] = {
        {"a: array[5] of T", "var(ident\"a\" array(dim(expr(number\"5\"))) type\"T\")"},
        {"a: array[1..5] of T", "var(ident\"a\" array(dim(expr(number\"1\") expr(number\"5\"))) type\"T\")"},
        {"a: array[n, 1..m + 1] of T",
         "var(ident\"a\" array(dim(expr(dsgn(node\"n\"))) dim(expr(number\"1\") expr(dsgn(node\"m\") op\"+\" "
         "number\"1\"))) type\"T\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration.toStdString());
        // Each declaration sits in the var section of an otherwise empty program, which is why the
        // expected shape ends with compoundstmt.
        const auto r = compileLine("var " + c.declaration + "; begin end.");
        ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
        EXPECT_EQ(r.shape, c.shape + " compoundstmt");
    }
}

TEST(PascalScriptGrammar, SyntaxErrors) {
    struct Case {
        QString source;
        QString message;
        QString position;
    };
    // Positions are where the offending token begins, and failing at the end of the text reports
    // 2:1, the line after the last. In [a..b], the first dot is read as a member access of a, so
    // an identifier is wanted at the second dot, column 20. uses takes quoted names, so a bare one
    // fails at 1:6. In <a end., the bracketed name runs on to the end of the text.
    const Case cases[] = {
        {"begin x := 1 y := 2 end.", "';' expected", "1:14"},
        {"begin x := y in [a..b] end.", "Identifier expected", "1:20"},
        {"begin x : = 1 end.", "'=' expected", "1:11"},
        {"var a: integer b: integer; begin end.", "';' expected", "1:16"},
        {"", "'BEGIN' expected", "2:1"},
        {"x := 1;", "'BEGIN' expected", "1:1"},
        {"begin end", "'.' expected", "2:1"},
        {"begin x := end.", "Expression expected", "1:12"},
        {"begin x := <> end.", "Expression expected", "1:12"},
        {"begin x := <a end.", "'>' expected", "2:1"},
        {"begin if x y := 1 end.", "'THEN' expected", "1:12"},
        {"begin for i = 1 to 2 do end.", "':' expected", "1:13"},
        {"begin for i := 1 up 2 do end.", "'TO' or 'DOWNTO' expected", "1:18"},
        {"begin for i := 1 to 2 x end.", "'DO' expected", "1:23"},
        {"begin while x y end.", "'DO' expected", "1:15"},
        {"begin repeat x end.", "'UNTIL' expected", "1:16"},
        {"begin try x end.", "'FINALLY' or 'EXCEPT' expected", "1:13"},
        {"begin try x finally y until z end.", "'END' expected", "1:23"},
        {"begin try x finally y.", "Identifier expected", "2:1"},
        {"begin case x 1: y end end.", "'OF' expected", "1:14"},
        {"begin f(1 end.", "')' expected", "1:11"},
        {"begin a[1 := 2 end.", "']' expected", "1:11"},
        {"begin x := (1 end.", "')' expected", "1:15"},
        {"begin x := a.; end.", "Identifier expected", "1:14"},
        {"begin x := a. end.", "Identifier expected", "2:1"},
        {"const c 5; begin end.", "'=' expected", "1:9"},
        {"var a integer; begin end.", "':' expected", "1:7"},
        {"procedure; begin end; begin end.", "Identifier expected", "1:10"},
        {"procedure p begin end; begin end.", "';' expected", "1:13"},
        {"function f; begin end; begin end.", "':' expected", "1:11"},
        {"procedure p(a: integer; begin end; begin end.", "')' expected", "1:25"},
        {"uses a; begin end.", "Identifier expected", "1:6"},
        {"begin\r\n  x := 1\r\n  y := 2\r\nend.", "';' expected", "3:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const auto r = compile(scriptText(c.source.split("\r\n")));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorMsg, c.message);
        EXPECT_EQ(r.errorPos, c.position);
    }
}

TEST(PascalScriptGrammar, LiteralsSurviveTheIntermediateForm) {
    // Texts that look like XML references come back unchanged after the form
    // is saved and read again.
    const QString literals[] = {"'a&#60;b'", "'&quot;'", "'R&D'", "'<tag attr=\"v\">'", "'&#38;'"};
    for (const QString& literal : literals) {
        SCOPED_TRACE(literal.toStdString());
        // Each literal becomes the whole right-hand side of one assignment.
        const auto r = compileLine("begin x := " + literal + " end.");
        ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
        mb::TfsXMLDocument reread;
        reread.loadFromBytes(r.xml);
        // The path runs program, compoundstmt, assignstmt, then its second child, the expression
        // after the dsgn of x.
        const mb::TfsXMLItem* expr = reread.Root()->GetItems(0)->GetItems(0)->GetItems(1);
        ASSERT_EQ(expr->Name(), "expr");
        // The string's text attribute must equal the literal exactly as written, quotes included,
        // after the XML was saved and loaded again.
        EXPECT_EQ(expr->GetItems(0)->GetProp(u"text"), literal);
    }
}
