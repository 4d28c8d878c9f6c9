// Assigning to an element of a value that no variable holds in place: an
// element of an array element, of a nested array, of a text inside an
// array, of a property. The element changes, as it does in a plain
// variable, and each index is evaluated once; never a silent no-op.

#include "ScriptHost.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;
using namespace mb;

TEST(NestedAssignment, AnElementOfAnElementChangesInEverySyntax) {
    // Each program logs: the changed element and the array it was copied
    // from (untouched), a change three levels down, a character of a text
    // inside an array, and how often the index function ran for two
    // statements.
    const struct {
        const char* syntax;
        const char* text;
    } programs[] = {
        {"PascalScript",
         "var A: array[0..3] of Variant; V, W: Variant; Calls: Integer;\n"
         "function Idx: Integer;\nbegin\n  Calls := Calls + 1; Result := 1;\nend;\n"
         "begin\n"
         "  V := [1, 11, 'e1'];\n  A[1] := V;\n  A[1][0] := 99;\n"
         "  Log(VarToStr(A[1][0]) + ' ' + VarToStr(V[0]));\n"
         "  W := [[1, 2], [3, [4, 5]]];\n  W[1][1][0] := 66;\n  W[1][0] := 55;\n"
         "  Log(VarToStr(W[1][0]) + ' ' + VarToStr(W[1][1][0]) + ' ' + VarToStr(W[1][1][1]));\n"
         "  A[2] := 'hello';\n  A[2][1] := 'J';\n  Log(A[2]);\n"
         "  A[Idx][1] := 12;\n  A[Idx][2] := 13;\n"
         "  Log(VarToStr(A[1][1]) + VarToStr(A[1][2]) + ' ' + IntToStr(Calls));\n"
         "end."},
        // Brackets one after the other are one list of indexes here: the
        // indexes the array has no dimension for reach into its element.
        {"C++Script",
         "Variant A[4], V, W; int Calls;\n"
         "int Idx() { Calls = Calls + 1; return 1; }\n"
         "{\n"
         "  V = [1, 11, \"e1\"];\n  A[1] = V;\n  A[1][0] = 99;\n"
         "  Log(VarToStr(A[1][0]) + \" \" + VarToStr(V[0]));\n"
         "  W = [[1, 2], [3, [4, 5]]];\n  W[1][1][0] = 66;\n  W[1][0] = 55;\n"
         "  Log(VarToStr(W[1][0]) + \" \" + VarToStr(W[1][1][0]) + \" \" + VarToStr(W[1][1][1]));\n"
         "  A[2] = \"hello\";\n  A[2][1] = \"J\";\n  Log(A[2]);\n"
         "  A[Idx()][1] = 12;\n  A[Idx()][2] = 13;\n"
         "  Log(VarToStr(A[1][1]) + VarToStr(A[1][2]) + \" \" + IntToStr(Calls));\n"
         "}"},
        {"JScript",
         "var A[4], V, W, Calls = 0;\n"
         "function Idx() { Calls = Calls + 1; return 1; }\n"
         "V = [1, 11, \"e1\"];\nA[1] = V;\nA[1][0] = 99;\n"
         "Log(VarToStr(A[1][0]) + \" \" + VarToStr(V[0]));\n"
         "W = [[1, 2], [3, [4, 5]]];\nW[1][1][0] = 66;\nW[1][0] = 55;\n"
         "Log(VarToStr(W[1][0]) + \" \" + VarToStr(W[1][1][0]) + \" \" + VarToStr(W[1][1][1]));\n"
         "A[2] = \"hello\";\nA[2][1] = \"J\";\nLog(A[2]);\n"
         "A[Idx()][1] = 12;\nA[Idx()][2] = 13;\n"
         "Log(VarToStr(A[1][1]) + VarToStr(A[1][2]) + \" \" + IntToStr(Calls));\n"},
        {"BasicScript",
         "Dim A[4], V, W, Calls\n"
         "Function Idx\n  Calls = Calls + 1\n  Return 1\nEnd Function\n"
         "Calls = 0\n"
         "V = [1, 11, \"e1\"]\nA[1] = V\nA[1][0] = 99\n"
         "Log(VarToStr(A[1][0]) & \" \" & VarToStr(V[0]))\n"
         "W = [[1, 2], [3, [4, 5]]]\nW[1][1][0] = 66\nW[1][0] = 55\n"
         "Log(VarToStr(W[1][0]) & \" \" & VarToStr(W[1][1][0]) & \" \" & VarToStr(W[1][1][1]))\n"
         "A[2] = \"hello\"\nA[2][1] = \"J\"\nLog(A[2])\n"
         "A[Idx][1] = 12\nA[Idx][2] = 13\n"
         "Log(VarToStr(A[1][1]) & VarToStr(A[1][2]) & \" \" & IntToStr(Calls))\n"},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.syntax);
        EXPECT_EQ(logOfRun(p.syntax, QString::fromLatin1(p.text)),
                  (QStringList{"99 1", "55 66 5", "Jello", "1213 2"}));
    }
}

