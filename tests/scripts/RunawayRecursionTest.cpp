// Recursion that runs away, in a script's calls and in its source: whatever
// nests, the end of the native stack is met with "Stack overflow", an error
// the script can catch, never with a crash. In every syntax, on any thread,
// in the sanitizer build too.

#include "ScriptHost.h"

#include "engine/items/TfsProcVariable.h"
#include "engine/values/ScriptError.h"

#include <QBuffer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

namespace {

using namespace scripttest;
using namespace mb;

// Lets calls nest as deep as the stack allows: only the stack guard stops them.
class UnlimitedCalls {
public:
    UnlimitedCalls() : saved_(TfsProcVariable::MaxCallDepth()) { TfsProcVariable::SetMaxCallDepth(100000000); }
    ~UnlimitedCalls() { TfsProcVariable::SetMaxCallDepth(saved_); }
    UnlimitedCalls(const UnlimitedCalls&) = delete;
    UnlimitedCalls& operator=(const UnlimitedCalls&) = delete;

private:
    int saved_;
};

// Runs the work on a thread of its own with a stack of the given size.
void onThread(unsigned stackBytes, const std::function<void()>& work) {
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(stackBytes);
    thread->start();
    ASSERT_TRUE(thread->wait(60000));
}

struct Program {
    const char* syntax;
    // Catches the runaway recursion of F (each level calls F inside the
    // arguments of other calls), logs what it caught and how deep it went,
    // then recurses 100 levels as usual.
    const char* text;
};

const Program kRunaway[] = {
    {"PascalScript",
     "var Deepest: Integer;\n"
     "function F(N: Integer): Integer;\nbegin\n  Deepest := N;\n"
     "  Result := Length(IntToStr((Length(IntToStr((Length(IntToStr((Length(IntToStr((F(N + 1) + 0) + 1))"
     " + 2) + 3)) + 4) + 5)) + 6) + 7));\nend;\n"
     "function G(N: Integer): String;\nbegin\n  Result := Format('%s', [Copy(G(N + 1), 1, 3)]);\nend;\n"
     "function Sum(N: Integer): Integer;\nbegin\n  if N = 0 then Result := 0 else Result := N + Sum(N - 1);\nend;\n"
     "begin\n"
     "  try F(0); except Log(ExceptionClassName + ': ' + ExceptionMessage); end;\n"
     "  Log(IntToStr(Deepest));\n"
     "  try G(0); except Log(ExceptionClassName + ': ' + ExceptionMessage); end;\n"
     "  Log(IntToStr(Sum(100)));\n"
     "end."},
    {"C++Script",
     "int Deepest;\n"
     "int F(int N) {\n  Deepest = N;\n"
     "  return Length(IntToStr((Length(IntToStr((Length(IntToStr((Length(IntToStr((F(N + 1) + 0) + 1))"
     " + 2) + 3)) + 4) + 5)) + 6) + 7));\n}\n"
     "string G(int N) {\n  return Format(\"%s\", [Copy(G(N + 1), 1, 3)]);\n}\n"
     "int Sum(int N) {\n  if (N == 0) return 0;\n  return N + Sum(N - 1);\n}\n"
     "{\n"
     "  try { F(0); } except { Log(ExceptionClassName + \": \" + ExceptionMessage); }\n"
     "  Log(IntToStr(Deepest));\n"
     "  try { G(0); } except { Log(ExceptionClassName + \": \" + ExceptionMessage); }\n"
     "  Log(IntToStr(Sum(100)));\n"
     "}"},
    {"JScript",
     "var Deepest;\n"
     "function F(N) {\n  Deepest = N;\n"
     "  return Length(IntToStr((Length(IntToStr((Length(IntToStr((Length(IntToStr((F(N + 1) + 0) + 1))"
     " + 2) + 3)) + 4) + 5)) + 6) + 7));\n}\n"
     "function G(N) {\n  return Format(\"%s\", [Copy(G(N + 1), 1, 3)]);\n}\n"
     "function Sum(N) {\n  if (N == 0) return 0;\n  return N + Sum(N - 1);\n}\n"
     "try { F(0); } except { Log(ExceptionClassName + \": \" + ExceptionMessage); }\n"
     "Log(IntToStr(Deepest));\n"
     "try { G(0); } except { Log(ExceptionClassName + \": \" + ExceptionMessage); }\n"
     "Log(IntToStr(Sum(100)));\n"},
    {"BasicScript",
     "Dim Deepest\n"
     "Function F(N)\n  Deepest = N\n"
     "  Return Length(IntToStr((Length(IntToStr((Length(IntToStr((Length(IntToStr((F(N + 1) + 0) + 1))"
     " + 2) + 3)) + 4) + 5)) + 6) + 7))\nEnd Function\n"
     "Function G(N)\n  Return Format(\"%s\", [Copy(G(N + 1), 1, 3)])\nEnd Function\n"
     "Function Sum(N)\n  If N = 0 Then\n    Return 0\n  End If\n  Return N + Sum(N - 1)\nEnd Function\n"
     "Try\n  F(0)\nCatch\n  Log(ExceptionClassName & \": \" & ExceptionMessage)\nEnd Try\n"
     "Log(IntToStr(Deepest))\n"
     "Try\n  G(0)\nCatch\n  Log(ExceptionClassName & \": \" & ExceptionMessage)\nEnd Try\n"
     "Log(IntToStr(Sum(100)))\n"},
};

// Runs a program of kRunaway; the lines it logged.
QStringList runaway(const Program& p) {
    ScriptHost host;
    host.script.SetSyntaxType(QString::fromLatin1(p.syntax));
    EXPECT_TRUE(host.compile(QString::fromLatin1(p.text))) << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    return host.log;
}

TEST(RunawayRecursion, CallsInsideArgumentsEndWithACatchableStackOverflow) {
    const UnlimitedCalls unlimited;
    for (const Program& p : kRunaway) {
        SCOPED_TRACE(p.syntax);
        const QStringList log = runaway(p);
        ASSERT_EQ(log.size(), 4) << log.join('|').toStdString();
        EXPECT_EQ(log[0], QStringLiteral("EStackOverflow: Stack overflow"));
        // It went deep before the stack ran short.
        EXPECT_GT(log[1].toInt(), 100);
        EXPECT_EQ(log[2], QStringLiteral("EStackOverflow: Stack overflow"));
        EXPECT_EQ(log[3], QStringLiteral("5050"));
    }
}

TEST(RunawayRecursion, EveryThreadKnowsItsOwnStack) {
    const UnlimitedCalls unlimited;
    // A small stack stops the recursion early, a large one late; neither
    // crashes. The bounds are learned per thread.
    int small = 0;
    int large = 0;
    onThread(1024 * 1024, [&] {
        const QStringList log = runaway(kRunaway[0]);
        ASSERT_EQ(log.size(), 4);
        EXPECT_EQ(log[0], QStringLiteral("EStackOverflow: Stack overflow"));
        small = log[1].toInt();
    });
    onThread(64 * 1024 * 1024, [&] {
        const QStringList log = runaway(kRunaway[0]);
        ASSERT_EQ(log.size(), 4);
        EXPECT_EQ(log[0], QStringLiteral("EStackOverflow: Stack overflow"));
        large = log[1].toInt();
    });
    EXPECT_GT(small, 0);
    EXPECT_GT(large, 4 * small);
}

TEST(RunawayRecursion, TheCallLimitHoldsWhateverStackIsLeft) {
    // With stack to spare, 2000 nested calls are the most there are.
    int deepest = 0;
    onThread(256 * 1024 * 1024, [&] {
        ScriptHost host;
        ASSERT_TRUE(host.compile(QStringLiteral("var Deepest: Integer;\n"
                                                "procedure Down(N: Integer);\nbegin\n"
                                                "  Deepest := N; Down(N + 1);\nend;\n"
                                                "begin\n  try Down(1); except Log(ExceptionMessage) end;\n"
                                                "  Log(IntToStr(Deepest));\nend.")));
        EXPECT_EQ(host.run(), QString());
        EXPECT_EQ(host.log.value(0), QStringLiteral("Stack overflow"));
        deepest = host.log.value(1).toInt();
    });
    EXPECT_EQ(deepest, TfsProcVariable::MaxCallDepth());
}

TEST(RunawayRecursion, FinallyPartsRunOnTheWayUp) {
    const UnlimitedCalls unlimited;
    // The deepest finally part runs with hardly any stack left; what it
    // cannot do raises the same error. Every level above runs its own.
    // Uncaught, the error ends the run.
    ScriptHost host;
    ASSERT_TRUE(host.compile(QStringLiteral(
        "var Entered, Unwound: Integer;\n"
        "function F(N: Integer): Integer;\nbegin\n"
        "  Entered := Entered + 1;\n"
        "  try\n    Result := F(N + 1) + 1;\n"
        "  finally\n    Unwound := Unwound + 1;\n  end;\nend;\n"
        "begin\n  try F(0); except Log(ExceptionMessage) end;\n"
        "  if (Entered > 100) and (Entered - Unwound <= 1) then Log('unwound');\n"
        "  F(0);\nend.")));
    EXPECT_EQ(host.run(), QStringLiteral("EStackOverflow: Stack overflow"));
    EXPECT_EQ(host.log, (QStringList{"Stack overflow", "unwound"}));
}

TEST(RunawayRecursion, AnEventHandlerThatRunsAwayStopsTheOperation) {
    const UnlimitedCalls unlimited;
    // A data set runs its handlers inside the operation that fires them.
    ScriptHost host;
    ASSERT_TRUE(host.compile(QStringLiteral(
        "var D: TDataSet;\n"
        "function Down(N: Integer): Integer;\nbegin\n  Result := Length(IntToStr(Down(N + 1)));\nend;\n"
        "procedure Before(DataSet: TDataSet);\nbegin\n  Down(0);\nend;\n"
        "begin\n  D := TDataSet.Create(nil);\n  D.FieldDefs.Add('Name', ftString, 20, False);\n"
        "  D.Open;\n  D.BeforePost := 'Before';\n  D.Append;\n"
        "  try D.Post; except Log(ExceptionMessage) end;\n"
        "  D.Cancel;\n  if D.IsEmpty then Log('empty');\n  D.Free;\nend.")))
        << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.log, (QStringList{"Stack overflow", "empty"}));
}

