/*
 * Exercises the rule walker that compiles script text against a grammar document. Small grammars
 * built by grammar() are registered under test names, then compiled, and the results are compared
 * on ok flag, shape, message and position. The tests cover how loops and optional parts withdraw
 * errors, and tokenizer settings read from the parser section. They also cover the #language
 * directive and rules that are referenced but not defined. Further tests cover units named in uses
 * clauses and found in files or supplied by an event, and passing settings and errors between a
 * script and its compile context. The last checks recovery from nesting deeper than the walk
 * allows.
 */
#include "FrontEndTestSupport.h"

#include "engine/language/LanguageRegistry.h"
#include "engine/parser/ScriptCompileContext.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"

#include "support/TestSupport.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using fronttest::compile;
using fronttest::raisedBy;
using fronttest::scriptText;

namespace {

// A grammar document around the given parser settings and rules.
QString grammar(const QString& parser, const QString& rules) {
    // Parser settings go inside parser and an empty types element follows; the rules sit directly
    // under language, as they do in the built-in grammars.
    return R"(<?xml version="1.0"?><language text="Test"><parser>)" + parser + "</parser><types/>" + rules +
           "</language>";
}

} // namespace

TEST(RuleWalker, WalkThatFailsWithoutAMessage) {
    // The program is one or more names and records no error of its own.
    mb::RegisterScriptLanguage("TestNames",
                               grammar("", R"(<program><loop><ident add="name"/></loop></program>)"));
    struct Case {
        QString text;
        bool ok;
        QString message;
        QString position;
        QString shape;
    };
    // A text with no token at all fails with neither message nor position. When the first token is
    // not a name, the generic Statement expected is reported there, or at 2:3 when a comment line
    // comes first. // and { } comments are skipped although this grammar sets no comment style.
    const Case cases[] = {
        {"a b\r\n", true, "", "", R"(name"a" name"b")"},
        {"a ???\r\n", true, "", "", R"(name"a")"}, // the rest is never looked at
        {"???\r\n", false, "Statement expected", "1:1", ""},
        {"  // note\r\n  ?? x\r\n", false, "Statement expected", "2:3", ""},
        {"", false, "", "", ""},
        {"\r\n\r\n", false, "", "", ""},
        {"  { only a comment }\r\n// and another\r\n", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The text is passed as written, not through scriptText, so each case controls its own
        // line breaks.
        const auto r = compile(c.text, "TestNames");
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.errorMsg, c.message);
        EXPECT_EQ(r.errorPos, c.position);
        EXPECT_EQ(r.shape, c.shape);
    }
}

