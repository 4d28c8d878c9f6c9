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
