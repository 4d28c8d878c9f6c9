// The arguments of a built-in function are the values they had when each was
// evaluated, however the call reads them: a later argument that changes an
// earlier one's variable does not reach it, a var argument is written back
// after the body, and a literal stays what it was from call to call.

#include "ScriptHost.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

TEST(BuiltinArguments, EachArgumentKeepsTheValueItWasEvaluatedTo) {
    struct Case {
        const char* body; // statements after the declarations
        const char* logged;
    };
    const Case cases[] = {
        // Grow changes S and V after they were read as Copy's first argument.
        {"S := 'abcdef'; Log(Copy(S, Grow(), 3));", "bcd|XYabcdef"},
        {"V := 'abcdef'; Log(Copy(V, Grow(), 3) + ' ' + V);", "bcd XY"},
        {"V := 'abcdef'; Log(Copy(V, 1 + Grow(), Grow()) + ' ' + V);", "cd XY"},
        {"S := 'abc'; Log(S + IntToStr(Length(S)) + IntToStr(Pos('c', S)));", "abc33"},
        // The same variable by value after its var argument.
        {"I := 5; Inc(I, I); Log(IntToStr(I));", "10"},
        {"I := 5; Inc(I, I); Inc(I, I); Log(IntToStr(I));", "20"},
        // A literal argument read in a loop, the variable that follows it changing.
        {"N := 0; for I := 1 to 3 do N := N + Length('ab' + IntToStr(I * 50)); Log(IntToStr(N));", "14"},
        {"for I := 1 to 3 do S := Format('%s-%d', ['k', I]); Log(S + ' ' + Format('%s', ['k']));", "k-3 k"},
        // A parameter read as the last argument of a body, in a recursive function.
        {"Log(IntToStr(Depth('abc')));", "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ScriptHost host;
        ASSERT_TRUE(host.compile(
            QStringLiteral("var S: String;\nI, N: Integer;\nV: Variant;\n\n"
                           "function Grow: Integer;\nbegin\n  S := 'XY' + S;\n  V := 'XY';\n  Result := 2;\nend;\n\n"
                           "function Depth(T: String): Integer;\nbegin\n"
                           "  if T = '' then Result := 0\n"
                           "  else Result := Length(T) + Depth(Copy(T, 2, Length(T)));\nend;\n\n"
                           "begin\n  ") +
            QString::fromUtf8(c.body) + QStringLiteral("\n  if S = 'XYabcdef' then Log(S);\nend.")))
            << compileError(host.script).toStdString();
        EXPECT_EQ(host.run(), QString());
        EXPECT_EQ(host.log.join(QLatin1Char('|')), QString::fromUtf8(c.logged));
    }
}

} // namespace