// A program whose middle is `open` n times, `inner`, then `close` n times.
struct Nesting {
    const char* syntax;
    const char* before; // declarations and the start of the statement
    const char* open;
    const char* inner;
    const char* close;
    const char* after;

    QString program(int n) const {
        QString text = QLatin1String(before);
        for (int i = 0; i < n; ++i)
            text += QLatin1String(open);
        text += QLatin1String(inner);
        for (int i = 0; i < n; ++i)
            text += QLatin1String(close);
        return text + QLatin1String(after);
    }
};

// Chains of "else if" that do not nest in the source but do in its form;
// the last branch, "Log('chain')", is the one taken.
const Nesting kElseIfChains[] = {
    {"PascalScript", "var X: Integer;\nbegin\n  X := 1;\n  ", "if X = 0 then Log('no') else\n  ",
     "Log('chain')", "", "\nend."},
    {"C++Script", "int X;\n{\n  X = 1;\n  ", "if (X == 0) Log(\"no\"); else\n  ", "Log(\"chain\");", "",
     "\n}"},
    {"JScript", "var X = 1;\n", "if (X == 0) Log(\"no\"); else\n", "Log(\"chain\");", "", ""},
    {"BasicScript", "Dim X\nX = 1\nIf X = 0 Then\n  Log(\"no\")\n",
     "ElseIf X = 0 Then\n  Log(\"no\")\n", "Else\n  Log(\"chain\")\n", "", "End If\n"},
};