TEST(NestedAssignment, BracketsOneAfterTheOtherReachIntoTheElementInEverySyntax) {
    // Read and assigned: a character of a text in a declared array, an
    // element of an array held by an element of a declared array (of one and
    // of two dimensions), a character of the default property's element, the
    // same through a Variant that holds the object (bound when it first
    // runs), and an element of a function's result.
    const struct {
        const char* syntax;
        const char* text;
    } programs[] = {
        {"PascalScript",
         "var B: array[0..2] of string; A: array[0..3] of Variant; M: array[0..1, 0..1] of Variant;\n"
         "  C: TCounter; V: Variant;\n"
         "function Make: Variant;\nbegin\n  Result := [10, [20, 30]];\nend;\n"
         "begin\n"
         "  B[1] := 'hello'; B[1][1] := 'J'; Log(B[1] + B[1][2]);\n"
         "  A[1] := [1, 2, 3]; A[1][0] := 99; Log(VarToStr(A[1][0]) + ' ' + VarToStr(A[1][2]));\n"
         "  M[1, 1] := [7, 8]; M[1, 1][1] := 9; Log(VarToStr(M[1, 1][0]) + VarToStr(M[1, 1][1]));\n"
         "  C := TCounter.Create; C[1] := 'hello'; C[1][2] := 'A'; Log(C[1] + C[1][1]);\n"
         "  V := C; V[1][3] := 'L'; Log(V[1] + V[1][5]);\n"
         "  Log(VarToStr(Make[1][0]));\n"
         "  C.Free;\n"
         "end."},
        {"C++Script",
         "string B[3]; Variant A[4], M[2][2]; TCounter C; Variant V;\n"
         "Variant Make() { return [10, [20, 30]]; }\n"
         "{\n"
         "  B[1] = \"hello\"; B[1][1] = \"J\"; Log(B[1] + B[1][2]);\n"
         "  A[1] = [1, 2, 3]; A[1][0] = 99; Log(VarToStr(A[1][0]) + \" \" + VarToStr(A[1][2]));\n"
         "  M[1][1] = [7, 8]; M[1][1][1] = 9; Log(VarToStr(M[1][1][0]) + VarToStr(M[1][1][1]));\n"
         "  C = new TCounter; C[1] = \"hello\"; C[1][2] = \"A\"; Log(C[1] + C[1][1]);\n"
         "  V = C; V[1][3] = \"L\"; Log(V[1] + V[1][5]);\n"
         "  Log(VarToStr(Make()[1][0]));\n"
         "  delete C;\n"
         "}"},
        {"JScript",
         "var B[3], A[4], M[2, 2], C, V;\n"
         "function Make() { return [10, [20, 30]]; }\n"
         "B[1] = \"hello\"; B[1][1] = \"J\"; Log(B[1] + B[1][2]);\n"
         "A[1] = [1, 2, 3]; A[1][0] = 99; Log(VarToStr(A[1][0]) + \" \" + VarToStr(A[1][2]));\n"
         "M[1, 1] = [7, 8]; M[1, 1][1] = 9; Log(VarToStr(M[1, 1][0]) + VarToStr(M[1, 1][1]));\n"
         "C = new TCounter; C[1] = \"hello\"; C[1][2] = \"A\"; Log(C[1] + C[1][1]);\n"
         "V = C; V[1][3] = \"L\"; Log(V[1] + V[1][5]);\n"
         "Log(VarToStr(Make()[1][0]));\n"
         "delete C;\n"},
        {"BasicScript",
         "Dim B[3] As String, A[4], M[2, 2], C, V\n"
         "Function Make\n  Return [10, [20, 30]]\nEnd Function\n"
         "B[1] = \"hello\" : B[1][1] = \"J\" : Log(B[1] & B[1][2])\n"
         "A[1] = [1, 2, 3] : A[1][0] = 99 : Log(VarToStr(A[1][0]) & \" \" & VarToStr(A[1][2]))\n"
         "M[1, 1] = [7, 8] : M[1, 1][1] = 9 : Log(VarToStr(M[1, 1][0]) & VarToStr(M[1, 1][1]))\n"
         "C = New TCounter : C[1] = \"hello\" : C[1][2] = \"A\" : Log(C[1] & C[1][1])\n"
         "V = C : V[1][3] = \"L\" : Log(V[1] & V[1][5])\n"
         "Log(VarToStr(Make[1][0]))\n"
         "Delete C\n"},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.syntax);
        EXPECT_EQ(logOfRun(p.syntax, QString::fromLatin1(p.text)),
                  (QStringList{"Jelloe", "99 3", "79", "hAlloh", "hALloo", "20"}));
    }
}

