// Texts built in loops: Format's array, sums of texts and the texts that
// IntToStr and Format make. Each turn gives up the texts of the turn before,
// whose memory the next texts take over; a sum grows the text just made in
// place. Nothing that still holds a text may see it change: a variable, an
// array element, a text the sum reads from itself, an argument that a later
// argument changes.

#include "ScriptHost.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

TEST(TextBuilding, TextsKeptFromEarlierTurnsAndReadTwiceStayAsTheyWere) {
    struct Case {
        const char* body; // statements after the declarations
        const char* logged;
    };
    const Case cases[] = {
        // Every turn's text kept in an array and in a variant: none is overwritten
        // by the texts of the turns after it.
        {"for I := 1 to 12 do begin\n"
         "  S := Format('%d:%s', [I, IntToStr(I * 3)]) + '/' + IntToStr(I mod 7);\n"
         "  A[I] := S;\n"
         "  if I = 5 then V := S;\n"
         "end;\n"
         "for I := 1 to 12 do T := T + A[I] + ' ';\n"
         "Log(T + V);",
         "1:3/1 2:6/2 3:9/3 4:12/4 5:15/5 6:18/6 7:21/0 8:24/1 9:27/2 10:30/3 11:33/4 12:36/5 5:15/5"},
        // Whole numbers past the shared texts of 0 to 999, kept while the next ones are made.
        {"for I := 1 to 6 do A[I] := IntToStr(I * 123456) + IntToStr(-I);\n"
         "Log(A[1] + ' ' + A[2] + ' ' + A[6]);",
         "123456-1 246912-2 740736-6"},
        // A sum that reads its own left side: the text is appended to itself.
        {"S := 'ab'; for I := 1 to 3 do S := Format('%s', [S]) + S; Log(S);", "abababababababab"},
        {"S := 'xyz'; S := S + Copy(S, 1, 1); S := UpperCase(S) + S; Log(S);", "XYZXxyzx"},
        {"S := 'k'; T := Format('%s.', [S]); U := T + T + T; Log(T + ' ' + U);", "k. k.k.k."},
        // A text shared by a variable and a sum: the variable keeps its text.
        {"S := Format('%d', [7]); T := S; S := S + '!'; U := T + '?'; Log(S + T + U);", "7!77?"},
        // Format's array refilled each turn while an element's text is read after
        // a later element changed its variable.
        {"S := 'a'; for I := 1 to 3 do T := T + Format('%s-%s;', [S, Grow]); Log(T + S);",
         "a-XYa;XYa-XYXYa;XYXYa-XYXYXYa;XYXYXYa"},
        // Format's array made again by the function its own element calls.
        {"Log(Nest(3));", "3(2(1(0)))"},
        // Texts beyond the BMP and longer than a short text.
        {"S := '\xC3\xA4\xF0\x9F\x98\x80';\n"
         "for I := 1 to 2 do S := Format('%s|%d', [S, Length(S)]) + '\xC3\xA9';\n"
         "Log(S + ' ' + IntToStr(Length(S)));",
         "\xC3\xA4\xF0\x9F\x98\x80|3\xC3\xA9|6\xC3\xA9 9"},
        {"S := ''; for I := 1 to 30 do S := Format('%s%d', [S, I mod 10]) + '.';\n"
         "Log(IntToStr(Length(S)) + ' ' + Copy(S, 55, 6));",
         "60 8.9.0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ScriptHost host;
        ASSERT_TRUE(host.compile(
            QStringLiteral("var S, T, U: String;\nI: Integer;\nV: Variant;\nA: array[1..12] of String;\n\n"
                           "function Grow: String;\nbegin\n  S := 'XY' + S;\n  Result := S;\nend;\n\n"
                           "function Nest(N: Integer): String;\nbegin\n"
                           "  if N = 0 then Result := '0'\n"
                           "  else Result := Format('%d(%s)', [N, Nest(N - 1)]);\nend;\n\n"
                           "begin\n  ") +
            QString::fromUtf8(c.body) + QStringLiteral("\nend.")))
            << compileError(host.script).toStdString();
        EXPECT_EQ(host.run(), QString());
        EXPECT_EQ(host.log.join(QLatin1Char('|')), QString::fromUtf8(c.logged));
    }
}

// A Format directive that does not fit its argument stops the loop in the
// turn that made it, with the message of the directive.
TEST(TextBuilding, ABadArgumentInALoopStopsThatTurn) {
    ScriptHost host;
    ASSERT_TRUE(host.compile(QStringLiteral("var S: String;\nI: Integer;\nV: Variant;\n\n"
                                            "begin\n"
                                            "  for I := 1 to 5 do begin\n"
                                            "    if I = 3 then V := 1.5 else V := I;\n"
                                            "    S := Format('%d:%s', [V, IntToStr(I)]) + '/';\n"
                                            "    Log(S);\n"
                                            "  end;\n"
                                            "end.")))
        << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(),
              QStringLiteral("EConvertError: Format '%d:%s' invalid or incompatible with argument"));
    EXPECT_EQ(host.log.join(QLatin1Char('|')), QStringLiteral("1:1/|2:2/"));
}

} // namespace