// Whether a position (line:col) lies past the first thousand lines or
// columns: deep inside the nesting, not at its start.
bool deepInside(const QString& position) {
    const QStringList at = position.split(QLatin1Char(':'));
    return at.size() == 2 && (at[0].toInt() > 1000 || at[1].toInt() > 1000);
}

TEST(RunawayRecursion, DeepNestingInTheSourceEndsTheCompileWithStackOverflow) {
    std::vector<Nesting> cases = {
        {"PascalScript", "var S: String;\nbegin\n  S := ", "IntToStr(Length(", "'x'", "))", ";\n  Log(S)\nend."},
        {"PascalScript", "var V: Variant;\nbegin\n  V := ", "[", "1", "]", ";\n  Log('set')\nend."},
        {"PascalScript", "var A: array[0..1] of Integer;\nbegin\n  Log(IntToStr(", "A[", "0", "]",
         "))\nend."},
        {"PascalScript", "begin\n", "begin ", "Log('block')", " end;", "\nend."},
        {"PascalScript", "var X: Integer;\nbegin\n", "while X = 1 do\n", "Log('while')", "",
         ";\n  Log('end')\nend."},
        {"PascalScript", "var B: Boolean;\nbegin\n  B := ", "not ", "True", "", ";\n  Log('not')\nend."},
        {"PascalScript", "var X: Integer;\nbegin\n", "case X of 0: ", "Log('case')", " end;", "\nend."},
        {"C++Script", "{\n  Log(", "IntToStr(Length(", "\"x\"", "))", ");\n}"},
        {"C++Script", "{\n", "{ ", "Log(\"block\");", " }", "\n}"},
        {"C++Script", "{\n", "do ", "Log(\"do\");", " while (false);", "\n}"},
        {"JScript", "Log(", "IntToStr(Length(", "\"x\"", "))", ");"},
        {"JScript", "var X = 1;\n", "if (X == 1) ", "Log(\"if\");", "", ""},
        {"JScript", "", "try { ", "Log(\"try\");", " } finally { }", ""},
        {"BasicScript", "Log(", "IntToStr(Length(", "\"x\"", "))", ")"},
        {"BasicScript", "Dim X\nX = ", "(", "1", ")", "\nLog(\"parens\")"},
        {"BasicScript", "Dim X\nX = 1\n", "If X = 1 Then\n", "Log(\"if\")\n", "End If\n", ""},
    };
    cases.insert(cases.end(), std::begin(kElseIfChains), std::end(kElseIfChains));
    for (const Nesting& c : cases) {
        SCOPED_TRACE(std::string(c.syntax) + " " + c.open);
        {
            ScriptHost host;
            host.script.SetSyntaxType(QString::fromLatin1(c.syntax));
            ASSERT_TRUE(host.compile(c.program(50))) << compileError(host.script).toStdString();
            EXPECT_EQ(host.run(), QString());
            EXPECT_EQ(host.log.size(), 1);
        }
        // A compile error like any other: the message and where the
        // nesting ran too deep.
        ScriptHost host;
        host.script.SetSyntaxType(QString::fromLatin1(c.syntax));
        EXPECT_FALSE(host.compile(c.program(200000)));
        EXPECT_EQ(host.script.ErrorMsg(), QStringLiteral("Stack overflow"));
        EXPECT_TRUE(deepInside(host.script.ErrorPos())) << host.script.ErrorPos().toStdString();
    }

    // In a used unit, the unit is named with the position in its text.
    ScriptHost host;
    host.units.insert(QStringLiteral("deep.qlavpas"), kElseIfChains[0].program(200000));
    EXPECT_FALSE(host.compile(QStringLiteral("uses 'deep.qlavpas';\nbegin\nend.")));
    EXPECT_EQ(host.script.ErrorMsg(), QStringLiteral("Stack overflow"));
    EXPECT_EQ(host.script.ErrorUnit(), QStringLiteral("deep.qlavpas"));
    EXPECT_TRUE(deepInside(host.script.ErrorPos())) << host.script.ErrorPos().toStdString();
}