TEST(NestedAssignment, ThroughPropertiesTheChangeIsWrittenBack) {
    const struct {
        const char* statement;
        const char* expected; // what the statement after it logs
    } cases[] = {
        // A character of a published text property.
        {"C.Name := 'abc'; C.Name[2] := 'X'; Log(C.Name)", "aXc"},
        // A character of an element of the default indexed property.
        {"C[1] := 'hello'; C[1][1] := 'J'; Log(C[1] + IntToStr(C.Count))", "Jello2"},
        // The same through a Variant that holds the object.
        {"V := C; V.Name := 'xyz'; V.Name[3] := 'Z'; Log(C.Name)", "xyZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        ScriptHost host;
        ASSERT_TRUE(host.compile(QStringLiteral("var C: TCounter; V: Variant;\nbegin\n  C := TCounter.Create;\n  ") +
                                 QLatin1String(c.statement) + QStringLiteral(";\n  C.Free;\nend.")))
            << compileError(host.script).toStdString();
        EXPECT_EQ(host.run(), QString());
        EXPECT_EQ(host.log, QStringList{QLatin1String(c.expected)});
    }
}

TEST(NestedAssignment, WhatCannotBeWrittenBackIsRefused) {
    // The element of a function's result would change nothing: the compiler
    // refuses it, as it refuses an index into an element that has none.
    const struct {
        const char* syntax;
        const char* text;
        const char* message;
    } refused[] = {
        {"PascalScript", "function Make: Variant;\nbegin\n  Result := [1, 2];\nend;\nbegin\n  Make[0] := 5;\nend.",
         "Left side cannot be assigned to"},
        {"C++Script", "int I[4];\n{\n  I[1][0] = 99;\n}", "Array type required"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.syntax);
        ScriptHost host;
        host.script.SetSyntaxType(QString::fromLatin1(r.syntax));
        EXPECT_FALSE(host.compile(QString::fromLatin1(r.text)));
        EXPECT_EQ(host.script.ErrorMsg(), QString::fromLatin1(r.message));
    }

    // A designator bound while the script runs refuses at run time.
    ScriptHost late;
    ASSERT_TRUE(late.compile(QStringLiteral("var C: TCounter; V: Variant;\nbegin\n  C := TCounter.Create;\n"
                                            "  V := C;\n"
                                            "  try\n    V.Describe('x')[1] := 'y';\n"
                                            "    Log('changed nothing');\n"
                                            "  except\n    Log(ExceptionMessage);\n  end;\n"
                                            "  C.Free;\nend.")))
        << compileError(late.script).toStdString();
    EXPECT_EQ(late.run(), QString());
    EXPECT_EQ(late.log, QStringList{"Left side cannot be assigned to"});
}

} // namespace
