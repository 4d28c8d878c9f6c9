// A procedure gives no value. Where a value is tested or combined (a
// condition, a case value or label, a loop bound, an operand) a call of one
// is refused with "Incompatible types" instead of reading as False: at
// compile time, or when a member of a Variant binds while the script runs.
// Called as a statement, a procedure runs as ever.

#include "ScriptHost.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

struct Refused {
    const char* syntax;
    const char* statement; // line 4 of the program (and the lines after it)
    const char* position;
};

// Declarations on lines 1 to 3 in each syntax: a TCounter C (whose Add and
// Free are host procedures), an integer I, a Boolean B and a script
// procedure P; Log and Fail are host procedures.
QString program(const QString& syntax, const QString& statement) {
    if (syntax == QLatin1String("PascalScript"))
        return "var C: TCounter; I: Integer; B: Boolean;\nprocedure P; begin end;\nbegin\n" + statement +
               "\nend.";
    if (syntax == QLatin1String("C++Script"))
        return "TCounter C; int I; bool B;\nvoid P() { }\n{\n" + statement + "\n}";
    if (syntax == QLatin1String("JScript"))
        return "var C, I, B;\n// Its functions always give a value.\n\n" + statement + "\n";
    return "Dim C, I, B\nSub P\nEnd Sub\n" + statement + "\n";
}

TEST(ProcedureValue, AProcedureWhereAValueIsTestedIsRefusedWhenTheScriptCompiles) {
    const Refused cases[] = {
        // Conditions of every statement that has one, with host procedures,
        // script procedures and methods.
        {"PascalScript", "  if Log('x') then I := 1", "4:6"},
        {"PascalScript", "  if C.Add then I := 1", "4:6"},
        {"PascalScript", "  if I = 0 then I := 1 else if P then I := 2", "4:32"},
        {"PascalScript", "  while P do I := 1", "4:9"},
        {"PascalScript", "  repeat I := 1 until C.Free", "4:23"},
        {"PascalScript", "  case P of 1: I := 1 end", "4:8"},
        {"PascalScript", "  case I of P: I := 1 end", "4:13"},
        {"PascalScript", "  for I := 0 to P do ;", "4:17"},
        // Operands, where the operator reports it.
        {"PascalScript", "  B := not C.Add", "4:11"},
        {"PascalScript", "  B := P or True", "4:12"},
        {"PascalScript", "  B := True and Log('x')", "4:16"},
        {"PascalScript", "  B := P = 0", "4:11"},
        {"PascalScript", "  B := I in [P]", "4:14"},
        {"C++Script", "  if (Log(\"y\")) I = 1;", "4:7"},
        {"C++Script", "  do I = 1; while (C.Add());", "4:20"},
        {"C++Script", "  for (I = 0; P(); I++) ;", "4:15"},
        {"C++Script", "  switch (P()) { case 1: I = 1; }", "4:11"},
        {"C++Script", "  switch (I) { case P(): I = 1; }", "4:21"},
        {"C++Script", "  while (!P()) I = 1;", "4:11"},
        {"C++Script", "  B = P() && true;", "4:13"},
        {"C++Script", "  B = C.Add() != 0;", "4:17"},
        // Functions of JScript always give a value; host procedures do not.
        {"JScript", "if (Log(\"y\")) I = 1;", "4:5"},
        {"JScript", "while (Fail(\"E\", \"m\")) I = 1;", "4:8"},
        {"JScript", "do I = 1; while (!Log(\"y\"));", "4:19"},
        {"JScript", "for (I = 0; Log(\"y\") == 1; I++) B = 1;", "4:24"},
        {"JScript", "switch (Log(\"y\")) { case 1: I = 1; }", "4:9"},
        {"BasicScript", "If P Then I = 1", "4:4"},
        {"BasicScript", "If I = 1 Then\n  I = 2\nElseIf Log(\"y\") Then\n  I = 3\nEnd If", "6:8"},
        {"BasicScript", "Do\n  I = 1\nLoop Until P", "6:12"},
        {"BasicScript", "Do\n  I = 1\nLoop While Log(\"y\")", "6:12"},
        {"BasicScript", "While P\nWend", "4:7"},
        {"BasicScript", "Select Case P\nCase 1: I = 1\nEnd Select", "4:13"},
        {"BasicScript", "For I = 1 To P\nNext", "4:14"},
        {"BasicScript", "B = Not P", "4:8"},
        {"BasicScript", "B = P And True", "4:10"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(std::string(c.syntax) + ": " + c.statement);
        ScriptHost host;
        host.script.SetSyntaxType(QString::fromLatin1(c.syntax));
        EXPECT_FALSE(host.compile(program(QString::fromLatin1(c.syntax), QString::fromLatin1(c.statement))));
        EXPECT_EQ(compileError(host.script),
                  QStringLiteral("Incompatible types @ ") + QLatin1String(c.position));
    }
}

TEST(ProcedureValue, FunctionsVariantMembersAndProcedureCallsStillWork) {
    // Each program calls procedures as statements (Add twice, P), tests
    // functions and a Variant member in conditions and operands, and logs
    // "v03 m01 yes".
    const struct {
        const char* syntax;
        const char* text;
    } programs[] = {
        {"PascalScript",
         "var C: TCounter; V: Variant; B: Boolean; N: Integer;\n"
         "procedure P; begin N := N + 1 end;\n"
         "function T: Boolean; begin Result := True end;\n"
         "begin\n  C := TCounter.Create;\n  C.Add; C.Add(2); P;\n  V := C.Me;\n"
         "  B := T and (V.Describe('v') = 'v03') and not (N <> 1);\n"
         "  if B and T then\n    Log(C.Describe('v') + ' ' + MakeCounter(1).Describe('m') + ' yes');\n"
         "  C.Free;\nend."},
        {"C++Script",
         "TCounter C; Variant V; bool B; int N;\n"
         "void P() { N = N + 1; }\n"
         "bool T() { return true; }\n"
         "{\n  C = new TCounter;\n  C.Add(); C.Add(2); P();\n  V = C.Me;\n"
         "  B = T() && (V.Describe(\"v\") == \"v03\") && !(N != 1);\n"
         "  if (B && T())\n    Log(C.Describe(\"v\") + \" \" + MakeCounter(1).Describe(\"m\") + \" yes\");\n"
         "  delete C;\n}"},
        {"JScript",
         "var C, V, B, N = 0;\n"
         "function P() { N = N + 1; }\n"
         "function T() { return true; }\n"
         "C = new TCounter;\nC.Add(); C.Add(2); P();\nV = C.Me;\n"
         "B = T() && (V.Describe(\"v\") == \"v03\") && !(N != 1);\n"
         "if (B && T())\n  Log(C.Describe(\"v\") + \" \" + MakeCounter(1).Describe(\"m\") + \" yes\");\n"
         "delete C;\n"},
        {"BasicScript", "Dim C, V, B, N\nN = 0\n"
                        "Sub P\n  N = N + 1\nEnd Sub\n"
                        "Function T\n  Return True\nEnd Function\n"
                        "C = New TCounter\nC.Add : C.Add(2) : P\nV = C.Me\n"
                        "B = T And (V.Describe(\"v\") = \"v03\") And Not (N <> 1)\n"
                        "If B And T Then\n  Log(C.Describe(\"v\") & \" \" & MakeCounter(1).Describe(\"m\") & "
                        "\" yes\")\nEnd If\n"
                        "Delete C\n"},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.syntax);
        EXPECT_EQ(logOfRun(p.syntax, QString::fromLatin1(p.text)),
                  QStringList{QStringLiteral("v03 m01 yes")});
    }
}

