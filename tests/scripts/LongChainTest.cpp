// Long flat chains of binary operators (1 + 1 + ... + 1): the tree of a
// left-associative chain is as deep as the chain is long, and every pass over
// it (building, typing, evaluating, freeing) must cope with any length in
// every place an expression can stand. The programs are generated here.

#include "ScriptHost.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// count copies of item joined by op ("1 + 1 + 1").
QString chain(const QString& item, const QString& op, int count) {
    QString text;
    text.reserve(static_cast<qsizetype>(count) * (item.size() + op.size() + 2));
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += QLatin1Char(' ') + op + QLatin1Char(' ');
        text += item;
    }
    return text;
}

QString chain(const char* item, const char* op, int count) {
    return chain(QString::fromLatin1(item), QString::fromLatin1(op), count);
}

constexpr int kLong = 200000;
constexpr int kMany = 50000;

// A program around one chain: declarations, the text before the chain, the
// chain, the text after it.
struct Case {
    const char* name;
    const char* before;
    const char* item;
    const char* op;
    int count;
    const char* after;
    std::vector<const char*> log;

    QString source() const {
        return QStringLiteral("var x, i: Integer; b, t: Boolean; s: String; v: Variant;\n"
                              "function F: Boolean; begin Log('F called'); Result := True; end;\n") +
               QString::fromLatin1(before) + chain(item, op, count) + QString::fromLatin1(after);
    }
};

const Case kCases[] = {
    {"plus", "begin x := ", "1", "+", kLong, "; Log(IntToStr(x)); end.", {"200000"}},
    {"minus", "begin x := ", "1", "-", kMany, "; Log(IntToStr(x)); end.", {"-49998"}},
    {"times after a sum", "begin x := (", "1", "+", kMany, ") * 2; Log(IntToStr(x)); end.", {"100000"}},
    {"mul and div", "begin x := 3 * ", "2 div 2", "*", kMany, "; Log(IntToStr(x)); end.", {"3"}},
    {"and", "begin t := True; b := ", "t", "and", kMany, "; Log(BoolToStr(b)); end.", {"-1"}},
    // Between Booleans the right side is skipped when the left decides, at
    // every level of the chain.
    {"and skips", "begin b := False and ", "F", "and", kMany, "; Log(BoolToStr(b)); end.", {"0"}},
    {"or skips", "begin b := True or ", "F", "or", kMany, "; Log(BoolToStr(b)); end.", {"-1"}},
    {"or reads on", "begin b := ", "False", "or", kMany, " or F; Log(BoolToStr(b)); end.", {"F called", "-1"}},
    {"text", "begin s := ", "'ab'", "+", kMany, "; Log(IntToStr(Length(s))); end.", {"100000"}},
    {"variant", "begin v := 2; v := ", "v", "+", kMany, "; Log(VarToStr(v)); end.", {"100000"}},
    {"comparison on top", "begin b := ", "1", "+", kMany, " = 50000; Log(BoolToStr(b)); end.", {"-1"}},
    {"in on top", "begin b := ", "1", "+", kMany, " in [1, 49999..50001]; Log(BoolToStr(b)); end.", {"-1"}},
    {"constant", "const C = ", "2", "+", kMany, ";\nbegin Log(IntToStr(C)); end.", {"100000"}},
    {"until condition",
     "begin i := 0; repeat i := i + 1 until ",
     "i",
     "+",
     kMany,
     " > 100000; Log(IntToStr(i)); end.",
     {"3"}},
    {"branch that never runs", "begin x := 1; if x = 2 then x := ", "x", "+", kMany, "; Log(IntToStr(x)); end.", {"1"}},
    {"in a routine called twice",
     "function Sum(a: Integer): Integer; begin Result := a + ",
     "1",
     "+",
     kMany,
     "; end;\nbegin Log(IntToStr(Sum(0))); Log(IntToStr(Sum(10))); end.",
     {"50000", "50010"}},
    {"argument", "begin Log(IntToStr(", "1", "+", kMany, ")); end.", {"50000"}},
};

TEST(LongChains, CompileAndRunWherever) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ScriptHost host;
        ASSERT_TRUE(host.compile(c.source())) << compileError(host.script).toStdString();
        EXPECT_EQ(host.run(), QString());
        QStringList expected;
        for (const char* line : c.log)
            expected << QString::fromLatin1(line);
        EXPECT_EQ(host.log, expected);
    }
}

TEST(LongChains, TheFailingOperatorOfALongChainIsReported) {
    // The operand that does not fit comes last: the top of the tree fails.
    ScriptHost host;
    const QString source = "var x: Integer;\nbegin\n  x := " + chain("1", "+", kMany) + "\n    + 'a';\nend.";
    ASSERT_FALSE(host.compile(source));
    EXPECT_EQ(compileError(host.script), QStringLiteral("Incompatible types @ 4:6"));
}

TEST(LongChains, ARunTimeErrorDeepInAChainIsCatchable) {
    ScriptHost host;
    const QString source = "var x, z: Integer;\nbegin\n  z := 0;\n  try\n    x := 1 div z + " +
                           chain("1", "+", kMany) + ";\n  except\n    Log(ExceptionMessage);\n  end;\nend.";
    ASSERT_TRUE(host.compile(source)) << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.log, QStringList{QStringLiteral("Division by zero")});
}

} // namespace
