// Programs that must not compile: the message and the "line:col" position
// of the first error, in each syntax.

#include "ScriptHost.h"

#include "engine/runtime/Interrupt.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

struct Case {
    const char* name;
    // Each element is one source line. A trailing empty string, as in "cpp string to int", adds an
    // empty last line.
    std::vector<const char*> lines;
    const char* expected; // "message @ line:col"
    const char* syntax = "PascalScript";
};

// No newline is added after the last element, so the text ends on the last line exactly as given.
QString joined(const std::vector<const char*>& lines) {
    QStringList text;
    for (const char* line : lines)
        text << QString::fromUtf8(line);
    return text.join(QLatin1Char('\n'));
}

const Case kCases[] = {
    // Syntax errors: the grammar's message at the first token of what failed.
    {"missing semicolon",
     {"var x, y: Integer;", "begin", "  x := 1", "  y := 2", "end."},
     "';' expected @ 4:3"},
    {"split assignment", {"var x: Integer;", "begin", "  x : = 1", "end."}, "'=' expected @ 3:7"},
    // Names and types.
    {"undeclared", {"begin", "  x := 1", "end."}, "Undeclared identifier: 'x' @ 2:4"},
    {"first error wins", {"begin", "  a := 1;", "  b := 2", "end."}, "Undeclared identifier: 'a' @ 2:4"},
    {"redeclared", {"var x: Integer;", "    x: String;", "begin end."}, "Identifier redeclared: 'x' @ 2:6"},
    {"redeclared routine",
     {"procedure P; begin end;", "procedure P; begin end;", "begin end."},
     "Identifier redeclared: 'P' @ 2:12"},
    {"parameter named like a local",
     {"procedure P(N: Integer);", "var", "  N: Integer;", "begin end;", "begin end."},
     "Identifier redeclared: 'N' @ 3:4"},
    {"unknown type", {"var x: TNoSuch;", "begin end."}, "Unknown type: 'TNoSuch' @ 1:15"},
    {"undeclared in a default",
     {"procedure P(N: Integer = Missing);", "begin end;", "begin end."},
     "Undeclared identifier: 'Missing' @ 1:33"},
    // Assignments and arguments.
    {"string to integer",
     {"var i: Integer;", "begin", "  i := 'a'", "end."},
     "Incompatible types: 'Integer', 'String' @ 3:11"},
    {"float to integer",
     {"var i: Integer;", "begin", "  i := 2.5", "end."},
     "Incompatible types: 'Integer', 'Extended' @ 3:11"},
    {"boolean to string",
     {"var s: String;", "begin", "  s := True", "end."},
     "Incompatible types: 'String', 'Boolean' @ 3:12"},
    {"object of another class",
     {"var c: TCounter;", "    n: TNote;", "begin", "  c := n", "end."},
     "Incompatible types: 'TCounter', 'TNote' @ 4:9"},
    {"argument", {"begin", "  Log(1)", "end."}, "Incompatible types: 'String', 'Integer' @ 2:7"},
    {"initial value", {"var s: String = 5;", "begin end."}, "Incompatible types: 'String', 'Integer' @ 1:18"},
    {"operands", {"begin", "  Log('a' + 1)", "end."}, "Incompatible types @ 2:12"},
    {"in on a Boolean",
     {"var b: Boolean;", "begin", "  b := b in [True]", "end."},
     "Incompatible types @ 3:12"},
    {"constant assigned",
     {"const K = 1;", "begin", "  K := 2", "end."},
     "Left side cannot be assigned to @ 3:9"},
    {"function assigned",
     {"function F: Integer; begin end;", "begin", "  F := 2", "end."},
     "Left side cannot be assigned to @ 3:9"},
    // Loops.
    {"loop over a constant",
     {"const KBYTE = 1024;", "begin", "  for KBYTE := 1 to 3 do ;", "end."},
     "Left side cannot be assigned to @ 3:12"},
    {"loop over nil",
     {"begin", "  for nil := 1 to 3 do ;", "end."},
     "Left side cannot be assigned to @ 2:10"},
    {"loop over a string",
     {"var s: String;", "begin", "  for s := 1 to 3 do ;", "end."},
     "For loop variable must be numeric variable @ 3:8"},
    {"loop over a parameter",
     {"procedure P(N: Integer);", "begin", "  for N := 1 to 3 do ;", "end;", "begin end."},
     "For loop variable must be numeric variable @ 3:8"},
    {"loop bound",
     {"var i: Integer;", "begin", "  for i := 1 to 'z' do ;", "end."},
     "Incompatible types: 'Integer', 'String' @ 3:20"},
    // Designators.
    {"member of a string",
     {"var s: String;", "begin", "  Log(s.Length)", "end."},
     "Strings doesn't have properties or methods @ 3:15"},
    {"index of an integer", {"var i: Integer;", "begin", "  i[1] := 0", "end."}, "Array type required @ 3:5"},
    {"member of an integer", {"var i: Integer;", "begin", "  i.x := 0", "end."}, "Array type required @ 3:6"},
    {"unknown member",
     {"var c: TCounter;", "begin", "  c.Nothing", "end."},
     "Undeclared identifier: 'Nothing' @ 3:12"},
    {"no default property",
     {"var n: TNote;", "begin", "  n[0] := 1", "end."},
     "Class TNote does not have a default property @ 3:5"},
    {"indexed property without index",
     {"var c: TCounter;", "begin", "  Log(c.Items)", "end."},
     "Not enough actual parameters @ 3:14"},
    {"too few arguments", {"begin", "  Log()", "end."}, "Not enough actual parameters @ 2:6"},
    {"too many arguments", {"begin", "  Log('a', 'b')", "end."}, "Too many actual parameters @ 2:6"},
    {"arguments to a variable",
     {"var i: Integer;", "begin", "  i(1)", "end."},
     "Too many actual parameters @ 3:4"},
    {"address of a path", {"var c: TCounter;", "begin", "  Log(@c.Name)", "end."}, "Variable required @ 3:8"},
    {"with on an integer",
     {"var i: Integer;", "begin", "  with i do ;", "end."},
     "Class type required @ 3:9"},

    // C++Script: declarations are needed, keywords are lower case.
    {"cpp missing semicolon", {"{ x = 1 }"}, "';' expected @ 1:9", "C++Script"},
    {"cpp capital If", {"{ int x = 1;", "  If (x) x = 2;", "}"}, "';' expected @ 2:10", "C++Script"},
    {"cpp break after a case",
     {"{ int x;", "  switch (x) {", "    case 1: x = 2; break;", "  }", "}"},
     "'}' expected @ 3:20",
     "C++Script"},
    {"cpp undeclared", {"{", "  x = 1;", "}"}, "Undeclared identifier: 'x' @ 2:4", "C++Script"},
    {"cpp loop variable twice",
     {"{", "  for (int i = 0; i < 2; i++) ;", "  for (int i = 0; i < 2; i++) ;", "}"},
     "Identifier redeclared: 'i' @ 3:13",
     "C++Script"},
    {"cpp alias keeps its category",
     {"{", "  bool b = 1;", "}"},
     "Incompatible types: 'Boolean', 'Integer' @ 2:13",
     "C++Script"},
    {"cpp string to int",
     {"int n;", "{ n = \"a\"; }", ""},
     "Incompatible types: 'Integer', 'String' @ 2:10",
     "C++Script"},
    // JScript: no declarations; what the statements cannot read is an error.
    {"js catch", {"try { x = 1; } catch (e) { }"}, "'FINALLY' or 'EXCEPT' expected @ 1:16", "JScript"},
    {"js empty statement", {"x = 1;; Log(\"b\");"}, "Statement expected @ 1:7", "JScript"},
    {"js delete is a keyword", {"s = \"abc\";", "Delete(s, 1, 1);"}, "Expression expected @ 2:7", "JScript"},
    {"js function twice",
     {"function f() { }", "function f() { }"},
     "Identifier redeclared: 'f' @ 2:11",
     "JScript"},
    // BasicScript: lines end statements.
    {"bas one-line If with Else",
     {"If x > 1 Then y = 2 Else y = 3"},
     "End of line expected @ 1:21",
     "BasicScript"},
    {"bas REM line", {"Log(\"a\")", "REM note"}, "Statement expected @ 2:1", "BasicScript"},
    {"bas stray End If", {"Log(\"a\")", "End If"}, "Statement expected @ 2:1", "BasicScript"},
    {"bas Dim twice", {"Dim a", "Dim b, a"}, "Identifier redeclared: 'a' @ 2:9", "BasicScript"},
    {"bas text loop variable",
     {"Dim s As String", "For s = 1 To 3", "Next"},
     "For loop variable must be numeric variable @ 2:6",
     "BasicScript"},
    {"bas text to integer",
     {"Dim n As Integer", "n = \"a\""},
     "Incompatible types: 'Integer', 'String' @ 2:8",
     "BasicScript"},
};

