// What the evaluator's short cuts must leave as the general path has it: a
// variable with a host hook is read through the hook wherever it stands, and
// compound assignments read the target before the source, overflow as the
// operators do and store what the variable's category takes.

#include "ScriptHost.h"

#include "engine/items/TfsCustomVariable.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;
using namespace mb;

const QString kTxt = QStringLiteral("function Txt(V: Variant): String;\nbegin\n  Result := V;\nend;\n\n");

TEST(Evaluation, AHookedVariableIsReadThroughItsHookEverywhere) {
    ScriptHost host;
    // X reads as its stored value plus 100; the other variables as stored.
    host.script.OnGetVarValue = [](const QString& name, TfsVarType, const Variant& stored) {
        return name.compare(QStringLiteral("X"), Qt::CaseInsensitive) == 0 ? Variant(stored.toInt32() + 100)
                                                                          : Variant::null();
    };
    ASSERT_TRUE(host.compile(kTxt + QStringLiteral("var X, Y, I, N: Integer;\n"
                                                   "begin\n"
                                                   "  X := 1;\n"
                                                   "  Y := X + 1;\n"
                                                   "  Log('sum ' + Txt(Y) + ' ' + Txt(2 * X));\n"
                                                   "  if X > 50 then Log('condition sees the hook');\n"
                                                   "  if (X > 50) and (Y > 50) then Log('both sides too');\n"
                                                   "  X := X + 2;\n"
                                                   "  X := X - 1;\n"
                                                   "  N := 0;\n"
                                                   "  for I := 1 to 3 do\n"
                                                   "    N := N + X;\n"
                                                   "  Log('compound ' + Txt(X) + ' ' + Txt(N));\n"
                                                   "end.")))
        << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    // X := X + 2 reads 101 and stores 103; X := X - 1 reads 203 and stores
    // 202, which reads as 302.
    EXPECT_EQ(host.log, (QStringList{QStringLiteral("sum 102 202"), QStringLiteral("condition sees the hook"),
                                     QStringLiteral("both sides too"), QStringLiteral("compound 302 906")}));
    TfsCustomVariable* x = host.script.FindLocal(QStringLiteral("X"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->PValue().rawInt(), 202);
}

TEST(Evaluation, CompoundAssignmentsOfWholeNumbers) {
    struct Case {
        const char* body; // statements after the declarations
        const char* logged;
        const char* error; // the error that ends the run, or ""
    };
    const Case cases[] = {
        // The target is read before the source, which changes it.
        {"I := 5; I := I + Bump(); Log(Txt(I));", "6", ""},
        {"I := 5; I := I - Bump(); Log(Txt(I));", "4", ""},
        {"I := 5; I := I * Bump(); Log(Txt(I));", "5", ""},
        // At the limits of 32 bits: a Variant takes the float the operator
        // gives, an Integer does not.
        {"V := 2147483647; V := V + 1; Log(Txt(V) + ' ' + Txt(VarType(V)));", "2147483648 5", ""},
        {"V := -2147483647; V := V - 2; Log(Txt(V) + ' ' + Txt(VarType(V)));", "-2147483649 5", ""},
        {"V := 65536; V := V * 65536; Log(Txt(V) + ' ' + Txt(VarType(V)));", "4294967296 5", ""},
        {"I := 2147483646; I := I + 1; Log(Txt(I));", "2147483647", ""},
        {"I := 2147483647; I := I + 1; Log('not reached');", "", "ERangeError: Range check error"},
        // Division gives a float that an Integer cannot store as it is.
        {"V := 7; V := V / 2; Log(Txt(V));", "3.5", ""},
        {"D := 1; D := D + 2; Log(Txt(D) + ' ' + Txt(VarType(D)));", "3 5", ""},
        // A Variant holding a text adds as the operators add it.
        {"V := '12'; V := V + 1; Log(Txt(V) + ' ' + Txt(VarType(V)));", "13 5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ScriptHost host;
        ASSERT_TRUE(host.compile(kTxt + QStringLiteral("var I: Integer;\nV: Variant;\nD: Double;\n\n"
                                                       "function Bump: Integer;\nbegin\n  I := 100;\n"
                                                       "  Result := 1;\nend;\n\nbegin\n  ") +
                                 QString::fromUtf8(c.body) + QStringLiteral("\nend.")))
            << compileError(host.script).toStdString();
        EXPECT_EQ(host.run(), QString::fromUtf8(c.error));
        EXPECT_EQ(host.log.join(QLatin1Char('|')), QString::fromUtf8(c.logged));
    }
}

TEST(Evaluation, EachActivationOfARecursiveRoutineKeepsItsOwnLocals) {
    // The locals and parameters of an activation come back as they were
    // after every inner call, whatever they hold (texts, arrays, Variants),
    // however many there are and however the inner calls end.
    struct Case {
        const char* routines;
        const char* body;
        const char* logged;
        const char* error; // the error that ends the run, or ""
    };
    const Case cases[] = {
        // Text parameters and text locals.
        {"function Rev(S: String): String;\nvar Head: String;\nbegin\n"
         "  if S = '' then Result := ''\n  else begin\n    Head := Copy(S, 1, 1);\n"
         "    Result := Rev(Copy(S, 2, Length(S))) + Head;\n  end;\nend;\n",
         "Log(Rev('abcdef'));", "fedcba", ""},
        // More locals than a call keeps beside it, sixty levels deep: every
        // level checks its own after the inner call returned.
        {"function Walk(N: Integer; Trail: String; V: Variant): Integer;\n"
         "var X, Y: Integer; Mine: String; Was: Variant;\nbegin\n"
         "  X := N; Y := N * 2; Mine := Trail; Was := V;\n"
         "  if N = 0 then Result := Length(Trail)\n  else begin\n"
         "    Result := Walk(N - 1, Trail + 'x', V + 1);\n"
         "    if (X <> N) or (Y <> 2 * N) or (Mine <> Trail) or (Was <> V) or (V <> 60 - N) then\n"
         "      Result := -100000;\n"
         "    Result := Result + X;\n  end;\nend;\n",
         "Log(Txt(Walk(60, '', 0)));", "1890", ""},
        // Two routines that call each other, one with few locals and one
        // with many.
        {"function Ping(N: Integer; Tag: String): String;\nbegin\n"
         "  if N = 0 then Result := Tag else Result := Pong(N - 1, Tag + 'i') + Txt(N);\nend;\n"
         "function Pong(N: Integer; Tag: String): String;\nvar A, B, C: Integer;\nbegin\n"
         "  A := N; B := N; C := N;\n"
         "  if N = 0 then Result := Tag else Result := Ping(N - 1, Tag + 'o') + Txt(A + B + C);\nend;\n",
         "Log(Ping(4, ''));", "ioio3294", ""},
        // An array local changed by the inner calls.
        {"function Nest(N: Integer): String;\nvar A: array[0..1] of Integer;\nbegin\n"
         "  A[0] := N; A[1] := N * 10;\n"
         "  if N > 0 then Result := Nest(N - 1) + ',' else Result := '';\n"
         "  Result := Result + Txt(A[0]) + '/' + Txt(A[1]);\nend;\n",
         "Log(Nest(3));", "0/0,1/10,2/20,3/30", ""},
        // The arguments are all read before any parameter changes.
        {"function Turn(A, B, N: Integer): String;\nbegin\n"
         "  if N = 0 then Result := Txt(A) + Txt(B) else Result := Turn(B, A, N - 1) + Txt(A);\nend;\n",
         "Log(Turn(1, 2, 3));", "21121", ""},
        // Variants holding texts kept beside the call: as many as fit there,
        // one more than fits, and a procedure that has nothing to keep.
        {"var Calls: Integer;\nfunction Four(N: Integer; V: Variant): Variant;\nvar W: Variant;\nbegin\n"
         "  W := V + '.';\n  if N = 0 then Result := W else Result := Four(N - 1, W + Txt(N)) + '|' + W + V;\n"
         "end;\n"
         "function Five(N: Integer; V: Variant): Variant;\nvar W, X: Variant;\nbegin\n"
         "  W := V + '.'; X := N;\n"
         "  if N = 0 then Result := W else Result := Five(N - 1, W + Txt(N)) + '|' + W + V + Txt(X);\nend;\n"
         "procedure Bare;\nbegin\n  Calls := Calls + 1;\n  if Calls < 5 then Bare;\nend;\n",
         "Log(Four(2, 'a')); Log(Five(2, 'b')); Bare; Log(Txt(Calls));",
         "a.2.1.|a.2.a.2|a.a|b.2.1.|b.2.b.21|b.b2|5", ""},
        // A routine without parameters.
        {"var Left: Integer;\nfunction Count: Integer;\nbegin\n"
         "  if Left = 0 then Result := 0 else begin Left := Left - 1; Result := Count + 1; end;\nend;\n",
         "Left := 7; Log(Txt(Count) + ' ' + Txt(Left));", "7 0", ""},
        // Conditions and sums of other kinds than whole numbers.
        {"function Half(V: Variant): String;\nbegin\n"
         "  if V < 1 then Result := Txt(V) else Result := Half(V / 2) + ' ' + Txt(V);\nend;\n",
         "Log(Half('6'));", "0.75 1.5 3 6", ""},
        // An error leaves the activations through their finally parts, each
        // with its own local, and calls work as before afterwards.
        {"function Guard(N: Integer): Integer;\nvar Mine: Integer;\nbegin\n"
         "  Mine := N * 10;\n  try\n"
         "    if N < 3 then Result := Guard(N + 1) else RaiseException('stop');\n"
         "  finally\n    Log('finally ' + Txt(Mine) + ' ' + Txt(N));\n  end;\nend;\n"
         "function Fib(N: Integer): Integer;\nbegin\n"
         "  if N < 2 then Result := N else Result := Fib(N - 1) + Fib(N - 2);\nend;\n",
         "try Guard(0); except Log(ExceptionMessage); end;\nLog(Txt(Fib(15)));",
         "finally 30 3|finally 20 2|finally 10 1|finally 0 0|stop|610", ""},
        // The same with more locals than a call keeps beside it; the caught
        // activation finds its own.
        {"function Dive(N: Integer; Tag: String): String;\nvar A, B, C: Integer;\nbegin\n"
         "  A := N; B := N + 1; C := N + 2;\n"
         "  if N = 4 then Fail('EDeep', 'bottom');\n"
         "  try\n    Result := Dive(N + 1, Tag + '>');\n"
         "  except\n    Result := Tag + Txt(A + B + C) + ' ' + ExceptionMessage;\n  end;\nend;\n",
         "Log(Dive(0, '')); Log(Dive(2, '+'));", ">>>12 bottom|+>12 bottom", ""},
        // A runaway recursion is stopped, and the depth it reached is not
        // held against later calls; with few locals and with many.
        {"function Down(N: Integer): Integer;\nbegin\n  Result := Down(N + 1);\nend;\n"
         "function Wide(N: Integer; S: String): Integer;\nvar A, B, C: Variant;\nbegin\n"
         "  A := S + 'x'; B := N; C := B + 1;\n  Result := Wide(C, A);\nend;\n"
         "function Sum(N: Integer): Integer;\nbegin\n"
         "  if N = 0 then Result := 0 else Result := N + Sum(N - 1);\nend;\n",
         "try Down(0); except Log(ExceptionMessage); end;\n"
         "try Wide(0, ''); except Log(ExceptionMessage); end;\n"
         "Log(Txt(Sum(1500)));\nDown(0);",
         "Stack overflow|Stack overflow|1125750", "EStackOverflow: Stack overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routines);
        ScriptHost host;
        ASSERT_TRUE(host.compile(kTxt + QString::fromUtf8(c.routines) + QStringLiteral("\nbegin\n  ") +
                                 QString::fromUtf8(c.body) + QStringLiteral("\nend.")))
            << compileError(host.script).toStdString();
        EXPECT_EQ(host.run(), QString::fromUtf8(c.error));
        EXPECT_EQ(host.log.join(QLatin1Char('|')), QString::fromUtf8(c.logged));
    }
}

} // namespace