TEST(RuleWalker, LoopsWithdrawErrorsThatEndAList) {
    const QString errors = R"(<errors><err1 text="Name expected"/><err2 text="';' expected"/></errors>)";
    // Names separated by commas must be followed by ';'; %1 puts skip on the loop and %2 puts term
    // on the name.
    const QString body = R"(<program><loop text=","%1><ident add="name" err="err1"%2/></loop>)"
                         R"(<char text=";" err="err2"/></program>)";
    // The three languages differ only in that one attribute.
    mb::RegisterScriptLanguage("TestTerm", grammar(errors, body.arg("", R"( term="1")")));
    mb::RegisterScriptLanguage("TestSkip", grammar(errors, body.arg(R"( skip="1")", "")));
    mb::RegisterScriptLanguage("TestPlain", grammar(errors, body.arg("", "")));
    struct Case {
        QString language;
        QString text;
        bool ok;
        QString result; // shape, or "message at position"
    };
    // In "a, ;" the ';' at column 4 is where the second name was wanted. In "a b;" the loop ends
    // after a for lack of a comma, so ';' is wanted at b, column 3.
    const Case cases[] = {
        {"TestPlain", "a, b;", true, R"(name"a" name"b")"},
        {"TestPlain", "a;", true, R"(name"a")"},
        // The separator is consumed even when nothing follows it...
        {"TestTerm", "a, ;", true, R"(name"a")"},
        {"TestSkip", "a, ;", true, R"(name"a")"},
        // ...but without term or skip the error of the second round stands.
        {"TestPlain", "a, ;", false, "Name expected at 1:4"},
        // One round that fails is no list at all.
        {"TestTerm", ", a;", false, "Name expected at 1:1"},
        {"TestTerm", "a b;", false, "';' expected at 1:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.language + ": " + c.text).toStdString());
        const auto r = compile(c.text, c.language);
        EXPECT_EQ(r.ok, c.ok);
        // Successful cases compare the shape, and failed ones compare message and position joined
        // into one string.
        EXPECT_EQ(r.ok ? r.shape : r.errorMsg + " at " + r.errorPos, c.result);
    }
}

// An optional part that is not there records an error at its first token
// (its list of names is empty); left standing, that error would win over the
// real one further on. A part that had begun keeps its error.
TEST(RuleWalker, AnOptionalPartThatIsNotThereLeavesNoError) {
    const QString errors = R"g(<errors><err1 text="Name expected"/><err2 text="';' expected"/>)g"
                           R"g(<err3 text="'=' expected"/><err4 text="')' expected"/></errors>)g";
    // "(" part ")" ";", then a statement "name = name ;".
    const QString rules =
        R"g(<program><char text="("/>%1<char text=")" err="err4"/><char text=";" err="err2"/>)g"
        R"g(<ident add="target" err="err1"/><char text="=" err="err3"/>)g"
        R"g(<ident add="value" err="err1"/><char text=";" err="err2"/></program>)g";
    // The name rule every part is built from, with its own error when no name is found.
    const QString name = R"g(<ident add="name" err="err1"/>)g";
    // Four forms of the part. They are an optional comma-separated loop, one optional name, and an
    // optional choice between a name and a number. The last is an optional name ':' name that can
    // fail after it has begun.
    struct Language {
        const char* name;
        QString part;
    } languages[] = {
        {"TestOptionalLoop", R"g(<optionalloop text=",">)g" + name + "</optionalloop>"},
        {"TestOptional", "<optional>" + name + "</optional>"},
        {"TestOptionalSwitch",
         "<optionalswitch>" + name + R"g(<number add="count" err="err1"/></optionalswitch>)g"},
        {"TestBegun", "<optional>" + name + R"g(<char text=":"/>)g" + name + "</optional>"},
    };
    struct Case {
        const char* language; // nullptr: every language
        QString text;
        QString result; // shape, or "message at position"
    };
    // In "(); x y;" the parentheses and ';' take columns 1 to 3, x is at 5 and y at 7, so '=' is
    // wanted at 1:7. In "(a: ); x = y;" the part began with a, and the name is missing at ')',
    // column 5.
    const Case cases[] = {
        {nullptr, "(); x = y;", R"g(target"x" value"y")g"},
        {"TestOptionalLoop", "(a, b); x = y;", R"g(name"a" name"b" target"x" value"y")g"},
        {"TestOptionalSwitch", "(3); x = y;", R"g(count"3" target"x" value"y")g"},
        // The error is the statement's, as it would be without the part.
        {nullptr, "(); x y;", "'=' expected at 1:7"},
        {nullptr, "();\r\n= y;", "Name expected at 2:1"},
        {nullptr, "( ; x = y;", "')' expected at 1:3"},
        // A part that had begun: what is missing in it.
        {"TestBegun", "(a: ); x = y;", "Name expected at 1:5"},
        {"TestOptionalLoop", "(a, ); x = y;", "Name expected at 1:5"},
    };
    for (const Language& l : languages) {
        // Each language is registered once, then run against the shared cases and its own.
        mb::RegisterScriptLanguage(l.name, grammar(errors, rules.arg(l.part)));
        for (const Case& c : cases) {
            // Entries with a null language apply to all four languages.
            if (c.language != nullptr && QString(c.language) != l.name)
                continue;
            SCOPED_TRACE((QString(l.name) + ": " + c.text).toStdString());
            // A line break is appended so each text ends its last line.
            const auto r = compile(c.text + "\r\n", l.name);
            EXPECT_EQ(r.ok ? r.shape : r.errorMsg + " at " + r.errorPos, c.result);
        }
    }
}

TEST(RuleWalker, TokenizerSettingsComeFromTheGrammar) {
    mb::RegisterScriptLanguage(
        "TestSettings",
        grammar(
            R"(<casesensitive text="1"/><hexsequence text="0x"/><stringquotes text="&#34;"/>)"
            R"(<specstrchar text="1"/><commentline1 text="#"/><identchars text="abcdefghijklmnopqrstuvwxyzIF"/>)"
            R"(<keywords><if/></keywords>)",
            R"(<program><optionalloop><switch><keyword text="IF" add="kw"/><ident add="name"/>)"
            R"(<number add="number"/><string add="string"/></switch></optionalloop></program>)"));
    struct Case {
        QString text;
        QString shape;
    };
    // Source "if" matches the keyword rule written IF, while "If" and "IF" are not the
    // case-sensitive keyword and read as names. Hex comes back as $1F and strings in single
    // quotes. With specstrchar, the backslash is dropped and the t after it kept, and the #
    // comment is skipped.
    const Case cases[] = {
        {"if", R"(kw"if")"},
        {"If", R"(name"If")"}, // keywords match with case, so this is a name
        {"IF", R"(name"IF")"},
        {"0x1F 10", R"(number"$1F" number"10")"},
        {R"("a\tb" # comment)", R"(string"'atb'")"},
        {"ab9", R"(name"ab" number"9")"}, // digits are not in this grammar's identifier set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto r = compile(scriptText({c.text}), "TestSettings");
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.shape, c.shape);
    }
}

