// The four syntaxes behind the script object: Evaluate in each, the
// language directive into each, type aliases, names that match without
// regard to case where keywords do not, an empty text.

#include "ScriptHost.h"

#include "engine/items/TfsCustomVariable.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;
using namespace mb;

TEST(Syntaxes, EvaluateInEachSyntax) {
    struct Case {
        const char* syntax;
        const char* program;    // declares A = 20
        const char* expression; // an operator of that syntax: 6
        const char* broken;
        const char* message;
    };
    const Case cases[] = {
        {"PascalScript", "var A: Integer;\nbegin\n  A := 20\nend.", "A mod 7", "1 +", "';' expected"},
        {"C++Script", "int A;\n{\n  A = 20;\n}", "A % 7", "1 +", "';' expected"},
        {"JScript", "A = 20;", "A % 7", "1 +", "')' expected"},
        {"BasicScript", "Dim A As Integer\nA = 20", "A \\ 3", "1 +", "End of line expected"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the syntax, so a failure inside the loop shows which of the four
        // cases it came from.
        SCOPED_TRACE(c.syntax);
        ScriptHost host;
        host.script.SetSyntaxType(QString::fromLatin1(c.syntax));
        // Evaluate below reads A, so the program has to compile first; on failure the assertion
        // shows the compile error with its position.
        ASSERT_TRUE(host.compile(QString::fromLatin1(c.program))) << compileError(host.script).toStdString();
        EXPECT_EQ(host.run(), QString());
        EXPECT_EQ(host.script.Evaluate(QString::fromLatin1(c.expression)).toInt32(), 6);
        // EvaluteRiseError stays false after an expression that compiled and ran.
        EXPECT_FALSE(host.script.EvaluteRiseError());
        // "1 +" lacks its right operand: Evaluate raises nothing, returns the message of the
        // failed compile as its value and sets the flag checked next.
        const Variant failed = host.script.Evaluate(QString::fromLatin1(c.broken));
        EXPECT_TRUE(host.script.EvaluteRiseError());
        EXPECT_EQ(failed.toString(), QString::fromLatin1(c.message));
        // The script itself is untouched by what Evaluate compiled.
        EXPECT_EQ(host.script.SyntaxType(), QString::fromLatin1(c.syntax));
        // ErrorMsg stays empty, so the message of Evaluate's failed compile reaches only its
        // result and never the compiled script's own error state.
        EXPECT_EQ(host.script.ErrorMsg(), QString());
    }
}

TEST(Syntaxes, LanguageDirectiveSelectsEachSyntax) {
    struct Case {
        const char* directive;
        const char* program;
    };
    const Case cases[] = {
        {"#language PascalScript", "begin Log('pascal') end."},
        {"#language C++Script", "{ Log(\"c++\"); }"},
        {"#language JScript", "Log(\"js\")"},
        {"#language BasicScript", "Log(\"basic\")"},
    };
    // Every directive is tried under every syntax set beforehand, 4 × 4 = 16 compiles, so the
    // directive must win whatever SetSyntaxType chose.
    const char* syntaxes[] = {"PascalScript", "C++Script", "JScript", "BasicScript"};
    for (const char* syntax : syntaxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(syntax) + " <- " + c.directive);
            ScriptHost host;
            host.script.SetSyntaxType(QString::fromLatin1(syntax));
            ASSERT_TRUE(
                host.compile(QString::fromLatin1(c.directive) + "\n" + QString::fromLatin1(c.program)))
                << compileError(host.script).toStdString();
            EXPECT_EQ(host.run(), QString());
            // A single logged line shows the program body compiled and ran in the directive's
            // language.
            EXPECT_EQ(host.log.size(), 1);
        }
    }
    // The directive's language also reads the used units, and a position in
    // the text counts the directive's line.
    ScriptHost host;
    // The unit text is Basic with no directive of its own, and units gives it by name instead of a
    // file on the include path.
    host.units.insert(QStringLiteral("u"), QStringLiteral("Sub Hello()\nLog(\"from the unit\")\nEnd Sub"));
    // The Imports line and the call to Hello only compile if the main text's directive also sets
    // the language of the unit it reads.
    ASSERT_TRUE(host.compile(QStringLiteral("#language BasicScript\nImports \"u\"\nHello")))
        << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.log, QStringList{QStringLiteral("from the unit")});
    ScriptHost wrong;
    EXPECT_FALSE(wrong.compile(QStringLiteral("#language JScript\nx = 1;;")));
    EXPECT_EQ(compileError(wrong.script), QStringLiteral("Statement expected @ 2:7"));
}