TEST(ProcedureValue, AVariantMemberThatIsAProcedureIsRefusedWhenItBinds) {
    // The counter is known only while the script runs: the condition raises
    // an error the script catches, each time it is met, and Add never runs.
    const struct {
        const char* syntax;
        const char* text;
    } programs[] = {
        {"PascalScript", "var V: Variant; N: Integer;\nbegin\n  V := TCounter.Create;\n"
                         "  for N := 1 to 2 do\n"
                         "    try\n      if V.Add then Log('then') else Log('else');\n"
                         "    except\n      Log(ExceptionMessage);\n    end;\n"
                         "  N := 0;\n  try\n    while not V.Add and (N < 5) do N := N + 1;\n  except\n    "
                         "Log(ExceptionMessage);\n"
                         "  end;\n"
                         "  Log(V.Describe('v'));\n  V.Free;\nend."},
        {"C++Script",
         "Variant V; int N;\n{\n  V = new TCounter;\n"
         "  for (N = 1; N <= 2; N++)\n"
         "    try { if (V.Add()) Log(\"then\"); else Log(\"else\"); } except { Log(ExceptionMessage); }\n"
         "  N = 0;\n  try { while (!V.Add() && (N < 5)) N++; } except { Log(ExceptionMessage); }\n"
         "  Log(V.Describe(\"v\"));\n  delete V;\n}"},
        {"JScript",
         "var V = new TCounter, N;\n"
         "for (N = 1; N <= 2; N++)\n"
         "  try { if (V.Add()) Log(\"then\"); else Log(\"else\"); } except { Log(ExceptionMessage); }\n"
         "N = 0;\ntry { while (!V.Add() && (N < 5)) N++; } except { Log(ExceptionMessage); }\n"
         "Log(V.Describe(\"v\"));\ndelete V;\n"},
        {"BasicScript",
         "Dim V, N\nV = New TCounter\n"
         "For N = 1 To 2\n  Try\n    If V.Add Then\n      Log(\"then\")\n    Else\n      Log(\"else\")\n"
         "    End If\n  Catch\n    Log(ExceptionMessage)\n  End Try\nNext\n"
         "N = 0\nTry\n  While Not V.Add And (N < 5)\n    N = N + 1\n  Wend\nCatch\n  "
         "Log(ExceptionMessage)\nEnd Try\n"
         "Log(V.Describe(\"v\"))\nDelete V\n"},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.syntax);
        EXPECT_EQ(logOfRun(p.syntax, QString::fromLatin1(p.text)),
                  (QStringList{"Incompatible types", "Incompatible types", "Incompatible types", "v00"}));
    }
}

} // namespace