TEST(RuleWalker, LanguageDirectiveOnTheFirstLine) {
    mb::RegisterScriptLanguage("TestNames",
                               grammar("", R"(<program><loop><ident add="name"/></loop></program>)"));
    // The directive word matches without case, and spaces or a tab may follow the # and surround
    // the language name.
    const QString directives[] = {"#language PascalScript", "# LANGUAGE   pascalscript  \t",
                                  "#\tlanguage PascalScript"};
    for (const QString& directive : directives) {
        SCOPED_TRACE(directive.toStdString());
        const auto r = compile(scriptText({directive, "begin x := 1 end."}), "TestNames");
        ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
        EXPECT_EQ(
            r.il,
            R"(compoundstmt@2:1(assignstmt@2:7(dsgn@2:7(node"x"@2:8) expr@2:12..2:13(number"1"@2:13))))");
    }

    // Not on the first character: no directive, the text is read in its own syntax.
    auto r = compile(scriptText({" #language PascalScript", "begin end."}), "TestNames");
    // Read as TestNames, # is no name, so the walk fails on its first token with the generic
    // message.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorMsg, "Statement expected");

    // A language named by the directive is looked up like one passed to compile, and an unknown
    // one raises the same exception.
    EXPECT_EQ(raisedBy([] {
                  compile(scriptText({"# language Klingon", "x"}), "TestNames");
              }),
              "Exception: Language 'Klingon' not found");
    EXPECT_EQ(raisedBy([] { compile("begin end.", "Klingon"); }), "Exception: Language 'Klingon' not found");
}

TEST(RuleWalker, UndefinedRuleIsAnInvalidLanguage) {
    mb::RegisterScriptLanguage(
        "TestBroken", grammar("", R"(<program><switch><ident add="name"/><missing/></switch></program>)"));
    // Walked only when needed: a name never reaches the undefined rule.
    EXPECT_TRUE(compile("a", "TestBroken").ok);
    // A digit fails the ident alternative, so the switch goes on to <missing/>, for which no rule
    // exists; this raises an exception, not a compile error.
    EXPECT_EQ(raisedBy([] { compile("1", "TestBroken"); }), "Exception: Invalid language definition");
}

// Writes unit files into a temporary directory and compiles main texts whose search path points
// there.
class UsedUnits : public ::testing::Test {
protected:
    void write(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(mbtest::writeFile(dir_.filePath(name), bytes));
    }

    fronttest::Compiled compileMain(const QStringList& lines, const QString& syntax = "PascalScript") {
        mb::CompileContext context;
        // The search path has an empty entry, then a sub directory, then the directory itself; the
        // files are written only into the last.
        context.IncludePath = {QString(), dir_.path() + "/sub", dir_.path()};
        return compile(scriptText(lines), syntax, context);
    }

    mbtest::TempDir dir_;
};

TEST_F(UsedUnits, IncludedAtTheClauseLastNamedFirst) {
    write("a.pas", "var va: integer;\r\nbegin end.");
    write("b.pas", "var vb: string;\nbegin end.\n");
    const auto r = compileMain({"uses 'b.pas', 'a.pas';", "var m: integer;", "begin end."});
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.il,
              R"(uses[a.pas](program(var@1:5(ident"va"@1:7 type"integer"@1:16) compoundstmt@2:1 types)) )"
              R"(uses[b.pas](program(var@1:5(ident"vb"@1:7 type"string"@1:15) compoundstmt@2:1 types)) )"
              R"(var@2:5(ident"m"@2:6 type"integer"@2:15) compoundstmt@3:1)");
}