TEST(RunawayRecursion, ALongChainOfElseIfsCompilesAndRunsOnAnOrdinaryStack) {
    // 4000 branches, each a level of the form, on the 8 MB that a program's
    // main thread has (the sanitizer's frames are several times larger).
#if defined(__SANITIZE_ADDRESS__)
    const unsigned stack = 96 * 1024 * 1024;
#else
    const unsigned stack = 8 * 1024 * 1024;
#endif
    for (const Nesting& c : kElseIfChains) {
        SCOPED_TRACE(c.syntax);
        onThread(stack, [&] {
            ScriptHost host;
            host.script.SetSyntaxType(QString::fromLatin1(c.syntax));
            try {
                ASSERT_TRUE(host.compile(c.program(4000))) << compileError(host.script).toStdString();
            } catch (const ScriptError& e) {
                FAIL() << e.what();
            }
            EXPECT_EQ(host.run(), QString());
            EXPECT_EQ(host.log, QStringList{QStringLiteral("chain")});
        });
    }
}

TEST(RunawayRecursion, ADeepIntermediateFormIsRefusedNotFollowed) {
    // The form as a host may hand it over: a statement nested in as many
    // blocks as the document holds.
    const int depth = 300000;
    QByteArray form = "<?xml version=\"1.0\"?><program>";
    for (int i = 0; i < depth; ++i)
        form += "<compoundstmt pos=\"1:1\">";
    for (int i = 0; i < depth; ++i)
        form += "</compoundstmt>";
    form += "<types/></program>";
    QBuffer buffer(&form);
    buffer.open(QIODevice::ReadOnly);
    ScriptHost host;
    QString raised;
    try {
        if (!host.script.SetILCode(buffer))
            raised = host.script.ErrorMsg();
    } catch (const ScriptError& e) {
        raised = e.message();
    }
    EXPECT_EQ(raised, QStringLiteral("Stack overflow"));
}

TEST(RunawayRecursion, AValueNestedMillionsDeepIsFreedWithoutRecursion) {
    ScriptHost host;
    ASSERT_TRUE(host.compile(QStringLiteral("var V, W: Variant; I: Integer;\nbegin\n"
                                            "  V := 0;\n  for I := 1 to 1000000 do V := [V];\n"
                                            "  W := V;\n  V := 0;\n  if VarType(W) = VarType([0]) then Log('kept');\n"
                                            "  W := 0;\n  Log('freed');\nend.")))
        << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.log, (QStringList{"kept", "freed"}));
    // What a run kept of the value (the constructor's last list) goes with
    // the script.
    host.script.Clear();
}

} // namespace