namespace {

using namespace scripttest;

struct Program {
    const char* syntax;
    const char* text;
    const char* logged;
};

void runPrograms(std::initializer_list<Program> programs) {
    for (const Program& p : programs) {
        SCOPED_TRACE(p.text);
        ScriptHost host;
        host.script.SetSyntaxType(QString::fromLatin1(p.syntax));
        ASSERT_TRUE(host.compile(QString::fromUtf8(p.text))) << compileError(host.script).toStdString();
        EXPECT_EQ(host.run(), QString());
        EXPECT_EQ(host.log.join(QLatin1Char('|')), QString::fromUtf8(p.logged));
    }
}

// A text appended to where it is kept (a variable, Result, a var parameter,
// an element, a Variant, a chain of sums that starts with the target, Insert
// at the end) grows in place; whatever else holds the text before keeps it
// as it was, and a target the source changes on the way gets the sum of
// what the statement read.
TEST(TextBuilding, AppendsToTheTargetLeaveEveryOtherHolderAsItWas) {
    runPrograms({
        {"PascalScript",
         "var S, T, G: string; V, W: Variant; A, B: array of string; I: Integer;\n"
         "function F: string; begin S := 'changed'; Result := '!'; end;\n"
         "function H: string; begin V := V + 'h'; Result := '?'; end;\n"
         "function R(K: Integer): string; var I: Integer;\n"
         "begin Result := 'r'; for I := 1 to K do Result := Result + Result; Result := Result + '-' + "
         "IntToStr(K) + 'e'; end;\n"
         "procedure P(var X: string); begin X := X + 'p'; Log(G + X); X := X + 'q' + 'r'; end;\n"
         "begin\n"
         "  S := 'ab'; S := S + F; Log(S);\n"
         "  S := 'ab'; T := S; S := S + 'x'; Log(S + ' ' + T);\n"
         "  S := 'ab'; S := S + S + 'y'; Log(S);\n"
         "  V := 'v'; V := V + H; Log(V);\n"
         "  V := 'v'; W := V; V := V + 'w' + 'z'; Log(V + ' ' + W);\n"
         "  SetLength(A, 3); A[1] := 'e'; B := A; A[1] := A[1] + 'x'; Log(A[1] + ' ' + B[1]);\n"
         "  A[2] := A[1]; A[2] := A[1] + 'y' + 'z'; Log(A[1] + ' ' + A[2]);\n"
         "  I := 0; A[0] := 'k'; A[1] := 'l'; A[I] := A[I] + 'm'; Log(A[0] + A[1]);\n"
         "  G := 'g'; P(G); Log(G);\n"
         "  Log(R(3));\n"
         "  S := 'abc'; T := S; Insert('X', S, 4); Insert('Y', S, 1); Insert('Z', S, 100); Insert('W', S, -5);\n"
         "  Log(S + ' ' + T);\n"
         "  S := ''; for I := 1 to 5 do S := S + IntToStr(I) + ','; Log(S);\n"
         "end.",
         "ab!|abx ab|ababy|v?|vwz v|ex e|ex exyz|kml|ggp|gpqr|rrrrrrrr-3e|WYabcXZ abc|1,2,3,4,5,"},
        {"JScript",
         "var a = VarArrayCreate([0, 2], varVariant), b, i;\n"
         "a[1] = \"e\"; a[2] = 5;\n"
         "for (i = 0; i < 3; i++) { b = a; a[1] = a[1] + IntToStr(i); a[0] = i; }\n"
         "a[2] = a[1] + \"!\"; a[1] += \"?\";\n"
         "Log(a[1] + \" \" + b[1] + \" \" + a[2] + \" \" + IntToStr(a[0]) + IntToStr(b[0]));",
         "e012? e01 e012! 21"},
        {"PascalScript",
         "var V, W: Variant; I: Integer;\n"
         "begin V := VarArrayCreate([0, 1, 0, 1], varVariant); V[1, 0] := 'x';\n"
         "  for I := 1 to 3 do begin W := V; V[1, 0] := V[1, 0] + IntToStr(I) + ';'; V[0, 1] := I; end;\n"
         "  Log(V[1, 0] + ' ' + W[1, 0] + ' ' + IntToStr(V[0, 1]) + IntToStr(W[0, 1]));\n"
         "end.",
         "x1;2;3; x1;2; 32"},
        {"JScript",
         "var s = \"a\", t, i;\n"
         "for (i = 0; i < 3; i++) s = s + IntToStr(i);\n"
         "t = s; s += \"x\"; s = s + \"y\" + \"z\";\n"
         "Log(s + \" \" + t);",
         "a012xyz a012"},
        {"BasicScript",
         "dim s, t, i\n"
         "s = \"b\"\n"
         "for i = 1 to 3\n"
         "  s = s & i & \";\"\n"
         "next\n"
         "t = s\n"
         "s = s + \"x\"\n"
         "Log(s + \" \" + t)",
         "b1;2;3;x b1;2;3;"},
        {"C++Script",
         "{ string s = \"c\", t; Variant v = \"v\"; string a[3]; int i;\n"
         "for (i = 0; i < 3; i++) { s = s + \"-\" + IntToStr(i); v += \"w\"; a[1] += \"e\"; }\n"
         "t = s; s += \"!\"; a[2] = a[1]; a[1] = a[1] + \"f\";\n"
         "Log(s + \" \" + t + \" \" + v + \" \" + a[1] + \" \" + a[2]); }",
         "c-0-1-2! c-0-1-2 vwww eeef eee"},
    });
}

// Built-in functions that change a var argument's text or array where it
// lies (Insert, Delete, SetLength) leave other holders of it alone, and an
// error leaves the variable as it was.
TEST(TextBuilding, VarArgumentsChangedInPlaceKeepOtherHolders) {
    runPrograms({{"PascalScript",
                  "var S, T: string; V: Variant; N, M: array of Integer;\n"
                  "begin\n"
                  "  S := 'abcdef'; T := S; Delete(S, 2, 2); Delete(S, 100, 1); Delete(S, 0, 3); Log(S + ' ' + T);\n"
                  "  S := 'abc'; T := S; SetLength(S, 5); Log('[' + S + '] ' + T);\n"
                  "  SetLength(S, 1); Log(S + ' ' + T);\n"
                  "  S := 'abc'; try SetLength(S, 2147483647); except Log(ExceptionMessage); end; Log(S);\n"
                  "  SetLength(N, 2); N[1] := 7; M := N; SetLength(N, 4); N[0] := 1;\n"
                  "  Log(IntToStr(Length(N)) + IntToStr(N[1]) + IntToStr(N[3]) + ' ' + IntToStr(Length(M)) + "
                  "IntToStr(M[0]));\n"
                  "  V := 5; Insert('x', V, 1); Log(VarToStr(V));\n"
                  "end.",
                  "adef abcdef|[abc  ] abc|a abc|Out of memory|abc|470 20|x5"}});
}

} // namespace