TEST_F(UsedUnits, EachUnitOnce) {
    write("a.pas", "uses 'b.pas';\r\nvar va: integer;\r\nbegin end.");
    write("b.pas", "var vb: integer;\r\nbegin end.");
    struct Case {
        QString clause;
        QString shape;
    };
    // Unit names compare without case, so 'B.PAS' and 'b.pas' give a single entry.
    const Case cases[] = {
        {"uses 'B.PAS', 'b.pas';",
         "uses[b.pas](program(var(ident\"vb\" type\"integer\") compoundstmt types)) compoundstmt"},
        // b is compiled first; a then finds it included already.
        {"uses 'a.pas', 'b.pas';",
         "uses[b.pas](program(var(ident\"vb\" type\"integer\") compoundstmt types)) "
         "uses[a.pas](program(var(ident\"va\" type\"integer\") compoundstmt types)) compoundstmt"},
        // a includes b itself; b named again afterwards adds nothing.
        {"uses 'b.pas', 'a.pas';",
         "uses[a.pas](program(uses[b.pas](program(var(ident\"vb\" type\"integer\") compoundstmt types)) "
         "var(ident\"va\" type\"integer\") compoundstmt types)) compoundstmt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clause.toStdString());
        const auto r = compileMain({c.clause, "begin end."});
        ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
        EXPECT_EQ(r.shape, c.shape);
    }
}

TEST_F(UsedUnits, ErrorInsideAUnit) {
    write("bad.pas", "begin\r\n  x :=\r\nend.");
    write("outer.pas", "uses 'bad.pas';\r\nbegin end.");
    struct Case {
        QStringList main;
        QString unit;
    };
    const Case cases[] = {
        {{"uses 'bad.pas';", "begin end."}, "bad.pas"},
        {{"uses 'outer.pas';", "begin end."}, "bad.pas"},
        // Loops that withdraw errors later in the main text do not hide it.
        {{"uses 'bad.pas';", "begin case x of 1: ; 2: ; 3: end end."}, "bad.pas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main.join(" ").toStdString());
        const auto r = compileMain(c.main);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorMsg, "Expression expected");
        EXPECT_EQ(r.errorPos, "3:1");
        EXPECT_EQ(r.errorUnit, c.unit);
    }
    // An error of the main text after a good unit has no unit name.
    write("good.pas", "begin end.");
    const auto r = compileMain({"uses 'good.pas';", "begin x := end."});
    EXPECT_EQ(r.errorMsg, "Expression expected");
    // 2:12 is counted in the main text, where end stands in place of the expression.
    EXPECT_EQ(r.errorPos, "2:12");
    EXPECT_EQ(r.errorUnit, "");
}

TEST_F(UsedUnits, UnitTexts) {
    // A byte-order mark selects the encoding.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // UTF-16LE with a byte-order mark; the non-ASCII letter must survive into the identifier.
    write("wide.pas", utf16(QStringLiteral("var w\u00E4: integer;\r\nbegin end.")));
    // A UTF-8 byte-order mark is skipped, so the text begins with var.
    write("bom8.pas", "\xEF\xBB\xBF"
                      "var u: integer; begin end.");
    // The '&' in the file name is kept in the uses entry.
    write("r&d.pas", "var rd: integer; begin end.");
    // An empty unit gives a bare uses entry with no program inside.
    write("empty.pas", "");
    struct Case {
        QString clause;
        QString shape;
    };
    const Case cases[] = {
        {"uses 'wide.pas';",
         "uses[wide.pas](program(var(ident\"w\u00E4\" type\"integer\") compoundstmt types))"},
        {"uses 'bom8.pas';", "uses[bom8.pas](program(var(ident\"u\" type\"integer\") compoundstmt types))"},
        {"uses 'r&d.pas';", "uses[r&d.pas](program(var(ident\"rd\" type\"integer\") compoundstmt types))"},
        {"uses 'empty.pas';", "uses[empty.pas]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clause.toStdString());
        const auto r = compileMain({c.clause, "begin end."});
        ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
        EXPECT_EQ(r.shape, c.shape + " compoundstmt");
    }
    // A unit found in no search directory raises EFOpenError naming the file under the last
    // directory.
    EXPECT_TRUE(raisedBy([this] {
                    compileMain({"uses 'missing.pas';", "begin end."});
                }).startsWith("EFOpenError: Cannot open file \"" + dir_.path() + "/missing.pas\". "));
}

TEST_F(UsedUnits, SuppliedByTheScriptEvent) {
    mb::CompileContext context;
    QStringList asked;
    // Only "one" gets a text; for "two" the text is left empty.
    context.OnGetUnit = [&asked](const QString& name, QString& text) {
        asked << name;
        if (name == "one")
            text = "var a: integer;\nbegin end.";
    };
    const auto r = compile(scriptText({"uses 'one', 'two';", "begin end."}), "PascalScript", context);
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    // The event is asked in reverse clause order, matching the last-named-first order of file
    // units; no search path is set here.
    EXPECT_EQ(asked, QStringList({"two", "one"}));
    // Like an empty file, the empty text for two gives a bare entry and no error.
    EXPECT_EQ(
        r.shape,
        "uses[two] uses[one](program(var(ident\"a\" type\"integer\") compoundstmt types)) compoundstmt");
}

TEST_F(UsedUnits, DirectiveLanguageAppliesToUnits) {
    mb::RegisterScriptLanguage("TestNames",
                               grammar("", R"(<program><loop><ident add="name"/></loop></program>)"));
    write("u.pas", "var x: integer; begin end.");
    // TestNames is the syntax argument, but the directive selects PascalScript. u.pas has no
    // directive and is read as PascalScript too.
    const auto r = compileMain({"#language PascalScript", "uses 'u.pas';", "begin end."}, "TestNames");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.shape,
              "uses[u.pas](program(var(ident\"x\" type\"integer\") compoundstmt types)) compoundstmt");
}

TEST(ScriptCompileContext, CarriesTheScriptSettingsAndErrors) {
    mb::registerBuiltInGrammars();
    mb::TfsScript script;
    script.IncludePath() = QStringList{"/nowhere"};
    QStringList asked;
    script.OnGetUnit = [&asked, &script](mb::TfsScript* sender, const QString& name, QString& text) {
        EXPECT_EQ(sender, &script);
        asked << name;
        text = "begin x := end.";
    };
    // The context takes the script's search path and calls the script's OnGetUnit with the script
    // as sender.
    mb::CompileContext context = mb::compileContextOf(script);
    EXPECT_EQ(context.IncludePath, QStringList{"/nowhere"});
    mb::TfsILParser parser(context);
    parser.SelectLanguage(script.SyntaxType());
    // The unit text supplied below fails, so MakeILScript returns false.
    EXPECT_FALSE(parser.MakeILScript(scriptText({"uses 'unit1';", "begin end."})));
    // Copies the message, position and unit name from the context into the script.
    mb::storeCompileErrors(context, script);
    EXPECT_EQ(asked, QStringList{"unit1"});
    EXPECT_EQ(script.ErrorMsg(), "Expression expected");
    // 1:12 is where end stands in the supplied unit text "begin x := end.".
    EXPECT_EQ(script.ErrorPos(), "1:12");
    EXPECT_EQ(script.ErrorUnit(), "unit1");
}

TEST(RuleWalker, DeepNestingEndsWithAnErrorNotACrash) {
    // Builds n chained else-ifs inside one begin/end.
    auto elseIfs = [](int n) {
        QString text = "begin ";
        for (int i = 0; i < n; ++i)
            text += "if a then b else ";
        return text + "c end.";
    };
    // Builds an expression nested in n pairs of parentheses.
    auto parentheses = [](int n) {
        return "begin x := " + QString(n, '(') + "1" + QString(n, ')') + " end.";
    };

    // 150 else-ifs and 200 parentheses are within what the walk handles.
    EXPECT_TRUE(compile(scriptText({elseIfs(150)})).ok);
    EXPECT_TRUE(compile(scriptText({parentheses(200)})).ok);
    // A compile error like any other, at the token where the walk ran short:
    // deep inside the line, not at its start.
    for (const QString& text : {elseIfs(100000), parentheses(100000)}) {
        // At 100000 levels, the walk stops with a "Stack overflow" compile error instead of
        // crashing.
        const auto r = compile(scriptText({text}));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorMsg, "Stack overflow");
        const QStringList at = r.errorPos.split(':');
        ASSERT_EQ(at.size(), 2) << r.errorPos.toStdString();
        EXPECT_EQ(at[0], "1");
        // A column beyond 1000 shows the error was recorded at a token deep in the line.
        EXPECT_GT(at[1].toInt(), 1000);
    }
    // The walk is usable again afterwards.
    EXPECT_TRUE(compile(scriptText({elseIfs(10)})).ok);
}