// The fixture holds no state. Each parameter gets a fresh ScriptHost inside the test body, so no
// case sees what another one declared.
class CompileError : public ::testing::TestWithParam<Case> {};

TEST_P(CompileError, ReportsMessageAndPosition) {
    const Case& c = GetParam();
    ScriptHost host;
    // The syntax is set before compiling so the chosen grammar reads the text. Without it every
    // case would be parsed as PascalScript.
    host.script.SetSyntaxType(QString::fromLatin1(c.syntax));
    EXPECT_FALSE(host.compile(joined(c.lines)));
    EXPECT_EQ(compileError(host.script), QString::fromUtf8(c.expected));
    // The error lies in the main text, so no unit is named. Compare CompileErrorInUnit, where the
    // message gains " in bad.pas".
    EXPECT_TRUE(host.script.ErrorUnit().isEmpty());
}

// gtest accepts only letters, digits and '_' in parameter names, so every other character becomes
// '_'. For example "cpp capital If" gives "cpp_capital_If".
INSTANTIATE_TEST_SUITE_P(Programs, CompileError, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != 0; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(CompileErrorLate, AfterThousandsOfStatementsTheErrorKeepsItsPosition) {
    // The builder lets go of each statement once it is built: an error far
    // into a long block, in a routine after it, or in a routine called from
    // it, still reports where it stands.
    struct LateCase {
        const char* before; // a routine before the main block
        const char* error;  // the statement that fails, at the end of the block
        const char* expected;
    };
    const LateCase cases[] = {
        {"", "  Y := 1;", "Undeclared identifier: 'Y' @ 5004:4"},
        {"", "  X := 'text';", "Incompatible types: 'Integer', 'String' @ 5004:14"},
        {"procedure P;\nbegin\n  Z := 2\nend;\n", "  P;", "Undeclared identifier: 'Z' @ 3:4"},
    };
    for (const LateCase& c : cases) {
        QString text = QString::fromUtf8(c.before) + QStringLiteral("var X: Integer;\nbegin\n  X := 0;\n");
        // Each iteration adds exactly one line. i % 7 only varies the added constant.
        for (int i = 0; i < 5000; ++i)
            text += QStringLiteral("  X := X + %1;\n").arg(i % 7);
        // Counts the lines of the routine placed before the block. For the third case, "procedure
        // P;…end;\n" has four newlines, so shift is 4.
        const int shift = QString::fromUtf8(c.before).count(u'\n');
        text += QString::fromUtf8(c.error) + QStringLiteral("\nend.");
        ScriptHost host;
        EXPECT_FALSE(host.compile(text));
        QString expected = QString::fromUtf8(c.expected);
        // A routine before the block pushes every block line down by shift, so an expected 5004
        // becomes 5004 + shift. A position inside the routine itself, such as 3:4, keeps its
        // value.
        if (shift > 0 && expected.contains(QStringLiteral("@ 5004")))
            expected.replace(QStringLiteral("@ 5004"), QStringLiteral("@ %1").arg(5004 + shift));
        EXPECT_EQ(compileError(host.script), expected) << c.error;
    }
}

// An error in a used unit makes the main compile fail. Its position counts lines in the unit's own
// text and is followed by " in" and the unit name. In the second case, "x := " continues onto the
// next line, so the error falls on "end." at 4:1.
TEST(CompileErrorInUnit, NamesTheUnitAndItsPosition) {
    struct UnitCase {
        const char* unitText;
        const char* expected;
    };
    const UnitCase cases[] = {
        {"begin\n  Missing := 1\nend.\n", "Undeclared identifier: 'Missing' @ 2:10 in bad.pas"},
        {"var x: Integer;\nbegin\n  x := \nend.\n", "Expression expected @ 4:1 in bad.pas"},
        {"procedure P;\nbegin\n  Log(2)\nend;\nbegin end.\n",
         "Incompatible types: 'String', 'Integer' @ 3:7 in bad.pas"},
    };
    for (const UnitCase& c : cases) {
        ScriptHost host;
        // This is the text the host hands out when the program names 'bad.pas' in its uses clause.
        host.units.insert(QStringLiteral("bad.pas"), QString::fromUtf8(c.unitText));
        EXPECT_FALSE(host.compile(QStringLiteral("uses 'bad.pas';\nbegin\nend.")));
        EXPECT_EQ(compileError(host.script), QString::fromUtf8(c.expected)) << c.unitText;
    }
}

TEST(CompileErrorInUnit, ErrorAfterTheUnitBelongsToTheMainText) {
    ScriptHost host;
    host.units.insert(QStringLiteral("good.pas"), QStringLiteral("var G: Integer;\nbegin\nend."));
    EXPECT_FALSE(host.compile(QStringLiteral("uses 'good.pas';\nbegin\n  G := 1;\n  H := 2\nend.")));
    EXPECT_EQ(compileError(host.script), QStringLiteral("Undeclared identifier: 'H' @ 4:4"));
}

// An abort asked for (a signal while the program starts) stops a compilation
// that is under way, in each syntax, also in the middle of the text (while a
// used unit is read); nothing is reported as a compile error. Once the request
// is gone the same text compiles.
TEST(CompileAbort, AnAbortAskedForStopsTheCompilation) {
    // For each syntax, the program pulls in a unit with that syntax's own form of
    // uses/include/import, then calls the unit's Hello.
    struct Syntax {
        const char* name;
        const char* program; // uses the unit "u", then calls Hello
        const char* unit;
    } syntaxes[] = {
        {"PascalScript", "uses 'u';\nbegin\n  Hello;\nend.",
         "procedure Hello;\nbegin\n  Log('hi');\nend;\nbegin end."},
        {"C++Script", "#include \"u\"\n{\n  Hello();\n}", "void Hello() { Log(\"hi\"); }\n{ }"},
        {"JScript", "import \"u\"\nHello();", "function Hello() { Log(\"hi\"); }"},
        {"BasicScript", "Imports \"u\"\nHello", "Sub Hello()\nLog(\"hi\")\nEnd Sub"},
    };
    for (const Syntax& s : syntaxes) {
        // Each syntax is tried twice: with the interrupt requested before Compile starts, and from
        // inside the unit callback, in the middle of compiling.
        for (const bool inUnit : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (inUnit ? " while the unit is read" : " before"));
            ScriptHost host;
            host.script.SetSyntaxType(QString::fromLatin1(s.name));
            // The text is set with SetLines because Compile is called directly below, where the
            // test needs to see the exception.
            host.script.SetLines(QString::fromUtf8(s.program).split(QLatin1Char('\n')));
            const QString unit = QString::fromUtf8(s.unit);
            // This callback runs while the compiler reads the unit. In the inUnit round it
            // requests the interrupt there, so compilation stops partway through rather than at
            // its start.
            host.script.OnGetUnit = [&](mb::TfsScript*, const QString&, QString& text) {
                if (inUnit)
                    mb::requestScriptInterrupt();
                text = unit;
            };
            if (!inUnit)
                mb::requestScriptInterrupt();
            // The abort surfaces as an AbortedBeforeRun exception, not as a false result with a
            // compile error message.
            EXPECT_THROW(host.script.Compile(), mb::AbortedBeforeRun);
            EXPECT_TRUE(mb::scriptInterruptRequested()); // still there for the run to see
            // requestScriptInterrupt takes no script, so the request is not tied to this host.
            // Clearing it here stops it from aborting the recompile below and the next iteration.
            mb::clearScriptInterrupt();
            // The callback is replaced so the second compile no longer re-requests the interrupt.
            host.script.OnGetUnit = [&](mb::TfsScript*, const QString&, QString& text) { text = unit; };
            // The same script object compiles again without Clear after the aborted attempt, and
            // then runs normally.
            ASSERT_TRUE(host.script.Compile()) << compileError(host.script).toStdString();
            EXPECT_EQ(host.run(), QString());
            EXPECT_EQ(host.log, QStringList{QStringLiteral("hi")});
        }
    }
}

} // namespace