TEST(Syntaxes, AliasesGiveTheCategoryAndKeepTheWrittenName) {
    ScriptHost cpp;
    cpp.script.SetSyntaxType(QStringLiteral("C++Script"));
    // Every alias is declared once; p has a void result and is left out of the checks below, while
    // q's bool result is checked like a variable.
    ASSERT_TRUE(cpp.compile(QStringLiteral("int i; long l; bool b; float f; string s;\n"
                                           "void p() { }\nbool q() { return true; }\n{ }")))
        << compileError(cpp.script).toStdString();
    struct Expected {
        const char* name;
        TfsVarType typ;
        const char* typeName;
    };
    const Expected expected[] = {
        {"i", fvtInt, "int"},     {"l", fvtInt, "long"},      {"b", fvtBool, "bool"},
        {"f", fvtFloat, "float"}, {"s", fvtString, "string"}, {"q", fvtBool, "bool"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        // FindLocal finds both the declared variables and the function q by name.
        const TfsCustomVariable* v = cpp.script.FindLocal(QString::fromLatin1(e.name));
        ASSERT_NE(v, nullptr);
        // Typ gives the category, so int and long both give fvtInt, while TypeName keeps the name
        // as written.
        EXPECT_EQ(v->Typ(), e.typ);
        EXPECT_EQ(v->TypeName(), QString::fromLatin1(e.typeName));
    }

    ScriptHost bas;
    bas.script.SetSyntaxType(QStringLiteral("BasicScript"));
    // Decimal is an alias that gives fvtFloat, v has no As clause and gets fvtVariant, and d * 3 =
    // 1.5 * 3 = 4.5 is what FloatToStr logs.
    ASSERT_TRUE(bas.compile(QStringLiteral("Dim d As Decimal = 1.5, v\nd = d * 3\nLog(FloatToStr(d))")))
        << compileError(bas.script).toStdString();
    EXPECT_EQ(bas.script.FindLocal(QStringLiteral("d"))->Typ(), fvtFloat);
    EXPECT_EQ(bas.script.FindLocal(QStringLiteral("v"))->Typ(), fvtVariant);
    EXPECT_EQ(bas.run(), QString());
    EXPECT_EQ(bas.log, QStringList{QStringLiteral("4.5")});
}

TEST(Syntaxes, CppNamesMatchWithoutCaseWhereKeywordsDoNot) {
    ScriptHost host;
    host.script.SetSyntaxType(QStringLiteral("C++Script"));
    // Count, count and COUNT are one variable and log, LOG, IntToStr and inttostr name the same
    // functions: count = 2 logs "2", Count + 1 logs "3"; the keywords are all written in lower
    // case.
    ASSERT_TRUE(host.compile(QStringLiteral("int Count;\n{\n  count = 2;\n  log(IntToStr(COUNT));\n"
                                            "  LOG(inttostr(Count + 1));\n}")))
        << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.log, (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
}

TEST(Syntaxes, EmptyTextsCompileToNothing) {
    struct Case {
        const char* syntax;
        const char* text; // nullptr: no lines at all
    };
    const Case cases[] = {
        {"JScript", nullptr},
        {"JScript", "\n/* a */\n// b"},
        {"BasicScript", nullptr},
        {"BasicScript", "\n/\\ a /\\\n' b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.syntax) + ": " + (c.text != nullptr ? c.text : "(no lines)"));
        ScriptHost host;
        host.script.SetSyntaxType(QString::fromLatin1(c.syntax));
        bool compiled;
        // With no text the script gets an empty list of lines and is compiled directly, so not
        // even one empty line reaches the compiler.
        if (c.text == nullptr) {
            host.script.SetLines(QStringList());
            compiled = host.script.Compile();
        } else {
            compiled = host.compile(QString::fromLatin1(c.text));
        }
        // Texts of nothing but comments compile too, and the run that follows logs nothing and
        // raises nothing.
        EXPECT_TRUE(compiled) << compileError(host.script).toStdString();
        EXPECT_EQ(host.script.ErrorMsg(), QString());
        EXPECT_EQ(host.run(), QString());
        EXPECT_TRUE(host.log.isEmpty());
    }
}

} // namespace
